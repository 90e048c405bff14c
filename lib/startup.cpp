// startup.cpp: the library's entry point and the device class. The class is
// decided once, when a process attaches the library, from the desktop
// window's width and the system version.
#include "quillet.h"

HINSTANCE LibraryInstance;
DWORD CeType;

// A desktop wider than 240 pixels is a Handheld PC. A narrow one, or none at
// all, is told apart by the system version: 2.x is a Palm-size PC, anything
// else a Pocket PC.
static DWORD DecideCeType(void) {
    HWND desktop = FindWindowW(TEXT("DesktopExplorerWindow"), NULL);
    RECT rc;
    if (desktop != NULL && GetWindowRect(desktop, &rc)) {
        LONG width = rc.right - rc.left;
        if (width > 240) return CE_TYPE_HPC;
    }
    OSVERSIONINFOW version;
    version.dwOSVersionInfoSize = sizeof(version);
    version.dwMajorVersion = 0;
    GetVersionExW(&version);
    return version.dwMajorVersion == 2 ? CE_TYPE_PSPC : CE_TYPE_PPC;
}

BOOL WINAPI DllMain(HANDLE hinstDLL, DWORD dwReason, LPVOID lpvReserved) {
    if (dwReason == DLL_PROCESS_ATTACH) {
        CeType = DecideCeType();
        LibraryInstance = (HINSTANCE)hinstDLL;
    }
    return TRUE;
}

DWORD WINAPI GetCeType(DWORD mask) { return CeType & mask; }
