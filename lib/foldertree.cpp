// foldertree.cpp: the choosers' shared state and the folder tree. The tree
// is filled with every folder of the device when a chooser opens, numbered
// depth first in pre-order; each item's stored value is its row in
// FolderPathTable. The choice that OK hands back is reset whenever a chooser
// opens, so that a row left by an earlier chooser is never handed back.
#include "quillet.h"
#include "chooser.h"

WCHAR FolderPathTable[FOLDER_ROWS][MAX_PATH];
WCHAR FilePathTable[FILE_ROWS][MAX_PATH];
int FolderCount;
int FileCount;
int SelectedRow = NO_ROW;

static const WCHAR RootItemText[] = ROOT_ITEM_TEXT;

HTREEITEM InsertRootItem(HWND tree) {
    TVINSERTSTRUCTW insert;
    FolderCount = 0;
    ZeroMemory(&insert, sizeof(insert));
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_STATE;
    insert.item.pszText = (LPWSTR)RootItemText;
    insert.item.cchTextMax = sizeof(RootItemText);
    return (HTREEITEM)SendMessageW(tree, TVM_INSERTITEMW, 0, (LPARAM)&insert);
}

// Adds one folder item under parent, with its row as the stored value.
static HTREEITEM InsertFolderItem(HWND tree, HTREEITEM parent, LPCWSTR name, int row) {
    TVINSERTSTRUCTW insert;
    ZeroMemory(&insert, sizeof(insert));
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = (LPWSTR)name;
    insert.item.cchTextMax = strbyte(name) + 1;
    insert.item.lParam = row;
    return (HTREEITEM)SendMessageW(tree, TVM_INSERTITEMW, 0, (LPARAM)&insert);
}

static BOOL IsSelfOrParent(LPCWSTR name) { return lstrcmpW(name, TEXT(".")) == 0 || lstrcmpW(name, TEXT("..")) == 0; }

// The recursion is bounded twice: a folder is added only while the table has
// a free row, and every level makes the path at least two characters longer
// up to FOLDER_PATH_MAX.
void FillFolderTree(HWND tree, HTREEITEM parent, LPCWSTR parentPath) {
    WCHAR pattern[MAX_PATH];
    WIN32_FIND_DATAW found;
    int parentLength = strbyte(parentPath);

    wsprintfW(pattern, TEXT("%s\\*.*"), parentPath);
    HANDLE search = FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        // Desktop file systems list a folder's own entries "." and "..";
        // the tree would descend into them without end.
        if (IsSelfOrParent(found.cFileName)) continue;
        if (parentLength + 1 + strbyte(found.cFileName) > FOLDER_PATH_MAX) continue;
        if (FolderCount >= FOLDER_ROWS - 1) break;
        int row = ++FolderCount;
        wsprintfW(FolderPathTable[row], TEXT("%s\\%s"), parentPath, found.cFileName);
        HTREEITEM item = InsertFolderItem(tree, parent, found.cFileName, row);
        if (item != NULL) FillFolderTree(tree, item, FolderPathTable[row]);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

void ResetChoice(void) { SelectedRow = NO_ROW; }

void ChooseRow(int row, int rows) { SelectedRow = (row >= 0 && row < rows) ? row : NO_ROW; }

int HandBackChoice(LPWSTR buffer, const WCHAR (*table)[MAX_PATH], int rows) {
    if (SelectedRow < 0 || SelectedRow >= rows) return 0;
    wcscpy(buffer, table[SelectedRow]);
    return 1;
}

INT_PTR RunChooserDialog(UINT templateId, HWND owner, DLGPROC proc) {
    HRSRC found = FindResourceW(LibraryInstance, MAKEINTRESOURCEW(templateId), RT_DIALOG);
    if (found == NULL) return -1;
    LPCDLGTEMPLATEW dialog = (LPCDLGTEMPLATEW)LoadResource(LibraryInstance, found);
    if (dialog == NULL) return -1;
    return DialogBoxIndirectParamW(LibraryInstance, dialog, owner, proc, 0);
}

BOOL OnChooserCommand(HWND dialog, WPARAM wParam) {
    switch (LOWORD(wParam)) {
    case IDOK: EndDialog(dialog, 1); return 1;
    case IDCANCEL: EndDialog(dialog, 0); return 1;
    default: return 0;
    }
}
