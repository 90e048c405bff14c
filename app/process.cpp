// process.cpp: the process list dialog: every process of the device with its
// thread count, and forced termination of the selected one after asking.
// The fill keeps each listed process's name and an open handle to it in
// ProcessTable; termination acts on that handle.
#include "korvo.h"
#include <commctrl.h>
#include <tlhelp32.h>
#include "res/resource.h"

#define PROCESS_TABLE_MAX 60
#define PROCESS_NAME_LEN 60

// Entry i belongs to row i of the list. Handles are held from the fill that
// opened them until the next fill, a termination attempt or the dialog's
// closing; a closed handle is set to NULL at once, so none is used again.
static struct {
    int count;
    WCHAR name[PROCESS_TABLE_MAX][PROCESS_NAME_LEN];
    HANDLE handle[PROCESS_TABLE_MAX];
} ProcessTable;

static void CloseProcessHandles(void) {
    for (int i = 0; i < PROCESS_TABLE_MAX; i++) {
        if (ProcessTable.handle[i] != NULL) {
            CloseHandle(ProcessTable.handle[i]);
            ProcessTable.handle[i] = NULL;
        }
    }
}

static void AddColumn(HWND list, int column, LPCWSTR text, int format, int width) {
    LVCOLUMNW col;
    memset(&col, 0, sizeof(col));
    col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    col.fmt = format;
    col.cx = width;
    col.pszText = (LPWSTR)text;
    col.iSubItem = column;
    SendMessageW(list, LVM_INSERTCOLUMNW, column, (LPARAM)&col);
}

// One row for a snapshot record, with its table entry. The row shows the
// whole name; the entry keeps as much of it as fits.
static void AddProcess(HWND list, PROCESSENTRY32* record) {
    int i = ProcessTable.count;
    wcsncpy(ProcessTable.name[i], record->szExeFile, PROCESS_NAME_LEN - 1);
    ProcessTable.name[i][PROCESS_NAME_LEN - 1] = 0;
    // The handle asks for what TerminateProcess needs: Windows CE ignores
    // the access mask, desktop Windows refuses the termination without it.
    ProcessTable.handle[i] = OpenProcess(PROCESS_TERMINATE, FALSE, record->th32ProcessID);

    LVITEMW item;
    memset(&item, 0, sizeof(item));
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = i;
    item.iSubItem = 0;
    item.pszText = record->szExeFile;
    item.lParam = i;
    SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&item);

    WCHAR threads[16];
    wsprintfW(threads, TEXT("%d"), record->cntThreads);
    memset(&item, 0, sizeof(item));
    item.iSubItem = 1;
    item.pszText = threads;
    SendMessageW(list, LVM_SETITEMTEXTW, i, (LPARAM)&item);
    ProcessTable.count = i + 1;
}

// Lists the processes of a new snapshot. Without a snapshot the list and the
// table stay as they were. The table holds 60 entries: processes beyond the
// 60th are not listed, so that every row has its entry.
static void FillProcessList(HWND dialog) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        WCHAR text[64];
        wsprintfW(text, TEXT("TOOLHELP ERROR IN %d"), GetLastError());
        MessageBoxW(dialog, text, NULL, MB_OK);
        return;
    }
    HWND list = GetDlgItem(dialog, IDC_PROCESS_LIST);
    PROCESSENTRY32 record;
    memset(&record, 0, sizeof(record));
    CloseProcessHandles();
    ProcessTable.count = 0;
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    record.dwSize = sizeof(PROCESSENTRY32);
    BOOL more = Process32First(snapshot, &record);
    while (more && ProcessTable.count < PROCESS_TABLE_MAX) {
        AddProcess(list, &record);
        record.dwSize = sizeof(PROCESSENTRY32);
        more = Process32Next(snapshot, &record);
    }
    CloseHandle(snapshot);
}

// Asks, then ends the selected process through the handle from the fill, and
// lists the processes anew. With no row selected there is nothing to end.
static void OnTerminate(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_PROCESS_LIST);
    int row = (int)SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
    if (row < 0 || row >= ProcessTable.count) return;
    WCHAR text[128];
    wsprintfW(text, TEXT("%s を強制終了します."), ProcessTable.name[row]);
    if (MessageBoxW(dialog, text, TEXT("強制終了"), MB_YESNO) != IDYES) return;
    if (TerminateProcess(ProcessTable.handle[row], 0) != 1) {
        wsprintfW(text, TEXT("%s を終了できません(%d)"), ProcessTable.name[row], GetLastError());
        MessageBoxW(dialog, text, NULL, MB_OK);
    }
    CloseProcessHandles();
    FillProcessList(dialog);
}

static BOOL OnProcessInit(HWND dialog) {
    if (!OpenDialogRule(dialog)) return TRUE;
    PocketDialog(dialog);
    INITCOMMONCONTROLSEX controls;
    controls.dwSize = sizeof(INITCOMMONCONTROLSEX);
    controls.dwICC = ICC_LISTVIEW_CLASSES;
    InitCommonControlsEx(&controls);
    HWND list = GetDlgItem(dialog, IDC_PROCESS_LIST);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    AddColumn(list, 0, TEXT("ﾌﾟﾛｾｽ名"), LVCFMT_LEFT, 90);
    AddColumn(list, 1, TEXT("ｽﾚｯﾄﾞ数"), LVCFMT_RIGHT, 55);
    PlaceDialog(dialog);
    SipShow(FALSE);
    FillProcessList(dialog);
    return TRUE;
}

// Closing lets go of the handles at once: nothing stays open while the
// dialog is not shown. The names and count stay until the next fill.
static BOOL OnProcessCommand(HWND dialog, WPARAM wParam) {
    switch (LOWORD(wParam)) {
    case IDOK:
    case IDCANCEL: CloseProcessHandles(); return CloseDialogRule(dialog, LOWORD(wParam));
    case IDC_TERMINATE: OnTerminate(dialog); return TRUE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK ProcessDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: return OnProcessInit(dialog);
    case WM_COMMAND: return OnProcessCommand(dialog, wParam);
    default: return FALSE;
    }
}
