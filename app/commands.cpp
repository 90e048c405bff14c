// commands.cpp: the command dispatcher of the main window. The tray menu and
// its commands come here; until then every command is answered with 1.
#include "korvo.h"

LRESULT OnCommand(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return 1;
}
