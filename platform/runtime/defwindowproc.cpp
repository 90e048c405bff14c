// defwindowproc.cpp: what a window does with the messages its procedure
// leaves alone: WM_CLOSE destroys it, the text messages keep its text (and
// the screen's copy), SC_CLOSE asks it to close, WM_PAINT validates,
// WM_ERASEBKGND fills with the class brush, WM_WINDOWPOSCHANGED tells it
// of its move and size (WM_MOVE, WM_SIZE), an activated window takes the
// focus, and the system's controls keep the font WM_SETFONT gives them
// (their procedures leave it here; a program's own window keeps none).
#include <algorithm>
#include <climits>
#include "runtime.h"

using namespace rt;


extern "C" {

LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    LocalWindow* w = localWindow(hWnd);
    switch (Msg) {
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_SETTEXT: {
        if (!w) return FALSE;
        std::u16string text = fromW(reinterpret_cast<LPCWSTR>(lParam));
        // The device's copy is this one: the same text need not go again.
        if (text == w->text) return TRUE;
        auto st = call<proto::Op::SetWindowText>({wire(hWnd), text});
        if (!st || st->error) {
            setError(st && st->error ? st->error : ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        w->text = text;
        return TRUE;
    }
    case WM_GETTEXT: {
        if (!w) return 0;
        int max = static_cast<int>(std::min<WPARAM>(wParam, INT_MAX));
        return static_cast<LRESULT>(copyText(w->text, reinterpret_cast<LPWSTR>(lParam), max));
    }
    case WM_GETTEXTLENGTH: return w ? static_cast<LRESULT>(w->text.size()) : 0;
    case WM_SETFONT:
        if (w && w->cls && w->cls->system) w->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT: return w && w->cls && w->cls->system ? reinterpret_cast<LRESULT>(w->font) : 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) PostMessageW(hWnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        // The window hears that it moved and changed size.
        auto pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!w || !pos) return 0;
        proto::WindowInfoRep info;
        if (!windowInfo(hWnd, info)) return 0;
        if (!(pos->flags & SWP_NOMOVE)) {
            // The client area's top-left where the window is placed.
            POINT origin{info.placedX + info.client.left - info.rect.left,
                         info.placedY + info.client.top - info.rect.top};
            SendMessageW(hWnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
        }
        if (!(pos->flags & SWP_NOSIZE) && localWindow(hWnd)) {
            int cx = info.client.right - info.client.left, cy = info.client.bottom - info.client.top;
            SendMessageW(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cx, cy));
        }
        return 0;
    }
    case WM_PAINT: {
        // A window that draws nothing is painted: validated, its background erased.
        PAINTSTRUCT ps;
        if (BeginPaint(hWnd, &ps)) EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        // The class brush: a brush, or a system colour's number plus one,
        // which FillRect takes as it is.
        HBRUSH brush = w && w->cls ? w->cls->wc.hbrBackground : nullptr;
        if (!brush || !wParam) return 0;
        RECT rc = clientRect(hWnd);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
        return 1;
    }
    case WM_ACTIVATE:
        // An activated window takes the keyboard focus.
        if (LOWORD(wParam) != WA_INACTIVE && w) SetFocus(hWnd);
        return 0;
    default: return 0;
    }
}

LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hWnd, Msg, wParam, lParam) : 0;
}

}  // extern "C"
