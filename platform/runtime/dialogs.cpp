// dialogs.cpp: the dialog manager's core: the "Dialog" class whose window
// procedure hands messages to the dialog procedure, the modal loop that keeps
// dispatching every window of the thread, keyboard handling (Enter, Escape,
// Tab) and the dialog-item helpers.
#include <algorithm>
#include "runtime.h"

namespace rt {

LRESULT CALLBACK DialogWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefDlgProcW(h, msg, wp, lp); }

bool isDescendant(HWND child, HWND ancestor) {
    for (LocalWindow* w = localWindow(child); w; w = localWindow(w->parent))
        if (w->hwnd == ancestor) return true;
    return false;
}

// The id Enter chooses: the default push button's, else IDOK.
int defaultButtonId(HWND dlg) {
    for (HWND c : localChildren(dlg)) {
        LocalWindow* w = localWindow(c);
        if (w && w->cls && w->cls->name == u"BUTTON" && (w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return w->id;
    }
    return IDOK;
}

INT_PTR runModalLoop(HWND dlg, HWND owner) {
    bool reenable = owner && IsWindowEnabled(owner);
    if (reenable) EnableWindow(owner, FALSE);
    MSG m;
    for (;;) {
        LocalWindow* w = localWindow(dlg);
        if (!w || w->dialogEnded) break;
        BOOL r = GetMessageW(&m, nullptr, 0, 0);
        if (r <= 0) {
            // WM_QUIT ends the modal loop and stays for the outer loop.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (!IsDialogMessageW(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    LocalWindow* w = localWindow(dlg);
    INT_PTR result = w ? w->dialogResult : IDCANCEL;
    if (reenable) EnableWindow(owner, TRUE);
    if (w) DestroyWindow(dlg);
    if (owner && IsWindowVisible(owner)) SetForegroundWindow(owner);
    return result;
}

}  // namespace rt

using namespace rt;

extern "C" {

LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT msg, WPARAM wp, LPARAM lp) {
    LocalWindow* w = localWindow(hDlg);
    if (!w) return 0;
    if (w->dlgProc) {
        w->msgResult = 0;
        if (w->dlgProc(hDlg, msg, wp, lp)) {
            switch (msg) {
                case WM_INITDIALOG:
                case WM_CTLCOLORSTATIC:
                case WM_CTLCOLORBTN:
                case WM_CTLCOLORDLG:
                case WM_CTLCOLOREDIT:
                    return TRUE;
                default:
                    return localWindow(hDlg) ? localWindow(hDlg)->msgResult : TRUE;
            }
        }
    }
    switch (msg) {
        case WM_CLOSE:
            // Closing a dialog is its Cancel.
            PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
            return 0;
        case WM_GETDLGCODE:
            return 0;
        default:
            return DefWindowProcW(hDlg, msg, wp, lp);
    }
}

BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
    LocalWindow* w = localWindow(hDlg);
    if (!w) {
        setError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    w->dialogEnded = true;
    w->dialogResult = nResult;
    // The modal loop wakes up for this message and sees the dialog ended.
    PostMessageW(hDlg, WM_NULL, 0, 0);
    return TRUE;
}

BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG m) {
    if (!m || !hDlg || !isDescendant(m->hwnd, hDlg)) return FALSE;
    if (m->message == WM_KEYDOWN) {
        LRESULT code = m->hwnd != hDlg ? SendMessageW(m->hwnd, WM_GETDLGCODE, m->wParam, reinterpret_cast<LPARAM>(m)) : 0;
        if (!(code & DLGC_WANTALLKEYS)) {
            switch (m->wParam) {
                case VK_RETURN: {
                    int id = defaultButtonId(hDlg);
                    if ((code & DLGC_BUTTON) && m->hwnd != hDlg) id = GetDlgCtrlID(m->hwnd);
                    SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
                    return TRUE;
                }
                case VK_ESCAPE:
                    SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
                    return TRUE;
                case VK_TAB: {
                    if (code & DLGC_WANTTAB) break;
                    std::vector<HWND> stops;
                    for (HWND c : localChildren(hDlg)) {
                        LocalWindow* cw = localWindow(c);
                        if (cw && (cw->style & WS_TABSTOP) && (cw->style & WS_VISIBLE) && !(cw->style & WS_DISABLED))
                            stops.push_back(c);
                    }
                    if (!stops.empty()) {
                        auto it = std::find(stops.begin(), stops.end(), m->hwnd);
                        HWND next = it == stops.end() || it + 1 == stops.end() ? stops.front() : *(it + 1);
                        SetFocus(next);
                    }
                    return TRUE;
                }
                default:
                    break;
            }
        }
    }
    TranslateMessage(m);
    DispatchMessageW(m);
    return TRUE;
}

HWND WINAPI GetDlgItem(HWND hDlg, int id) {
    for (HWND c : localChildren(hDlg)) {
        LocalWindow* w = localWindow(c);
        if (w && w->id == id) return c;
    }
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hWnd) {
    LocalWindow* w = localWindow(hWnd);
    return w ? w->id : 0;
}

BOOL WINAPI SetDlgItemTextW(HWND hDlg, int id, LPCWSTR text) {
    HWND c = GetDlgItem(hDlg, id);
    return c ? SetWindowTextW(c, text) : FALSE;
}

UINT WINAPI GetDlgItemTextW(HWND hDlg, int id, LPWSTR buf, int max) {
    HWND c = GetDlgItem(hDlg, id);
    if (!c) {
        if (buf && max > 0) buf[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(c, buf, max));
}

BOOL WINAPI SetDlgItemInt(HWND hDlg, int id, UINT value, BOOL isSigned) {
    WCHAR buf[16];
    wsprintfW(buf, isSigned ? u"%d" : u"%u", value);
    return SetDlgItemTextW(hDlg, id, buf);
}

LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
    HWND c = GetDlgItem(hDlg, id);
    return c ? SendMessageW(c, msg, wp, lp) : 0;
}

LONG WINAPI GetDialogBaseUnits(void) { return MAKELONG(6, 12); }

BOOL WINAPI MapDialogRect(HWND, LPRECT r) {
    if (!r) return FALSE;
    // 9-point face: 6 x 12 pixel base units, so one dialog unit is 1.5 pixels.
    r->left = r->left * 6 / 4;
    r->right = r->right * 6 / 4;
    r->top = r->top * 12 / 8;
    r->bottom = r->bottom * 12 / 8;
    return TRUE;
}

}  // extern "C"
