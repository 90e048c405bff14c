// korvo.h: what the program's files share.
#ifndef KORVO_H
#define KORVO_H
#include <windows.h>
#include "Quillet.h"

extern HINSTANCE hInst;  // the program's module: all of its resources come from it
extern HWND MainWindow;  // the hidden main window

// The dispatcher of WM_COMMAND and WM_SYSCOMMAND for the main window.
LRESULT OnCommand(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Runs the dialog of a dialog command (IDM_ABOUT, IDM_SYSINFO or
// IDM_PROCESS_INFO) modally, owned by the main window, from the template
// that fits the device class.
void RunDialogCommand(HWND owner, UINT command);

// The three dialogs' procedures.
INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SysInfoDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ProcessDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// The dialog frame: one dialog open at a time, and the shared closing and
// placement steps.
BOOL OpenDialogRule(HWND dialog);  // FALSE: another dialog is open and this one has ended
BOOL CloseDialogRule(HWND dialog, int id);
void PlaceDialog(HWND dialog);

// Warns when program or storage memory has less than 5% free.
int CheckLowMemory(HWND hwnd);

#endif
