// commands.cpp: the command dispatcher of the main window. The tray menu and
// its commands come here; the dialog commands open their dialogs.
#include "korvo.h"
#include "res/resource.h"

LRESULT OnCommand(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (wParam) {
    case IDM_ABOUT:
    case IDM_SYSINFO:
    case IDM_PROCESS_INFO:
        RunDialogCommand(hwnd, (UINT)wParam);
        return 1;
    default:
        return 1;
    }
}
