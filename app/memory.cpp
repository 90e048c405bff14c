// memory.cpp: the low-memory check. It runs on the main window's periodic
// tick; while one of its warnings is open, further ticks do not stack
// another on top.
#include "korvo.h"

#define LOW_PERCENT 5

static BOOL CheckingMemory;

// The free share in whole percent; the product is taken in 64 bits, so that
// a free figure of more than 42 million kilobytes does not overflow.
static DWORD FreePercent(DWORD freeKb, DWORD totalKb) { return (DWORD)((ULONGLONG)freeKb * 100 / totalKb); }

int CheckLowMemory(HWND hwnd) {
    if (CheckingMemory) return 1;
    CheckingMemory = TRUE;

    MEMORYSTATUS memory;
    memory.dwLength = sizeof(MEMORYSTATUS);
    GlobalMemoryStatus(&memory);
    // The figures are divided before they are narrowed: on a desktop's
    // 64-bit build they are wider than 32 bits.
    DWORD total = (DWORD)(memory.dwTotalPhys / 1024);
    DWORD free = (DWORD)(memory.dwAvailPhys / 1024);
    if (total != 0 && FreePercent(free, total) < LOW_PERCENT)
        MessageBoxW(hwnd, TEXT("実行ﾒﾓﾘの残りが5%未満です.\nアプリを終了して下さい"), TEXT("警　告"), MB_OK);

    STORE_INFORMATION store;
    if (GetStoreInformation(&store)) {
        total = store.dwStoreSize / 1024;
        free = store.dwFreeSize / 1024;
        if (total != 0 && FreePercent(free, total) < LOW_PERCENT)
            MessageBoxW(hwnd, TEXT("ﾌｧｲﾙﾒﾓﾘの残りが5%未満です.\nﾌｧｲﾙを削除して下さい"), TEXT("警　告"), MB_OK);
    }

    CheckingMemory = FALSE;
    return 1;
}
