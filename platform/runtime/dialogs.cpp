// dialogs.cpp: the dialog manager's core: the "Dialog" class whose window
// procedure hands messages to the dialog procedure, the modal loop that keeps
// dispatching every window of the thread, keyboard handling (Enter, Escape,
// Tab, the arrows in a group), the DWL_* window longs and the dialog-item
// helpers.
#include <algorithm>
#include "dialogs.h"

namespace rt {

DialogInfo* dialogInfo(HWND dlg) {
    LocalWindow* w = localWindow(dlg);
    return w ? w->dialog.get() : nullptr;
}

DialogInfo& attachDialog(LocalWindow* w, DLGPROC proc, LONG_PTR user) {
    w->dialog = std::make_unique<DialogInfo>();
    w->dialog->proc = proc;
    w->dialog->user = user;
    w->dialog->units = systemBaseUnits();
    return *w->dialog;
}

bool dialogLong(LocalWindow* w, int index, bool set, LONG_PTR value, LONG_PTR& old) {
    DialogInfo* d = w ? w->dialog.get() : nullptr;
    if (!d) return false;
    switch (index) {
    case DWL_MSGRESULT: old = exchangeLong(d->msgResult, set, value); return true;
    case DWL_DLGPROC: old = exchangeLong(d->proc, set, value); return true;
    case DWL_USER: old = exchangeLong(d->user, set, value); return true;
    default: return false;
    }
}

SIZE dialogWindowSize(int clientWidth, int clientHeight, DWORD style, DWORD exStyle) {
    bool framed = (style & (WS_BORDER | WS_DLGFRAME)) || (exStyle & WS_EX_DLGMODALFRAME);
    bool caption = (style & WS_CAPTION) == WS_CAPTION;
    return SIZE{clientWidth + (framed ? 2 : 0),
                clientHeight + (framed ? 2 : 0) + (caption ? ce::metrics::kCaptionHeight : 0)};
}

HWND createModalFrame(HWND owner, const std::u16string& title, RECT where, DLGPROC proc, LONG_PTR user) {
    HWND dlg = CreateWindowExW(WS_EX_DLGMODALFRAME, u"Dialog", title.c_str(), WS_POPUP | WS_CAPTION | DS_MODALFRAME,
                               where.left, where.top, where.right - where.left, where.bottom - where.top, owner,
                               nullptr, nullptr, nullptr);
    if (dlg) attachDialog(localWindow(dlg), proc, user);
    return dlg;
}

INT_PTR showModal(HWND dlg, HWND owner, HWND focus) {
    SendMessageW(dlg, WM_INITDIALOG, 0, 0);
    ShowWindow(dlg, SW_SHOW);
    SetForegroundWindow(dlg);
    if (focus) SetFocus(focus);
    return runModalLoop(dlg, owner);
}

namespace {
LRESULT CALLBACK DialogWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefDlgProcW(h, msg, wp, lp); }
}  // namespace

// The dialog class keeps room for the DWL_* longs (DLGWINDOWEXTRA), which a
// window of the class that the dialog manager did not make uses as its
// extra bytes.
void registerDialogClass() { registerSystemClass(u"Dialog", DialogWndProc, 0, 12); }

bool isDescendant(HWND child, HWND ancestor) {
    for (LocalWindow* w = localWindow(child); w; w = localWindow(w->parent))
        if (w->hwnd == ancestor) return true;
    return false;
}

// A control of the dialog by its id, without touching the last error.
HWND dialogItem(HWND dlg, int id) {
    for (HWND c : localChildren(dlg)) {
        LocalWindow* w = localWindow(c);
        if (w && w->id == id) return c;
    }
    return nullptr;
}

bool isPushButton(LocalWindow* w) {
    if (!isButton(w)) return false;
    DWORD type = w->style & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// DM_GETDEFID: the id DM_SETDEFID gave, else the BS_DEFPUSHBUTTON's; 0 when
// there is none.
int defaultId(HWND dlg) {
    DialogInfo* d = dialogInfo(dlg);
    if (d && d->defId) return d->defId;
    for (HWND c : localChildren(dlg)) {
        LocalWindow* w = localWindow(c);
        if (isPushButton(w) && (w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return w->id;
    }
    return 0;
}

// DM_SETDEFID: the old default push button becomes a plain one, the new
// one (when it is a push button) the default one.
void setDefaultId(HWND dlg, int id) {
    DialogInfo* d = dialogInfo(dlg);
    if (!d) return;
    int old = defaultId(dlg);
    d->defId = id;
    if (old != id) {
        LocalWindow* before = localWindow(dialogItem(dlg, old));
        if (isPushButton(before)) SendMessageW(before->hwnd, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
    LocalWindow* now = localWindow(dialogItem(dlg, id));
    if (isPushButton(now)) SendMessageW(now->hwnd, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// The control a dialog gives the focus to: the one that had it when the
// dialog was last deactivated, else its first tab stop; null if neither.
HWND focusToRestore(HWND dlg, DialogInfo* d) {
    if (d->focus && d->focus != dlg && isDescendant(d->focus, dlg)) return d->focus;
    for (HWND c : localChildren(dlg)) {
        LocalWindow* w = localWindow(c);
        if (w && (w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED)) return c;
    }
    return nullptr;
}

// WM_ACTIVATE: an activated dialog gives the focus back to the control that
// had it (or to its first tab stop); a deactivated one remembers it.
void dialogActivated(HWND dlg, bool active) {
    DialogInfo* d = dialogInfo(dlg);
    if (!d) return;
    HWND focus = GetFocus();
    if (!active) {
        if (focus && isDescendant(focus, dlg) && focus != dlg) d->focus = focus;
        return;
    }
    if (focus && isDescendant(focus, dlg)) return;
    HWND to = focusToRestore(dlg, d);
    SetFocus(to ? to : dlg);
}

namespace {

bool takesKeys(const LocalWindow* w) { return w && (w->style & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }

// The group of controls `ctl` is in, from its first: the controls from the
// last one at or before it with WS_GROUP up to the next one with WS_GROUP,
// going round (the controls before the first WS_GROUP end the last group).
std::vector<HWND> groupOf(const std::vector<HWND>& controls, HWND ctl) {
    auto at = std::find(controls.begin(), controls.end(), ctl);
    if (at == controls.end()) return {};
    size_t n = controls.size(), first = static_cast<size_t>(at - controls.begin());
    auto grouped = [&](size_t i) { return (localWindow(controls[i % n])->style & WS_GROUP) != 0; };
    for (size_t back = 0; back < n && !grouped(first); ++back) first = (first + n - 1) % n;
    std::vector<HWND> group{controls[first]};
    for (size_t i = 1; i < n && !grouped(first + i); ++i) group.push_back(controls[(first + i) % n]);
    return group;
}

}  // namespace

bool dialogControlsOf(HWND dlg, HWND ctl) {
    if (!localWindow(dlg)) {
        setError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return !ctl || ctl == dlg || isDescendant(ctl, dlg);
}

// The next (or previous) control from `ctl` that takes the keys (visible
// and enabled), going round: among the tab stops, or within ctl's group.
// The control itself when no other qualifies.
HWND nextControl(HWND dlg, HWND ctl, bool previous, bool tabStops) {
    std::vector<HWND> controls = localChildren(dlg);
    if (ctl == dlg) ctl = nullptr;
    // A window inside a control (a combo box's field) stands for that control.
    for (LocalWindow* w = localWindow(ctl); w && w->parent && w->parent != dlg; w = localWindow(w->parent))
        ctl = w->parent;
    // With no control, the previous one is none (as Windows answers, whatever
    // the reference says), and the next one is the first that qualifies.
    if (controls.empty() || (!ctl && previous)) return nullptr;
    if (!ctl && !tabStops) {
        LocalWindow* first = localWindow(controls.front());
        if (takesKeys(first)) return controls.front();
    }
    if (!ctl) ctl = tabStops ? controls.back() : controls.front();
    std::vector<HWND> ring = tabStops ? controls : groupOf(controls, ctl);
    auto at = std::find(ring.begin(), ring.end(), ctl);
    if (at == ring.end()) return ctl;
    size_t n = ring.size(), i = static_cast<size_t>(at - ring.begin());
    for (size_t step = 1; step < n; ++step) {
        HWND c = ring[previous ? (i + n - step) % n : (i + step) % n];
        LocalWindow* w = localWindow(c);
        if (takesKeys(w) && (!tabStops || (w->style & WS_TABSTOP))) return c;
    }
    if (!tabStops) return ctl;
    LocalWindow* self = localWindow(ctl);
    return takesKeys(self) && (self->style & WS_TABSTOP) ? ctl : nullptr;
}

// The focus given by the dialog manager: an edit's text is selected whole.
void focusDialogControl(HWND ctl) {
    if (SendMessageW(ctl, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(ctl, EM_SETSEL, 0, -1);
    SetFocus(ctl);
}

// WM_NEXTDLGCTL: lParam set, wParam is the control to focus; else the next
// tab stop from the focus (wParam 0) or the previous one.
void nextDialogControl(HWND dlg, WPARAM wp, LPARAM lp) {
    HWND to = nullptr;
    if (LOWORD(lp)) {
        to = reinterpret_cast<HWND>(wp);
    } else {
        HWND focus = GetFocus();
        to = nextControl(dlg, focus && isDescendant(focus, dlg) && focus != dlg ? focus : nullptr, wp != 0, true);
    }
    if (to && isDescendant(to, dlg)) focusDialogControl(to);
}

// The keys a dialog takes from its controls, unless the focused one wants
// them (WM_GETDLGCODE): Enter, Escape, Tab, and the arrows, which move
// within a group (checking an automatic radio button they land on). True
// when the key was the dialog's.
bool dialogKey(HWND dlg, const MSG* m) {
    LRESULT code = m->hwnd != dlg ? SendMessageW(m->hwnd, WM_GETDLGCODE, m->wParam, reinterpret_cast<LPARAM>(m)) : 0;
    if (code & DLGC_WANTALLKEYS) return false;
    switch (m->wParam) {
    case VK_RETURN: {
        // A focused push button, else the default one (DM_GETDEFID), else
        // IDOK; the command names the button's window.
        int id = IDOK;
        if ((code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && m->hwnd != dlg) {
            id = GetDlgCtrlID(m->hwnd);
        } else {
            LRESULT def = SendMessageW(dlg, DM_GETDEFID, 0, 0);
            if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
        }
        HWND button = dialogItem(dlg, id);
        if (button && !IsWindowEnabled(button)) return true;
        SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return true;
    }
    case VK_ESCAPE:
        SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(dialogItem(dlg, IDCANCEL)));
        return true;
    case VK_TAB: {
        if (code & DLGC_WANTTAB) return false;
        // A dialog moves on by WM_NEXTDLGCTL; another window that
        // IsDialogMessage is given has its next tab stop focused directly.
        WPARAM back = (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0;
        if (dialogInfo(dlg))
            SendMessageW(dlg, WM_NEXTDLGCTL, back, 0);
        else
            nextDialogControl(dlg, back, 0);
        return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        if (code & DLGC_WANTARROWS) return false;
        bool previous = m->wParam == VK_LEFT || m->wParam == VK_UP;
        HWND next = m->hwnd != dlg ? GetNextDlgGroupItem(dlg, m->hwnd, previous) : nullptr;
        if (!next) return true;
        if (SendMessageW(next, WM_GETDLGCODE, m->wParam, reinterpret_cast<LPARAM>(m)) == (DLGC_BUTTON | DLGC_RADIOBUTTON)) {
            SetFocus(next);
            LocalWindow* w = localWindow(next);
            if (w && (w->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
                SendMessageW(next, BM_GETCHECK, 0, 0) != BST_CHECKED)
                SendMessageW(next, BM_CLICK, 0, 0);
        } else {
            SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
        }
        return true;
    }
    default: return false;
    }
}

INT_PTR runModalLoop(HWND dlg, HWND owner) {
    bool reenable = owner && IsWindowEnabled(owner);
    if (reenable) EnableWindow(owner, FALSE);
    if (DialogInfo* d = dialogInfo(dlg); d && reenable) d->disabledOwner = owner;
    MSG m;
    for (;;) {
        DialogInfo* d = dialogInfo(dlg);
        if (!d || d->ended) break;
        // A dialog not yet shown shows itself once nothing waits in the
        // queue, as Win32's modal loop does.
        LocalWindow* w = localWindow(dlg);
        if (w && !(w->style & WS_VISIBLE) && !PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) {
            d = dialogInfo(dlg);
            if (!d || d->ended) break;
            ShowWindow(dlg, SW_SHOW);
            continue;
        }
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
    DialogInfo* d = dialogInfo(dlg);
    INT_PTR result = d ? d->result : IDCANCEL;
    // Ended by EndDialog, the owner is enabled already; otherwise now.
    if (reenable && (!d || d->disabledOwner)) EnableWindow(owner, TRUE);
    if (localWindow(dlg)) DestroyWindow(dlg);
    if (owner && IsWindowVisible(owner)) SetForegroundWindow(owner);
    return result;
}

}  // namespace rt

using namespace rt;

extern "C" {

LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT msg, WPARAM wp, LPARAM lp) {
    DialogInfo* d = dialogInfo(hDlg);
    if (d && d->proc) {
        d->msgResult = 0;
        if (d->proc(hDlg, msg, wp, lp)) {
            switch (msg) {
            case WM_INITDIALOG:
            case WM_CTLCOLORSTATIC:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLOREDIT: return TRUE;
            default:
                // The procedure may have destroyed the dialog.
                d = dialogInfo(hDlg);
                return d ? d->msgResult : TRUE;
            }
        }
    }
    if (!localWindow(hDlg)) return 0;
    switch (msg) {
    case WM_CLOSE:
        // Closing a dialog is its Cancel.
        PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), reinterpret_cast<LPARAM>(dialogItem(hDlg, IDCANCEL)));
        return 0;
    case DM_GETDEFID: {
        int id = defaultId(hDlg);
        return id ? MAKELONG(id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID: setDefaultId(hDlg, static_cast<int>(wp)); return TRUE;
    case WM_ACTIVATE: dialogActivated(hDlg, LOWORD(wp) != WA_INACTIVE); return 0;
    case WM_SETFOCUS:
        // The dialog passes the focus on to its control, unless it is ending.
        if (DialogInfo* d = dialogInfo(hDlg); d && !d->ended)
            if (HWND to = focusToRestore(hDlg, d)) SetFocus(to);
        return 0;
    case WM_NEXTDLGCTL: nextDialogControl(hDlg, wp, lp); return 0;
    case WM_GETDLGCODE: return 0;
    case WM_SETFONT:
        if (DialogInfo* d = dialogInfo(hDlg)) d->font = reinterpret_cast<HFONT>(wp);
        return 0;
    case WM_GETFONT: {
        DialogInfo* d = dialogInfo(hDlg);
        return d ? reinterpret_cast<LRESULT>(d->font) : 0;
    }
    default: return DefWindowProcW(hDlg, msg, wp, lp);
    }
}

BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
    DialogInfo* d = dialogInfo(hDlg);
    if (!d) {
        setError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    d->ended = true;
    d->result = nResult;
    // The owner is enabled before the dialog is hidden, so that it can take
    // the activation and input the moment the dialog goes.
    if (HWND owner = d->disabledOwner) {
        d->disabledOwner = nullptr;
        EnableWindow(owner, TRUE);
    }
    // A control with the focus loses it to the dialog first, so that it hears
    // WM_KILLFOCUS while the dialog is still whole.
    if (HWND focus = GetFocus(); focus && focus != hDlg && isDescendant(focus, hDlg)) SetFocus(hDlg);
    // The dialog is hidden at once; the modal loop wakes up for this
    // message, sees it ended and destroys it.
    if (LocalWindow* w = localWindow(hDlg); w && (w->style & WS_VISIBLE))
        SetWindowPos(hDlg, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    PostMessageW(hDlg, WM_NULL, 0, 0);
    return TRUE;
}

BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG m) {
    if (!m || !hDlg || !isDescendant(m->hwnd, hDlg)) return FALSE;
    if (m->message == WM_KEYDOWN && dialogKey(hDlg, m)) return TRUE;
    TranslateMessage(m);
    DispatchMessageW(m);
    return TRUE;
}

HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    if (!dialogControlsOf(hDlg, hCtl)) return nullptr;
    return nextControl(hDlg, hCtl, bPrevious != FALSE, true);
}

HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    if (!dialogControlsOf(hDlg, hCtl)) return nullptr;
    return nextControl(hDlg, hCtl, bPrevious != FALSE, false);
}

HWND WINAPI GetDlgItem(HWND hDlg, int id) {
    if (HWND c = dialogItem(hDlg, id)) return c;
    if (!localWindow(hDlg)) {
        // Another program's window: its children as the device knows them.
        proto::WindowInfoRep info;
        for (HWND c = GetWindow(hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (windowInfo(c, info) && info.id == id) return c;
    }
    setError(localWindow(hDlg) || IsWindow(hDlg) ? ERROR_CONTROL_ID_NOT_FOUND : ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hWnd) {
    if (LocalWindow* w = localWindow(hWnd)) return w->id;
    proto::WindowInfoRep info;
    return windowInfo(hWnd, info) && (info.style & WS_CHILD) ? info.id : 0;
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

LONG WINAPI GetDialogBaseUnits(void) {
    ce::metrics::DialogBaseUnits u = systemBaseUnits();
    return MAKELONG(u.cx, u.cy);
}

BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT r) {
    if (!dialogInfo(hDlg)) {
        setError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!r) return FALSE;
    const ce::metrics::DialogBaseUnits& u = dialogInfo(hDlg)->units;
    r->left = u.x(r->left);
    r->right = u.x(r->right);
    r->top = u.y(r->top);
    r->bottom = u.y(r->bottom);
    return TRUE;
}

}  // extern "C"
