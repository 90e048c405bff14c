// wine_session.h: the Windows build of Korvo and Quillet running under Wine,
// on a virtual X screen, for tests that compare it with the device. One
// WineDesktop per test program: Xvfb on a display of its own, a Wine prefix
// made once per build folder (a Japanese font for the dialogs, a virtual
// desktop with a taskbar and notification area), drive K: mapped to the
// image folder of one of the Windows builds (x86_64 or i686), so that
// programs start as K:\Windows\X.exe with K:\ as their current folder and
// root. Every process it starts is bounded in time and ended with it.
#pragma once
#include <sys/types.h>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace winetest {

using json = nlohmann::json;

struct Result {
    int status = -1;  // exit status; -1 when it had to be killed
    std::string out, err;
};

// Runs argv (with env added to this process's environment, in cwd when not
// empty), capturing its output; killed after `seconds`.
Result runBounded(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& cwd,
                  double seconds);

// A screenshot's pixels, top-down, 0xRRGGBB each.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class WineDesktop {
public:
    WineDesktop();
    ~WineDesktop();
    WineDesktop(const WineDesktop&) = delete;
    WineDesktop& operator=(const WineDesktop&) = delete;

    // The driver's answer to one step; throws with its message when it fails.
    json driver(const std::vector<std::string>& args, double seconds = 30);
    // The answer to a step asked again until `done` holds of it or `seconds`
    // have passed (Wine may take seconds to carry a click through on a busy
    // machine); the last answer.
    json driverUntil(const std::vector<std::string>& args, const std::function<bool(const json&)>& done,
                     double seconds = 20);
    // A click (a step) given again every 5 s until the look's answer shows
    // that it took effect (`done`), for at most `seconds`: a click may come
    // before its target takes input (a notification icon not put up yet, a
    // tree still being laid out), which nothing on the screen tells. Only
    // for clicks that do no harm when repeated. The last answer of the look.
    json clickUntil(const std::vector<std::string>& click, const std::vector<std::string>& look,
                    const std::function<bool(const json&)>& done, double seconds = 20);
    // The same, without throwing: for steps expected to fail.
    Result driverRaw(const std::vector<std::string>& args, double seconds = 30);

    // Starts K:\Windows\<program>, or K:<program> for a path from the
    // root ("\Conformance\windows.exe"); its Unix process id.
    pid_t start(const std::string& program);
    // Whether the program has ended within `seconds`; its exit status.
    bool waitExit(pid_t pid, double seconds, int* status = nullptr);
    // Ends every Windows program of the session (the desktop too), so that
    // the next test starts on an empty desktop, with K: and the driver of
    // the build for `arch` ("x86_64" or "i686").
    void reset(const std::string& arch);

    // The screen now, kept as build/test-artifacts/wine/<arch>-<name>.png.
    Image shot(const std::string& name);

    // The folder drive K: maps to.
    const std::string& root() const { return root_; }

private:
    std::vector<std::string> env() const;
    void makePrefix();
    void stopAll();

    std::string dir_, prefix_, root_, driverDir_, artifacts_, arch_;
    int display_ = -1;
    pid_t xvfb_ = -1;
    std::vector<pid_t> started_;
};

// PNG encoding of an image (for artifacts).
std::string encodePng(const Image& image);

}  // namespace winetest
