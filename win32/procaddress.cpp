// procaddress.cpp: GetProcAddressW, the Windows CE lookup of an export by a
// wide name or by ordinal, over the desktop's GetProcAddress.
#include <windows.h>

extern "C" FARPROC WINAPI GetProcAddressW(HMODULE hModule, LPCWSTR lpProcName) {
    if (IS_INTRESOURCE(lpProcName)) return GetProcAddress(hModule, (LPCSTR)lpProcName);
    // Export names are bytes; a name that does not fit names no export.
    char name[512];
    int length = WideCharToMultiByte(CP_UTF8, 0, lpProcName, -1, name, sizeof(name), NULL, NULL);
    if (length == 0) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return NULL;
    }
    return GetProcAddress(hModule, name);
}
