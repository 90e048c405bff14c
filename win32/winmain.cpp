// winmain.cpp: the desktop entry point of a program written for Windows CE,
// whose WinMain takes the command line as a wide string.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow) {
    return CeWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
