// quillet.h: what the library's files share.
#ifndef QUILLET_PRIVATE_H
#define QUILLET_PRIVATE_H
#include <windows.h>
#include "Quillet.h"

extern HINSTANCE LibraryInstance;  // the library's module: every resource is loaded through it
extern DWORD CeType;               // the device class, fixed at process attach

// Shows the misuse report with the caption string given and returns 1.
int ReportMisuse(UINT captionId);

// trayicon.cpp: whether the process's icon is up, and putting it up with
// its notifications going to window (TrayIconCreate and TrayIconCreateEx).
BOOL TrayIconIsUp(void);
int PutTrayIconUp(HWND window, HICON icon, LPCWSTR tip);

// relay.cpp: destroys the relay window, if any, once its icon is down.
void ReleaseRelay(void);

#endif
