// sysinfo.cpp: the system information dialog (being built: frame only).
#include "korvo.h"

BOOL CALLBACK SysInfoDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        if (OpenDialogRule(dialog)) {
            PocketDialog(dialog);
            PlaceDialog(dialog);
            SipShow(FALSE);
        }
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            return CloseDialogRule(dialog, LOWORD(wParam));
        return FALSE;
    default:
        return FALSE;
    }
}
