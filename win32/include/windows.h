/* windows.h (Korvo for Windows): the desktop SDK's windows.h, then what only
 * Windows CE has and the product's sources use. Nothing here changes what the
 * desktop headers declare. Desktop Windows has no Pocket PC shell: programs
 * that bind it at run time find it absent and go on without it. */
#include_next <windows.h>

#ifndef KORVO_WIN32_CE_ADDITIONS
#define KORVO_WIN32_CE_ADDITIONS

/* The operating system field of a Windows CE version resource. */
#ifndef VOS_WINDOWSCE
#define VOS_WINDOWSCE 0x00050000L
#endif

/* A dialog's OK button in its caption (extended style). */
#ifndef WS_EX_CAPTIONOKBTN
#define WS_EX_CAPTIONOKBTN 0x80000000L
#endif

#ifndef RC_INVOKED

/* The object store's size and free space, in bytes. */
typedef struct STORE_INFORMATION {
    DWORD dwStoreSize;
    DWORD dwFreeSize;
} STORE_INFORMATION, *LPSTORE_INFORMATION;

/* Windows CE's TransparentImage is the desktop's TransparentBlt (a DC
 * as its source). */
#define TransparentImage(d, x, y, w, h, src, sx, sy, sw, sh, key) \
    TransparentBlt((d), (x), (y), (w), (h), (HDC)(src), (sx), (sy), (sw), (sh), (UINT)(key))

#ifdef __cplusplus
extern "C" {
#endif
/* The total and free bytes of the drive the program was started from, each
 * at most 0xFFFFFFFF: a store larger than 4 GB shows as 4 GB. */
BOOL WINAPI GetStoreInformation(LPSTORE_INFORMATION lpsi);
/* GetProcAddress with a wide export name, or an ordinal (MAKEINTRESOURCEW). */
FARPROC WINAPI GetProcAddressW(HMODULE hModule, LPCWSTR lpProcName);
/* CreateProcessW as on Windows CE: lpStartupInfo NULL (CE supports none)
 * and lpProcessInformation may be NULL. */
BOOL WINAPI CeCreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                             LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                             LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                             LPPROCESS_INFORMATION lpProcessInformation);
#ifdef __cplusplus
}
#endif

/* The Windows CE entry point takes the command line as a wide string, where
 * the desktop's WinMain takes a narrow one. A program's WinMain is renamed
 * CeWinMain, which the compatibility library's wWinMain calls. */
int WINAPI CeWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow);
#define WinMain CeWinMain
#undef CreateProcessW
#define CreateProcessW CeCreateProcessW

#endif /* RC_INVOKED */
#endif /* KORVO_WIN32_CE_ADDITIONS */
