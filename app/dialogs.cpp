// dialogs.cpp: the frame the program's three dialogs share. Only one of them
// is open at a time (OpenDialogSlot); a dialog that starts while another is
// open brings that one forward and ends at once. OK and Cancel close each.
#include "korvo.h"
#include "res/resource.h"

static HWND OpenDialogSlot;

// The template of a dialog command for this device class.
static UINT DialogTemplate(UINT command) {
    switch (command) {
    case IDM_ABOUT: return GetCeType(CE_TYPE_PPC) ? IDD_ABOUT_POCKET : IDD_ABOUT;
    case IDM_SYSINFO: return GetCeType(CE_TYPE_PSPC | CE_TYPE_PPC) ? IDD_SYSINFO_PORTRAIT : IDD_SYSINFO_LANDSCAPE;
    default: return GetCeType(CE_TYPE_PSPC | CE_TYPE_PPC) ? IDD_PROCESS_PORTRAIT : IDD_PROCESS_LANDSCAPE;
    }
}

static DLGPROC DialogProcedure(UINT command) {
    switch (command) {
    case IDM_ABOUT: return AboutDlgProc;
    case IDM_SYSINFO: return SysInfoDlgProc;
    default: return ProcessDlgProc;
    }
}

void RunDialogCommand(HWND owner, UINT command) {
    HRSRC found = FindResourceW(hInst, MAKEINTRESOURCEW(DialogTemplate(command)), RT_DIALOG);
    if (found == NULL) return;
    HGLOBAL loaded = LoadResource(hInst, found);
    if (loaded == NULL) return;
    DialogBoxIndirectParamW(hInst, (LPCDLGTEMPLATEW)loaded, owner, DialogProcedure(command), 0);
}

BOOL OpenDialogRule(HWND dialog) {
    if (OpenDialogSlot != NULL) {
        SetForegroundWindow(OpenDialogSlot);
        EndDialog(dialog, 0);
        return FALSE;
    }
    OpenDialogSlot = dialog;
    return TRUE;
}

BOOL CloseDialogRule(HWND dialog, int id) {
    OpenDialogSlot = NULL;
    EndDialog(dialog, id);
    return TRUE;
}

// Centres the dialog on its owner's client size, as SetCenterWindow does;
// on a Pocket PC it goes just below the taskbar at (0, 25).
void PlaceDialog(HWND dialog) {
    RECT window;
    if (!GetWindowRect(dialog, &window)) return;
    if (GetCeType(CE_TYPE_PPC))
        SetWindowPos(dialog, NULL, 0, 25, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    else
        SetCenterWindow(dialog);
}
