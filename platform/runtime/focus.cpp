// focus.cpp: the foreground window, the active window of this thread, the
// keyboard focus (with WM_KILLFOCUS and WM_SETFOCUS for this process's
// windows) and the pen capture; the device keeps each system-wide.
#include "runtime.h"

using namespace rt;

extern "C" {

BOOL WINAPI SetForegroundWindow(HWND hWnd) {
    proto::HwndReq req{wire(hWnd)};
    auto st = call<proto::Op::SetForeground>(req);
    if (!st || st->error) {
        setError(st && st->error ? st->error : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI BringWindowToTop(HWND hWnd) { return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

HWND WINAPI GetForegroundWindow(void) {
    auto st = call<proto::Op::GetForeground>({});
    return st ? hwndOf(static_cast<uint32_t>(st->value)) : nullptr;
}

HWND WINAPI GetActiveWindow(void) {
    HWND f = GetForegroundWindow();
    return localWindow(f) ? f : nullptr;
}

HWND WINAPI SetActiveWindow(HWND hWnd) {
    HWND prev = GetActiveWindow();
    SetForegroundWindow(hWnd);
    return prev;
}

HWND WINAPI SetFocus(HWND hWnd) {
    proto::HwndReq req{wire(hWnd)};
    if (hWnd && !localWindow(hWnd)) {
        setError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto st = call<proto::Op::SetFocus>(req);
    if (!st || st->error) {
        setError(st && st->error ? st->error : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND prev = hwndOf(static_cast<uint32_t>(st->value));
    if (prev != hWnd) {
        if (localWindow(prev)) SendMessageW(prev, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
        if (hWnd) SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(prev), 0);
    }
    return prev;
}

HWND WINAPI GetFocus(void) {
    auto st = call<proto::Op::GetFocus>({});
    if (!st) return nullptr;
    HWND f = hwndOf(static_cast<uint32_t>(st->value));
    return localWindow(f) ? f : nullptr;
}

HWND WINAPI SetCapture(HWND hWnd) {
    auto st = call<proto::Op::SetCapture>({wire(hWnd)});
    if (!st || st->error) return nullptr;
    return hwndOf(static_cast<uint32_t>(st->value));
}

BOOL WINAPI ReleaseCapture(void) {
    auto st = call<proto::Op::ReleaseCapture>({});
    return st && !st->error;
}

}  // extern "C"
