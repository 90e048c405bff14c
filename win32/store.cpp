// store.cpp: GetStoreInformation on desktop Windows, from the volume the
// program was started from. The record's fields are 32-bit: larger figures
// are clamped to 0xFFFFFFFF.
#include <windows.h>

static DWORD Clamp32(ULONGLONG bytes) { return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : (DWORD)bytes; }

extern "C" BOOL WINAPI GetStoreInformation(LPSTORE_INFORMATION lpsi) {
    if (lpsi == NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WCHAR program[MAX_PATH];
    WCHAR volume[MAX_PATH];
    DWORD length = GetModuleFileNameW(NULL, program, MAX_PATH);
    if (length == 0 || length >= MAX_PATH || !GetVolumePathNameW(program, volume, MAX_PATH)) return FALSE;
    ULARGE_INTEGER available, total, totalFree;
    if (!GetDiskFreeSpaceExW(volume, &available, &total, &totalFree)) return FALSE;
    lpsi->dwStoreSize = Clamp32(total.QuadPart);
    lpsi->dwFreeSize = Clamp32(available.QuadPart);
    return TRUE;
}
