// zorder.cpp: the order of sibling windows (GetWindow, SetWindowPos with
// HWND_TOP and HWND_BOTTOM), parents and owners, and EnumWindows over the
// program's own top-level windows.
#include "probe.h"

// Prints the children from top to bottom, then checks the same chain from its ends. With no
// children, first is NULL and the later lookups are skipped.
static void Walk(HWND parent) {
    char line[256];
    int at = 0;
    // Both loops stop at 200, so at most one space follows that and the terminator lands at 201 or
    // before.
    for (HWND c = GetWindow(parent, GW_CHILD); c != NULL && at < 200; c = GetWindow(c, GW_HWNDNEXT)) {
        const char* name = WindowName(c);
        while (*name && at < 200) line[at++] = *name++;
        line[at++] = ' ';
    }
    line[at] = 0;
    Put("children: %s", line);
    HWND first = GetWindow(parent, GW_CHILD);
    Put("first %w last %w", first, first ? GetWindow(first, GW_HWNDLAST) : NULL);
    HWND last = first ? GetWindow(first, GW_HWNDLAST) : NULL;
    Put("before last %w, after first %w", last ? GetWindow(last, GW_HWNDPREV) : NULL,
        first ? GetWindow(first, GW_HWNDNEXT) : NULL);
}

static DWORD gPid;
static char gEnumLine[256];
static int gEnumAt;

// EnumWindows also reports other programs' windows; those and hidden ones are passed over. TRUE is
// returned for them too, since FALSE would end the enumeration.
static BOOL CALLBACK CollectOwn(HWND hwnd, LPARAM) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != gPid || !IsWindowVisible(hwnd)) return TRUE;
    const char* name = WindowName(hwnd);
    while (*name && gEnumAt < 200) gEnumLine[gEnumAt++] = *name++;
    gEnumLine[gEnumAt++] = ' ';
    return TRUE;
}

// The callback only appends, so the position is reset first and the terminator written after the
// last call. gPid must be set before this runs.
static void Enumerate(void) {
    gEnumAt = 0;
    EnumWindows(CollectOwn, 0);
    gEnumLine[gEnumAt] = 0;
    Put("EnumWindows: %s", gEnumLine);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\zorder.txt"));
    RegisterProbeClass(instance);
    gLogAll = false;
    gPid = GetCurrentProcessId();

    // Top-level windows are shown without activation, so that their order
    // depends on the calls alone.
    HWND parent =
        CreateWindowExW(0, TEXT("ProbeWindow"), TEXT("parent"), WS_POPUP, 0, 0, 200, 150, NULL, NULL, instance, NULL);
    ShowWindow(parent, SW_SHOWNA);
    NameWindow(parent, "parent");
    const char* names[] = {"c1", "c2", "c3"};
    HWND c[3];
    for (int i = 0; i < 3; i++) {
        c[i] = CreateWindowExW(0, TEXT("ProbeWindow"), TEXT("c"), WS_CHILD | WS_VISIBLE, 10 * i, 10 * i, 50, 40, parent,
                               (HMENU)(INT_PTR)(100 + i), instance, NULL);
        NameWindow(c[i], names[i]);
    }
    Put("-- children as made");
    Walk(parent);
    Put("-- c3 to the top");
    SetWindowPos(c[2], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Walk(parent);
    Put("-- c3 to the bottom");
    SetWindowPos(c[2], HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Walk(parent);
    Put("-- c1 after c2");
    // The second argument is the window to be placed behind, so c1 goes directly below c2. With c3
    // already at the bottom the order becomes c2 c1 c3, and bringing c3 to the top then gives c3
    // c2 c1.
    SetWindowPos(c[0], c[1], 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Walk(parent);
    Put("-- BringWindowToTop(c3)");
    BringWindowToTop(c[2]);
    Walk(parent);

    Put("-- parents and owners");
    // For a WS_POPUP window the parent argument names an owner. GetParent answers with that owner,
    // while GW_OWNER tells the two relations apart: a child such as c1 has a parent but no owner.
    HWND owned =
        CreateWindowExW(0, TEXT("ProbeWindow"), TEXT("owned"), WS_POPUP, 20, 20, 60, 40, parent, NULL, instance, NULL);
    ShowWindow(owned, SW_SHOWNA);
    NameWindow(owned, "owned");
    Put("GetParent(c1) %w", GetParent(c[0]));
    Put("GetParent(parent) %w", GetParent(parent));
    Put("GetParent(owned) %w", GetParent(owned));
    Put("GW_OWNER(owned) %w", GetWindow(owned, GW_OWNER));
    Put("GW_OWNER(c1) %w", GetWindow(c[0], GW_OWNER));
    Put("GW_CHILD(c1) %w", GetWindow(c[0], GW_CHILD));

    Put("-- top-level order");
    HWND second =
        CreateWindowExW(0, TEXT("ProbeWindow"), TEXT("second"), WS_POPUP, 30, 30, 60, 40, NULL, NULL, instance, NULL);
    ShowWindow(second, SW_SHOWNA);
    NameWindow(second, "second");
    Enumerate();
    // SWP_NOACTIVATE keeps activation from changing the order as well.
    SetWindowPos(parent, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Put("-- parent to the top");
    Enumerate();
    SetWindowPos(parent, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Put("-- parent to the bottom");
    Enumerate();

    DestroyWindow(second);
    DestroyWindow(parent);
    // An owned window is destroyed with its owner, so owned has no DestroyWindow of its own;
    // second has no owner and needs one.
    Put("IsWindow(owned) after its owner %d", IsWindow(owned));
    Pump();
    CloseTranscript();
    return 0;
}
