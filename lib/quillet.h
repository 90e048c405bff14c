// quillet.h: what the library's files share.
#ifndef QUILLET_PRIVATE_H
#define QUILLET_PRIVATE_H
#include <windows.h>
#include "Quillet.h"

extern HINSTANCE LibraryInstance; // the library's module: every resource is loaded through it
extern DWORD CeType;              // the device class, fixed at process attach

// Shows the misuse report with the caption string given and returns 1.
int ReportMisuse(UINT captionId);

#endif
