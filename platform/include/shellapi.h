// shellapi.h: the notification area of the taskbar.
#ifndef CE_SHELLAPI_H
#define CE_SHELLAPI_H
#include <windows.h>
#ifndef RC_INVOKED

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002

#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004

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
