// inputrouter.h: what a person does to the screen, as the page and cectl ask
// for it: taps, keys, pressing a visible text, tapping a notification icon,
// and a message posted from outside. Taps and keys become the messages a
// program would get; the shell's parts (taskbar, Start menu, input panel)
// answer their own taps.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include "common/metrics.h"
#include "device/answers.h"
#include "device/profile.h"
#include "device/shell.h"
#include "device/wintree.h"

namespace dev {

class InputRouter {
public:
    // What the router asks of the device around it.
    struct Hooks {
        // A message posted to a program's window: 0 or the Win32 error. A
        // program's post (fromProgram) is held to its receiver's queue quota;
        // the device's own input may go a slack beyond it.
        std::function<uint32_t(uint32_t hwnd, uint32_t msg, uint64_t wp, int64_t lp, bool fromProgram)> post;
        std::function<void()> changed;  // the screen is different now
        std::function<int64_t()> ticks;  // the device's clock, in milliseconds
    };
    InputRouter(WindowTree& tree, Shell& shell, const Profile& profile, Hooks hooks)
        : tree_(tree), shell_(shell), profile_(profile), hooks_(std::move(hooks)) {}

    // A tap at a point of the screen; a refusal for one outside it. With
    // `to`, a drag: the pen goes down at x, y, moves to `to` and comes up
    // there, all of it given to the window the pen went down on.
    using Point = std::pair<int, int>;
    Answer<InputOutcome> tap(int x, int y, bool right, std::optional<Point> to = std::nullopt);
    // A key by its name, or one character; "Shift+" and "Ctrl+" before it
    // hold those keys down around it.
    Answer<InputOutcome> key(const std::string& name);
    Answer<InputOutcome> press(const std::u16string& text);
    Answer<TrayTapped> trayTap(int index, bool right, bool twice);
    // How soon a second tap must follow the first to be a double tap
    // (SetDoubleClickTime): 0 restores the default, at most 5 seconds.
    uint32_t doubleTapMs() const { return doubleTapMs_; }
    void setDoubleTapMs(uint64_t ms) {
        doubleTapMs_ = ms == 0 ? ce::metrics::kDoubleTapMs : static_cast<uint32_t>(std::min<uint64_t>(ms, 5000));
    }
    // A message posted to a window from outside the programs; never one
    // whose parameters are pointers.
    Answer<Done> post(uint32_t hwnd, uint32_t msg, uint64_t wp, int64_t lp);

private:
    // The device's own input (taps, keys, tray callbacks) to a window.
    void postInput(uint32_t hwnd, uint32_t msg, uint64_t wp, int64_t lp) { hooks_.post(hwnd, msg, wp, lp, false); }
    // The parts of tap: the shell's windows, a caption, a program's window.
    void tapShell(uint32_t target, int x, int y, InputOutcome& out);
    void tapSipKey(int x, int y, InputOutcome& out);
    // The pen's last tap that went down on a program's window and came up
    // where it went down: a second one soon after and near it, on the same
    // window, is a double tap.
    struct Down {
        uint32_t hwnd = 0;
        int x = 0, y = 0;
        int64_t at = 0;
    };
    void click(uint32_t hwnd, int x, int y, bool right, std::optional<Point> to, const std::optional<Down>& before);
    // Where a tap would reach the element of `hwnd` showing `text`; `covered`
    // is set when one shows it but another window lies over it.
    std::optional<std::pair<int, int>> findShown(uint32_t hwnd, const std::u16string& text, bool& covered);

    // The tap at a point of the screen.
    InputOutcome tapAt(int x, int y, bool right, std::optional<Point> to = std::nullopt);

    WindowTree& tree_;
    Shell& shell_;
    const Profile& profile_;
    Hooks hooks_;
    std::optional<Down> lastDown_;
    uint32_t doubleTapMs_ = ce::metrics::kDoubleTapMs;
};

}  // namespace dev
