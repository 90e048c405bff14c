// traymenu.h: the tray menu's window list, shared by the menu that shows it
// and the commands that act on it.
#ifndef KORVO_TRAYMENU_H
#define KORVO_TRAYMENU_H
#include <windows.h>

#define WINDOW_LIST_MAX 20   // windows the menu lists
#define WINDOW_TITLE_LEN 31  // a title's slot: 30 characters and the terminator

// The windows of the menu shown last, topmost first.
struct WINDOW_LIST {
    int count;
    HWND handles[WINDOW_LIST_MAX];
    WCHAR titles[WINDOW_LIST_MAX][WINDOW_TITLE_LEN];
};
extern WINDOW_LIST WindowList;

// Lists the windows, builds the tray menu and shows it at the taskbar;
// returns when the menu has closed. The chosen item arrives afterwards as
// WM_COMMAND.
void ShowTrayMenu(HWND hwnd);

#endif
