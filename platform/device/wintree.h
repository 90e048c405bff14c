// wintree.h: the device's window tree: every window's handle, owner
// program, geometry, parent and owner, the Z order, and which window is the
// foreground, has the focus and has the pen (capture). The desktop window is
// its bottom; hit testing walks it from the top.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>
#include "common/metrics.h"
#include "device/rect.h"
#include "gdi/region.h"
#include "protocol/protocol.h"

namespace dev {

using proto::kShellPid;
constexpr int kCaptionHeight = ce::metrics::kCaptionHeight;

// Limits. The global one bounds the device; each program has its own quota
// well under it, so that one program cannot starve the others. Child and
// owned windows nest at most kMaxNesting levels below a top-level window
// (Win32's default nesting limit).
constexpr size_t kMaxWindows = 20000, kMaxWindowsPerProcess = 2000;
constexpr int kMaxNesting = 50;
// What the device keeps for programs' windows (class names, texts, control
// state) and icons, in bytes: each program at most kMaxKeptBytesPerProcess,
// all together at most kMaxKeptBytes; beyond, the call that would keep more
// fails with ERROR_NOT_ENOUGH_MEMORY. The shell's own windows do not count.
constexpr size_t kMaxKeptBytes = 32u << 20, kMaxKeptBytesPerProcess = 2u << 20;

struct Window {
    uint32_t hwnd = 0;
    uint32_t pid = 0;
    std::u16string className, title;
    uint32_t style = 0, exStyle = 0;
    Rect rect;  // screen coordinates for top-level windows, parent-client coordinates for children
    uint32_t parent = 0, owner = 0;
    int32_t id = 0;
    bool visible = false;
    int level = 0;                             // 0 for a top-level window; one more for each parent or owner above it
    std::vector<uint32_t> children;            // topmost first
    std::vector<uint32_t> owned;               // top-level windows that this one owns
    std::optional<proto::ControlState> state;  // the control's state, as its program (or the shell) reported it
    size_t stateBytes = 0;                     // what that state takes, as the program sent it
};

// The parts of a window's caption, in screen coordinates.
struct CaptionParts {
    bool present = false;
    Rect bar, ok, close;
    bool hasOk = false, hasClose = false;
};

class WindowTree {
public:
    // What the tree tells the device around it.
    struct Hooks {
        // Windows made, shown and destroyed ("window-create", "child-destroy", ...).
        std::function<void(const char* event, const Window& w)> record;
    };
    explicit WindowTree(Hooks hooks = {}) : hooks_(std::move(hooks)) {}

    // The work area that new top-level windows fill by default; on a
    // Pocket PC a top-level dialog is kept inside it.
    void configure(const Rect& workArea, bool keepDialogsInWorkArea);
    const Rect& workArea() const { return workArea_; }

    Window* window(uint32_t hwnd);
    const std::map<uint32_t, Window>& all() const { return windows_; }
    // Top-level windows, topmost first.
    const std::vector<uint32_t>& zorder() const { return zorder_; }
    // Whether the program has any window.
    bool hasWindows(uint32_t pid) const { return windowsOf_.count(pid) > 0; }

    uint32_t foreground() const { return foreground_; }
    uint32_t focus() const { return focus_; }
    uint32_t capture() const { return capture_; }
    void setFocus(uint32_t hwnd) { focus_ = hwnd; }
    void setCapture(uint32_t hwnd) { capture_ = hwnd; }
    uint32_t desktop() const { return desktop_; }
    // The desktop window: the bottom of the Z order, the foreground window
    // when no other can be.
    void setDesktop(uint32_t hwnd);

    // A window of the program, checked (class and title lengths, parent,
    // owner, nesting, quotas); 0 and a Win32 error when it cannot be made.
    uint32_t create(uint32_t pid, const proto::CreateWindowReq& r, uint32_t& error);
    // Destroys the windows, their children and the windows they own, at any
    // depth, in time linear in the number of windows that go; answers them.
    std::unordered_set<uint32_t> destroy(const std::vector<uint32_t>& roots);
    bool show(uint32_t hwnd, int cmd, bool& wasVisible);
    // What changed (proto::kPosMoved and the rest); 0 when nothing did or
    // the window is none.
    uint32_t setPos(const proto::SetPosReq& r);
    // The window GetWindow finds from hwnd by a GW_ relation; 0 when none.
    uint32_t relation(uint32_t hwnd, uint32_t cmd);
    void raise(uint32_t hwnd);
    // Raises a top-level window with the windows it owns above it.
    void raiseWithOwned(uint32_t root);
    // Raises the window's top-level window (and the windows it owns above it).
    void setForeground(uint32_t hwnd);
    uint32_t find(const proto::FindWindowReq& r);
    // A window's text: 0, ERROR_INVALID_WINDOW_HANDLE, or
    // ERROR_NOT_ENOUGH_MEMORY when its program's budget cannot keep it.
    uint32_t setTitle(uint32_t hwnd, const std::u16string& text);
    // A control's state for the screen, `bytes` long as its program sent it;
    // false (and no state kept) when its program's budget cannot keep it.
    bool setState(uint32_t hwnd, proto::ControlState state, size_t bytes);
    // The budget of kept bytes: whether pid may keep `more` bytes in place of
    // `less` (taken if so); give back with charge(pid, n, 0). Always true for
    // the shell.
    bool charge(uint32_t pid, size_t less, size_t more);
    size_t keptBytes(uint32_t pid) const;
    size_t keptBytes() const { return keptTotal_; }
    // The window under a point, and its top-level window; 0 when none.
    uint32_t hitTest(int x, int y, uint32_t& topLevel);

    Rect screenRect(const Window& w);
    Rect clientRect(const Window& w);                           // screen coordinates
    static Rect clientOf(const Window& w, const Rect& screen);  // the client part of a screen rectangle
    CaptionParts captionOf(const Window& w);
    static CaptionParts captionOf(const Window& w, const Rect& screen);
    bool isVisibleOnScreen(const Window& w);
    // What of each shown program window's client area no window above it
    // covers (its client coordinates, by handle): top-level windows only,
    // since children are their own programs' to clip. One walk down the Z
    // order.
    std::map<uint32_t, gdi::Region> shownClientParts();
    uint32_t rootOf(uint32_t hwnd);
    // When the foreground window has gone, the topmost visible program
    // window (or the desktop) takes its place.
    void fixForeground();

private:
    std::vector<uint32_t>& siblingsOf(const Window& w);
    static size_t keptOf(const Window& w) { return 2 * (w.className.size() + w.title.size()) + w.stateBytes; }
    void keepInWorkArea(Window& w);
    // The steps of create: the request checked (0 or a Win32 error, and the
    // window's nesting level), the program's quota and budget taken, the
    // window's first rectangle, and its place among its siblings and owner's.
    uint32_t checkNew(uint32_t pid, const proto::CreateWindowReq& r, int& level);
    bool reserve(uint32_t pid, size_t kept);
    Rect initialRect(const proto::CreateWindowReq& r) const;
    void link(const Window& w);
    // Puts a window at the top of its siblings, a top-level one at the top
    // of its band (topmost or not).
    void insertAtTopOfBand(std::vector<uint32_t>& siblings, const Window& w);

    std::map<uint32_t, Window> windows_;
    std::vector<uint32_t> zorder_;          // top-level windows, topmost first
    std::map<uint32_t, size_t> windowsOf_;  // windows per program
    std::map<uint32_t, size_t> keptOf_;     // kept bytes per program
    size_t keptTotal_ = 0;
    uint32_t nextHwnd_ = 0x10002;
    uint32_t foreground_ = 0, focus_ = 0, capture_ = 0, desktop_ = 0;
    Rect workArea_;
    bool keepDialogsInWorkArea_ = false;
    Hooks hooks_;
};

}  // namespace dev
