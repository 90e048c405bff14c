// shellapi.h: the notification area of the taskbar. Its numbers live in
// shellapi.rh.
#ifndef CE_SHELLAPI_H
#define CE_SHELLAPI_H
/* As with the SDK's headers, windows.h comes first. */
#ifndef CE_WINDOWS_H
#error "include <windows.h> before <shellapi.h>"
#endif
#include "shellapi.rh"
#ifndef RC_INVOKED

// The Windows CE record: 152 bytes on a 32-bit device. On this 64-bit build
// the handles are wider, so the size differs; code sets cbSize with sizeof.
typedef struct _NOTIFYICONDATAW {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    WCHAR szTip[64];
} NOTIFYICONDATAW, *PNOTIFYICONDATAW;
typedef NOTIFYICONDATAW NOTIFYICONDATA;
typedef PNOTIFYICONDATAW PNOTIFYICONDATA;
typedef PNOTIFYICONDATAW LPNOTIFYICONDATAW;
typedef PNOTIFYICONDATAW LPNOTIFYICONDATA;

#ifdef __cplusplus
extern "C" {
#endif
BOOL WINAPI Shell_NotifyIcon(DWORD dwMessage, PNOTIFYICONDATAW lpData);
#ifdef __cplusplus
}
#endif
#define Shell_NotifyIconW Shell_NotifyIcon

#endif
#endif
