// shell.cpp: the shell's windows (the desktop, the taskbar, the input panel
// and its button, the Start menu), the notification area's icons and the
// input panel's place and flags.
#include "device/shell.h"
#include <algorithm>
#include <cstring>
#include <ctime>
#include <winerror.h>
#include <winuser.rh>
#include <shellapi.rh>
#include "common/bytes.h"
#include "common/metrics.h"
#include "common/utf.h"

namespace dev {

namespace {
// A tray step is a 16-pixel icon with one pixel free on either side.
constexpr int kTrayStep = 18, kSipHeight = 80, kOkWidth = 24;

}  // namespace

// Computed from the profile alone, so it can be asked before a window exists; boot hands it to the
// tree before createWindows. On a 240 by 320 screen with a taskbar of height T at the top it is
// {0, T, 240, 320}, and with one at the bottom {0, 0, 240, 320 - T}.
Rect Shell::workArea() const {
    int W = profile_.width, H = profile_.height, T = profile_.taskbarHeight;
    Rect wa{0, 0, W, H};
    if (profile_.taskbarTop)
        wa.top = T;
    else
        wa.bottom = H - T;
    return wa;
}

// Each window belongs to kShellPid, which is how taskbarOkRect and describe tell the shell's
// windows from a program's. The tree must have its work area by now, because layoutSip at the end
// reads it.
void Shell::createWindows() {
    auto make = [&](const char16_t* cls, const char16_t* title, Rect r, uint32_t ex, bool visible) {
        proto::CreateWindowReq req;
        req.className = cls;
        req.title = title;
        req.style = WS_POPUP;
        req.exStyle = ex;
        req.x = r.left;
        req.y = r.top;
        req.width = r.width();
        req.height = r.height();
        uint32_t err = 0;
        uint32_t h = tree_.create(kShellPid, req, err);
        // Visibility is kept in the window's own field, not asked for through the style.
        tree_.window(h)->visible = visible;
        return h;
    };
    int W = profile_.width, H = profile_.height, T = profile_.taskbarHeight;
    tree_.setDesktop(make(u"DesktopExplorerWindow", u"Desktop", Rect{0, 0, W, H}, 0, true));
    Rect bar = profile_.taskbarTop ? Rect{0, 0, W, T} : Rect{0, H - T, W, H};
    taskbar_ = make(u"HHTaskBar", u"", bar, WS_EX_TOPMOST | WS_EX_NOACTIVATE, true);
    if (profile_.name == "ppc") {
        // The input panel and its button, at the bottom of the Pocket PC screen.
        sipButton_ =
            make(u"MS_SIPBUTTON", u"MS_SIPBUTTON", Rect{W - 24, H - 20, W, H}, WS_EX_TOPMOST | WS_EX_NOACTIVATE, true);
    }
    sipPanel_ = make(u"SipWndClass", u"", Rect{0, 0, W, kSipHeight}, WS_EX_TOPMOST | WS_EX_NOACTIVATE, false);
    // The Start menu: filled and placed each time it opens (taskbar.cpp).
    startMenu_ = make(u"StartMenu", u"ﾌﾟﾛｸﾞﾗﾑ", Rect{}, WS_EX_TOPMOST | WS_EX_NOACTIVATE, false);
    // The panel was made at the top of the screen, with only its size right; this moves it to its
    // place.
    layoutSip();
}

// ---- the input panel -----------------------------------------------------------

void Shell::layoutSip() {
    Window* panel = tree_.window(sipPanel_);
    if (!panel) return;
    Rect wa = tree_.workArea();
    // On a Pocket PC the panel ends above the 20-pixel strip that holds its button: on a screen
    // 320 high it runs from 220 to 300. Elsewhere it stands on the work area's bottom edge.
    int bottom = profile_.name == "ppc" ? profile_.height - 20 : wa.bottom;
    panel->rect = Rect{0, bottom - kSipHeight, profile_.width, bottom};
    panel->visible = (sipFlags_ & 1) != 0;
}

void Shell::toggleSip() {
    sipFlags_ ^= 1;
    layoutSip();
    hooks_.changed();
}

proto::SipRep Shell::sipInfo(const proto::SipReq& r) {
    if (r.set) {
        sipFlags_ = r.flags & 0x7;
        layoutSip();
        hooks_.changed();
    }
    proto::SipRep rep;
    rep.flags = sipFlags_;
    Rect wa = tree_.workArea();
    Window* panel = tree_.window(sipPanel_);
    Rect sr = panel ? panel->rect : Rect{};
    rep.sipRect = {sr.left, sr.top, sr.right, sr.bottom};
    if (sipFlags_ & 1) wa.bottom = std::min(wa.bottom, sr.top);
    rep.visibleDesktop = {wa.left, wa.top, wa.right, wa.bottom};
    return rep;
}

SipView Shell::sipView() {
    Window* panel = tree_.window(sipPanel_);
    SipView v;
    v.on = (sipFlags_ & 1) != 0;
    v.rect = panel ? panel->rect : Rect{};
    for (const SipKey& k : sipKeys()) v.keys.push_back({k.text, k.key, k.rect});
    v.kana = sipKana_;
    v.caps = sipCaps_;
    return v;
}

// ---- the taskbar's Done button and the notification area -------------------------

// On a Pocket PC the foreground window's OK (WS_EX_CAPTIONOKBTN) is in the
// navigation bar: a full-screen dialog has no caption of its own to hold it.
Rect Shell::taskbarOkRect() {
    Window* bar = tree_.window(taskbar_);
    Window* fg = tree_.window(tree_.foreground());
    if (profile_.name != "ppc" || !bar || !fg || !fg->visible || (fg->style & WS_CHILD) || fg->pid == kShellPid ||
        !(fg->exStyle & WS_EX_CAPTIONOKBTN))
        return Rect{};
    Rect r = bar->rect;
    return Rect{r.right - 2 - kOkWidth, r.top + 3, r.right - 2, r.bottom - 3};
}

// Icons stand in the order they were added, left of the clock, and each new one moves the earlier
// ones 18 pixels left. With two icons, the first starts 1 pixel and the second 19 pixels right of
// `left`. The place also depends on the foreground window, through the Done button, so it is
// worked out at each call and not stored.
Rect Shell::trayIconRect(size_t index) {
    Window* bar = tree_.window(taskbar_);
    Rect r = bar ? bar->rect : Rect{};
    int n = static_cast<int>(tray_.size());
    // The icons and the clock sit left of the Done button when it shows.
    Rect ok = taskbarOkRect();
    int right = ok.width() > 0 ? ok.left - 2 : r.right;
    int left = right - ce::metrics::kClockWidth - n * kTrayStep;
    int x = left + static_cast<int>(index) * kTrayStep + 1;
    int y = r.top + (r.height() - 16) / 2;
    return Rect{x, y, x + 16, y + 16};
}

uint32_t Shell::notifyIcon(uint32_t pid, const proto::NotifyIconReq& r) {
    auto it =
        std::find_if(tray_.begin(), tray_.end(), [&](const TrayIcon& t) { return t.hwnd == r.hwnd && t.id == r.id; });
    if (r.message == NIM_ADD) {
        Window* w = tree_.window(r.hwnd);
        // Only a program's own window may own its icons; taps must reach someone.
        if (!w) return ERROR_INVALID_WINDOW_HANDLE;
        if (w->pid != pid) return ERROR_ACCESS_DENIED;
        if (it != tray_.end()) return ERROR_INVALID_PARAMETER;
        size_t mine = std::count_if(tray_.begin(), tray_.end(), [&](const TrayIcon& t) { return t.pid == pid; });
        if (tray_.size() >= kMaxTrayIcons || mine >= kMaxTrayIconsPerProcess) return ERROR_NOT_ENOUGH_MEMORY;
        TrayIcon t;
        t.hwnd = r.hwnd;
        t.id = r.id;
        t.pid = pid;
        tray_.push_back(t);
        it = tray_.end() - 1;
    } else if (r.message == NIM_MODIFY || r.message == NIM_DELETE) {
        if (it == tray_.end()) return ERROR_INVALID_PARAMETER;
        if (it->pid != pid) return ERROR_ACCESS_DENIED;
        if (r.message == NIM_DELETE) {
            tree_.charge(pid, keptOf(*it), 0);
            tray_.erase(it);
            hooks_.record("tray-delete", r.hwnd, pid);
            return 0;
        }
    } else {
        return ERROR_INVALID_PARAMETER;
    }
    // The icon as it will be, kept only if the program's budget has room.
    TrayIcon next = *it;
    if (r.flags & NIF_MESSAGE) next.callbackMessage = r.callbackMessage;
    if (r.flags & NIF_TIP) next.tip = r.tip.substr(0, 63);
    if (r.flags & NIF_ICON) {
        bool ok = r.iconWidth > 0 && r.iconWidth <= 64 && r.iconHeight > 0 && r.iconHeight <= 64 &&
                  r.iconRgba.size() == size_t(r.iconWidth) * r.iconHeight * 4;
        next.width = ok ? r.iconWidth : 0;
        next.height = ok ? r.iconHeight : 0;
        next.rgba = ok ? r.iconRgba : std::vector<uint8_t>{};
    }
    if (!tree_.charge(pid, keptOf(*it), keptOf(next))) {
        if (r.message == NIM_ADD) tray_.erase(it);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    *it = std::move(next);
    hooks_.record(r.message == NIM_ADD ? "tray-add" : "tray-modify", r.hwnd, pid);
    return 0;
}

void Shell::forgetProcess(uint32_t pid) {
    for (auto& t : tray_)
        if (t.pid == pid) {
            hooks_.record("tray-delete", t.hwnd, pid);
            tree_.charge(pid, keptOf(t), 0);
        }
    std::erase_if(tray_, [&](const TrayIcon& t) { return t.pid == pid; });
}

std::vector<TrayIconView> Shell::trayView() {
    std::vector<TrayIconView> tray;
    for (size_t i = 0; i < tray_.size(); ++i) {
        const TrayIcon& t = tray_[i];
        TrayIconView v{i, t.hwnd, t.pid, t.id, ce::utf16ToUtf8(t.tip), trayIconRect(i), {}};
        if (!t.rgba.empty())
            v.icon = IconView{static_cast<uint32_t>(t.width), static_cast<uint32_t>(t.height), t.rgba};
        tray.push_back(std::move(v));
    }
    return tray;
}

ShellView Shell::view() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char clock[8];
    std::snprintf(clock, sizeof clock, "%d:%02d", tm.tm_hour, tm.tm_min);
    ShellView v;
    v.clock = clock;
    v.sip = sipView();
    v.tray = trayView();
    // On a Pocket PC the taskbar shows the foreground window's title and,
    // for a dialog with one, its Done (OK) button.
    v.taskbar.hwnd = taskbar_;
    if (profile_.name == "ppc") {
        Window* fg = tree_.window(tree_.foreground());
        if (fg && fg->pid != kShellPid) v.taskbar.title = ce::utf16ToUtf8(fg->title);
        Rect ok = taskbarOkRect();
        if (ok.width() > 0) v.taskbar.ok = ok;
    }
    describeTaskbar(v.taskbar);
    return v;
}

}  // namespace dev
