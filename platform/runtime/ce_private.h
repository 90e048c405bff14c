// ce_private.h: services of the runtime that only the platform's own
// libraries (the Pocket PC shell library) use; programs never include it.
#pragma once
#include <windows.h>

extern "C" {
// Reads, or sets and reads, the input panel's flags (SIPF_ON) and rectangles.
BOOL CeShellSipInfo(BOOL set, DWORD* flags, RECT* visibleDesktop, RECT* sipRect);
}
