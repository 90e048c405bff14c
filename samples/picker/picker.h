// picker.h: what the files of the picker sample share.
#ifndef PICKER_H
#define PICKER_H
#include <windows.h>
#include "Quillet.h"

extern HINSTANCE hInst;  // the program's module: its icons, menu texts and dialog
extern HWND MainWindow;  // the window that shows what was chosen

// window.cpp: the folder and file chosen last, shown in the main window with
// a line that says what happened last.
extern WCHAR ChosenFolder[MAX_PATH];
extern WCHAR ChosenFile[MAX_PATH];
extern BOOL FolderChosen;
extern BOOL FileChosen;
void ShowChoices(HWND hwnd, LPCWSTR status);

// traymenu.cpp: the icon with its right-tap menu, and the menu's commands.
BOOL CreateTrayIcon(HWND hwnd);
void DeleteTrayIcon(void);
LRESULT OnTrayCommand(HWND hwnd, WPARAM wParam, LPARAM lParam);

// about.cpp: the centred information dialog.
void ShowAbout(HWND owner);

#endif
