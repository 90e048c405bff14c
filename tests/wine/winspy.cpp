// winspy.cpp: the Wine tests' look inside another program's thread. The
// driver hooks the thread that owns a window (WH_CALLWNDPROC, with this
// DLL) and sends that window a registered request; the hook answers from
// inside the program, with WM_COPYDATA to the driver's window:
//   "WineDriver.Menu"   to a popup menu's window: its items (id, state,
//                       screen rectangle, text), which another process
//                       cannot read through the menu's handle under Wine;
//   "WineDriver.Units"  to a dialog: its base units (MapDialogRect of 4 x 8),
//                       kept in the dialog's own process.
#include <windows.h>
#include "winspy.h"

static void Reply(HWND to, ULONG_PTR kind, const void* data, DWORD size) {
    COPYDATASTRUCT copy;
    copy.dwData = kind;
    copy.cbData = size;
    copy.lpData = (void*)data;
    SendMessageW(to, WM_COPYDATA, 0, (LPARAM)&copy);
}

static void AnswerMenu(HWND menuWindow, HWND to) {
    static SpyMenuItem items[SPY_MENU_MAX];
    HMENU menu = (HMENU)SendMessageW(menuWindow, MN_GETHMENU, 0, 0);
    int count = menu != NULL ? GetMenuItemCount(menu) : 0;
    if (count < 0) count = 0;
    if (count > SPY_MENU_MAX) count = SPY_MENU_MAX;
    for (int i = 0; i < count; i++) {
        SpyMenuItem& item = items[i];
        ZeroMemory(&item, sizeof(item));
        item.id = GetMenuItemID(menu, i);
        item.state = GetMenuState(menu, i, MF_BYPOSITION);
        GetMenuStringW(menu, i, item.text, SPY_TEXT_MAX, MF_BYPOSITION);
        GetMenuItemRect(NULL, menu, i, &item.rect);
    }
    Reply(to, SPY_REPLY_MENU, items, (DWORD)(count * sizeof(SpyMenuItem)));
}

static void AnswerUnits(HWND dialog, HWND to) {
    RECT units = {0, 0, 4, 8};
    if (!MapDialogRect(dialog, &units)) SetRectEmpty(&units);
    Reply(to, SPY_REPLY_UNITS, &units, sizeof(units));
}

extern "C" __declspec(dllexport) LRESULT CALLBACK WineDriverHook(int code, WPARAM wParam, LPARAM lParam) {
    static UINT menuRequest = RegisterWindowMessageW(SPY_MENU_REQUEST);
    static UINT unitsRequest = RegisterWindowMessageW(SPY_UNITS_REQUEST);
    if (code == HC_ACTION) {
        const CWPSTRUCT* message = (const CWPSTRUCT*)lParam;
        if (message->message == menuRequest)
            AnswerMenu(message->hwnd, (HWND)message->wParam);
        else if (message->message == unitsRequest)
            AnswerUnits(message->hwnd, (HWND)message->wParam);
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}
