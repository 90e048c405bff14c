// aygshell.cpp: the Pocket PC shell library, present on Pocket PC devices
// only: the input panel's state, full-screen dialogs, and closing
// applications to free memory.
#include <windows.h>
#include <aygshell.h>
#include "ce_private.h"

extern "C" {

__attribute__((visibility("default"))) BOOL SHSipInfo(UINT uiAction, UINT, PVOID pvParam, UINT) {
    SIPINFO* info = static_cast<SIPINFO*>(pvParam);
    if (!info || info->cbSize < sizeof(SIPINFO) || (uiAction != SPI_GETSIPINFO && uiAction != SPI_SETSIPINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD flags = info->fdwFlags;
    if (!CeShellSipInfo(uiAction == SPI_SETSIPINFO, &flags, &info->rcVisibleDesktop, &info->rcSipRect)) return FALSE;
    info->fdwFlags = flags;
    return TRUE;
}

// Makes a dialog a Pocket PC dialog: a Done (OK) button, the input panel
// lowered and, sized to the screen, the whole work area below the
// navigation bar. A full-screen dialog has neither caption nor frame of its
// own: the navigation bar shows its title and its OK button, so its client
// area is the work area itself.
__attribute__((visibility("default"))) BOOL SHInitDialog(PSHINITDLGINFO pshidi) {
    if (!pshidi || !(pshidi->dwMask & SHIDIM_FLAGS) || !IsWindow(pshidi->hDlg)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HWND dlg = pshidi->hDlg;
    if (pshidi->dwFlags & SHIDIF_DONEBUTTON)
        SetWindowLongW(dlg, GWL_EXSTYLE, GetWindowLongW(dlg, GWL_EXSTYLE) | WS_EX_CAPTIONOKBTN);
    if (pshidi->dwFlags & (SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIZEDLG)) {
        SetWindowLongW(dlg, GWL_STYLE, GetWindowLongW(dlg, GWL_STYLE) & ~(WS_CAPTION | WS_BORDER | WS_DLGFRAME));
        SetWindowLongW(dlg, GWL_EXSTYLE, GetWindowLongW(dlg, GWL_EXSTYLE) & ~WS_EX_DLGMODALFRAME);
        RECT work;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        SetWindowPos(dlg, NULL, work.left, work.top, work.right - work.left, work.bottom - work.top,
                     SWP_NOZORDER | SWP_FRAMECHANGED);
    }
    if (pshidi->dwFlags & SHIDIF_SIPDOWN) {
        DWORD flags = 0;
        RECT a, b;
        CeShellSipInfo(FALSE, &flags, &a, &b);
        flags &= ~SIPF_ON;
        CeShellSipInfo(TRUE, &flags, &a, &b);
    }
    return TRUE;
}

struct CloseAppsState {
    DWORD self;
};

static BOOL CALLBACK CloseOne(HWND hwnd, LPARAM lParam) {
    CloseAppsState* state = reinterpret_cast<CloseAppsState*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    // Applications are the visible top-level windows of other programs; the
    // shell's own windows (the kernel's process) stay.
    if (pid != state->self && pid != 1 && IsWindowVisible(hwnd) && GetParent(hwnd) == NULL)
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
    return TRUE;
}

// Asks every application to close, as the shell does to free memory.
__attribute__((visibility("default"))) BOOL SHCloseApps(DWORD dwMemSought) {
    CloseAppsState state = {GetCurrentProcessId()};
    EnumWindows(CloseOne, reinterpret_cast<LPARAM>(&state));
    return TRUE;
}

}  // extern "C"
