// errors.cpp: what GetLastError answers after calls that fail.
#include "probe.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\errors.txt"));
    RegisterProbeClass(instance);
    gLogAll = false;
    HWND bad = (HWND)(INT_PTR)0x12340;
    HWND w = CreateWindowExW(0, TEXT("ProbeWindow"), TEXT("w"), WS_POPUP, 0, 0, 10, 10, NULL, NULL, instance, NULL);
    WCHAR text[8];
    RECT r;
    CHECK(DestroyWindow(bad));
    CHECK(ShowWindow(bad, SW_SHOW));
    CHECK(GetWindowTextW(bad, text, 8));
    CHECK(SetWindowTextW(bad, TEXT("x")));
    CHECK(GetWindowRect(bad, &r));
    CHECK(SetWindowPos(bad, NULL, 0, 0, 1, 1, SWP_NOZORDER));
    CHECK(GetDlgItem(w, 999));
    CHECK(SetDlgItemTextW(w, 999, TEXT("x")));
    CHECK(GetDlgItem(bad, 1));
    CHECK(CreateWindowExW(0, TEXT("NoSuchClass"), TEXT("x"), WS_POPUP, 0, 0, 1, 1, NULL, NULL, instance, NULL));
    WNDCLASSW wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("ProbeWindow");
    CHECK(RegisterClassW(&wc));
    CHECK(UnregisterClassW(TEXT("NoSuchClass"), instance));
    CHECK(FindWindowW(TEXT("NoSuchClass"), NULL));
    CHECK(KillTimer(w, 77));
    CHECK(LoadLibraryW(TEXT("nosuchlibrary.dll")));
    CHECK(GetProcAddressW(GetModuleHandleW(NULL), TEXT("NoSuchExport")));
    CHECK(CloseHandle((HANDLE)(INT_PTR)0x5550));
    WIN32_FIND_DATAW found;
    CHECK(FindFirstFileW(TEXT("\\NoSuchFolder\\*.*"), &found) != INVALID_HANDLE_VALUE);
    CHECK(FindFirstFileW(TEXT("\\NoSuchFile.txt"), &found) != INVALID_HANDLE_VALUE);
    CHECK(GetFileAttributesW(TEXT("\\NoSuchFile.txt")) != INVALID_FILE_ATTRIBUTES);
    CHECK(DeleteFileW(TEXT("\\NoSuchFile.txt")));
    CHECK(CreateFileW(TEXT("\\NoSuchFolder\\x.txt"), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL) !=
          INVALID_HANDLE_VALUE);
    CHECK(DestroyMenu((HMENU)(INT_PTR)0x5550));
    CHECK(IsWindow(bad));
    DestroyWindow(w);
    CloseTranscript();
    return 0;
}
