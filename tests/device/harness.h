// harness.h: a real device in a temporary folder for one test, driven
// through the automation interface as a person (or cectl) would.
#pragma once
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>
#include "messages.h"

namespace cectl {
struct HttpReply;
}

namespace devtest {

using json = nlohmann::json;

struct Options {
    std::string profile = "ppc";     // empty: none asked for (the folder's)
    bool startup = false;            // start the programs of HKLM\init
    std::vector<std::string> extra;  // more cedevice arguments
    std::string stateDir;            // empty: a fresh temporary folder
    // Where cedevice's output goes: empty, stdout to cedevice.out in the
    // state folder and stderr to the test's; else cedevice.out and
    // cedevice.err in this folder, which leaves the state folder alone.
    std::string outputDir;
    // A cedevice that ends at start (a refusal, --repair) is no failure:
    // ended() says so, with its status and output.
    bool mayEnd = false;
};

struct Probe {
    std::string name;
    uint32_t pid = 0;
    uint32_t hwnd = 0;
};

class TestDevice {
public:
    explicit TestDevice(Options o = {});
    ~TestDevice();
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    // Ends the device (SIGTERM, or SIGKILL when hard; SIGKILL too when it
    // has not ended 5 s after SIGTERM); its wait status, or -1 when it was
    // not running. start() boots it again on the same state folder.
    int stop(bool hard = false);
    void start();

    // Whether cedevice ended at start (Options::mayEnd), its wait status,
    // and what it printed on stdout and stderr (Options::outputDir).
    bool ended() const { return ended_; }
    int endStatus() const { return endStatus_; }
    std::string output() const;
    std::string errors() const;

    const std::string& stateDir() const { return state_; }
    std::string root() const { return state_ + "/root"; }
    int port() const { return port_; }
    const std::string& token() const { return token_; }
    int hostPid() const { return pid_; }

    // Raw HTTP: status code and body; `token` empty sends none.
    int rawGet(const std::string& path, const std::string& token, std::string* body = nullptr);
    // A POST with the token: the status code (-1 when no answer came) and
    // the answer, parsed.
    int rawPost(const std::string& path, const json& body, json* answer = nullptr);
    json get(const std::string& path);
    json post(const std::string& path, const json& body);

    // A route of the interface by its command name ("tap", "reg set"), its
    // fields checked against the interface's definition first (an unknown
    // field, a field of the wrong type or a required one missing fails the
    // test): a GET's go in the query, a POST's in the body. The answer, as
    // get() and post() give it.
    json call(const std::string& command, const json& fields = json::object());

    json screen() { return call("screen"); }
    // Waits (long-polling the screen) until pred holds; false on timeout.
    bool waitScreen(const std::function<bool(const json&)>& pred, double seconds = 10);
    uint32_t launch(const std::string& devicePath, const std::string& args = "");
    json process(uint32_t pid);
    // Waits until the process has ended; its exit code, or -1 on timeout.
    long long waitExit(uint32_t pid, double seconds = 10);

    // The probe program, copied into \Test and started with a window titled name.
    Probe launchProbe(const std::string& name, const std::string& options = "");
    std::vector<std::string> log(const std::string& name);
    // Waits for a log line starting with prefix, at or after index `from`.
    std::string waitLog(const std::string& name, const std::string& prefix, size_t from = 0, double seconds = 10);
    // Runs script lines in the probe and returns their RESULT lines.
    int startScript(const Probe& p, const std::vector<std::string>& lines);
    std::vector<std::string> finishScript(const Probe& p, int n, double seconds = 10);
    std::vector<std::string> script(const Probe& p, const std::vector<std::string>& lines) {
        return finishScript(p, startScript(p, lines));
    }
    // Runs script lines in the probe: each line's result, with the messages
    // the probe's window received while it ran (those a line's call sent,
    // and any that came meanwhile).
    struct Step {
        std::string result;
        std::vector<Msg> messages;
    };
    std::vector<Step> steps(const Probe& p, const std::vector<std::string>& lines, double seconds = 10);
    // Messages the probe's window received, from log index `from`.
    std::vector<Msg> messages(const std::string& name, size_t from = 0);
    // Waits until the probe's window has received the message (with that
    // wParam, and that lParam too, where given) at or after log index `from`.
    Msg waitMessage(const std::string& name, uint32_t message, std::optional<long long> wParam = {},
                    std::optional<long long> lParam = {}, size_t from = 0);

    void post(uint32_t hwnd, uint32_t msg, uint64_t wp = 0, int64_t lp = 0);

private:
    // The POST request of rawPost() and post(): false (with why) when no answer came.
    bool postRequest(const std::string& path, const json& body, cectl::HttpReply& reply, std::string& error);
    // The log lines of script n once it is done: those before its DONE line
    // and after the last line before them that starts with `after`.
    std::vector<std::string> scriptLines(const Probe& p, int n, double seconds, const std::string& after);

    Options opt_;
    std::string state_;
    bool ownsState_ = false;
    int pid_ = -1;
    int port_ = 0;
    std::string token_;
    int scriptSeq_ = 0;
    bool ended_ = false;
    int endStatus_ = -1;
};

// Finds a window anywhere in the screen JSON (or below one window); null when
// absent, and below a null window (as shownWindow() gives while none shows).
json findWindow(const json& screen, const std::function<bool(const json&)>& pred);
// A window handle as the probe writes and reads it: 0x followed by hex digits.
std::string hex(uint32_t handle);
json windowByTitle(const json& screen, const std::string& title);
// The same, for a window that is shown (a box is created hidden, then shown).
json shownWindow(const json& screen, const std::string& title);
// The open popup menu once it shows its items (it is created hidden and
// empty, then filled and shown), or null.
json shownMenu(const json& screen);
std::vector<uint32_t> topLevelOrder(const json& screen);

// The words of a probe's result line.
std::vector<std::string> words(const std::string& s);
// A file's bytes (empty when it cannot be read), and a file written with them.
std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);
// Runs cectl against the device: its exit status (-1 when it did not
// exit), and what it printed (both streams).
int runCectl(const TestDevice& d, const std::string& args, std::string* out = nullptr);
// A figure of /proc/PID/status in kilobytes ("VmRSS", "VmHWM"); -1 when absent.
long hostStatusKb(int pid, const std::string& field);

// A sanitizer's allocator keeps freed memory and shadow memory of its own:
// the device's memory is held to a bound in the plain build only.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPlainBuild = false;
#else
constexpr bool kPlainBuild = true;
#endif

}  // namespace devtest
