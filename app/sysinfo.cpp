// sysinfo.cpp: the system information dialog: the device's name, the time
// since reset, and program and storage memory in kilobytes with their free
// share, refreshed once a second by the dialog's own timer.
#include "korvo.h"
#include "res/resource.h"

// The name is read into 120 bytes: 60 UTF-16 code units with the terminator.
#define NAME_BYTES 120
#define NAME_CHARS (NAME_BYTES / sizeof(WCHAR))

// The free share in percent, from kilobyte figures. A total under one
// kilobyte has no share to speak of: it shows 0 rather than dividing by zero.
// The product is taken in 64 bits, so that large free figures do not overflow.
static DWORD FreePercent(DWORD freeKb, DWORD totalKb) {
    if (totalKb == 0) return 0;
    return (DWORD)((ULONGLONG)freeKb * 100 / totalKb);
}

static void SetField(HWND dialog, int id, LPCWSTR text) { SetWindowTextW(GetDlgItem(dialog, id), text); }

// The figures come in kilobytes: callers shift the byte counts before they
// narrow them, as MEMORYSTATUS holds wider than 32-bit counts on a desktop's
// 64-bit build.
static void ShowKilobytes(HWND dialog, int totalId, int freeId, int percentId, DWORD total, DWORD free) {
    WCHAR text[64];
    wsprintfW(text, TEXT("%d ｷﾛﾊﾞｲﾄ"), total);
    SetField(dialog, totalId, text);
    wsprintfW(text, TEXT("%d ｷﾛﾊﾞｲﾄ"), free);
    SetField(dialog, freeId, text);
    wsprintfW(text, TEXT("%d %%"), FreePercent(free, total));
    SetField(dialog, percentId, text);
}

static void RefreshFigures(HWND dialog) {
    WCHAR text[64];
    DWORD seconds = GetTickCount() / 1000;
    wsprintfW(text, TEXT("%d時間 %d分 %d秒"), seconds / 3600, (seconds % 3600) / 60, (seconds % 3600) % 60);
    SetField(dialog, IDC_UPTIME, text);

    MEMORYSTATUS memory;
    memory.dwLength = sizeof(MEMORYSTATUS);
    GlobalMemoryStatus(&memory);
    ShowKilobytes(dialog, IDC_PROGRAM_TOTAL, IDC_PROGRAM_FREE, IDC_PROGRAM_FREE_PERCENT,
                  (DWORD)(memory.dwTotalPhys >> 10), (DWORD)(memory.dwAvailPhys >> 10));

    // Without figures from the store, its fields say so instead of showing
    // an empty or stale store.
    STORE_INFORMATION store;
    if (GetStoreInformation(&store)) {
        ShowKilobytes(dialog, IDC_STORE_TOTAL, IDC_STORE_FREE, IDC_STORE_FREE_PERCENT, store.dwStoreSize >> 10,
                      store.dwFreeSize >> 10);
    } else {
        SetField(dialog, IDC_STORE_TOTAL, TEXT("---"));
        SetField(dialog, IDC_STORE_FREE, TEXT("---"));
        SetField(dialog, IDC_STORE_FREE_PERCENT, TEXT("---"));
    }
}

// Reads HKEY_LOCAL_MACHINE\Platform "Name" into name (NAME_CHARS code units),
// creating the key when it is missing. Reports a failure once and returns
// FALSE. A value that is not a string counts as unreadable; a string that
// fills the buffer without a terminator is cut to the buffer.
static BOOL ReadDeviceName(WCHAR* name) {
    HKEY key;
    DWORD disposition;
    WCHAR noClass[1] = {0};
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, TEXT("Platform"), 0, noClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL,
                        &key, &disposition) != ERROR_SUCCESS) {
        MessageBoxW(NULL, TEXT("レジストリが開けません"), NULL, MB_ICONERROR);
        return FALSE;
    }
    DWORD type = 0;
    DWORD size = NAME_BYTES;
    memset(name, 0, NAME_BYTES);
    LONG result = RegQueryValueExW(key, TEXT("Name"), NULL, &type, (LPBYTE)name, &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        MessageBoxW(NULL, TEXT("レジストリ値獲得に失敗しました."), NULL, MB_ICONERROR);
        return FALSE;
    }
    name[NAME_CHARS - 1] = 0;
    return TRUE;
}

static BOOL OnSysInfoInit(HWND dialog) {
    if (!OpenDialogRule(dialog)) return TRUE;
    PocketDialog(dialog);
    PlaceDialog(dialog);
    WCHAR name[NAME_CHARS];
    BOOL named = ReadDeviceName(name);
    SipShow(FALSE);
    SetTimer(dialog, IDT_REFRESH, 1000, NULL);
    if (named) SetField(dialog, IDC_DEVICE_NAME, name);
    RefreshFigures(dialog);
    return TRUE;
}

static BOOL OnSysInfoCommand(HWND dialog, WPARAM wParam) {
    if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return FALSE;
    KillTimer(dialog, IDT_REFRESH);
    return CloseDialogRule(dialog, LOWORD(wParam));
}

INT_PTR CALLBACK SysInfoDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: return OnSysInfoInit(dialog);
    case WM_TIMER: RefreshFigures(dialog); return TRUE;
    case WM_COMMAND: return OnSysInfoCommand(dialog, wParam);
    default: return FALSE;
    }
}
