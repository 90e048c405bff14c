// defwindowproc.cpp: what a window does with the messages its procedure
// leaves alone: WM_CLOSE destroys it, the text messages keep its text (and
// the screen's copy), SC_CLOSE asks it to close.
#include <algorithm>
#include <climits>
#include "runtime.h"

using namespace rt;

extern "C" {

LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    LocalWindow* w = localWindow(hWnd);
    switch (Msg) {
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_SETTEXT: {
            if (!w) return FALSE;
            std::u16string text = fromW(reinterpret_cast<LPCWSTR>(lParam));
            auto st = call<proto::Op::SetWindowText>({wire(hWnd), text});
            if (!st || st->error) return FALSE;
            w->text = text;
            return TRUE;
        }
        case WM_GETTEXT: {
            if (!w) return 0;
            int max = static_cast<int>(std::min<WPARAM>(wParam, INT_MAX));
            return static_cast<LRESULT>(copyText(w->text, reinterpret_cast<LPWSTR>(lParam), max));
        }
        case WM_GETTEXTLENGTH:
            return w ? static_cast<LRESULT>(w->text.size()) : 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) PostMessageW(hWnd, WM_CLOSE, 0, 0);
            return 0;
        default:
            return 0;
    }
}

LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hWnd, Msg, wParam, lParam) : 0;
}

}  // extern "C"
