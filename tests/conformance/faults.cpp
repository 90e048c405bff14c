// faults.cpp: answers and messages at the edges: WM_ENABLE only when the
// state changes, SetWindowLong on the styles (WM_STYLECHANGED, WS_VISIBLE
// set that way), WM_CAPTURECHANGED as the capture moves, two timers due
// together, files opened past their sharing, and the error numbers of a few
// calls that fail (a child with no parent, a class with windows, a timer on
// a destroyed window, a missing resource type, a program in a missing
// folder).
#include "probe.h"

// The desktop gives every top-level window WS_CLIPSIBLINGS of its own
// accord: not what this probe looks at, so left out of what it writes.
static unsigned Shown(LONG_PTR style) { return (unsigned)style & ~(unsigned)WS_CLIPSIBLINGS; }

// Writes a message before DefWindowProcW acts on it. These messages are mostly sent during the
// call that causes them, so their lines come before that call's own line with its result.
static LRESULT CALLBACK FaultProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_ENABLE: Put("%w: %m %u", hwnd, msg, (unsigned)wParam); break;
    case WM_TIMER: Put("%w: %m %u", hwnd, msg, (unsigned)wParam); break;
    case WM_CAPTURECHANGED: Put("%w: %m other=%w", hwnd, msg, (HWND)lParam); break;
    case WM_STYLECHANGING:
    case WM_STYLECHANGED: {
        const STYLESTRUCT* s = (const STYLESTRUCT*)lParam;
        // wParam says which style changes, GWL_STYLE (-16) or GWL_EXSTYLE (-20), so it is written
        // as a signed number.
        Put("%w: %m %d old %x new %x", hwnd, msg, (int)wParam, Shown(s->styleOld), Shown(s->styleNew));
        break;
    }
    case WM_SHOWWINDOW: Put("%w: %m %u", hwnd, msg, (unsigned)wParam); break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Puts the style bits beside what IsWindowVisible says, since WS_VISIBLE is changed below without
// ShowWindow.
static void Styles(HWND w) {
    Put("style %x exstyle %x visible %d", Shown(GetWindowLongW(w, GWL_STYLE)),
        (unsigned)GetWindowLongW(w, GWL_EXSTYLE), (int)IsWindowVisible(w));
}

// The windows a and b serve all the steps and are destroyed among the error checks at the end,
// where it matters which of them is still alive.
static void Windows(HINSTANCE instance) {
    HWND a = CreateWindowExW(0, TEXT("FaultWindow"), TEXT("a"), WS_POPUP, 0, 0, 50, 50, NULL, NULL, instance, NULL);
    HWND b = CreateWindowExW(0, TEXT("FaultWindow"), TEXT("b"), WS_POPUP, 60, 0, 50, 50, NULL, NULL, instance, NULL);
    NameWindow(a, "a");
    NameWindow(b, "b");

    Put("-- enable");
    // EnableWindow answers whether the window was disabled before. The window starts enabled, so
    // the four calls give 0, 0, nonzero, nonzero, and the first and third change nothing.
    Put("EnableWindow(a, TRUE) -> %d", (int)EnableWindow(a, TRUE));
    Put("EnableWindow(a, FALSE) -> %d", (int)EnableWindow(a, FALSE));
    Put("EnableWindow(a, FALSE) -> %d", (int)EnableWindow(a, FALSE));
    Put("EnableWindow(a, TRUE) -> %d", (int)EnableWindow(a, TRUE));
    Put("IsWindowEnabled(a) -> %d", (int)IsWindowEnabled(a));

    Put("-- styles");
    Styles(a);
    // Taken while the window is hidden and has no border. Writing it back later therefore removes
    // WS_VISIBLE and WS_BORDER in one step.
    LONG style = GetWindowLongW(a, GWL_STYLE);
    Put("SetWindowLong(GWL_STYLE, +WS_VISIBLE) -> %x", Shown(SetWindowLongW(a, GWL_STYLE, style | WS_VISIBLE)));
    Styles(a);
    Put("SetWindowLong(GWL_STYLE, +WS_BORDER) -> %x",
        Shown(SetWindowLongW(a, GWL_STYLE, style | WS_VISIBLE | WS_BORDER)));
    Styles(a);
    Put("SetWindowLong(GWL_EXSTYLE, WS_EX_TOOLWINDOW) -> %x",
        (unsigned)SetWindowLongW(a, GWL_EXSTYLE, WS_EX_TOOLWINDOW));
    Styles(a);
    Put("SetWindowLong(GWL_STYLE, -WS_VISIBLE) -> %x", Shown(SetWindowLongW(a, GWL_STYLE, style)));
    Styles(a);
    // Nothing changes here, which shows whether the style messages are sent all the same.
    Put("SetWindowLong(GWL_STYLE, the same) -> %x", Shown(SetWindowLongW(a, GWL_STYLE, style)));

    Put("-- capture");
    // SetCapture answers with the window that had the capture before: none here, then a, then b
    // when b takes it a second time. WM_CAPTURECHANGED goes to the window losing it and names the
    // new one.
    Put("SetCapture(a) -> %w", SetCapture(a));
    Put("GetCapture -> %w", GetCapture());
    Put("SetCapture(b) -> %w", SetCapture(b));
    Put("GetCapture -> %w", GetCapture());
    Put("SetCapture(b) -> %w", SetCapture(b));
    Put("ReleaseCapture -> %d", (int)ReleaseCapture());
    Put("GetCapture -> %w", GetCapture());
    HWND c = CreateWindowExW(0, TEXT("FaultWindow"), TEXT("c"), WS_POPUP, 0, 60, 50, 50, NULL, NULL, instance, NULL);
    NameWindow(c, "c");
    // The window is destroyed while it holds the capture, to show what it hears and what
    // GetCapture answers after it is gone.
    Put("SetCapture(c) -> %w", SetCapture(c));
    Put("DestroyWindow(c) -> %d", (int)DestroyWindow(c));
    Put("GetCapture -> %w", GetCapture());
    Pump();

    Put("-- timers");
    Put("SetTimer(a, 1) -> %u", (unsigned)SetTimer(a, 1, 10, NULL));
    Put("SetTimer(a, 2) -> %u", (unsigned)SetTimer(a, 2, 10, NULL));
    // Both timers fall due several times over before a message is read, so the transcript shows
    // their order and whether the missed ticks are made up for.
    Sleep(100);
    Pump();
    KillTimer(a, 1);
    KillTimer(a, 2);
    Pump();

    Put("-- errors");
    CHECK(CreateWindowExW(0, TEXT("FaultWindow"), TEXT("c"), WS_CHILD, 0, 0, 5, 5, NULL, NULL, instance, NULL));
    // Must come while a and b still exist: a class with windows can't be unregistered.
    CHECK(UnregisterClassW(TEXT("FaultWindow"), instance));
    DestroyWindow(b);
    // b was destroyed just above; its old handle is used on purpose.
    CHECK(SetTimer(b, 3, 10, NULL));
    CHECK(KillTimer(b, 3));
    DestroyWindow(a);
    // The last window of the class is gone, so this one can succeed, and the call after it meets a
    // name no longer registered.
    CHECK(UnregisterClassW(TEXT("FaultWindow"), instance));
    CHECK(UnregisterClassW(TEXT("FaultWindow"), instance));
}

// The list's parent refuses changes while gRefuse is set.
static bool gRefuse;

// Writes changes of an item's selection and leaves out others, such as the focus. Just hdr, which
// all notifications share, is read until the code shows that the rest of NMLISTVIEW is there.
static LRESULT CALLBACK ListParent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY) {
        const NMLISTVIEW* info = (const NMLISTVIEW*)lParam;
        // The exclusive or keeps the bits that differ, so a change that leaves LVIS_SELECTED as it
        // was is not written.
        if ((info->hdr.code == LVN_ITEMCHANGING || info->hdr.code == LVN_ITEMCHANGED) &&
            ((info->uOldState ^ info->uNewState) & LVIS_SELECTED)) {
            Put("parent: %s item %d state %x->%x", NotifyName(info->hdr.code), info->iItem,
                info->uOldState & LVIS_SELECTED, info->uNewState & LVIS_SELECTED);
            // A nonzero answer to LVN_ITEMCHANGING forbids the change. LVN_ITEMCHANGED comes
            // afterwards and gets 0.
            return info->hdr.code == LVN_ITEMCHANGING && gRefuse;
        }
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

static void Controls(HINSTANCE instance) {
    Put("-- list view");
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterProbeClassAs(instance, TEXT("FaultListParent"), ListParent);
    HWND parent = CreateWindowExW(0, TEXT("FaultListParent"), TEXT("parent"), WS_POPUP | WS_VISIBLE, 0, 0, 200, 200,
                                  NULL, NULL, instance, NULL);
    HWND list = CreateReportList(parent, 10, LVS_SINGLESEL, instance);
    // -1 is no position, so its answer and the count below show whether an item was inserted
    // anyway.
    const int at[] = {0, 1, -1, 5};
    for (int i = 0; i < 4; i++) {
        LVITEMW item;
        ZeroMemory(&item, sizeof(item));
        item.mask = LVIF_TEXT;
        item.iItem = at[i];
        item.pszText = (LPWSTR)TEXT("x");
        Put("LVM_INSERTITEMW at %d -> %d", at[i], (int)SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&item));
    }
    Put("count %d", (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    // The first pass selects item 1 freely, the second tries item 2 while the parent refuses. The
    // list allows one selected item, so the first selected one tells whether the selection moved.
    for (int refuse = 0; refuse < 2; refuse++) {
        gRefuse = refuse != 0;
        LVITEMW item;
        ZeroMemory(&item, sizeof(item));
        item.stateMask = LVIS_SELECTED;
        item.state = LVIS_SELECTED;
        int index = refuse ? 2 : 1;
        Put("select %d (refused %d) -> %d", index, refuse,
            (int)SendMessageW(list, LVM_SETITEMSTATE, (WPARAM)index, (LPARAM)&item));
        // Starting from -1 makes the search include item 0.
        Put("first selected %d", (int)SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED));
    }
    gRefuse = false;
    DestroyWindow(parent);

    Put("-- menus");
    // Three levels: the bar holds 11 and sub, sub holds 21 and deeper, deeper holds 31. A search
    // by command goes down into submenus, so 21 and 31 can be reached from the bar.
    HMENU bar = CreateMenu();
    HMENU sub = CreatePopupMenu();
    HMENU deeper = CreatePopupMenu();
    AppendMenuW(deeper, MF_STRING, 31, TEXT("Deep"));
    AppendMenuW(sub, MF_STRING, 21, TEXT("Sub one"));
    AppendMenuW(sub, MF_POPUP, (UINT_PTR)deeper, TEXT("Deeper"));
    AppendMenuW(bar, MF_STRING, 11, TEXT("Top"));
    AppendMenuW(bar, MF_POPUP, (UINT_PTR)sub, TEXT("Sub"));
    // The answer is the state before the call, or -1 for no such item. Graying 21 gives 0 and
    // enabling it again 1; asking deeper itself about 31 shows whether the call through the bar
    // reached it.
    Put("EnableMenuItem(21, grayed) -> %d", (int)EnableMenuItem(bar, 21, MF_BYCOMMAND | MF_GRAYED));
    Put("EnableMenuItem(21, enabled) -> %d", (int)EnableMenuItem(bar, 21, MF_BYCOMMAND | MF_ENABLED));
    Put("EnableMenuItem(31, grayed) -> %d", (int)EnableMenuItem(bar, 31, MF_BYCOMMAND | MF_GRAYED));
    Put("EnableMenuItem(31, enabled) in its menu -> %d", (int)EnableMenuItem(deeper, 31, MF_BYCOMMAND | MF_ENABLED));
    Put("CheckMenuItem(21, checked) -> %d", (int)CheckMenuItem(bar, 21, MF_BYCOMMAND | MF_CHECKED));
    Put("CheckMenuItem(21, unchecked) in its menu -> %d", (int)CheckMenuItem(sub, 21, MF_BYCOMMAND | MF_UNCHECKED));
    // By position, 1 is the second entry of the bar, the popup Sub, and not a command with the id
    // 1.
    Put("EnableMenuItem(1, grayed by position) -> %d", (int)EnableMenuItem(bar, 1, MF_BYPOSITION | MF_GRAYED));
    Put("EnableMenuItem(99) -> %d", (int)EnableMenuItem(bar, 99, MF_BYCOMMAND | MF_GRAYED));
    // Destroys the submenus along with the bar, so sub and deeper need no call of their own.
    DestroyMenu(bar);
}

static void Files(void) {
    Put("-- files");
    const WCHAR* path = TEXT("\\faults.dat");
    DeleteFileW(path);
    // Later opens are checked both ways: what they want against what this handle shares, and what
    // they share against the writing this one does. The next writer fails on the first test.
    HANDLE first = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS, 0, NULL);
    Put("first for writing, sharing reading -> %d", (int)(first != INVALID_HANDLE_VALUE));
    CHECK(CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL) !=
          INVALID_HANDLE_VALUE);
    // A reader gets in because it shares writing, which the first handle is doing. The next one
    // wants the same access but shares only reading, and so conflicts.
    HANDLE reader = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    Put("a reader beside it -> %d", (int)(reader != INVALID_HANDLE_VALUE));
    CHECK(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL) != INVALID_HANDLE_VALUE);
    // Neither open handle shares deletion, so the file can't be deleted yet.
    CHECK(DeleteFileW(path));
    CloseHandle(reader);
    CloseHandle(first);
    // With both handles closed, this one shares nothing, so even a second reader is turned away
    // until it is closed.
    HANDLE alone = CreateFileW(path, GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    Put("alone, sharing nothing -> %d", (int)(alone != INVALID_HANDLE_VALUE));
    CHECK(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL) != INVALID_HANDLE_VALUE);
    CloseHandle(alone);
    HANDLE again = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    Put("once closed -> %d", (int)(again != INVALID_HANDLE_VALUE));
    CloseHandle(again);
    CHECK(DeleteFileW(path));
}

static void Processes(HINSTANCE instance) {
    Put("-- processes");
    PROCESS_INFORMATION pi;
    // The folder is missing here, just the program in the next call, to tell the two error numbers
    // apart.
    CHECK(CreateProcessW(TEXT("\\NoSuchFolder\\x.exe"), NULL, NULL, NULL, FALSE, 0, NULL, NULL, NULL, &pi));
    CHECK(CreateProcessW(TEXT("\\NoSuchProgram.exe"), NULL, NULL, NULL, FALSE, 0, NULL, NULL, NULL, &pi));
    DWORD code = 0;
    // The process is still running, so the code it gets is STILL_ACTIVE, 259.
    CHECK(GetExitCodeProcess(GetCurrentProcess(), &code));
    Put("own exit code %u", code);
    // First a type that doesn't exist, then an id missing from a standard type.
    CHECK(FindResourceW(instance, MAKEINTRESOURCEW(1), TEXT("NOSUCHTYPE")));
    CHECK(FindResourceW(instance, MAKEINTRESOURCEW(999), RT_RCDATA));
    CHECK(FindResourceW(instance, MAKEINTRESOURCEW(1), RT_RCDATA));
}

// FaultWindow is registered before Windows, which unregisters it at its end, so Windows can't run
// twice and no later section may use that class.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\faults.txt"));
    RegisterProbeClassAs(instance, TEXT("FaultWindow"), FaultProc);
    Windows(instance);
    Controls(instance);
    Files();
    Processes(instance);
    CloseTranscript();
    return 0;
}
