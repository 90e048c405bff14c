// chooser.h: what the file and folder choosers share: the path tables behind
// their tree and list items, the remembered choice, and the folder-tree
// filler. One copy per process, in static storage; only one chooser is open
// at a time in a process.
#ifndef QUILLET_CHOOSER_H
#define QUILLET_CHOOSER_H
#include <windows.h>
#include <commctrl.h>

#define FOLDER_ROWS 128  // row 0 is the root (the empty path), rows 1 to 127 folders
#define FILE_ROWS 256    // one folder's files, row = list position
#define NO_ROW (-1)      // SelectedRow when nothing is chosen in the open chooser

// A folder deeper than this is skipped with its subtree: its search pattern
// "<path>\*.*" would not fit a MAX_PATH buffer.
#define FOLDER_PATH_MAX (MAX_PATH - 5)

// The root item's label.
#define ROOT_ITEM_TEXT TEXT("ﾏｲ ﾊﾟｰﾑｻｲｽﾞPC")

extern WCHAR FolderPathTable[FOLDER_ROWS][MAX_PATH];  // paths of the tree's folder items, by row
extern WCHAR FilePathTable[FILE_ROWS][MAX_PATH];      // paths of the list's files, by row
extern int FolderCount;                               // folder rows written since the chooser opened
extern int FileCount;                                 // running row while one folder's files are listed
extern int SelectedRow;                               // the row that OK hands back, or NO_ROW

// Inserts the root item "ﾏｲ ﾊﾟｰﾑｻｲｽﾞPC" (stored value 0: row 0, the root)
// at the top of the tree and returns it. Sets FolderCount to 0 first, so
// that the tree filled below it is numbered from row 1 again.
HTREEITEM InsertRootItem(HWND tree);

// Adds every folder under parentPath (empty for the root) below the item
// parent, depth first: each folder gets the next FolderPathTable row as its
// item's stored value, then its own folders at once. Folders beyond row 127
// are not added; a folder whose path is longer than FOLDER_PATH_MAX is
// skipped with its subtree.
void FillFolderTree(HWND tree, HTREEITEM parent, LPCWSTR parentPath);

// Opening a chooser: nothing is chosen yet in it.
void ResetChoice(void);

// Remembers row as the choice when it is a row of the current table
// (0 <= row < rows); anything else leaves nothing chosen.
void ChooseRow(int row, int rows);

// OK: copies row SelectedRow of table into buffer and returns 1 when a row of
// the current table (0 <= row < rows) was chosen in this opening; otherwise
// returns 0 and leaves buffer untouched, as Cancel does.
int HandBackChoice(LPWSTR buffer, const WCHAR (*table)[MAX_PATH], int rows);

// Runs the library's dialog template id modally with proc; the dialog's end
// value, or -1 when the template cannot be found or loaded.
INT_PTR RunChooserDialog(UINT templateId, HWND owner, DLGPROC proc);

// The choosers' WM_COMMAND: OK ends the dialog with 1, Cancel with 0; any
// other command is not handled (0).
BOOL OnChooserCommand(HWND dialog, WPARAM wParam);

#endif
