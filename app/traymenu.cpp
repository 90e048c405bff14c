// traymenu.cpp: the tray menu. Lifting the pen from the notification icon
// lists the visible top-level application windows (topmost first) and shows
// them above the fixed commands, beside the taskbar.
#include "korvo.h"
#include "traymenu.h"
#include "res/resource.h"

WINDOW_LIST WindowList;

#define CLASS_NAME_LEN 60
#define SHORT_TITLE_LEN 21  // a longer title shows its first 18 characters and "..."

// Takes a window into the list unless it is hidden, a child, one of the
// shell's own or untitled. Windows beyond the list's capacity are not
// listed; the enumeration still runs to the end.
static BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM lParam) {
    if (IsWindowVisible(hwnd) != 1) return 1;
    if (GetParent(hwnd) != NULL) return 1;
    WCHAR title[WINDOW_TITLE_LEN];
    GetWindowTextW(hwnd, title, WINDOW_TITLE_LEN);
    WCHAR className[CLASS_NAME_LEN];
    GetClassNameW(hwnd, className, CLASS_NAME_LEN);
    if (lstrcmpW(title, TEXT("CursorWindow")) == 0 || title[0] == 0) return 1;
    if (GetCeType(CE_TYPE_PPC) && (lstrcmpW(title, TEXT("MS_SIPBUTTON")) == 0 || lstrcmpW(title, TEXT("ﾌﾟﾛｸﾞﾗﾑ")) == 0))
        return 1;
    if (lstrcmpW(className, TEXT("DesktopExplorerWindow")) == 0) return 1;
    if (WindowList.count >= WINDOW_LIST_MAX) return 1;
    WindowList.handles[WindowList.count] = hwnd;
    wcscpy(WindowList.titles[WindowList.count], title);
    WindowList.count++;
    return 1;
}

// A title of 21 characters or more shows as its first 18 and "...".
static void ShortTitle(LPCWSTR title, LPWSTR text) {
    wcscpy(text, title);
    if (strbyte(title) < SHORT_TITLE_LEN) return;
    text[18] = '.';
    text[19] = '.';
    text[20] = '.';
    text[21] = 0;
}

static void AppendWindowItems(HMENU menu) {
    WCHAR text[WINDOW_TITLE_LEN];
    for (int i = 0; i < WindowList.count; i++) {
        ShortTitle(WindowList.titles[i], text);
        AppendMenuW(menu, 0, IDM_WINDOW_BASE + i, text);
    }
}

static void AppendCommandItems(HMENU menu) {
    UINT closeFlags = WindowList.count > 0 ? MF_STRING : MF_GRAYED;
    AppendMenuW(menu, MF_SEPARATOR, 0, NULL);
    AppendMenuW(menu, closeFlags, IDM_CLOSE_TOP, TEXT("ﾄｯﾌﾟﾌﾟﾛｾｽ終了(&E)"));
    if (GetCeType(CE_TYPE_PPC) || GetCeType(CE_TYPE_PSPC))
        AppendMenuW(menu, closeFlags, IDM_CLOSE_ALL, TEXT("全て閉じる(&A)"));
    AppendMenuW(menu, MF_SEPARATOR, 0, NULL);
    AppendMenuW(menu, MF_STRING, IDM_NEW_PROCESS, TEXT("新しいﾌﾟﾛｾｽ(&N)"));
    AppendMenuW(menu, MF_STRING, IDM_SYSINFO, TEXT("システム情報(&S)"));
    AppendMenuW(menu, MF_STRING, IDM_PROCESS_INFO, TEXT("プロセス情報(&P)"));
    AppendMenuW(menu, MF_SEPARATOR, 0, NULL);
    AppendMenuW(menu, MF_STRING, IDM_ABOUT, TEXT("バージョン情報(&V)"));
    AppendMenuW(menu, MF_STRING, IDM_EXIT, TEXT("終了(&E)"));
}

void ShowTrayMenu(HWND hwnd) {
    WindowList.count = 0;
    HMENU menu = CreatePopupMenu();
    EnumWindows(CollectWindow, 0);
    AppendWindowItems(menu);
    AppendCommandItems(menu);
    SetForegroundWindow(hwnd);
    DisplayPopupMenu(hwnd, menu);
    DestroyMenu(menu);
}
