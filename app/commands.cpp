// commands.cpp: the command dispatcher of the main window. The tray icon's
// pen-up opens the tray menu; the menu's commands (and the same ids sent as
// WM_SYSCOMMAND) act on the window list of the menu shown last, close
// applications, start a program chosen in the file chooser, open the
// dialogs or end the program.
#include "korvo.h"
#include <aygshell.h>
#include "traymenu.h"
#include "res/resource.h"

// A full path and the rest of the start failure text.
#define START_FAILURE_LEN (MAX_PATH + 40)

static LRESULT OnExit(HWND hwnd) {
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    return 1;
}

// Only a listed window is closed: with an empty list nothing happens.
static LRESULT OnCloseTop(void) {
    if (WindowList.count > 0) PostMessageW(WindowList.handles[0], WM_CLOSE, 0, 0);
    return 1;
}

// What SHCloseApps is asked to free: 64 MB, more than any of these devices
// has, so that the shell closes every application it can.
#define CLOSE_ALL_MEMORY_SOUGHT (64UL * 1024 * 1024)

// Asks the Pocket PC shell, when there is one, to close applications.
static LRESULT OnCloseAll(void) {
    if (GetFileAttributesW(TEXT("\\Windows\\AYGSHELL.DLL")) == INVALID_FILE_ATTRIBUTES) return 1;
    HINSTANCE shell = LoadLibraryW(TEXT("AYGSHELL.DLL"));
    if (shell == NULL) return 1;
    PFN_SHCloseApps closeApps = (PFN_SHCloseApps)(void*)GetProcAddressW(shell, TEXT("SHCloseApps"));
    if (closeApps != NULL) closeApps(CLOSE_ALL_MEMORY_SOUGHT);
    FreeLibrary(shell);
    return 1;
}

static LRESULT OnNewProcess(HWND hwnd) {
    WCHAR path[MAX_PATH];
    if (SetFileName(hwnd, path) == 0) return 1;
    if (!CreateProcessW(path, NULL, NULL, NULL, FALSE, 0, NULL, NULL, NULL, NULL)) {
        WCHAR text[START_FAILURE_LEN];
        wsprintfW(text, TEXT("%sを\n起動できませんでした (%d)"), path, (int)GetLastError());
        MessageBoxW(hwnd, text, NULL, MB_OK);
    }
    return 1;
}

// An id that names no entry of the list shown last does nothing.
static LRESULT OnSwitchWindow(int index) {
    if (index >= WindowList.count) return 1;
    SetForegroundWindow(WindowList.handles[index]);
    PostMessageW(WindowList.handles[index], WM_PAINT, 0, 0);
    return 1;
}

static LRESULT OnTrayIcon(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (lParam != WM_LBUTTONUP) return 1;
    ShowTrayMenu(hwnd);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT OnCommand(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (wParam >= IDM_WINDOW_BASE && wParam <= IDM_WINDOW_LAST) return OnSwitchWindow((int)(wParam - IDM_WINDOW_BASE));
    switch (wParam) {
    case TRAY_ICON_ID: return OnTrayIcon(hwnd, msg, wParam, lParam);
    case IDM_EXIT: return OnExit(hwnd);
    case IDM_CLOSE_TOP: return OnCloseTop();
    case IDM_CLOSE_ALL: return OnCloseAll();
    case IDM_NEW_PROCESS: return OnNewProcess(hwnd);
    case IDM_ABOUT:
    case IDM_SYSINFO:
    case IDM_PROCESS_INFO: RunDialogCommand(hwnd, (UINT)wParam); return 1;
    default: return 1;
    }
}
