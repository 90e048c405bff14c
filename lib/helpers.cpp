// helpers.cpp: small window and shell helpers shared by the program and the
// library's own dialogs: string length, the input panel switch, centring,
// the Pocket PC dialog set-up and popup menus placed at the taskbar.
// The Pocket PC shell library is optional: it is bound at run time on every
// call and released again before the call returns, on every path.
#include "quillet.h"
#include <aygshell.h>

static const WCHAR ShellFile[] = TEXT("/Windows/AYGSHELL.DLL");
static const WCHAR ShellName[] = TEXT("AYGSHELL.DLL");

int WINAPI strbyte(LPCWSTR text) {
    const WCHAR* end = wcschr(text, 0);
    return (int)(((const char*)end - (const char*)text) >> 1);
}

DWORD WINAPI SipShow(BOOL show) {
    if (GetFileAttributesW(ShellFile) == INVALID_FILE_ATTRIBUTES) return 0xFFFFFFFF;
    HINSTANCE shell = LoadLibraryW(ShellName);
    if (shell == NULL) return 0;
    PFN_SHSipInfo sipInfo = (PFN_SHSipInfo)(void*)GetProcAddressW(shell, TEXT("SHSipInfo"));
    if (sipInfo == NULL) {
        FreeLibrary(shell);
        return 0;
    }
    SIPINFO info;
    ZeroMemory(&info, sizeof(info));
    info.cbSize = sizeof(SIPINFO);
    if (sipInfo(SPI_GETSIPINFO, 0, &info, 0)) {
        if (show)
            info.fdwFlags |= SIPF_ON;
        else
            info.fdwFlags &= ~SIPF_ON;
        sipInfo(SPI_SETSIPINFO, 0, &info, 0);
    }
    return (DWORD)FreeLibrary(shell);
}

// Centres a window in a rectangle of its parent's (or owner's) client size
// whose corner is the origin of the window's own coordinates. A window with
// no parent or owner is centred on the screen.
BOOL WINAPI SetCenterWindow(HWND window) {
    RECT rc;
    if (!GetWindowRect(window, &rc)) return FALSE;
    RECT client;
    HWND parent = GetParent(window);
    if (parent == NULL || !GetClientRect(parent, &client)) {
        client.left = 0;
        client.top = 0;
        client.right = GetSystemMetrics(SM_CXSCREEN);
        client.bottom = GetSystemMetrics(SM_CYSCREEN);
    }
    LONG dx = (client.right - client.left) - (rc.right - rc.left);
    LONG dy = (client.bottom - client.top) - (rc.bottom - rc.top);
    LONG x = dx / 2;
    LONG y = dy / 2;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    return SetWindowPos(window, NULL, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void WINAPI PocketDialog(HWND dialog) {
    if (CeType != CE_TYPE_PPC) return;
    if (GetFileAttributesW(ShellFile) == INVALID_FILE_ATTRIBUTES) return;
    HINSTANCE shell = LoadLibraryW(ShellName);
    if (shell == NULL) return;
    PFN_SHInitDialog initDialog = (PFN_SHInitDialog)(void*)GetProcAddressW(shell, TEXT("SHInitDialog"));
    if (initDialog != NULL) {
        SHINITDLGINFO info;
        info.dwMask = SHIDIM_FLAGS;
        info.hDlg = dialog;
        info.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
        initDialog(&info);
    }
    FreeLibrary(shell);
}

// Runs the menu with its bottom-left corner at the taskbar's top-right
// corner; on a Pocket PC, whose taskbar is at the top, at the bottom of the
// desktop's client area instead. With no desktop window there, the bottom
// of the screen is used.
int WINAPI DisplayPopupMenu(HWND owner, HMENU menu) {
    int x = 0;
    int y = 0;
    RECT rc;
    HWND taskbar = FindWindowW(TEXT("HHTaskBar"), NULL);
    if (taskbar != NULL && GetWindowRect(taskbar, &rc) == TRUE) {
        x = rc.right;
        y = rc.top;
    }
    if (GetCeType(CE_TYPE_PPC)) {
        HWND desktop = FindWindowW(TEXT("DesktopExplorerWindow"), NULL);
        if (desktop != NULL && GetClientRect(desktop, &rc))
            y = rc.bottom;
        else
            y = GetSystemMetrics(SM_CYSCREEN);
    }
    TrackPopupMenuEx(menu, TPM_LEFTALIGN | TPM_BOTTOMALIGN, x, y, owner, NULL);
    return 0;
}
