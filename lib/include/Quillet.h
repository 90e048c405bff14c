// Quillet.h: the exports of the shell-helper library Quillet.dll, with
// their fixed ordinals. Programs import them by ordinal.
#ifndef QUILLET_H
#define QUILLET_H
#include <windows.h>

// Device classes: single bits, so one mask can name several.
#define CE_TYPE_PSPC 1  // Palm-size PC
#define CE_TYPE_HPC 2   // Handheld PC
#define CE_TYPE_PPC 8   // Pocket PC

// The notification icon's id; its notifications arrive as WM_COMMAND with
// this wParam and the mouse message in lParam.
#define TRAY_ICON_ID 1149

#ifndef RC_INVOKED
extern "C" {
int WINAPI strbyte(LPCWSTR text);
DWORD WINAPI SipShow(BOOL show);
BOOL WINAPI SetCenterWindow(HWND window);
int WINAPI SetFileNamePsPC(HWND owner, LPWSTR fileName);
int WINAPI SetFileName(HWND owner, LPWSTR fileName);
int WINAPI SetDirectryName(HWND owner, LPWSTR directryName);
int WINAPI TrayIconCreate(HWND owner, HICON icon, LPCWSTR tip);
int WINAPI TrayIconCreateEx(HWND owner, HICON icon, LPCWSTR tip, HMENU menu);
int WINAPI TrayIconSwap(HICON icon, LPCWSTR tip);
int WINAPI TrayIconDelete(void);
int WINAPI DisplayPopupMenu(HWND owner, HMENU menu);
void WINAPI PocketDialog(HWND dialog);
DWORD WINAPI GetCeType(DWORD mask);
}
#endif
#endif
