// about.cpp: the About dialog: the program's icon, name, credit, version and
// legal notice, centred on the main window. It only closes.
#include "korvo.h"

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        if (OpenDialogRule(dialog)) SetCenterWindow(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) return CloseDialogRule(dialog, LOWORD(wParam));
        return FALSE;
    default: return FALSE;
    }
}
