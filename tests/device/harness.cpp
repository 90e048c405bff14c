// harness.cpp: booting, driving and ending a test device.
#include "harness.h"
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <winerror.h>
#include <winuser.rh>
#include "common/apifields.h"
#include "loopback_http.h"
#include "probe_messages.h"

namespace fs = std::filesystem;

namespace devtest {

namespace {

// Because this never returns, functions such as start() and call() can end with it and need no
// return value there.
[[noreturn]] void fail(const std::string& msg) { throw std::runtime_error(msg); }

}  // namespace

// Chooses the state folder and starts the device at once, so a finished constructor means the
// device is ready, or has ended where mayEnd allows that. Only a folder made here is marked as
// owned; one given by the caller stays on disk afterwards.
TestDevice::TestDevice(Options o) : opt_(std::move(o)) {
    if (opt_.stateDir.empty()) {
        // mkdtemp writes the final name over the X letters, so the template has to be a writable
        // array and not a string literal.
        char tmpl[] = "/tmp/cedevice-test-XXXXXX";
        char* d = mkdtemp(tmpl);
        if (!d) fail("cannot make a temporary folder");
        state_ = d;
        ownsState_ = true;
    } else {
        state_ = opt_.stateDir;
    }
    start();
}

// Stops the device before removing its folder, so that it is not still writing there. Exceptions
// are swallowed because one leaving a destructor would end the test program.
TestDevice::~TestDevice() {
    try {
        stop(false);
    } catch (...) {
    }
    if (ownsState_) {
        std::error_code ec;
        fs::remove_all(state_, ec);
    }
}

// Forks and executes the device, then polls until device.json gives the port and token that later
// requests use. The port passed is 0, so the real one has to be read back.
void TestDevice::start() {
    std::vector<std::string> args = {CE_BUILD_DIR "/bin/cedevice", "--state", state_, "--port", "0"};
    if (!opt_.profile.empty()) args.insert(args.end(), {"--profile", opt_.profile});
    if (!opt_.startup) args.push_back("--no-startup");
    for (auto& e : opt_.extra) args.push_back(e);
    // A device.json left by an earlier run in this folder must go before the fork, or the loop
    // below would take the old port and token for the new ones.
    fs::remove(state_ + "/device.json");
    std::string outDir = opt_.outputDir.empty() ? state_ : opt_.outputDir;
    ended_ = false;
    pid_t child = fork();
    // The child builds argv from pointers into its own copy of args. Output is appended, so a
    // restart in the same folder keeps the earlier text; stderr stays the test's own unless
    // outputDir is set.
    if (child == 0) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        FILE* f = std::freopen((outDir + "/cedevice.out").c_str(), "a", stdout);
        if (!opt_.outputDir.empty()) f = std::freopen((outDir + "/cedevice.err").c_str(), "a", stderr);
        (void)f;
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process, which exit would run and flush a second time.
        _exit(127);
    }
    pid_ = child;
    // Ready when it has written device.json (bounded wait).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status;
        // WNOHANG turns this into a poll. Once the child is reaped its pid may be reused, so pid_
        // is cleared to keep stop() from signalling a stranger.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            if (!opt_.mayEnd) fail("cedevice ended at start: " + readFileBytes(outDir + "/cedevice.out"));
            ended_ = true;
            endStatus_ = status;
            return;
        }
        std::string info = readFileBytes(state_ + "/device.json");
        // Parsing without exceptions lets a missing or half-written file count as not ready: the
        // result is no object, and the loop tries again after 20 ms.
        json j = json::parse(info, nullptr, false);
        if (j.is_object() && j.contains("port")) {
            port_ = j["port"].get<int>();
            token_ = j["token"].get<std::string>();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    fail("cedevice did not come up");
}

std::string TestDevice::output() const {
    return readFileBytes((opt_.outputDir.empty() ? state_ : opt_.outputDir) + "/cedevice.out");
}

// Empty without an outputDir, since start() sends stderr to a file only in that case.
std::string TestDevice::errors() const { return opt_.outputDir.empty() ? "" : readFileBytes(opt_.outputDir + "/cedevice.err"); }

// Returns the raw wait status, not an exit code, or -1 when no device is running, so a repeated
// call does nothing. The device gets 250 naps of 20 ms, about five seconds, to end before it is
// killed.
int TestDevice::stop(bool hard) {
    if (pid_ <= 0) return -1;
    int status = -1;
    kill(pid_, hard ? SIGKILL : SIGTERM);
    for (int i = 0; i < 250; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        // SIGKILL cannot be caught, so this wait may block; it also reaps the child, which would
        // otherwise remain a zombie.
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    if (hard) {
        // The programs die with the device; give them a moment to go.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return status;
}

// Why a request got no answer: what failed (connect, read, ...) and after how
// long, so that a failure under load says where the time went.
static std::string noAnswer(const std::string& request, const std::string& reason,
                            std::chrono::steady_clock::time_point begin) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
    return "the device does not answer " + request + ": " + reason + " after " + std::to_string(ms) + " ms";
}

// Hands back whatever HTTP status came and throws only when there was no reply. The token is a
// parameter, so a caller can send a different one, and an empty one leaves the header out.
int TestDevice::rawGet(const std::string& path, const std::string& token, std::string* body) {
    cectl::HttpHeaders h;
    if (!token.empty()) h.emplace_back("X-CE-Token", token);
    cectl::HttpReply r;
    std::string error;
    auto begin = std::chrono::steady_clock::now();
    if (!cectl::httpRequest(port_, "GET", path, h, "", 30, r, error)) fail(noAnswer("GET " + path, error, begin));
    if (body) *body = r.body;
    return r.status;
}

// Shared by rawPost() and post(), which differ in what they make of a false result: the first
// returns -1, the second throws.
bool TestDevice::postRequest(const std::string& path, const json& body, cectl::HttpReply& reply, std::string& error) {
    return cectl::interfaceRequest(port_, token_, "POST", path, body.dump(), 30, reply, error);
}

// On -1 the answer is left untouched. A reply that is not JSON gives a discarded value instead of
// an exception.
int TestDevice::rawPost(const std::string& path, const json& body, json* answer) {
    cectl::HttpReply r;
    std::string error;
    if (!postRequest(path, body, r, error)) return -1;
    if (answer) *answer = json::parse(r.body, nullptr, false);
    return r.status;
}

// The body is parsed without exceptions, so that a reply with another status is reported with its
// raw text and not as a parse error.
json TestDevice::get(const std::string& path) {
    std::string body;
    int status = rawGet(path, token_, &body);
    json j = json::parse(body, nullptr, false);
    if (status != 200) fail("GET " + path + " -> " + std::to_string(status) + " " + body);
    return j;
}

// A caller that needs success must look for an error in the result, because a 400 comes back like
// a 200; other statuses and a missing reply throw.
json TestDevice::post(const std::string& path, const json& body) {
    cectl::HttpReply r;
    std::string error;
    auto begin = std::chrono::steady_clock::now();
    if (!postRequest(path, body, r, error)) fail(noAnswer("POST " + path, error, begin));
    json j = json::parse(r.body, nullptr, false);
    // 400 answers carry {"error": ...} for the test to look at.
    if (r.status != 200 && r.status != 400) fail("POST " + path + " -> " + std::to_string(r.status) + " " + r.body);
    return j;
}

namespace {

// Makes a JSON value fit for a query string. Strings lose their quotes and other values use their
// JSON text, then each byte outside the unreserved set is escaped: "a b" becomes a%20b, and true
// stays true.
std::string queryText(const json& v) {
    std::string text = v.is_string() ? v.get<std::string>() : v.dump(), out;
    // Room for the percent sign, two hex digits and the closing zero. The loop takes bytes as
    // unsigned char, so a byte above 127 still prints as two digits and is a valid argument for
    // isalnum.
    char buf[4];
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

}  // namespace

// Checks a call against the route table before sending it, so a misspelt field or wrong type fails
// here with a reason. Several rows may share a command: a row that does not fit is passed over,
// and the reason of the last one refused goes into the failure text.
json TestDevice::call(const std::string& command, const json& fields) {
    // The first row of that command whose fields these are.
    std::string why = "no route is called " + command;
    for (const ce::api::Route& r : ce::api::kRoutes) {
        if (command != r.command) continue;
        why.clear();
        for (auto& [name, value] : fields.items()) {
            const ce::api::Field* f = nullptr;
            for (const ce::api::Field& each : r.fields)
                if (name == each.name && each.cli != ce::api::Cli::Select) f = &each;
            if (!f)
                why = command + " takes no field " + name;
            else if (!ce::api::hasType(value, f->type))
                why = command + ": " + name + " has the wrong type: " + value.dump();
            // Stops at the first bad field, so that a later one cannot replace its reason.
            if (!why.empty()) break;
        }
        for (const ce::api::Field& f : r.fields)
            if (why.empty() && f.required && !fields.contains(f.name)) why = command + " needs " + f.name;
        if (!why.empty()) continue;
        if (r.method == ce::api::Method::Post) return post(r.path, fields);
        std::string path = r.path;
        // The first field follows a question mark and later ones an ampersand: since 5 and wait
        // 200 give ?since=5&wait=200.
        char sep = '?';
        for (auto& [name, value] : fields.items()) {
            path += sep + name + "=" + queryText(value);
            sep = '&';
        }
        return get(path);
    }
    fail("the interface has no such call: " + why + " " + fields.dump());
}

// Tests the current screen first, so the predicate runs at least once even with zero seconds.
// After that it asks for the screen since the version last seen, and that reply is tested before
// the time is checked again.
bool TestDevice::waitScreen(const std::function<bool(const json&)>& pred, double seconds) {
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    json s = screen();
    for (;;) {
        if (pred(s)) return true;
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        // The wait is what remains of the whole allowance: with 5 seconds given and 1200 ms used,
        // it is 3800.
        s = call("screen", {{"since", s["version"].get<uint64_t>()}, {"wait", left}});
    }
}

// An answer without a pid, such as an error, makes the conversion throw, so no made-up pid is
// returned.
uint32_t TestDevice::launch(const std::string& path, const std::string& args) {
    json r = call("launch", {{"path", path}, {"args", args}});
    return r["pid"].get<uint32_t>();
}

// Gives a JSON null for a pid that is not listed, which waitExit() treats as not ended yet.
json TestDevice::process(uint32_t pid) {
    json all = call("ps");
    for (auto& p : all["processes"])
        if (p["pid"].get<uint32_t>() == pid) return p;
    return nullptr;
}

// Uses waitScreen() as its clock: the process list is read again after each screen answer, and the
// screen itself is ignored. Returns -1 if no exit was seen in time.
long long TestDevice::waitExit(uint32_t pid, double seconds) {
    long long code = -1;
    waitScreen(
        [&](const json&) {
            json p = process(pid);
            if (!p.is_null() && !p["running"].get<bool>()) {
                code = p["exit_code"].get<long long>();
                return true;
            }
            return false;
        },
        seconds);
    return code;
}

// Puts the probe program into the device's file tree, starts it under the given name and returns
// once its log shows a window handle, so the caller can send to it directly.
Probe TestDevice::launchProbe(const std::string& name, const std::string& options) {
    std::error_code ec;
    fs::create_directories(root() + "/Test", ec);
    fs::copy_file(CE_BUILD_DIR "/testimage/Test/probe.exe", root() + "/Test/probe.exe",
                  fs::copy_options::overwrite_existing, ec);
    Probe p;
    p.name = name;
    p.pid = launch("\\Test\\probe.exe", options.empty() ? name : name + " " + options);
    std::string line = waitLog(name, "HWND ");
    // The handle is hexadecimal after the five characters of the prefix: "HWND 1a2c" gives 6700.
    p.hwnd = static_cast<uint32_t>(std::stoul(line.substr(5), nullptr, 16));
    return p;
}

// Reads the whole file each time, so a line index stays usable as a later starting point while the
// log only grows. A missing file gives no lines.
std::vector<std::string> TestDevice::log(const std::string& name) {
    std::vector<std::string> lines;
    std::istringstream in(readFileBytes(root() + "/probe-" + name + ".log"));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Returns the first line at or after index from that starts with the prefix. Passing the log's
// size from before an action leaves out older matches. The log is read at least once, and running
// out of time throws with its full text.
std::string TestDevice::waitLog(const std::string& name, const std::string& prefix, size_t from, double seconds) {
    // The probe writes its log as it goes; the test reads it in short naps.
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    for (;;) {
        auto lines = log(name);
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0) return lines[i];
        if (std::chrono::steady_clock::now() > deadline)
            fail("probe " + name + " never logged \"" + prefix + "\"; log:\n" +
                 readFileBytes(root() + "/probe-" + name + ".log"));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Writes the lines to a numbered file and posts that number to the probe. The number is returned
// because finishScript() and scriptLines() need it to find the script's DONE line.
int TestDevice::startScript(const Probe& p, const std::vector<std::string>& lines) {
    int n = ++scriptSeq_;
    std::ofstream out(root() + "/probe-" + p.name + ".cmd." + std::to_string(n));
    for (auto& l : lines) out << l << "\n";
    // Closing flushes the file, so the script is complete on disk before the message that
    // announces it.
    out.close();
    // A probe whose queue is full refuses the script's message (a flood
    // ahead of it); it is posted again as the probe reads and makes room,
    // for at most ten seconds. Any other refusal fails at once.
    json body = {{"hwnd", p.hwnd}, {"msg", WM_PROBE_SCRIPT}, {"wparam", n}, {"lparam", 0}};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        json answer;
        int status = rawPost("/api/post", body, &answer);
        if (status == 200) return n;
        // The status is compared first because without a reply the answer is still null, and
        // value() throws on anything but an object.
        bool full = status == 400 && answer.value("code", 0) == ERROR_NOT_ENOUGH_QUOTA;
        if (!full || std::chrono::steady_clock::now() > deadline)
            fail("probe " + p.name + " was not given script " + std::to_string(n) + ": " + std::to_string(status) +
                 " " + answer.dump());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Waits for the script's DONE line, then returns the lines between it and the nearest earlier line
// starting with after, both left out. With DONE 1, MSG, RESULT, DONE 2 and n = 2, cutting after
// "DONE " gives the two middle lines.
std::vector<std::string> TestDevice::scriptLines(const Probe& p, int n, double seconds, const std::string& after) {
    std::string done = "DONE " + std::to_string(n);
    waitLog(p.name, done, 0, seconds);
    auto lines = log(p.name);
    size_t end = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == done) end = i;
    // Walks backwards; if no line matches, it stops at 0 and the result starts with the log's
    // first line, as for a first script.
    size_t begin = end;
    while (begin > 0 && lines[begin - 1].rfind(after, 0) != 0) --begin;
    return {lines.begin() + static_cast<std::ptrdiff_t>(begin), lines.begin() + static_cast<std::ptrdiff_t>(end)};
}

// Separate from startScript(), so a test can act while the script runs. Lines come back in log
// order without the RESULT prefix.
std::vector<std::string> TestDevice::finishScript(const Probe& p, int n, double seconds) {
    // The results since the DONE line of the script before.
    std::vector<std::string> out;
    for (const std::string& l : scriptLines(p, n, seconds, "DONE "))
        if (l.rfind("RESULT ", 0) == 0) out.push_back(l.substr(7));
    return out;
}

// Runs a script to its end and groups the logged messages under the result that follows them.
// Messages a, b, result 1, message c, result 0 become two steps: a and b with 1, then c with 0.
std::vector<TestDevice::Step> TestDevice::steps(const Probe& p, const std::vector<std::string>& lines, double seconds) {
    int n = startScript(p, lines);
    // From the script's own message on: the lines before it belong to earlier scripts.
    std::string started = "MSG " + std::to_string(WM_PROBE_SCRIPT) + " " + std::to_string(n) + " ";
    // The last element is the step still open. Each result closes it and adds a new one, so the
    // vector is never empty inside the loop.
    std::vector<Step> out(1);
    for (const std::string& l : scriptLines(p, n, seconds, started)) {
        Msg m;
        if (parseMessage(l, &m)) out.back().messages.push_back(m);
        if (l.rfind("RESULT ", 0) == 0) {
            out.back().result = l.substr(7);
            out.emplace_back();
        }
    }
    // Drops the step left open, along with any messages logged after the last result.
    out.pop_back();
    return out;
}

// Here from counts log lines, not messages: lines that do not parse are skipped, so positions in
// the result differ from those in the log.
std::vector<Msg> TestDevice::messages(const std::string& name, size_t from) {
    std::vector<Msg> out;
    auto lines = log(name);
    for (size_t i = from; i < lines.size(); ++i) {
        Msg m;
        if (parseMessage(lines[i], &m)) out.push_back(m);
    }
    return out;
}

Msg TestDevice::waitMessage(const std::string& name, uint32_t message, std::optional<long long> wParam,
                            std::optional<long long> lParam, size_t from) {
    // Each number ends with a space, so message 27 does not match a line for 275. lParam counts
    // only together with wParam, because a prefix cannot skip the field between.
    std::string prefix = "MSG " + std::to_string(message) + " ";
    if (wParam) prefix += std::to_string(*wParam) + " ";
    if (wParam && lParam) prefix += std::to_string(*lParam) + " ";
    Msg m;
    parseMessage(waitLog(name, prefix, from), &m);
    return m;
}

// Posts a window message, unlike the overload that takes a path. It goes through call(), so the
// fields are checked against the route first.
void TestDevice::post(uint32_t hwnd, uint32_t msg, uint64_t wp, int64_t lp) {
    call("post", {{"hwnd", hwnd}, {"msg", msg}, {"wparam", wp}, {"lparam", lp}});
}

// Searches depth first, a parent before its children, and returns a copy of the first match or
// null. It takes a whole screen or a single window, so one result can be searched again; that
// window itself is tested too.
json findWindow(const json& screen, const std::function<bool(const json&)>& pred) {
    if (!screen.is_object()) return nullptr;  // no window (shownWindow() found none): nothing below it
    // A std::function lets the lambda call itself by name. The stated return type is needed
    // because its branches return a JSON value and nullptr.
    std::function<json(const json&)> walk = [&](const json& w) -> json {
        if (pred(w)) return w;
        for (auto& c : w["children"]) {
            json r = walk(c);
            if (!r.is_null()) return r;
        }
        return nullptr;
    };
    if (!screen.contains("windows")) return walk(screen);  // a window: search its subtree
    for (auto& w : screen["windows"]) {
        json r = walk(w);
        if (!r.is_null()) return r;
    }
    return nullptr;
}

std::string hex(uint32_t handle) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%x", handle);
    return b;
}

json windowByTitle(const json& screen, const std::string& title) {
    return findWindow(screen, [&](const json& w) { return w["title"] == title; });
}

// Looks only at the window's own visible flag, not at its parents'. The null it gives for no match
// may be passed on to findWindow().
json shownWindow(const json& screen, const std::string& title) {
    return findWindow(screen, [&](const json& w) { return w["title"] == title && w["visible"].get<bool>(); });
}

// #32768 is the system's window class for menus. The items are examined last, so state is read
// only for a visible window of that class.
json shownMenu(const json& screen) {
    return findWindow(screen, [](const json& w) {
        return w["class"] == "#32768" && w["visible"].get<bool>() && !w["state"]["items"].empty();
    });
}

// Keeps the order in which the screen lists its windows, so two results can be compared to see a
// change.
std::vector<uint32_t> topLevelOrder(const json& screen) {
    std::vector<uint32_t> out;
    for (auto& w : screen["windows"]) out.push_back(w["hwnd"].get<uint32_t>());
    return out;
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// A file that cannot be opened gives an empty string, not an error; start() and log() count on
// this while polling for files not yet written.
std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The command runs through the shell, so args may hold several arguments and needs its own
// quoting. Error output is merged into the text. Returns the exit code, or -1 if a signal ended
// the command.
int runCectl(const TestDevice& d, const std::string& args, std::string* out) {
    std::string cmd = std::string(CE_BUILD_DIR "/bin/cectl --state '") + d.stateDir() + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string text;
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    int status = p ? pclose(p) : -1;
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads a number from the host's /proc, so pid is a host process, not one inside the device.
// "VmRSS:   5124 kB" gives 5124, as stol skips the blanks and stops before the unit; a missing
// process or field gives -1.
long hostStatusKb(int pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

}  // namespace devtest
