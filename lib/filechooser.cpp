// filechooser.cpp: the file chooser. The library's own dialog shows the
// folder tree of the whole device, the files of the selected folder and the
// path of the file last tapped; OK hands that path back. On a Handheld PC
// SetFileName uses the system's open-file dialog instead.
#include "quillet.h"
#include <commdlg.h>
#include "chooser.h"
#include "res/resource.h"

// The path of the file tapped in this opening of the chooser. It is kept
// apart from FilePathTable, whose rows a later listing rewrites, so that OK
// hands back exactly the path that the path field shows.
static WCHAR ChosenPath[MAX_PATH];

// Lists the files of folderPath, one row of FilePathTable each. Files
// beyond the table's 256 rows are not listed, nor a file whose full path
// would not fit a path buffer.
static void FillFileList(HWND dialog, LPCWSTR folderPath) {
    HWND list = GetDlgItem(dialog, IDC_FILE_LIST);
    WCHAR pattern[MAX_PATH];
    WIN32_FIND_DATAW found;
    int folderLength = strbyte(folderPath);

    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    wsprintfW(pattern, TEXT("%s\\*.*"), folderPath);
    HANDLE search = FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    FileCount = 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (folderLength + 1 + strbyte(found.cFileName) > MAX_PATH - 1) continue;
        if (FileCount >= FILE_ROWS) break;
        LVITEMW item;
        ZeroMemory(&item, sizeof(item));
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = FileCount;
        item.iSubItem = 0;
        item.pszText = found.cFileName;
        item.lParam = FileCount;
        SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&item);
        wsprintfW(FilePathTable[FileCount], TEXT("%s\\%s"), folderPath, found.cFileName);
        FileCount++;
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// A folder item's stored value is its FolderPathTable row.
static void OnFolderSelected(HWND dialog, NMTREEVIEWW* info) {
    LPARAM row = info->itemNew.lParam;
    if (row < 0 || row > FolderCount || row >= FOLDER_ROWS) return;
    FillFileList(dialog, FolderPathTable[row]);
}

// A tap on a file chooses it; a tap that hits no file is ignored.
static void OnFileTapped(HWND dialog, NMLISTVIEW* info) {
    int row = info->iItem;
    int items = (int)SendMessageW(GetDlgItem(dialog, IDC_FILE_LIST), LVM_GETITEMCOUNT, 0, 0);
    if (row < 0 || row >= FileCount || row >= items) return;
    ChooseRow(row, FileCount);
    wcscpy(ChosenPath, FilePathTable[row]);
    SetDlgItemTextW(dialog, IDC_PATH, FilePathTable[row]);
}

static BOOL OnNotify(HWND dialog, WPARAM wParam, LPARAM lParam) {
    NMHDR* header = (NMHDR*)lParam;
    if (wParam == IDC_FOLDER_TREE && header->code == TVN_SELCHANGEDW)
        OnFolderSelected(dialog, (NMTREEVIEWW*)lParam);
    else if (wParam == IDC_FILE_LIST && header->code == NM_CLICK)
        OnFileTapped(dialog, (NMLISTVIEW*)lParam);
    return 0;
}

static BOOL OnInitDialog(HWND dialog) {
    PocketDialog(dialog);
    INITCOMMONCONTROLSEX controls;
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES;
    InitCommonControlsEx(&controls);
    ResetChoice();
    HWND tree = GetDlgItem(dialog, IDC_FOLDER_TREE);
    HTREEITEM root = InsertRootItem(tree);
    FillFolderTree(tree, root, TEXT(""));
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)root);
    SetCenterWindow(dialog);
    SipShow(0);
    return 1;
}

static INT_PTR CALLBACK FileChooserProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NOTIFY: return OnNotify(dialog, wParam, lParam);
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case WM_COMMAND: return OnChooserCommand(dialog, wParam);
    default: return 0;
    }
}

// The system's open-file dialog with one filter for all files.
static int ChooseFileBySystemDialog(HWND owner, LPWSTR fileName) {
    static const WCHAR filter[] = TEXT("全てのﾌｧｲﾙ\0*.*\0");
    WCHAR file[MAX_PATH];
    OPENFILENAMEW ofn;
    ZeroMemory(file, sizeof(file));
    ZeroMemory(&ofn, sizeof(ofn));
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = TEXT("ﾌｧｲﾙ選択");
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (GetOpenFileNameW(&ofn) != 1) return 0;
    wcscpy(fileName, file);
    return 1;
}

// OK hands back the file tapped in this opening; OK without a tap counts
// as nothing chosen, like Cancel.
int WINAPI SetFileNamePsPC(HWND owner, LPWSTR fileName) {
    if (RunChooserDialog(IDD_FILE_CHOOSER_PORTRAIT, owner, FileChooserProc) != 1 || SelectedRow == NO_ROW) return 0;
    wcscpy(fileName, ChosenPath);
    return 1;
}

int WINAPI SetFileName(HWND owner, LPWSTR fileName) {
    if (CeType == CE_TYPE_HPC) return ChooseFileBySystemDialog(owner, fileName) == 1 ? 1 : 0;
    return SetFileNamePsPC(owner, fileName);
}
