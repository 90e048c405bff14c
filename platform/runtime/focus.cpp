// focus.cpp: the foreground window, this thread's active window, the
// keyboard focus and the pen capture. The device keeps the foreground
// window, the focus and the capture system-wide; the thread keeps its own
// active window and sends what Win32 sends when it changes: WM_ACTIVATE to
// the window that stops being active and to the one that becomes so (whose
// default handling takes the focus), WM_KILLFOCUS and WM_SETFOCUS as the
// focus moves. When another program or the pen changes the foreground, the
// device says so (an EvForeground event) and the thread does the same.
#include <deque>
#include "runtime.h"

namespace rt {
namespace {

HWND gActive = nullptr;
// The keys as the messages taken so far left them: down, and toggled by
// each press.
bool gKeyDown[256], gKeyToggled[256];

struct ForegroundEvent {
    HWND hwnd;
    bool gained;
};
std::deque<ForegroundEvent> gForegroundEvents;

HWND rootOf(HWND h) {
    LocalWindow* w = localWindow(h);
    while (w && (w->style & WS_CHILD) && w->parent) w = localWindow(w->parent);
    return w ? w->hwnd : nullptr;
}

bool tellDeviceForeground(HWND h) {
    auto st = call<proto::Op::SetForeground>(proto::HwndReq{wire(h)});
    if (!st || st->error) {
        setError(st && st->error ? st->error : ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return true;
}

}  // namespace

void noteKeyMessage(const MSG& m) {
    if (m.message != WM_KEYDOWN && m.message != WM_KEYUP) return;
    size_t vk = m.wParam & 0xFF;
    bool down = m.message == WM_KEYDOWN;
    if (down && !gKeyDown[vk]) gKeyToggled[vk] = !gKeyToggled[vk];
    gKeyDown[vk] = down;
}

HWND activeWindow() {
    if (gActive && !localWindow(gActive)) gActive = nullptr;
    return gActive;
}

void activate(HWND h, bool tellDevice) {
    HWND prev = activeWindow();
    if (tellDevice && h && !tellDeviceForeground(h)) return;
    if (h == prev) return;
    gActive = h;
    if (prev) SendMessageW(prev, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(h));
    if (h) {
        if (gActive == h && localWindow(h))
            SendMessageW(h, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(prev));
    } else if (localWindow(GetFocus())) {
        SetFocus(nullptr);  // no window of this thread is active: none has the focus
    }
}

void activateAnotherThan(HWND going) {
    if (activeWindow() != going) return;
    auto list = call<proto::Op::EnumWindows>({});
    if (list) {
        for (uint32_t id : list->hwnds) {
            HWND h = hwndOf(id);
            LocalWindow* w = localWindow(h);
            if (!w || h == going || w->destroying || (w->style & WS_CHILD)) continue;
            if (!(w->style & WS_VISIBLE) || (w->style & WS_DISABLED)) continue;
            activate(h, true);
            return;
        }
    }
    activate(nullptr, false);
}

void foregroundEvent(HWND hwnd, bool gained) { gForegroundEvents.push_back({hwnd, gained}); }

void applyForegroundEvents() {
    while (!gForegroundEvents.empty()) {
        ForegroundEvent e = gForegroundEvents.front();
        gForegroundEvents.pop_front();
        foregroundEventTaken();
        LocalWindow* w = localWindow(e.hwnd);
        if (e.gained && w && !w->destroying && (w->style & WS_VISIBLE)) activate(e.hwnd, false);
        // Lost: that window, or (no window named) whichever of this thread's was.
        else if (!e.gained && activeWindow() && (!e.hwnd || activeWindow() == e.hwnd))
            activate(nullptr, false);
    }
}

}  // namespace rt

using namespace rt;

extern "C" {

BOOL WINAPI SetForegroundWindow(HWND hWnd) {
    HWND root = rootOf(hWnd);
    if (root) {
        activate(root, true);
        return activeWindow() == root;
    }
    // Another program's window: it comes forward and this thread's active
    // window stops being active.
    if (!tellDeviceForeground(hWnd)) return FALSE;
    activate(nullptr, false);
    return TRUE;
}

BOOL WINAPI BringWindowToTop(HWND hWnd) { return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

HWND WINAPI GetForegroundWindow(void) {
    auto st = call<proto::Op::GetForeground>({});
    return st ? hwndOf(static_cast<uint32_t>(st->value)) : nullptr;
}

HWND WINAPI GetActiveWindow(void) { return activeWindow(); }

HWND WINAPI SetActiveWindow(HWND hWnd) {
    HWND prev = activeWindow();
    LocalWindow* w = localWindow(hWnd);
    if (hWnd && (!w || (w->style & WS_CHILD))) {
        setError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    activate(hWnd, true);
    return prev;
}

HWND WINAPI SetFocus(HWND hWnd) {
    if (hWnd && !localWindow(hWnd)) {
        setError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // Focusing a window of a top-level window that is not active activates
    // that window first. A hidden one becomes this thread's active window
    // and is made the foreground when it shows.
    HWND root = rootOf(hWnd);
    if (root && root != activeWindow()) activate(root, (localWindow(root)->style & WS_VISIBLE) != 0);
    proto::HwndReq req{wire(hWnd)};
    auto st = call<proto::Op::SetFocus>(req);
    if (!st || st->error) {
        setError(st && st->error ? st->error : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND prev = hwndOf(static_cast<uint32_t>(st->value));
    if (prev != hWnd) {
        if (localWindow(prev)) SendMessageW(prev, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
        if (hWnd && localWindow(hWnd)) SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(prev), 0);
    }
    return localWindow(prev) ? prev : nullptr;
}

HWND WINAPI GetFocus(void) {
    auto st = call<proto::Op::GetFocus>({});
    if (!st) return nullptr;
    HWND f = hwndOf(static_cast<uint32_t>(st->value));
    return localWindow(f) ? f : nullptr;
}

// The window that loses the pen is told which window took it (none when
// released). Another program's window has it posted, so that a program that
// does not answer cannot hold up the one taking the pen.
HWND WINAPI SetCapture(HWND hWnd) {
    auto st = call<proto::Op::SetCapture>({wire(hWnd)});
    if (!st || st->error) return nullptr;
    HWND prev = hwndOf(static_cast<uint32_t>(st->value));
    if (prev && localWindow(prev))
        SendMessageW(prev, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    else if (prev)
        PostMessageW(prev, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    return prev;
}

BOOL WINAPI ReleaseCapture(void) {
    auto st = call<proto::Op::ReleaseCapture>({});
    if (!st || st->error) return FALSE;
    HWND prev = hwndOf(static_cast<uint32_t>(st->value));
    // Only this program's capture is released.
    if (prev && localWindow(prev)) SendMessageW(prev, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND WINAPI GetCapture(void) {
    auto st = call<proto::Op::GetCapture>({});
    if (!st) return nullptr;
    HWND c = hwndOf(static_cast<uint32_t>(st->value));
    return localWindow(c) ? c : nullptr;
}

SHORT WINAPI GetKeyState(int nVirtKey) {
    if (nVirtKey < 0 || nVirtKey > 0xFF) return 0;
    return static_cast<SHORT>((gKeyDown[nVirtKey] ? 0x8000 : 0) | (gKeyToggled[nVirtKey] ? 1 : 0));
}

}  // extern "C"
