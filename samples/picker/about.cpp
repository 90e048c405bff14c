// about.cpp: the picker's information dialog: the device class and what was
// chosen last. It is centred on its owner, full-screen with a Done button
// on a Pocket PC, and lowers the input panel there.
#include "picker.h"
#include "res/resource.h"

static LPCWSTR DeviceClassName(void) {
    if (GetCeType(CE_TYPE_PPC)) return TEXT("Pocket PC");
    if (GetCeType(CE_TYPE_PSPC)) return TEXT("Palm-size PC");
    return TEXT("Handheld PC");
}

static void ShowChosen(HWND dialog, int id, BOOL chosen, LPCWSTR path) {
    if (!chosen)
        SetDlgItemTextW(dialog, id, TEXT("(なし)"));
    else if (path[0] == 0)
        SetDlgItemTextW(dialog, id, TEXT("\\"));
    else
        SetDlgItemTextW(dialog, id, path);
}

static BOOL OnInitDialog(HWND dialog) {
    PocketDialog(dialog);
    SetDlgItemTextW(dialog, IDC_ABOUT_CLASS, DeviceClassName());
    ShowChosen(dialog, IDC_ABOUT_FOLDER, FolderChosen, ChosenFolder);
    ShowChosen(dialog, IDC_ABOUT_FILE, FileChosen, ChosenFile);
    SetCenterWindow(dialog);
    SipShow(FALSE);
    return TRUE;
}

static INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

void ShowAbout(HWND owner) { DialogBoxParamW(hInst, MAKEINTRESOURCEW(IDD_ABOUT), owner, AboutDlgProc, 0); }
