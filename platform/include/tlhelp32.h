// tlhelp32.h: the tool-help process snapshot, Windows CE form.
#ifndef CE_TLHELP32_H
#define CE_TLHELP32_H
/* As with the SDK's headers, windows.h comes first. */
#ifndef CE_WINDOWS_H
#error "include <windows.h> before <tlhelp32.h>"
#endif
#ifndef RC_INVOKED

#define TH32CS_SNAPHEAPLIST 0x00000001
#define TH32CS_SNAPPROCESS 0x00000002
#define TH32CS_SNAPTHREAD 0x00000004
#define TH32CS_SNAPMODULE 0x00000008

// The Windows CE record ends with th32MemoryBase and th32AccessKey behind
// szExeFile; every field is 32-bit, so the size is 564 on this build too.
typedef struct tagPROCESSENTRY32 {
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    DWORD th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    WCHAR szExeFile[MAX_PATH];
    DWORD th32MemoryBase;
    DWORD th32AccessKey;
} PROCESSENTRY32, *PPROCESSENTRY32, *LPPROCESSENTRY32;
static_assert(sizeof(PROCESSENTRY32) == 564, "PROCESSENTRY32 is 564 bytes on Windows CE");

#ifdef __cplusplus
extern "C" {
#endif
HANDLE WINAPI CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID);
BOOL WINAPI Process32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe);
BOOL WINAPI Process32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe);
BOOL WINAPI CloseToolhelp32Snapshot(HANDLE hSnapshot);
#ifdef __cplusplus
}
#endif

#endif
#endif
