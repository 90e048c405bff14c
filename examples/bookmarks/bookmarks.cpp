// bookmarks.cpp: a list of files to come back to. "Add..." asks for a file
// with Quillet's file chooser and lists it with its folder in a list view;
// "Remove" takes the selected row away. A tray icon (Quillet's, with its
// relay window) offers the same commands on a right tap, and About shows
// the dialog from the program's resources.
#include <windows.h>
#include <windowsx.h>
#include <commctrl.h>
#include <tchar.h>
#include "Quillet.h"
#include "res/resource.h"

static HINSTANCE hInst;
static HWND List;
static HMENU TrayMenu;
static const TCHAR ClassName[] = _T("BookmarksWClass");

// The file's name in the first column, its folder in the second.
static void AddBookmark(LPTSTR path) {
    LPTSTR name = _tcsrchr(path, _T('\\'));
    TCHAR folder[MAX_PATH];
    lstrcpyn(folder, path, name ? (int)(name - path) + 1 : 1);
    LVITEM item;
    ZeroMemory(&item, sizeof(item));
    item.mask = LVIF_TEXT;
    item.iItem = ListView_GetItemCount(List);
    item.pszText = name ? name + 1 : path;
    int row = ListView_InsertItem(List, &item);
    ListView_SetItemText(List, row, 1, folder[0] ? folder : (LPTSTR)_T("\\"));
}

static void OnAdd(HWND hwnd) {
    TCHAR path[MAX_PATH] = _T("");
    if (SetFileName(hwnd, path)) AddBookmark(path);
}

static void OnRemove(void) {
    int row = ListView_GetNextItem(List, -1, LVNI_SELECTED);
    if (row >= 0) ListView_DeleteItem(List, row);
}

static INT_PTR CALLBACK AboutProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        TCHAR text[64];
        wsprintf(text, _T("%d bookmarks"), ListView_GetItemCount(List));
        SetDlgItemText(dialog, IDC_ABOUT_COUNT, text);
        SetCenterWindow(dialog);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

static BOOL OnCreate(HWND hwnd, LPCREATESTRUCT cs) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    CreateWindow(_T("BUTTON"), _T("Add..."), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 4, 4, 70, 22, hwnd,
                 (HMENU)IDC_ADD, cs->hInstance, NULL);
    CreateWindow(_T("BUTTON"), _T("Remove"), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 80, 4, 70, 22, hwnd,
                 (HMENU)IDC_REMOVE, cs->hInstance, NULL);
    List = CreateWindowEx(0, WC_LISTVIEW, _T(""), WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL,
                          4, 30, rc.right - 8, rc.bottom - 34, hwnd, (HMENU)IDC_LIST, cs->hInstance, NULL);
    if (List == NULL) return FALSE;
    ListView_SetExtendedListViewStyle(List, LVS_EX_FULLROWSELECT);
    LVCOLUMN col;
    ZeroMemory(&col, sizeof(col));
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.cx = 90;
    col.pszText = (LPTSTR)_T("Name");
    ListView_InsertColumn(List, 0, &col);
    col.cx = rc.right - 8 - 90;
    col.pszText = (LPTSTR)_T("Folder");
    col.iSubItem = 1;
    ListView_InsertColumn(List, 1, &col);

    TrayMenu = CreatePopupMenu();
    AppendMenu(TrayMenu, MF_STRING, IDM_ADD, _T("Add..."));
    AppendMenu(TrayMenu, MF_STRING, IDM_ABOUT, _T("About..."));
    AppendMenu(TrayMenu, MF_STRING, IDM_QUIT, _T("Quit"));
    HICON icon = (HICON)LoadImage(hInst, MAKEINTRESOURCE(IDI_BOOKMARKS), IMAGE_ICON, 16, 16, 0);
    TrayIconCreateEx(hwnd, icon, _T("Bookmarks"), TrayMenu);
    DestroyIcon(icon);
    return TRUE;
}

static void OnCommand(HWND hwnd, int id, HWND hwndCtl, UINT codeNotify) {
    switch (id) {
    case IDC_ADD:
    case IDM_ADD: OnAdd(hwnd); break;
    case IDC_REMOVE: OnRemove(); break;
    case IDM_ABOUT: DialogBox(hInst, MAKEINTRESOURCE(IDD_ABOUT), hwnd, AboutProc); break;
    case IDM_QUIT: PostMessage(hwnd, WM_CLOSE, 0, 0); break;
    case TRAY_ICON_ID:  // a tap on the icon: lParam is the mouse message
        break;
    }
}

static void OnClose(HWND hwnd) {
    TrayIconDelete();
    DestroyMenu(TrayMenu);
    DestroyWindow(hwnd);
}

static void OnDestroy(HWND hwnd) { PostQuitMessage(0); }

static LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        HANDLE_MSG(hwnd, WM_CREATE, OnCreate);
        HANDLE_MSG(hwnd, WM_COMMAND, OnCommand);
        HANDLE_MSG(hwnd, WM_CLOSE, OnClose);
        HANDLE_MSG(hwnd, WM_DESTROY, OnDestroy);
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow) {
    hInst = hInstance;
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    WNDCLASS wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIcon(hInstance, MAKEINTRESOURCE(IDI_BOOKMARKS));
    wc.hbrBackground = GetStockBrush(WHITE_BRUSH);
    wc.lpszClassName = ClassName;
    if (!RegisterClass(&wc)) return 1;
    HWND hwnd = CreateWindow(ClassName, _T("Bookmarks"), WS_VISIBLE | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT,
                             CW_USEDEFAULT, 240, 240, NULL, NULL, hInstance, NULL);
    if (hwnd == NULL) return 1;
    ShowWindow(hwnd, nCmdShow);
    UpdateWindow(hwnd);
    MSG msg;
    while (GetMessage(&msg, NULL, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return (int)msg.wParam;
}
