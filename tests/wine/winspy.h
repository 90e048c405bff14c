// winspy.h: what the Wine tests' driver and its hook DLL say to each other.
#pragma once
#include <windows.h>

#define SPY_MENU_REQUEST L"WineDriver.Menu"
#define SPY_UNITS_REQUEST L"WineDriver.Units"

#define SPY_REPLY_MENU 1
#define SPY_REPLY_UNITS 2

#define SPY_MENU_MAX 64
#define SPY_TEXT_MAX 128

#ifndef MN_GETHMENU
#define MN_GETHMENU 0x01E1
#endif

struct SpyMenuItem {
    UINT id;
    UINT state;
    RECT rect;
    WCHAR text[SPY_TEXT_MAX];
};
