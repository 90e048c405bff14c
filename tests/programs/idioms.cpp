// idioms.cpp: a table of what Windows CE programs typically write, each row
// compiled against the SDK's headers alone and run on the device: tchar.h's
// names, the generic (non-W) names, the LP structure names, windowsx.h's
// crackers and control macros, the ListView_ and TreeView_ macros, and a
// modal dialog from the program's .rc. Every failed row prints its name;
// the exit code is the number of failed rows.
#include <windows.h>
#include <windowsx.h>
#include <commctrl.h>
#include <tchar.h>
#include <stdio.h>

// Both numbers must match the program's .rc: DialogFromResources loads template 100 and expects an
// edit control 101 in it.
#define IDD_IDIOMS 100
#define IDC_IDIOMS_EDIT 101

static HINSTANCE hInst;
static HWND Main;
// Its address doubles as the creation parameter, which gives CreateCracker a unique value to
// compare with.
static LPVOID CreateParam;      // what WM_CREATE's cracker handed over
// SendMessage to a window of the same thread returns only after WndProc has run, so a row can read
// these and the mouse position straight after sending.
static int CommandId, CommandCode;  // what WM_COMMAND's cracker handed over
static int MouseX, MouseY;

// The cracker turns TRUE into 0 and FALSE into -1; with FALSE the window would not be created and
// the program would exit with 101.
static BOOL OnCreate(HWND hwnd, LPCREATESTRUCT cs) {
    CreateParam = cs->lpCreateParams;
    return TRUE;
}
static void OnCommand(HWND hwnd, int id, HWND hwndCtl, UINT codeNotify) {
    CommandId = id;
    CommandCode = (int)codeNotify;
}
static void OnLButtonDown(HWND hwnd, BOOL fDoubleClick, int x, int y, UINT keyFlags) {
    MouseX = x;
    MouseY = y;
}
// HANDLE_MSG expands to a case label and a return, so the rows need no break, and handled messages
// do not reach DefWindowProc.
static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        HANDLE_MSG(hwnd, WM_CREATE, OnCreate);
        HANDLE_MSG(hwnd, WM_COMMAND, OnCommand);
        HANDLE_MSG(hwnd, WM_LBUTTONDOWN, OnLButtonDown);
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// For a child window the menu argument carries the control's id, hence the cast. Main and hInst
// must be set first; the caller destroys the control.
static HWND Child(LPCTSTR cls, DWORD style, int id) {
    return CreateWindowEx(0, cls, _T(""), WS_CHILD | WS_VISIBLE | style, 0, 0, 200, 100, Main,
                          (HMENU)(INT_PTR)id, hInst, NULL);
}

static bool TcharStrings() {
    TCHAR buf[64];
    _tcscpy(buf, _T("Hello"));
    _tcscat(buf, _T(", device"));
    TCHAR num[32];
    _stprintf(num, _T("%d-%s"), 42, _T("x"));
    // "Hello" (5) and ", device" (8) make 13 characters; the last 'e' is at index 12 and "dev"
    // starts at index 7.
    return _tcslen(buf) == 13 && _tcsicmp(buf, _T("HELLO, DEVICE")) == 0 && _tcsrchr(buf, _T('e')) == buf + 12 &&
           _tcsstr(buf, _T("dev")) == buf + 7 && _tcscmp(num, _T("42-x")) == 0;
}

static bool GenericNames() {
    TCHAR buf[16];
    lstrcpy(buf, _T("abc"));
    lstrcat(buf, _T("DEF"));
    TCHAR part[4];
    // The count of 4 includes the terminator, so only "abc" of "abcDEF" is copied and part is
    // exactly filled.
    lstrcpyn(part, buf, 4);
    return lstrlen(buf) == 6 && lstrcmpi(buf, _T("ABCdef")) == 0 && lstrcmp(part, _T("abc")) == 0;
}

static bool CreateCracker() { return CreateParam == (LPVOID)&CreateParam; }

static bool CommandCrackerAndForward() {
    FORWARD_WM_COMMAND(Main, 1234, NULL, 7, SendMessage);
    return CommandId == 1234 && CommandCode == 7;
}

static bool SignedMouseCoordinates() {
    // -5 travels as the word 0xFFFB; read unsigned it would come out as 65531, so this row passes
    // only if the cracker sign-extends the coordinate.
    SendMessage(Main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-5, 300));
    return MouseX == -5 && MouseY == 300 && GET_X_LPARAM(MAKELPARAM(-1, 2)) == -1;
}

static bool ButtonMacros() {
    HWND b = Child(_T("BUTTON"), BS_AUTOCHECKBOX, 10);
    Button_SetText(b, _T("Check"));
    Button_SetCheck(b, BST_CHECKED);
    bool ok = Button_GetCheck(b) == BST_CHECKED && Button_GetTextLength(b) == 5;
    Button_SetCheck(b, BST_UNCHECKED);
    ok = ok && Button_GetCheck(b) == BST_UNCHECKED;
    DestroyWindow(b);
    return ok;
}

static bool EditMacros() {
    HWND e = Child(_T("EDIT"), ES_AUTOHSCROLL, 11);
    Edit_LimitText(e, 20);
    Edit_SetText(e, _T("hello"));
    // The selection 0 to 5 covers all of "hello", so the replacement leaves just "goodbye", 7
    // characters and within the limit of 20. Replacing is also what sets the modify flag, as
    // setting the text clears it.
    Edit_SetSel(e, 0, 5);
    Edit_ReplaceSel(e, _T("goodbye"));
    TCHAR buf[32];
    Edit_GetText(e, buf, 32);
    bool ok = Edit_GetTextLength(e) == 7 && _tcscmp(buf, _T("goodbye")) == 0 && Edit_GetModify(e) &&
              Edit_GetLineCount(e) == 1;
    Edit_SetModify(e, FALSE);
    ok = ok && !Edit_GetModify(e);
    DestroyWindow(e);
    return ok;
}

static bool ListBoxAndComboBoxMacros() {
    // Without LBS_SORT the strings keep the order they were added in, so index 1 is "two"; the
    // combo box likewise has no CBS_SORT, which puts "green" (5 characters) at index 1.
    HWND l = Child(_T("LISTBOX"), WS_VSCROLL, 12);
    ListBox_AddString(l, _T("one"));
    ListBox_AddString(l, _T("two"));
    ListBox_SetCurSel(l, 1);
    TCHAR buf[16];
    ListBox_GetText(l, 1, buf);
    bool ok = ListBox_GetCount(l) == 2 && ListBox_GetCurSel(l) == 1 && _tcscmp(buf, _T("two")) == 0;
    DestroyWindow(l);
    HWND c = Child(_T("COMBOBOX"), CBS_DROPDOWNLIST, 13);
    ComboBox_AddString(c, _T("red"));
    ComboBox_AddString(c, _T("green"));
    ComboBox_SetCurSel(c, 0);
    ok = ok && ComboBox_GetCount(c) == 2 && ComboBox_GetCurSel(c) == 0 && ComboBox_GetLBTextLen(c, 1) == 5;
    DestroyWindow(c);
    return ok;
}

static bool ListViewMacros() {
    HWND lv = Child(WC_LISTVIEW, LVS_REPORT, 14);
    LVCOLUMN col;
    ZeroMemory(&col, sizeof(col));
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 80;
    col.pszText = (LPTSTR)_T("Name");
    ListView_InsertColumn(lv, 0, &col);
    col.pszText = (LPTSTR)_T("Size");
    ListView_InsertColumn(lv, 1, &col);
    LV_ITEM item;  // the older name of LVITEM
    ZeroMemory(&item, sizeof(item));
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.pszText = (LPTSTR)_T("a.txt");
    item.lParam = 77;
    int row = ListView_InsertItem(lv, &item);
    ListView_SetItemText(lv, row, 1, (LPTSTR)_T("12"));
    TCHAR text[16] = _T("");
    ListView_GetItemText(lv, row, 1, text, 16);
    ListView_SetItemState(lv, row, LVIS_SELECTED, LVIS_SELECTED);
    LVITEM got;
    ZeroMemory(&got, sizeof(got));
    // Only the parameter is asked for, so no text buffer is needed; 77 coming back shows the value
    // was stored with the row.
    got.mask = LVIF_PARAM;
    got.iItem = row;
    // Starting from -1 makes the search include the first row; it finds the row only because the
    // state was set just before.
    bool ok = ListView_GetItemCount(lv) == 1 && _tcscmp(text, _T("12")) == 0 &&
              ListView_GetNextItem(lv, -1, LVNI_SELECTED) == row && ListView_GetItem(lv, &got) && got.lParam == 77;
    ListView_DeleteItem(lv, row);
    ok = ok && ListView_GetItemCount(lv) == 0;
    DestroyWindow(lv);
    return ok;
}

static bool TreeViewMacros() {
    HWND tv = Child(WC_TREEVIEW, 0, 15);
    TV_INSERTSTRUCT ins;  // the older name of TVINSERTSTRUCT
    ZeroMemory(&ins, sizeof(ins));
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = (LPTSTR)_T("root");
    HTREEITEM root = TreeView_InsertItem(tv, &ins);
    // The same structure is reused: from here on new items go under the root, and TVI_LAST places
    // "second" after "first", the order the sibling check relies on.
    ins.hParent = root;
    ins.item.pszText = (LPTSTR)_T("first");
    HTREEITEM first = TreeView_InsertItem(tv, &ins);
    ins.item.pszText = (LPTSTR)_T("second");
    HTREEITEM second = TreeView_InsertItem(tv, &ins);
    TreeView_Expand(tv, root, TVE_EXPAND);
    TreeView_SelectItem(tv, second);
    TCHAR text[16];
    TVITEM got;
    ZeroMemory(&got, sizeof(got));
    got.mask = TVIF_TEXT;
    got.hItem = second;
    // The control copies the text into the caller's buffer, so both the pointer and its size must
    // be set before TreeView_GetItem.
    got.pszText = text;
    got.cchTextMax = 16;
    bool ok = TreeView_GetCount(tv) == 3 && TreeView_GetRoot(tv) == root && TreeView_GetChild(tv, root) == first &&
              TreeView_GetNextSibling(tv, first) == second && TreeView_GetParent(tv, second) == root &&
              TreeView_GetSelection(tv) == second && TreeView_GetItem(tv, &got) && _tcscmp(text, _T("second")) == 0;
    TreeView_DeleteAllItems(tv);
    ok = ok && TreeView_GetCount(tv) == 0;
    DestroyWindow(tv);
    return ok;
}

static BOOL OnInitDialog(HWND dialog, HWND focus, LPARAM lParam) {
    SetDlgItemText(dialog, IDC_IDIOMS_EDIT, (LPCTSTR)lParam);
    // Posted, not sent: the command waits in the queue until initialisation is over, then the
    // dialog closes itself without a user.
    PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return TRUE;
}
static INT_PTR CALLBACK DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: return HANDLE_WM_INITDIALOG(dialog, wParam, lParam, OnInitDialog);
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            TCHAR text[16];
            GetDlgItemText(dialog, IDC_IDIOMS_EDIT, text, 16);
            // The text is read back from the edit control, so IDOK means that the parameter
            // arrived, the control exists and it kept the text; a mismatch ends with IDCANCEL and
            // fails the row.
            EndDialog(dialog, _tcscmp(text, _T("passed")) == 0 ? IDOK : IDCANCEL);
        }
        return TRUE;
    }
    return FALSE;
}
static bool DialogFromResources() {
    // A dialog that cannot be created returns 0 or -1, neither of which is IDOK, so a missing
    // template fails the row too.
    return DialogBoxParam(hInst, MAKEINTRESOURCE(IDD_IDIOMS), Main, DialogProc, (LPARAM)_T("passed")) == IDOK;
}

static bool GdiHelpers() {
    HDC dc = GetDC(Main);
    HBRUSH old = SelectBrush(dc, GetStockBrush(BLACK_BRUSH));
    // Selecting the old brush back returns the one it replaces, which proves that the black brush
    // was really in the DC, and restores the DC before its release. Stock brushes need no
    // deleting.
    bool ok = old != NULL && SelectBrush(dc, old) == GetStockBrush(BLACK_BRUSH);
    ReleaseDC(Main, dc);
    return ok && (GetWindowStyle(Main) & WS_POPUP) != 0;
}

// The rows run in this order and share Main and the recorded values above; a new row should
// destroy the controls it creates, as these do.
static const struct {
    const char* name;
    bool (*run)();
} kIdioms[] = {
    {"tchar strings", TcharStrings},
    {"generic names", GenericNames},
    {"WM_CREATE cracker with LPCREATESTRUCT", CreateCracker},
    {"WM_COMMAND cracker and FORWARD_WM_COMMAND", CommandCrackerAndForward},
    {"signed mouse coordinates", SignedMouseCoordinates},
    {"Button_ macros", ButtonMacros},
    {"Edit_ macros", EditMacros},
    {"ListBox_ and ComboBox_ macros", ListBoxAndComboBoxMacros},
    {"ListView_ macros", ListViewMacros},
    {"TreeView_ macros", TreeViewMacros},
    {"DialogBoxParam from the .rc", DialogFromResources},
    {"GDI helpers", GdiHelpers},
};

int WINAPI _tWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow) {
    hInst = hInstance;
    // The list view and tree view classes must be registered before Child can create such
    // controls.
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    WNDCLASS wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = WndProc;
    wc.hInstance = hInstance;
    wc.lpszClassName = _T("IdiomsWClass");
    // 100 and 101 mean that the setup failed. They stay distinct from a count of failed rows as
    // long as the table has fewer than 100 rows; it has 12.
    if (!RegisterClass(&wc)) return 100;
    // WM_CREATE reaches WndProc before this call returns, so OnCreate runs while Main is still
    // NULL and must use its own hwnd.
    Main = CreateWindow(_T("IdiomsWClass"), _T("Idioms"), WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, NULL, NULL,
                        hInstance, &CreateParam);
    if (Main == NULL) return 101;
    int failed = 0;
    // A failed row does not stop the loop: with two failures the remaining rows still print their
    // results and the exit code is 2.
    for (const auto& idiom : kIdioms) {
        bool ok = idiom.run();
        printf("idioms: %s %s\n", ok ? "passed" : "FAILED", idiom.name);
        failed += ok ? 0 : 1;
    }
    fflush(stdout);
    DestroyWindow(Main);
    return failed;
}
