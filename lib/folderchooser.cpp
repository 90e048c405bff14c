// folderchooser.cpp: SetDirectryName, the folder chooser. A tree of every
// folder of the device below the root item, collapsed at first; the folder
// selected last is handed back on OK, the root as the empty path. OK before
// anything was selected in this opening hands back nothing, like Cancel.
#include "quillet.h"
#include "chooser.h"
#include "res/resource.h"

static void OnTreeSelChanged(const NMTREEVIEWW* change) {
    if (change->itemNew.hItem == NULL) {
        ResetChoice();
        return;
    }
    ChooseRow((int)change->itemNew.lParam, FolderCount + 1);
}

static BOOL OnNotify(WPARAM id, const NMHDR* header) {
    if (id == IDC_FOLDER_TREE && header->code == TVN_SELCHANGEDW) OnTreeSelChanged((const NMTREEVIEWW*)header);
    return 0;
}

static BOOL OnInitDialog(HWND dialog) {
    INITCOMMONCONTROLSEX controls;
    PocketDialog(dialog);
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_TREEVIEW_CLASSES;
    InitCommonControlsEx(&controls);
    ResetChoice();
    HWND tree = GetDlgItem(dialog, IDC_FOLDER_TREE);
    HTREEITEM root = InsertRootItem(tree);
    FillFolderTree(tree, root, TEXT(""));
    SetCenterWindow(dialog);
    SipShow(FALSE);
    return 1;
}

static INT_PTR CALLBACK FolderChooserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NOTIFY: return OnNotify(wParam, (const NMHDR*)lParam);
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case WM_COMMAND: return OnChooserCommand(dialog, wParam);
    default: return 0;
    }
}

int WINAPI SetDirectryName(HWND owner, LPWSTR directryName) {
    UINT id = CeType == CE_TYPE_HPC ? IDD_FOLDER_CHOOSER_LANDSCAPE : IDD_FOLDER_CHOOSER_PORTRAIT;
    if (RunChooserDialog(id, owner, FolderChooserProc) != 1) return 0;
    return HandBackChoice(directryName, FolderPathTable, FolderCount + 1);
}
