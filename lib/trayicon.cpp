// trayicon.cpp: the process's one notification-area icon. TrayWindow is
// non-empty exactly while an icon counts as up; calls out of order are
// refused with a message box. TrayIconCreateEx (relay.cpp) puts the same
// icon up behind its relay window.
#include "quillet.h"
#include <shellapi.h>
#include "res/resource.h"

#define TIP_LEN 64

static HWND TrayWindow;

int ReportMisuse(UINT captionId) {
    WCHAR text[70];
    WCHAR caption[70];
    LoadStringW(LibraryInstance, IDS_INVALID_REQUEST, text, 70);
    LoadStringW(LibraryInstance, captionId, caption, 70);
    MessageBoxW(NULL, text, caption, MB_OK | MB_ICONERROR);
    return 1;
}

// Fills the icon record for TrayWindow. A tip longer than the field is cut
// to its 63 characters; no tip gives an empty one.
static void FillIconRecord(NOTIFYICONDATA* nid, HICON icon, LPCWSTR tip) {
    nid->cbSize = sizeof(NOTIFYICONDATA);
    nid->hWnd = TrayWindow;
    nid->uID = TRAY_ICON_ID;
    nid->uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid->uCallbackMessage = WM_COMMAND;
    nid->hIcon = icon;
    nid->szTip[0] = 0;
    if (tip != NULL) lstrcpynW(nid->szTip, tip, TIP_LEN);
}

// Puts the icon up or changes it. The default icon is loaded for this one
// call and destroyed right after; a caller's icon stays the caller's.
static void NotifyWithIcon(DWORD message, HICON icon, LPCWSTR tip) {
    NOTIFYICONDATA nid;
    HICON loaded = NULL;
    if (icon == NULL) {
        loaded = LoadIconW(LibraryInstance, MAKEINTRESOURCEW(IDI_TRAY_DEFAULT));
        icon = loaded;
    }
    FillIconRecord(&nid, icon, tip);
    Shell_NotifyIcon(message, &nid);
    if (loaded != NULL) DestroyIcon(loaded);
}

BOOL TrayIconIsUp(void) { return TrayWindow != NULL; }

int PutTrayIconUp(HWND window, HICON icon, LPCWSTR tip) {
    TrayWindow = window;
    NotifyWithIcon(NIM_ADD, icon, tip);
    return 0;
}

int WINAPI TrayIconCreate(HWND owner, HICON icon, LPCWSTR tip) {
    if (TrayWindow != NULL) return ReportMisuse(IDS_TRAYICONCREATE);
    return PutTrayIconUp(owner, icon, tip);
}

int WINAPI TrayIconSwap(HICON icon, LPCWSTR tip) {
    if (TrayWindow == NULL) return ReportMisuse(IDS_TRAYICONSWAP);
    NotifyWithIcon(NIM_MODIFY, icon, tip);
    return 0;
}

int WINAPI TrayIconDelete(void) {
    NOTIFYICONDATA nid;
    if (TrayWindow == NULL) return ReportMisuse(IDS_TRAYICONDELETE);
    nid.cbSize = sizeof(NOTIFYICONDATA);
    nid.hWnd = TrayWindow;
    nid.uID = TRAY_ICON_ID;
    Shell_NotifyIcon(NIM_DELETE, &nid);
    TrayWindow = NULL;
    ReleaseRelay();
    return 0;
}
