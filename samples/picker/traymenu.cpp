// traymenu.cpp: the picker's notification icon and its menu. The icon goes
// up through TrayIconCreateEx, whose relay window shows the menu on a right
// tap and passes every notification and chosen command on to the main
// window. A left tap brings the main window forward.
#include "picker.h"
#include "res/resource.h"

static HMENU TrayMenu;
static BOOL ShowingOpenIcon;
static const WCHAR Tip[] = TEXT("ピッカー");
static const WCHAR TipOpen[] = TEXT("ピッカー (開)");

static HICON LoadSmallIcon(int id) { return (HICON)LoadImageW(hInst, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0); }

BOOL CreateTrayIcon(HWND hwnd) {
    TrayMenu = CreatePopupMenu();
    if (TrayMenu == NULL) return FALSE;
    AppendMenuW(TrayMenu, MF_STRING, IDM_CHOOSE_FOLDER, TEXT("フォルダを選ぶ..."));
    AppendMenuW(TrayMenu, MF_STRING, IDM_CHOOSE_FILE, TEXT("ファイルを選ぶ..."));
    AppendMenuW(TrayMenu, MF_STRING, IDM_SWAP_ICON, TEXT("アイコンを変える"));
    AppendMenuW(TrayMenu, MF_SEPARATOR, 0, NULL);
    AppendMenuW(TrayMenu, MF_STRING, IDM_ABOUT, TEXT("ピッカーについて..."));
    AppendMenuW(TrayMenu, MF_STRING, IDM_QUIT, TEXT("終了"));
    HICON icon = LoadSmallIcon(IDI_PICKER);
    int refused = TrayIconCreateEx(hwnd, icon, Tip, TrayMenu);
    DestroyIcon(icon);
    return !refused;
}

void DeleteTrayIcon(void) {
    TrayIconDelete();
    DestroyMenu(TrayMenu);
    TrayMenu = NULL;
}

static void OnChooseFolder(HWND hwnd) {
    if (SetDirectryName(hwnd, ChosenFolder)) {
        FolderChosen = TRUE;
        ShowChoices(hwnd, TEXT("フォルダを選びました。"));
    } else {
        ShowChoices(hwnd, TEXT("フォルダは選ばれませんでした。"));
    }
}

static void OnChooseFile(HWND hwnd) {
    if (SetFileName(hwnd, ChosenFile)) {
        FileChosen = TRUE;
        ShowChoices(hwnd, TEXT("ファイルを選びました。"));
    } else {
        ShowChoices(hwnd, TEXT("ファイルは選ばれませんでした。"));
    }
}

// Between the picker's two pictures; the tip says which one shows.
static void OnSwapIcon(void) {
    ShowingOpenIcon = !ShowingOpenIcon;
    HICON icon = LoadSmallIcon(ShowingOpenIcon ? IDI_PICKER_OPEN : IDI_PICKER);
    TrayIconSwap(icon, ShowingOpenIcon ? TipOpen : Tip);
    DestroyIcon(icon);
}

static void OnTrayNotify(HWND hwnd, LPARAM mouseMessage) {
    if (mouseMessage == WM_LBUTTONUP) SetForegroundWindow(hwnd);
}

LRESULT OnTrayCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case TRAY_ICON_ID: OnTrayNotify(hwnd, lParam); break;
    case IDM_CHOOSE_FOLDER: OnChooseFolder(hwnd); break;
    case IDM_CHOOSE_FILE: OnChooseFile(hwnd); break;
    case IDM_SWAP_ICON: OnSwapIcon(); break;
    case IDM_ABOUT: ShowAbout(hwnd); break;
    case IDM_QUIT: PostMessageW(hwnd, WM_CLOSE, 0, 0); break;
    default: return DefWindowProcW(hwnd, WM_COMMAND, wParam, lParam);
    }
    return 0;
}
