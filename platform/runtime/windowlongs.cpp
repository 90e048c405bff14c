// windowlongs.cpp: GetWindowLong and SetWindowLong: the window's procedure,
// user data, id, instance and styles (a style change goes to the device for
// the screen, WS_VISIBLE showing or hiding the window there, and the window
// is sent WM_STYLECHANGED), a dialog's DWL_* longs, and the class's extra
// bytes; another program's window's longs through its own runtime.
#include <cstring>
#include "dialogs.h"
#include "protocol/messages.h"

using namespace rt;

extern "C" {

static LONG_PTR windowLong(HWND hWnd, int nIndex, bool set, LONG_PTR value) {
    LocalWindow* w = localWindow(hWnd);
    if (!w) {
        // Another program's window: its runtime reads or changes the long
        // (and sends WM_STYLECHANGED there); its procedure is its own.
        proto::WindowInfoRep info;
        if (windowInfo(hWnd, info) && info.pid != proto::kShellPid) {
            if (nIndex == GWL_WNDPROC) {
                setError(ERROR_ACCESS_DENIED);
                return 0;
            }
            return SendMessageW(hWnd, set ? proto::kSetWindowLongMsg : proto::kGetWindowLongMsg,
                                static_cast<WPARAM>(nIndex), value);
        }
        setError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR old = 0;
    switch (nIndex) {
    case GWL_WNDPROC: return exchangeLong(w->proc, set, value);
    case GWL_USERDATA: return exchangeLong(w->userData, set, value);
    case GWL_ID: return exchangeLong(w->id, set, value);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_STYLE:
    case GWL_EXSTYLE: {
        bool ex = nIndex == GWL_EXSTYLE;
        old = ex ? static_cast<LONG>(w->exStyle) : static_cast<LONG>(w->style);
        if (set) {
            // Windows CE tells the window afterwards (WM_STYLECHANGED); it
            // has no WM_STYLECHANGING.
            STYLESTRUCT change{static_cast<DWORD>(old), static_cast<DWORD>(value)};
            (ex ? w->exStyle : w->style) = static_cast<uint32_t>(value);
            call<proto::Op::SetStyle>({wire(hWnd), w->style, w->exStyle});
            SendMessageW(hWnd, WM_STYLECHANGED, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&change));
        }
        return old;
    }
    default: break;
    }
    if (dialogLong(w, nIndex, set, value, old)) return old;
    if (nIndex >= 0 && size_t(nIndex) + sizeof(LONG) <= w->extra.size()) {
        LONG v;
        std::memcpy(&v, w->extra.data() + nIndex, sizeof v);
        if (set) {
            LONG nv = static_cast<LONG>(value);
            std::memcpy(w->extra.data() + nIndex, &nv, sizeof nv);
        }
        return v;
    }
    setError(ERROR_INVALID_PARAMETER);
    return 0;
}

LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex) { return static_cast<LONG>(windowLong(hWnd, nIndex, false, 0)); }

LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG v) {
    return static_cast<LONG>(windowLong(hWnd, nIndex, true, v));
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) { return windowLong(hWnd, nIndex, false, 0); }

LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR v) { return windowLong(hWnd, nIndex, true, v); }

}  // extern "C"
