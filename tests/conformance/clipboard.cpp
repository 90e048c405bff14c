// clipboard.cpp: the clipboard: what each call answers unopened, opened
// and reopened; text set as a moveable block and read back; the edit
// control's WM_COPY, WM_CUT, WM_PASTE and WM_CLEAR through it; and the
// moveable memory blocks themselves (locks, size, free).
#include "probe.h"

static HWND gFirst, gSecond;

static void SetText(const WCHAR* text) {
    int n = lstrlenW(text);
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (n + 1) * sizeof(WCHAR));
    WCHAR* p = (WCHAR*)GlobalLock(mem);
    for (int i = 0; i <= n; i++) p[i] = text[i];
    GlobalUnlock(mem);
    if (!OpenClipboard(gFirst)) return;
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, mem);
    CloseClipboard();
}

static void ShowClipboard(const char* what) {
    WCHAR text[64] = {0};
    if (OpenClipboard(gFirst)) {
        HANDLE mem = GetClipboardData(CF_UNICODETEXT);
        if (const WCHAR* p = mem ? (const WCHAR*)GlobalLock(mem) : NULL) {
            lstrcpynW(text, p, 64);
            GlobalUnlock(mem);
        }
        CloseClipboard();
    }
    Put("  %s: clipboard \"%S\", text available %d", what, text, IsClipboardFormatAvailable(CF_UNICODETEXT));
}

static void ShowEdit(HWND e, const char* what) {
    WCHAR text[64];
    GetWindowTextW(e, text, 64);
    DWORD s = 0, f = 0;
    SendMessageW(e, EM_GETSEL, (WPARAM)&s, (LPARAM)&f);
    Put("  %s: %w \"%S\" sel %u-%u", what, e, text, (unsigned)s, (unsigned)f);
}

static void Unopened(void) {
    Put("-- unopened");
    SetLastError(0);
    Put("  CloseClipboard %d error %u", CloseClipboard(), GetLastError());
    SetLastError(0);
    Put("  EmptyClipboard %d error %u", EmptyClipboard(), GetLastError());
    SetLastError(0);
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 4);
    HANDLE set = SetClipboardData(CF_UNICODETEXT, mem);
    Put("  SetClipboardData set %d error %u", set != NULL, GetLastError());
    if (!set) GlobalFree(mem);
    SetLastError(0);
    HANDLE got = GetClipboardData(CF_UNICODETEXT);
    Put("  GetClipboardData got %d error %u", got != NULL, GetLastError());
    Put("  open window %w", GetOpenClipboardWindow());
}

static void Opened(void) {
    Put("-- opened");
    BOOL once = OpenClipboard(gFirst);
    BOOL twice = OpenClipboard(gFirst);
    Put("  OpenClipboard first %d, again %d, open window %w", once, twice, GetOpenClipboardWindow());
    BOOL emptied = EmptyClipboard();
    Put("  EmptyClipboard %d owner %w", emptied, GetClipboardOwner());
    Put("  text available %d", IsClipboardFormatAvailable(CF_UNICODETEXT));
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 7 * sizeof(WCHAR));
    WCHAR* p = (WCHAR*)GlobalLock(mem);
    lstrcpyW(p, TEXT("copied"));
    GlobalUnlock(mem);
    HANDLE set = SetClipboardData(CF_UNICODETEXT, mem);
    Put("  SetClipboardData answers the block %d; text available %d", set == mem,
        IsClipboardFormatAvailable(CF_UNICODETEXT));
    BOOL bitmap = IsClipboardFormatAvailable(2);
    Put("  a bitmap available %d, GetClipboardData of one %d", bitmap, GetClipboardData(2) != NULL);
    HANDLE got = GetClipboardData(CF_UNICODETEXT);
    const WCHAR* read = got ? (const WCHAR*)GlobalLock(got) : NULL;
    Put("  GetClipboardData \"%S\"", read ? read : TEXT("(none)"));
    if (read) GlobalUnlock(got);
    BOOL closed = CloseClipboard();
    Put("  CloseClipboard %d, open window %w", closed, GetOpenClipboardWindow());
    Put("  owner after closing %w", GetClipboardOwner());
    BOOL second = OpenClipboard(gSecond);
    Put("  OpenClipboard second %d, open window %w", second, GetOpenClipboardWindow());
    Put("  the text stays: available %d", IsClipboardFormatAvailable(CF_UNICODETEXT));
    Put("  CloseClipboard %d", CloseClipboard());
}

static void Edits(void) {
    Put("-- the edit control's clipboard messages");
    HWND a = CreateWindowExW(0, TEXT("EDIT"), TEXT("copy me"), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 100, 20,
                             gFirst, (HMENU)1, GetModuleHandleW(NULL), NULL);
    HWND b = CreateWindowExW(0, TEXT("EDIT"), TEXT("into"), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 30, 100, 20,
                             gFirst, (HMENU)2, GetModuleHandleW(NULL), NULL);
    HWND m = CreateWindowExW(0, TEXT("EDIT"), TEXT(""), WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 60, 100, 40, gFirst,
                             (HMENU)3, GetModuleHandleW(NULL), NULL);
    NameWindow(a, "a");
    NameWindow(b, "b");
    NameWindow(m, "multi");
    SetText(TEXT("before"));
    SendMessageW(a, EM_SETSEL, 2, 2);
    SendMessageW(a, WM_COPY, 0, 0);
    ShowClipboard("WM_COPY of no selection");
    SendMessageW(a, EM_SETSEL, 0, 4);
    SendMessageW(a, WM_COPY, 0, 0);
    ShowClipboard("WM_COPY of 0-4");
    ShowEdit(a, "after WM_COPY");
    SendMessageW(b, EM_SETSEL, 4, 4);
    SendMessageW(b, WM_PASTE, 0, 0);
    ShowEdit(b, "WM_PASTE at the end");
    SendMessageW(b, EM_SETSEL, 0, 4);
    SendMessageW(b, WM_PASTE, 0, 0);
    ShowEdit(b, "WM_PASTE over 0-4");
    SendMessageW(a, EM_SETSEL, 4, 7);
    SendMessageW(a, WM_CUT, 0, 0);
    ShowEdit(a, "WM_CUT of 4-7");
    ShowClipboard("after WM_CUT");
    SendMessageW(a, EM_SETSEL, 1, 1);
    SendMessageW(a, WM_CUT, 0, 0);
    ShowEdit(a, "WM_CUT of no selection");
    ShowClipboard("after it");
    SendMessageW(a, EM_SETSEL, 0, 1);
    SendMessageW(a, WM_CLEAR, 0, 0);
    ShowEdit(a, "WM_CLEAR of 0-1");
    ShowClipboard("after WM_CLEAR");
    Put("  EM_CANUNDO after WM_CLEAR %d", (int)SendMessageW(a, EM_CANUNDO, 0, 0));
    SendMessageW(a, EM_UNDO, 0, 0);
    ShowEdit(a, "EM_UNDO");
    SetText(TEXT("two\r\nlines"));
    SendMessageW(b, EM_SETSEL, 0, -1);
    SendMessageW(b, WM_PASTE, 0, 0);
    ShowEdit(b, "two lines pasted into a single line");
    SendMessageW(m, WM_PASTE, 0, 0);
    ShowEdit(m, "two lines pasted into a multiline edit");
    Put("  its lines %d", (int)SendMessageW(m, EM_GETLINECOUNT, 0, 0));
    SendMessageW(b, EM_LIMITTEXT, 5, 0);
    SetWindowTextW(b, TEXT(""));
    SetText(TEXT("too long to fit"));
    SendMessageW(b, WM_PASTE, 0, 0);
    ShowEdit(b, "WM_PASTE into a limit of 5");
    SendMessageW(b, EM_SETREADONLY, TRUE, 0);
    SendMessageW(b, EM_SETSEL, 0, 2);
    SendMessageW(b, WM_PASTE, 0, 0);
    SendMessageW(b, WM_CUT, 0, 0);
    ShowEdit(b, "WM_PASTE and WM_CUT on a read-only edit");
    ShowClipboard("after them");
    if (OpenClipboard(gSecond)) {
        EmptyClipboard();
        CloseClipboard();
    }
    SendMessageW(b, EM_SETREADONLY, FALSE, 0);
    SendMessageW(b, WM_PASTE, 0, 0);
    ShowEdit(b, "WM_PASTE of an empty clipboard");
    ShowClipboard("emptied by the second window");
    DestroyWindow(a);
    DestroyWindow(b);
    DestroyWindow(m);
}

static void Blocks(void) {
    Put("-- moveable blocks");
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 10);
    Put("  GlobalSize %u", (unsigned)GlobalSize(mem));
    BYTE* p = (BYTE*)GlobalLock(mem);
    Put("  zeroed %d, locked again the same %d", p[0] == 0 && p[9] == 0, GlobalLock(mem) == p);
    SetLastError(77);
    Put("  GlobalUnlock %d", GlobalUnlock(mem));
    SetLastError(77);
    BOOL last = GlobalUnlock(mem);
    Put("  GlobalUnlock %d error %u", last, GetLastError());
    SetLastError(0);
    last = GlobalUnlock(mem);
    Put("  GlobalUnlock unlocked %d error %u", last, GetLastError());
    Put("  GlobalFree %d", GlobalFree(mem) == NULL);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\clipboard.txt"));
    RegisterProbeClass(instance);
    gLogAll = false;
    gFirst = CreateWindowExW(0, TEXT("ProbeWindow"), TEXT("first"), WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, NULL, NULL,
                             instance, NULL);
    gSecond = CreateWindowExW(0, TEXT("ProbeWindow"), TEXT("second"), WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, NULL,
                              NULL, instance, NULL);
    NameWindow(gFirst, "first");
    NameWindow(gSecond, "second");
    Pump();
    Unopened();
    Opened();
    Edits();
    Blocks();
    DestroyWindow(gSecond);
    DestroyWindow(gFirst);
    Pump();
    CloseTranscript();
    return 0;
}
