// automation.h: what a person does to the screen, as the page and cectl ask
// for it: taps, keys, pressing a visible text, tapping a notification icon,
// posting a message, and the screen as they see it. Taps and keys become the messages a program
// would get; the shell's parts (taskbar, Start menu, input panel) answer
// their own taps.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include "device/proctable.h"
#include "device/profile.h"
#include "device/shell.h"
#include "device/wintree.h"

namespace dev {

// What describing the screen needs, copied on the device's loop: the window
// tree, the programs' names, and the rest of the description made already.
struct ScreenSnapshot {
    WindowTree tree;
    std::map<uint32_t, std::string> processNames;
    nlohmann::json head;  // version, profile, sizes, foreground, focus, the shell's parts
};

// The control's state as the screen shows it: rows in screen coordinates,
// from the control's client rectangle on the screen.
nlohmann::json controlState(const Window& w, const Rect& client);

class Automation {
public:
    // What the automation asks of the device around it.
    struct Host {
        // A message posted to a program's window: 0 or the Win32 error. A
        // program's post (fromProgram) is held to its receiver's queue quota;
        // the device's own input may go a slack beyond it.
        std::function<uint32_t(uint32_t hwnd, uint32_t msg, uint64_t wp, int64_t lp, bool fromProgram)> post;
        std::function<void()> changed;      // the screen is different now
        std::function<uint64_t()> version;  // the screen's version
    };
    Automation(WindowTree& tree, Shell& shell, ProcessTable& procs, const Profile& profile, Host host)
        : tree_(tree), shell_(shell), procs_(procs), profile_(profile), host_(std::move(host)) {}

    // automation.cpp
    InputOutcome tap(int x, int y, bool right);
    Answer<InputOutcome> key(const std::string& name);
    Answer<InputOutcome> press(const std::u16string& text);
    Answer<TrayTapped> trayTap(int index, bool right, bool twice);
    // A message posted to a window from outside the programs; never one
    // whose parameters are pointers.
    Answer<Done> post(uint32_t hwnd, uint32_t msg, uint64_t wp, int64_t lp);

    // automation_screen.cpp: the whole screen, windows topmost first: snapshot() on the
    // loop, describe() anywhere after (it takes the snapshot's parts).
    std::shared_ptr<ScreenSnapshot> snapshot();
    static json describe(ScreenSnapshot& snap);
    // One window as the screen describes it, its children by handle, with
    // its style and extended style by name (styleNames, exStyleNames); an
    // error for a handle that names no window.
    json window(uint32_t hwnd);

private:
    std::string processName(uint32_t pid) const;  // automation_screen.cpp
    // The device's own input (taps, keys, tray callbacks) to a window.
    void postInput(uint32_t hwnd, uint32_t msg, uint64_t wp, int64_t lp) { host_.post(hwnd, msg, wp, lp, false); }
    // The parts of tap: the shell's windows, a caption, a program's window.
    void tapShell(uint32_t target, int x, int y, InputOutcome& out);
    void tapSipKey(int x, int y, InputOutcome& out);
    void click(uint32_t hwnd, int x, int y, bool right);
    // Where a tap would reach the element of `hwnd` showing `text`; `covered`
    // is set when one shows it but another window lies over it.
    std::optional<std::pair<int, int>> findShown(uint32_t hwnd, const std::u16string& text, bool& covered);

    WindowTree& tree_;
    Shell& shell_;
    ProcessTable& procs_;
    const Profile& profile_;
    Host host_;
};

}  // namespace dev
