// process.cpp: CreateProcessW as Windows CE defines it, over the desktop's.
// On Windows CE the start-up information is not supported (it must be NULL)
// and the process information may be left out; the desktop function needs
// both. Handles that the caller did not ask for are closed at once.
#include <windows.h>

#undef CreateProcessW

extern "C" BOOL WINAPI CeCreateProcessW(LPCWSTR image, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                                        LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD flags,
                                        LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startup,
                                        LPPROCESS_INFORMATION info) {
    STARTUPINFOW defaultStartup;
    if (startup == NULL) {
        ZeroMemory(&defaultStartup, sizeof(defaultStartup));
        defaultStartup.cb = sizeof(defaultStartup);
        startup = &defaultStartup;
    }
    PROCESS_INFORMATION unused;
    if (!CreateProcessW(image, commandLine, processAttributes, threadAttributes, inheritHandles, flags, environment,
                        currentDirectory, startup, info != NULL ? info : &unused))
        return FALSE;
    if (info == NULL) {
        CloseHandle(unused.hThread);
        CloseHandle(unused.hProcess);
    }
    return TRUE;
}
