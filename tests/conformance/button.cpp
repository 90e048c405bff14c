// button.cpp: the BUTTON control of every type: what WM_GETDLGCODE answers,
// what BM_SETCHECK keeps (values beyond a type's states included), the
// pushed state of BM_SETSTATE, what BM_CLICK does to the check, the focus
// and the parent (BN_CLICKED), and an automatic radio button's group.
#include "probe.h"

static const struct {
    const char* name;
    DWORD style;
} kTypes[] = {
    {"push", BS_PUSHBUTTON},
    {"default push", BS_DEFPUSHBUTTON},
    {"check box", BS_CHECKBOX},
    {"auto check box", BS_AUTOCHECKBOX},
    {"radio", BS_RADIOBUTTON},
    {"3-state", BS_3STATE},
    {"auto 3-state", BS_AUTO3STATE},
    {"group box", BS_GROUPBOX},
    {"auto radio", BS_AUTORADIOBUTTON},
};

static LRESULT CALLBACK Parent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND)
        Put("parent: %m %u %u from=%w", msg, (unsigned)LOWORD(wParam), (unsigned)HIWORD(wParam), (HWND)lParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

static HWND Make(HWND parent, const char* name, DWORD style, int id) {
    HWND b = CreateWindowExW(0, TEXT("BUTTON"), TEXT("b"), WS_CHILD | WS_VISIBLE | style, 10, 10 + id * 2, 60, 20,
                             parent, (HMENU)(INT_PTR)id, GetModuleHandleW(NULL), NULL);
    NameWindow(b, name);
    return b;
}

static void Check(HWND b, WPARAM value) {
    SendMessageW(b, BM_SETCHECK, value, 0);
    Put("  BM_SETCHECK %u: BM_GETCHECK %d", (unsigned)value, (int)SendMessageW(b, BM_GETCHECK, 0, 0));
}

static void Types(HWND parent) {
    int id = 100;
    for (const auto& t : kTypes) {
        HWND b = Make(parent, t.name, t.style, id++);
        Put("-- %s", t.name);
        Put("  WM_GETDLGCODE %x", (unsigned)SendMessageW(b, WM_GETDLGCODE, 0, 0));
        Put("  BM_GETCHECK %d BM_GETSTATE %x", (int)SendMessageW(b, BM_GETCHECK, 0, 0),
            (unsigned)SendMessageW(b, BM_GETSTATE, 0, 0));
        Check(b, BST_CHECKED);
        Check(b, BST_INDETERMINATE);
        Check(b, 7);
        Check(b, BST_UNCHECKED);
        SendMessageW(b, BM_SETSTATE, TRUE, 0);
        Put("  BM_SETSTATE TRUE: BM_GETSTATE %x", (unsigned)SendMessageW(b, BM_GETSTATE, 0, 0) & ~BST_FOCUS);
        SendMessageW(b, BM_SETSTATE, FALSE, 0);
        Put("  BM_SETSTATE FALSE: BM_GETSTATE %x", (unsigned)SendMessageW(b, BM_GETSTATE, 0, 0) & ~BST_FOCUS);
        for (int i = 0; i < 3; i++) {
            SendMessageW(b, BM_CLICK, 0, 0);
            Put("  BM_CLICK: BM_GETCHECK %d, focus on it %d", (int)SendMessageW(b, BM_GETCHECK, 0, 0), GetFocus() == b);
        }
        DestroyWindow(b);
    }
}

// Three automatic radio buttons in one group (the first has WS_GROUP) and
// one in the next group: a click checks the clicked one and unchecks the
// others of its group only.
static void Group(HWND parent) {
    Put("-- a group of automatic radio buttons");
    HWND r[4];
    r[0] = Make(parent, "r1", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 200);
    r[1] = Make(parent, "r2", BS_AUTORADIOBUTTON, 201);
    r[2] = Make(parent, "r3", BS_AUTORADIOBUTTON, 202);
    r[3] = Make(parent, "next group", BS_AUTORADIOBUTTON | WS_GROUP, 203);
    SendMessageW(r[3], BM_SETCHECK, BST_CHECKED, 0);
    const int clicks[] = {0, 2, 1, 1};
    for (int c : clicks) {
        SendMessageW(r[c], BM_CLICK, 0, 0);
        Put("  clicked %w: %d %d %d | %d", r[c], (int)SendMessageW(r[0], BM_GETCHECK, 0, 0),
            (int)SendMessageW(r[1], BM_GETCHECK, 0, 0), (int)SendMessageW(r[2], BM_GETCHECK, 0, 0),
            (int)SendMessageW(r[3], BM_GETCHECK, 0, 0));
    }
    Put("  BM_SETCHECK on r3 leaves the others: ");
    SendMessageW(r[2], BM_SETCHECK, BST_CHECKED, 0);
    Put("  %d %d %d", (int)SendMessageW(r[0], BM_GETCHECK, 0, 0), (int)SendMessageW(r[1], BM_GETCHECK, 0, 0),
        (int)SendMessageW(r[2], BM_GETCHECK, 0, 0));
    for (HWND b : r) DestroyWindow(b);
}

// BM_SETSTYLE moves a push button to the default one and back.
static void Style(HWND parent) {
    Put("-- BM_SETSTYLE");
    HWND b = Make(parent, "push", BS_PUSHBUTTON, 300);
    SendMessageW(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    Put("  to default: type %x WM_GETDLGCODE %x", (unsigned)(GetWindowLongW(b, GWL_STYLE) & BS_TYPEMASK),
        (unsigned)SendMessageW(b, WM_GETDLGCODE, 0, 0));
    SendMessageW(b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    Put("  back: type %x WM_GETDLGCODE %x", (unsigned)(GetWindowLongW(b, GWL_STYLE) & BS_TYPEMASK),
        (unsigned)SendMessageW(b, WM_GETDLGCODE, 0, 0));
    DestroyWindow(b);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\button.txt"));
    WNDCLASSW wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = Parent;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("ButtonParent");
    RegisterClassW(&wc);
    HWND parent = CreateWindowExW(0, TEXT("ButtonParent"), TEXT("parent"), WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, NULL,
                                  NULL, instance, NULL);
    NameWindow(parent, "parent");
    SetForegroundWindow(parent);
    Pump();
    Types(parent);
    Group(parent);
    Style(parent);
    DestroyWindow(parent);
    Pump();
    CloseTranscript();
    return 0;
}
