// crossproc.cpp: another program's windows. The probe starts a second copy
// of itself, which makes a window with two child windows and waits; the
// first finds the children through GetDlgItem and GetWindow, sets texts
// with SetWindowText and reads them back with the second's own WM_GETTEXT,
// reads and sets its window longs (not its procedure), enables and
// disables its window, and closes it.
#include "probe.h"

// Whether the command line holds the word (the desktop's holds the
// program's name first, Windows CE's only the arguments).
static bool Holds(const WCHAR* commandLine, const char* word) {
    for (const WCHAR* p = commandLine; p && *p; p++) {
        int i = 0;
        while (word[i] && p[i] == (WCHAR)word[i]) i++;
        if (!word[i]) return true;
    }
    return false;
}

// Waits up to 5 s for the process to end; its exit code.
static DWORD WaitExit(HANDLE process) {
    DWORD code = STILL_ACTIVE;
    for (int i = 0; i < 250 && code == STILL_ACTIVE; i++) {
        GetExitCodeProcess(process, &code);
        if (code == STILL_ACTIVE) Sleep(20);
    }
    return code;
}

// The second program's window keeps the style that WM_STYLECHANGED told it
// in its user data, for the first to read.
static LRESULT CALLBACK ChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_STYLECHANGED && (int)wParam == GWL_STYLE)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, (LONG_PTR)(LONG)((STYLESTRUCT*)lParam)->styleNew);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The second program: its window's procedure tells the first nothing; the
// first asks.
static int RunChild(HINSTANCE instance) {
    RegisterProbeClassAs(instance, TEXT("CrossChild"), ChildProc);
    RegisterProbeClassAs(instance, TEXT("CrossItem"), DefWindowProcW);
    HWND w = CreateWindowExW(0, TEXT("CrossChild"), TEXT("second"), WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, NULL, NULL,
                             instance, NULL);
    CreateWindowExW(0, TEXT("CrossItem"), TEXT("item one"), WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, w, (HMENU)101,
                    instance, NULL);
    CreateWindowExW(0, TEXT("CrossItem"), TEXT("item two"), WS_CHILD | WS_VISIBLE, 0, 20, 50, 20, w, (HMENU)102,
                    instance, NULL);
    MSG msg;
    while (IsWindow(w) && GetMessageW(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

static void PutText(const char* what, HWND w) {
    WCHAR own[64] = {0}, asked[64] = {0};
    LRESULT n = SendMessageW(w, WM_GETTEXT, 64, (LPARAM)own);
    int m = GetWindowTextW(w, asked, 64);
    Put("%s: WM_GETTEXT %d \"%S\" GetWindowText %d \"%S\"", what, (int)n, own, m, asked);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    if (Holds(commandLine, "exit7")) return 7;
    if (Holds(commandLine, "wait")) {
        Sleep(10000);
        return 1;
    }
    if (Holds(commandLine, "child")) return RunChild(instance);
    OpenTranscript(TEXT("\\crossproc.txt"));
    WCHAR self[MAX_PATH];
    GetModuleFileNameW(NULL, self, MAX_PATH);
    WCHAR args[] = TEXT("\"crossproc\" child");
    PROCESS_INFORMATION pi;
    Put("CreateProcess -> %d", (int)CreateProcessW(self, args, NULL, NULL, FALSE, 0, NULL, NULL, NULL, &pi));
    HWND w = NULL;
    for (int i = 0; i < 250 && !w; i++) {
        w = FindWindowW(TEXT("CrossChild"), NULL);
        if (!w) Sleep(20);
    }
    Put("found its window %d", w != NULL);
    // The window's children may not all be made yet when it is found.
    HWND two = NULL;
    for (int i = 0; i < 250 && !two; i++) {
        two = GetDlgItem(w, 102);
        if (!two) Sleep(20);
    }
    HWND one = GetDlgItem(w, 101);
    Put("GetDlgItem 101 %d id %d, 102 %d id %d", one != NULL, GetDlgCtrlID(one), two != NULL, GetDlgCtrlID(two));
    SetLastError(0);
    HWND missing = GetDlgItem(w, 999);
    DWORD error = GetLastError();
    Put("GetDlgItem 999 %d error %u", missing != NULL, error);
    HWND first = GetWindow(w, GW_CHILD);
    Put("GW_CHILD is an item %d, its next the other %d, then %d", first == one || first == two,
        GetWindow(first, GW_HWNDNEXT) == (first == one ? two : one), GetWindow(GetWindow(first, GW_HWNDNEXT), GW_HWNDNEXT) != NULL);
    Put("GetParent of item one is its window %d", GetParent(one) == w);
    PutText("window", w);
    PutText("item one", one);

    Put("SetWindowText window -> %d", (int)SetWindowTextW(w, TEXT("renamed")));
    PutText("window", w);
    Put("SetWindowText item two -> %d", (int)SetWindowTextW(two, TEXT("item renamed")));
    PutText("item two", two);
    Put("SetDlgItemText 101 -> %d", (int)SetDlgItemTextW(w, 101, TEXT("set by id")));
    PutText("item one", one);

    LONG style = GetWindowLongW(w, GWL_STYLE);
    Put("GWL_STYLE popup %d visible %d", (style & WS_POPUP) != 0, (style & WS_VISIBLE) != 0);
    LONG styled = style | WS_MAXIMIZEBOX;
    LONG oldStyle = SetWindowLongW(w, GWL_STYLE, styled);
    Put("SetWindowLong GWL_STYLE gave the old style %d", oldStyle == style);
    Put("GWL_STYLE is the new one %d; WM_STYLECHANGED told the window it %d", GetWindowLongW(w, GWL_STYLE) == styled,
        GetWindowLongPtrW(w, GWLP_USERDATA) == styled);
    LONG ex = GetWindowLongW(w, GWL_EXSTYLE);
    SetWindowLongW(w, GWL_EXSTYLE, ex | WS_EX_CONTEXTHELP);
    Put("GWL_EXSTYLE has the new bit %d", (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_CONTEXTHELP) != 0);
    LONG_PTR oldData = SetWindowLongPtrW(w, GWLP_USERDATA, 1234);
    Put("SetWindowLongPtr GWLP_USERDATA -> old is the style %d, now %d", oldData == styled,
        (int)GetWindowLongPtrW(w, GWLP_USERDATA));
    LONG oldId = SetWindowLongW(two, GWL_ID, 202);
    Put("SetWindowLong GWL_ID of item two -> %d, now %d", (int)oldId, (int)GetWindowLongW(two, GWL_ID));
    SetLastError(0);
    LONG_PTR proc = SetWindowLongPtrW(w, GWLP_WNDPROC, (LONG_PTR)DefWindowProcW);
    error = GetLastError();
    Put("SetWindowLongPtr GWLP_WNDPROC -> %d error %u", proc != 0, error);

    for (int enable = 0; enable < 2; enable++) {
        BOOL was = EnableWindow(w, enable);
        Put("EnableWindow(%d) -> %d enabled %d", enable, (int)was, (int)IsWindowEnabled(w));
    }
    Put("visible %d", (int)IsWindowVisible(w));

    PostMessageW(w, WM_CLOSE, 0, 0);
    DWORD code = WaitExit(pi.hProcess);
    Put("the second ended with %u; its window is gone %d", code, !IsWindow(w));
    CloseHandle(pi.hProcess);
    if (pi.hThread) CloseHandle(pi.hThread);

    // A program's exit code, returned or given by TerminateProcess.
    WCHAR exit7[] = TEXT("\"crossproc\" exit7"), wait[] = TEXT("\"crossproc\" wait");
    Put("CreateProcess exit7 -> %d", (int)CreateProcessW(self, exit7, NULL, NULL, FALSE, 0, NULL, NULL, NULL, &pi));
    Put("it ended with %u", WaitExit(pi.hProcess));
    CloseHandle(pi.hProcess);
    if (pi.hThread) CloseHandle(pi.hThread);
    Put("CreateProcess wait -> %d", (int)CreateProcessW(self, wait, NULL, NULL, FALSE, 0, NULL, NULL, NULL, &pi));
    Put("while it runs %u", (GetExitCodeProcess(pi.hProcess, &code), code));
    Put("TerminateProcess -> %d", (int)TerminateProcess(pi.hProcess, 9));
    Put("it ended with %u", WaitExit(pi.hProcess));
    CloseHandle(pi.hProcess);
    if (pi.hThread) CloseHandle(pi.hThread);
    CloseTranscript();
    return 0;
}
