/* windowsx.h: the message crackers (HANDLE_MSG and HANDLE_WM_*, each
 * calling a handler with the message's parameters taken apart, and FORWARD_WM_*
 * to pass a message on), the word helpers of lParam, and the control macros
 * for edits, buttons, list boxes and combo boxes. windows.h comes first. */
#ifndef CE_WINDOWSX_H
#define CE_WINDOWSX_H
#ifndef CE_WINDOWS_H
#error "include <windows.h> before <windowsx.h>"
#endif

#ifndef RC_INVOKED
/* Signed coordinates of a mouse message. */
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

/* Inside a window procedure with parameters hwnd, wParam and lParam:
 *   switch (msg) { HANDLE_MSG(hwnd, WM_CREATE, OnCreate); ... } */
#define HANDLE_MSG(hwnd, message, fn) \
    case (message):                   \
        return HANDLE_##message((hwnd), (wParam), (lParam), (fn))

/* BOOL OnCreate(HWND, LPCREATESTRUCT): FALSE fails the creation. */
#define HANDLE_WM_CREATE(hwnd, wParam, lParam, fn) ((fn)((hwnd), (LPCREATESTRUCT)(lParam)) ? 0L : (LRESULT)-1L)
#define FORWARD_WM_CREATE(hwnd, lpcs, fn) (BOOL)(DWORD)(fn)((hwnd), WM_CREATE, 0L, (LPARAM)(LPCREATESTRUCT)(lpcs))
/* void OnDestroy(HWND) */
#define HANDLE_WM_DESTROY(hwnd, wParam, lParam, fn) ((fn)(hwnd), 0L)
#define FORWARD_WM_DESTROY(hwnd, fn) (void)(fn)((hwnd), WM_DESTROY, 0L, 0L)
/* void OnClose(HWND) */
#define HANDLE_WM_CLOSE(hwnd, wParam, lParam, fn) ((fn)(hwnd), 0L)
#define FORWARD_WM_CLOSE(hwnd, fn) (void)(fn)((hwnd), WM_CLOSE, 0L, 0L)
/* void OnCommand(HWND, int id, HWND hwndCtl, UINT codeNotify) */
#define HANDLE_WM_COMMAND(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), (int)(LOWORD(wParam)), (HWND)(lParam), (UINT)HIWORD(wParam)), 0L)
#define FORWARD_WM_COMMAND(hwnd, id, hwndCtl, codeNotify, fn) \
    (void)(fn)((hwnd), WM_COMMAND, MAKEWPARAM((UINT)(id), (UINT)(codeNotify)), (LPARAM)(HWND)(hwndCtl))
/* LRESULT OnNotify(HWND, int idFrom, NMHDR*) */
#define HANDLE_WM_NOTIFY(hwnd, wParam, lParam, fn) (fn)((hwnd), (int)(wParam), (NMHDR*)(lParam))
#define FORWARD_WM_NOTIFY(hwnd, idFrom, pnmhdr, fn) \
    (LRESULT)(fn)((hwnd), WM_NOTIFY, (WPARAM)(int)(idFrom), (LPARAM)(NMHDR*)(pnmhdr))
/* void OnPaint(HWND) */
#define HANDLE_WM_PAINT(hwnd, wParam, lParam, fn) ((fn)(hwnd), 0L)
#define FORWARD_WM_PAINT(hwnd, fn) (void)(fn)((hwnd), WM_PAINT, 0L, 0L)
/* BOOL OnEraseBkgnd(HWND, HDC) */
#define HANDLE_WM_ERASEBKGND(hwnd, wParam, lParam, fn) (LRESULT)(DWORD)(BOOL)(fn)((hwnd), (HDC)(wParam))
#define FORWARD_WM_ERASEBKGND(hwnd, hdc, fn) (BOOL)(DWORD)(fn)((hwnd), WM_ERASEBKGND, (WPARAM)(HDC)(hdc), 0L)
/* void OnSize(HWND, UINT state, int cx, int cy) */
#define HANDLE_WM_SIZE(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), (UINT)(wParam), (int)(short)LOWORD(lParam), (int)(short)HIWORD(lParam)), 0L)
#define FORWARD_WM_SIZE(hwnd, state, cx, cy, fn) \
    (void)(fn)((hwnd), WM_SIZE, (WPARAM)(UINT)(state), MAKELPARAM((cx), (cy)))
/* void OnMove(HWND, int x, int y) */
#define HANDLE_WM_MOVE(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), (int)(short)LOWORD(lParam), (int)(short)HIWORD(lParam)), 0L)
/* void OnTimer(HWND, UINT id) */
#define HANDLE_WM_TIMER(hwnd, wParam, lParam, fn) ((fn)((hwnd), (UINT)(wParam)), 0L)
#define FORWARD_WM_TIMER(hwnd, id, fn) (void)(fn)((hwnd), WM_TIMER, (WPARAM)(UINT)(id), 0L)
/* void OnActivate(HWND, UINT state, HWND hwndActDeact, BOOL fMinimized) */
#define HANDLE_WM_ACTIVATE(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), (UINT)LOWORD(wParam), (HWND)(lParam), (BOOL)HIWORD(wParam)), 0L)
/* void OnSetFocus(HWND, HWND hwndOldFocus), void OnKillFocus(HWND, HWND hwndNewFocus) */
#define HANDLE_WM_SETFOCUS(hwnd, wParam, lParam, fn) ((fn)((hwnd), (HWND)(wParam)), 0L)
#define HANDLE_WM_KILLFOCUS(hwnd, wParam, lParam, fn) ((fn)((hwnd), (HWND)(wParam)), 0L)
/* void OnShowWindow(HWND, BOOL fShow, UINT status) */
#define HANDLE_WM_SHOWWINDOW(hwnd, wParam, lParam, fn) ((fn)((hwnd), (BOOL)(wParam), (UINT)(lParam)), 0L)
/* void OnKey(HWND, UINT vk, BOOL fDown, int cRepeat, UINT flags) */
#define HANDLE_WM_KEYDOWN(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), (UINT)(wParam), TRUE, (int)(short)LOWORD(lParam), (UINT)HIWORD(lParam)), 0L)
#define HANDLE_WM_KEYUP(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), (UINT)(wParam), FALSE, (int)(short)LOWORD(lParam), (UINT)HIWORD(lParam)), 0L)
/* void OnChar(HWND, TCHAR ch, int cRepeat) */
#define HANDLE_WM_CHAR(hwnd, wParam, lParam, fn) ((fn)((hwnd), (TCHAR)(wParam), (int)(short)LOWORD(lParam)), 0L)
/* void OnMouse(HWND, BOOL fDoubleClick, int x, int y, UINT keyFlags) for
 * the button messages; void OnMouseMove(HWND, int x, int y, UINT keyFlags). */
#define HANDLE_WM_LBUTTONDOWN(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), FALSE, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), (UINT)(wParam)), 0L)
#define HANDLE_WM_LBUTTONDBLCLK(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), TRUE, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), (UINT)(wParam)), 0L)
#define HANDLE_WM_LBUTTONUP(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), (UINT)(wParam)), 0L)
#define HANDLE_WM_MOUSEMOVE(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), (UINT)(wParam)), 0L)
/* void OnScroll(HWND, HWND hwndCtl, UINT code, int pos) */
#define HANDLE_WM_HSCROLL(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), (HWND)(lParam), (UINT)LOWORD(wParam), (int)(short)HIWORD(wParam)), 0L)
#define HANDLE_WM_VSCROLL(hwnd, wParam, lParam, fn) \
    ((fn)((hwnd), (HWND)(lParam), (UINT)LOWORD(wParam), (int)(short)HIWORD(wParam)), 0L)
/* BOOL OnInitDialog(HWND, HWND hwndFocus, LPARAM lParam): TRUE gives the
 * focus to hwndFocus. */
#define HANDLE_WM_INITDIALOG(hwnd, wParam, lParam, fn) \
    (LRESULT)(DWORD)(UINT)(BOOL)(fn)((hwnd), (HWND)(wParam), (lParam))
/* void OnMeasureItem(HWND, MEASUREITEMSTRUCT*) */
#define HANDLE_WM_MEASUREITEM(hwnd, wParam, lParam, fn) ((fn)((hwnd), (MEASUREITEMSTRUCT*)(lParam)), 0L)
/* HBRUSH OnCtlColor(HWND, HDC, HWND hwndChild, int type) */
#define HANDLE_WM_CTLCOLORSTATIC(hwnd, wParam, lParam, fn) \
    (LRESULT)(UINT_PTR)(HBRUSH)(fn)((hwnd), (HDC)(wParam), (HWND)(lParam), CTLCOLOR_STATIC)
#define HANDLE_WM_CTLCOLOREDIT(hwnd, wParam, lParam, fn) \
    (LRESULT)(UINT_PTR)(HBRUSH)(fn)((hwnd), (HDC)(wParam), (HWND)(lParam), CTLCOLOR_EDIT)
#define HANDLE_WM_CTLCOLORBTN(hwnd, wParam, lParam, fn) \
    (LRESULT)(UINT_PTR)(HBRUSH)(fn)((hwnd), (HDC)(wParam), (HWND)(lParam), CTLCOLOR_BTN)
#define HANDLE_WM_CTLCOLORDLG(hwnd, wParam, lParam, fn) \
    (LRESULT)(UINT_PTR)(HBRUSH)(fn)((hwnd), (HDC)(wParam), (HWND)(lParam), CTLCOLOR_DLG)
#define HANDLE_WM_CTLCOLORLISTBOX(hwnd, wParam, lParam, fn) \
    (LRESULT)(UINT_PTR)(HBRUSH)(fn)((hwnd), (HDC)(wParam), (HWND)(lParam), CTLCOLOR_LISTBOX)
/* void OnSettingChange(HWND, UINT flag, LPCTSTR section) */
#define HANDLE_WM_SETTINGCHANGE(hwnd, wParam, lParam, fn) ((fn)((hwnd), (UINT)(wParam), (LPCTSTR)(lParam)), 0L)
/* BOOL OnCopyData(HWND, HWND from, PCOPYDATASTRUCT) */
#define HANDLE_WM_COPYDATA(hwnd, wParam, lParam, fn) \
    (LRESULT)(DWORD)(BOOL)(fn)((hwnd), (HWND)(wParam), (PCOPYDATASTRUCT)(lParam))

/* GDI object helpers. */
#define GetStockBrush(i) ((HBRUSH)GetStockObject(i))
#define GetStockPen(i) ((HPEN)GetStockObject(i))
#define GetStockFont(i) ((HFONT)GetStockObject(i))
#define DeleteBrush(h) DeleteObject((HGDIOBJ)(HBRUSH)(h))
#define DeletePen(h) DeleteObject((HGDIOBJ)(HPEN)(h))
#define DeleteFont(h) DeleteObject((HGDIOBJ)(HFONT)(h))
#define DeleteBitmap(h) DeleteObject((HGDIOBJ)(HBITMAP)(h))
#define SelectBrush(hdc, h) ((HBRUSH)SelectObject((hdc), (HGDIOBJ)(HBRUSH)(h)))
#define SelectPen(hdc, h) ((HPEN)SelectObject((hdc), (HGDIOBJ)(HPEN)(h)))
#define SelectFont(hdc, h) ((HFONT)SelectObject((hdc), (HGDIOBJ)(HFONT)(h)))
#define SelectBitmap(hdc, h) ((HBITMAP)SelectObject((hdc), (HGDIOBJ)(HBITMAP)(h)))

/* Any window. */
#define GetWindowStyle(hwnd) ((DWORD)GetWindowLongW((hwnd), GWL_STYLE))
#define GetWindowExStyle(hwnd) ((DWORD)GetWindowLongW((hwnd), GWL_EXSTYLE))
#define SetWindowFont(hwnd, hfont, fRedraw) \
    ((void)SendMessageW((hwnd), WM_SETFONT, (WPARAM)(HFONT)(hfont), (LPARAM)(BOOL)(fRedraw)))
#define GetWindowID(hwnd) GetDlgCtrlID(hwnd)
#define GetWindowFont(hwnd) ((HFONT)SendMessageW((hwnd), WM_GETFONT, 0L, 0L))

/* Edit controls. */
#define Edit_Enable(hwnd, fEnable) EnableWindow((hwnd), (fEnable))
#define Edit_GetText(hwnd, lpch, cchMax) GetWindowTextW((hwnd), (lpch), (cchMax))
#define Edit_GetTextLength(hwnd) GetWindowTextLengthW(hwnd)
#define Edit_SetText(hwnd, lpsz) SetWindowTextW((hwnd), (lpsz))
#define Edit_LimitText(hwnd, cchMax) ((void)SendMessageW((hwnd), EM_LIMITTEXT, (WPARAM)(cchMax), 0L))
#define Edit_GetLineCount(hwnd) ((int)(DWORD)SendMessageW((hwnd), EM_GETLINECOUNT, 0L, 0L))
#define Edit_GetLine(hwnd, line, lpch, cchMax) \
    ((*((int*)(lpch)) = (cchMax)), ((int)(DWORD)SendMessageW((hwnd), EM_GETLINE, (WPARAM)(int)(line), (LPARAM)(LPTSTR)(lpch))))
#define Edit_GetSel(hwnd) ((DWORD)SendMessageW((hwnd), EM_GETSEL, 0L, 0L))
#define Edit_SetSel(hwnd, ichStart, ichEnd) ((void)SendMessageW((hwnd), EM_SETSEL, (ichStart), (ichEnd)))
#define Edit_ReplaceSel(hwnd, lpszReplace) ((void)SendMessageW((hwnd), EM_REPLACESEL, 0L, (LPARAM)(LPCTSTR)(lpszReplace)))
#define Edit_GetModify(hwnd) ((BOOL)(DWORD)SendMessageW((hwnd), EM_GETMODIFY, 0L, 0L))
#define Edit_SetModify(hwnd, fModified) ((void)SendMessageW((hwnd), EM_SETMODIFY, (WPARAM)(UINT)(fModified), 0L))
#define Edit_SetReadOnly(hwnd, fReadOnly) ((BOOL)(DWORD)SendMessageW((hwnd), EM_SETREADONLY, (WPARAM)(BOOL)(fReadOnly), 0L))
#define Edit_ScrollCaret(hwnd) ((BOOL)(DWORD)SendMessageW((hwnd), EM_SCROLLCARET, 0, 0L))
#define Edit_Scroll(hwnd, dv, dh) ((void)SendMessageW((hwnd), EM_LINESCROLL, (WPARAM)(dh), (LPARAM)(dv)))
#define Edit_LineFromChar(hwnd, ich) ((int)(DWORD)SendMessageW((hwnd), EM_LINEFROMCHAR, (WPARAM)(int)(ich), 0L))
#define Edit_LineIndex(hwnd, line) ((int)(DWORD)SendMessageW((hwnd), EM_LINEINDEX, (WPARAM)(int)(line), 0L))
#define Edit_LineLength(hwnd, line) ((int)(DWORD)SendMessageW((hwnd), EM_LINELENGTH, (WPARAM)(int)(line), 0L))
#define Edit_GetFirstVisibleLine(hwnd) ((int)(DWORD)SendMessageW((hwnd), EM_GETFIRSTVISIBLELINE, 0L, 0L))
#define Edit_SetPasswordChar(hwnd, ch) ((void)SendMessageW((hwnd), EM_SETPASSWORDCHAR, (WPARAM)(UINT)(ch), 0L))
#define Edit_GetPasswordChar(hwnd) ((TCHAR)(DWORD)SendMessageW((hwnd), EM_GETPASSWORDCHAR, 0L, 0L))
#define Edit_CanUndo(hwnd) ((BOOL)(DWORD)SendMessageW((hwnd), EM_CANUNDO, 0L, 0L))
#define Edit_Undo(hwnd) ((BOOL)(DWORD)SendMessageW((hwnd), EM_UNDO, 0L, 0L))
#define Edit_EmptyUndoBuffer(hwnd) ((void)SendMessageW((hwnd), EM_EMPTYUNDOBUFFER, 0L, 0L))

/* Buttons. */
#define Button_Enable(hwnd, fEnable) EnableWindow((hwnd), (fEnable))
#define Button_GetText(hwnd, lpch, cchMax) GetWindowTextW((hwnd), (lpch), (cchMax))
#define Button_GetTextLength(hwnd) GetWindowTextLengthW(hwnd)
#define Button_SetText(hwnd, lpsz) SetWindowTextW((hwnd), (lpsz))
#define Button_GetCheck(hwnd) ((int)(DWORD)SendMessageW((hwnd), BM_GETCHECK, 0L, 0L))
#define Button_SetCheck(hwnd, check) ((void)SendMessageW((hwnd), BM_SETCHECK, (WPARAM)(int)(check), 0L))
#define Button_GetState(hwnd) ((int)(DWORD)SendMessageW((hwnd), BM_GETSTATE, 0L, 0L))
#define Button_SetState(hwnd, state) ((UINT)(DWORD)SendMessageW((hwnd), BM_SETSTATE, (WPARAM)(int)(state), 0L))
#define Button_SetStyle(hwnd, style, fRedraw) \
    ((void)SendMessageW((hwnd), BM_SETSTYLE, (WPARAM)LOWORD(style), MAKELPARAM(((fRedraw) ? TRUE : FALSE), 0)))

/* List boxes. */
#define ListBox_AddString(hwnd, lpsz) ((int)(DWORD)SendMessageW((hwnd), LB_ADDSTRING, 0L, (LPARAM)(LPCTSTR)(lpsz)))
#define ListBox_InsertString(hwnd, index, lpsz) \
    ((int)(DWORD)SendMessageW((hwnd), LB_INSERTSTRING, (WPARAM)(int)(index), (LPARAM)(LPCTSTR)(lpsz)))
#define ListBox_DeleteString(hwnd, index) ((int)(DWORD)SendMessageW((hwnd), LB_DELETESTRING, (WPARAM)(int)(index), 0L))
#define ListBox_ResetContent(hwnd) ((BOOL)(DWORD)SendMessageW((hwnd), LB_RESETCONTENT, 0L, 0L))
#define ListBox_GetCount(hwnd) ((int)(DWORD)SendMessageW((hwnd), LB_GETCOUNT, 0L, 0L))
#define ListBox_GetCurSel(hwnd) ((int)(DWORD)SendMessageW((hwnd), LB_GETCURSEL, 0L, 0L))
#define ListBox_SetCurSel(hwnd, index) ((int)(DWORD)SendMessageW((hwnd), LB_SETCURSEL, (WPARAM)(int)(index), 0L))
#define ListBox_GetText(hwnd, index, lpszBuffer) \
    ((int)(DWORD)SendMessageW((hwnd), LB_GETTEXT, (WPARAM)(int)(index), (LPARAM)(LPCTSTR)(lpszBuffer)))
#define ListBox_GetTextLen(hwnd, index) ((int)(DWORD)SendMessageW((hwnd), LB_GETTEXTLEN, (WPARAM)(int)(index), 0L))
#define ListBox_GetItemData(hwnd, index) ((LRESULT)(ULONG_PTR)SendMessageW((hwnd), LB_GETITEMDATA, (WPARAM)(int)(index), 0L))
#define ListBox_SetItemData(hwnd, index, data) \
    ((int)(DWORD)SendMessageW((hwnd), LB_SETITEMDATA, (WPARAM)(int)(index), (LPARAM)(data)))
#define ListBox_FindString(hwnd, indexStart, lpszFind) \
    ((int)(DWORD)SendMessageW((hwnd), LB_FINDSTRING, (WPARAM)(int)(indexStart), (LPARAM)(LPCTSTR)(lpszFind)))

/* Combo boxes. */
#define ComboBox_AddString(hwnd, lpsz) ((int)(DWORD)SendMessageW((hwnd), CB_ADDSTRING, 0L, (LPARAM)(LPCTSTR)(lpsz)))
#define ComboBox_InsertString(hwnd, index, lpsz) \
    ((int)(DWORD)SendMessageW((hwnd), CB_INSERTSTRING, (WPARAM)(int)(index), (LPARAM)(LPCTSTR)(lpsz)))
#define ComboBox_DeleteString(hwnd, index) ((int)(DWORD)SendMessageW((hwnd), CB_DELETESTRING, (WPARAM)(int)(index), 0L))
#define ComboBox_ResetContent(hwnd) ((int)(DWORD)SendMessageW((hwnd), CB_RESETCONTENT, 0L, 0L))
#define ComboBox_GetCount(hwnd) ((int)(DWORD)SendMessageW((hwnd), CB_GETCOUNT, 0L, 0L))
#define ComboBox_GetCurSel(hwnd) ((int)(DWORD)SendMessageW((hwnd), CB_GETCURSEL, 0L, 0L))
#define ComboBox_SetCurSel(hwnd, index) ((int)(DWORD)SendMessageW((hwnd), CB_SETCURSEL, (WPARAM)(int)(index), 0L))
#define ComboBox_GetLBText(hwnd, index, lpszBuffer) \
    ((int)(DWORD)SendMessageW((hwnd), CB_GETLBTEXT, (WPARAM)(int)(index), (LPARAM)(LPCTSTR)(lpszBuffer)))
#define ComboBox_GetLBTextLen(hwnd, index) ((int)(DWORD)SendMessageW((hwnd), CB_GETLBTEXTLEN, (WPARAM)(int)(index), 0L))
#define ComboBox_GetItemData(hwnd, index) ((LRESULT)(ULONG_PTR)SendMessageW((hwnd), CB_GETITEMDATA, (WPARAM)(int)(index), 0L))
#define ComboBox_SetItemData(hwnd, index, data) \
    ((int)(DWORD)SendMessageW((hwnd), CB_SETITEMDATA, (WPARAM)(int)(index), (LPARAM)(data)))
#define ComboBox_ShowDropdown(hwnd, fShow) ((BOOL)(DWORD)SendMessageW((hwnd), CB_SHOWDROPDOWN, (WPARAM)(BOOL)(fShow), 0L))
#endif

#endif /* CE_WINDOWSX_H */
