// badimport.cpp: a program bound to an ordinal that Quillet.dll does not
// export; the device must refuse to run its entry function.
#include <windows.h>

extern "C" int WINAPI MissingExport(void);

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR, int) { return MissingExport(); }
