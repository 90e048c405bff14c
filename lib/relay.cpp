// relay.cpp: TrayIconCreateEx, the notification icon behind a hidden relay
// window. The relay shows the caller's popup menu on a right tap (517) and
// forwards every message to the caller's window with wParam cut to 16 bits;
// menu commands from 4096 up arrive there as WM_SYSCOMMAND.
//
// Only the relay window of the icon that is up forwards: messages that reach
// a relay window while it is being created (before it is stored) or while it
// is being destroyed are left to the default handling, so they never reach
// the owner of an earlier icon. Without a menu, a right tap shows nothing
// and is forwarded like any other notification.
#include "quillet.h"
#include "res/resource.h"

#define RELAY_TEMPLATE TEXT("POPUP")
#define SYSCOMMAND_FIRST 0x1000  // menu commands from here on reach the owner as WM_SYSCOMMAND

static HWND RelayWindow;  // the relay window of the icon that is up
static HWND RelayOwner;   // the window it serves
static HMENU RelayMenu;   // the menu it shows on a right tap, or none

static void Forward(UINT message, WPARAM wParam, LPARAM lParam) {
    if (RelayOwner != NULL) SendMessageW(RelayOwner, message, wParam, lParam);
}

// The owner comes forward first, so that the menu's choice belongs to it.
static void OnRightTap(void) {
    if (RelayMenu == NULL) return;
    SetForegroundWindow(RelayOwner);
    DisplayPopupMenu(RelayWindow, RelayMenu);
}

static void OnCommand(WPARAM id, LPARAM lParam) {
    if (id == TRAY_ICON_ID && lParam == WM_RBUTTONUP) OnRightTap();
    Forward(id >= SYSCOMMAND_FIRST ? WM_SYSCOMMAND : WM_COMMAND, id, lParam);
}

static INT_PTR CALLBACK RelayProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    WPARAM low = wParam & 0xFFFF;
    if (dialog != RelayWindow) return FALSE;
    switch (message) {
    case WM_COMMAND: OnCommand(low, lParam); return FALSE;
    default: Forward(message, low, lParam); return FALSE;
    }
}

static HWND CreateRelayWindow(void) {
    HRSRC found = FindResourceW(LibraryInstance, RELAY_TEMPLATE, RT_DIALOG);
    if (found == NULL) return NULL;
    LPCDLGTEMPLATEW dialog = (LPCDLGTEMPLATEW)LoadResource(LibraryInstance, found);
    if (dialog == NULL) return NULL;
    return CreateDialogIndirectParamW(LibraryInstance, dialog, NULL, RelayProc, 0);
}

// A relay window that cannot be created puts no icon up: the call answers 1,
// as a refused one does, and the service stays without an icon.
int WINAPI TrayIconCreateEx(HWND owner, HICON icon, LPCWSTR tip, HMENU menu) {
    if (TrayIconIsUp()) return ReportMisuse(IDS_TRAYICONCREATEEX);
    HWND relay = CreateRelayWindow();
    if (relay == NULL) return 1;
    ShowWindow(relay, SW_HIDE);
    RelayOwner = owner;
    RelayWindow = relay;
    RelayMenu = menu;
    return PutTrayIconUp(relay, icon, tip);
}

void ReleaseRelay(void) {
    HWND relay = RelayWindow;
    RelayWindow = NULL;
    RelayOwner = NULL;
    RelayMenu = NULL;
    if (relay != NULL) DestroyWindow(relay);
}
