// korvo.h: what the program's files share.
#ifndef KORVO_H
#define KORVO_H
#include <windows.h>
#include "Quillet.h"

extern HINSTANCE hInst;   // the program's module: all of its resources come from it
extern HWND MainWindow;   // the hidden main window

// The dispatcher of WM_COMMAND and WM_SYSCOMMAND for the main window.
LRESULT OnCommand(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Warns when program or storage memory has less than 5% free.
int CheckLowMemory(HWND hwnd);

#endif
