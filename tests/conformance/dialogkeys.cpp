// dialogkeys.cpp: the keys a dialog takes from its controls, through
// IsDialogMessage in a modeless dialog's own loop: Tab from control to
// control (an edit's text selected as the focus arrives, a multiline edit
// passing Tab on), the arrows within a group of radio buttons (checking the
// one they land on) and within an edit, Enter in a multiline edit; and
// GetNextDlgTabItem and GetNextDlgGroupItem from each control.
#include "probe.h"

#define IDD_KEYS 300

static HWND gDialog;
static const char* const kNames[] = {"edit", "multiline", "one", "two", "three", "check", "off", "wants return"};

static INT_PTR CALLBACK KeysDialog(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        for (int i = 0; i < 8; i++) NameWindow(GetDlgItem(dialog, 101 + i), kNames[i]);
        NameWindow(GetDlgItem(dialog, IDOK), "ok");
        NameWindow(GetDlgItem(dialog, IDCANCEL), "cancel");
        SetDlgItemTextW(dialog, 101, TEXT("single"));
        SetDlgItemTextW(dialog, 102, TEXT("multi\r\nline"));
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) Put("  dialog: WM_COMMAND %u from %w", (unsigned)LOWORD(wParam), (HWND)lParam);
        return TRUE;
    case WM_CLOSE: Put("  dialog: WM_CLOSE"); return FALSE;
    default: return FALSE;
    }
}

static void Loop(void) {
    MSG m;
    while (PeekMessageW(&m, NULL, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessageW(gDialog, &m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
}

static void Selection(HWND e) {
    DWORD s = 0, f = 0;
    SendMessageW(e, EM_GETSEL, (WPARAM)&s, (LPARAM)&f);
    Put("    %w selection %u-%u", e, (unsigned)s, (unsigned)f);
}

static int Checked(int id) { return (int)SendDlgItemMessageW(gDialog, id, BM_GETCHECK, 0, 0); }

static void State(void) {
    HWND focus = GetFocus();
    Put("    focus %w; radios %d %d %d check %d", focus, Checked(103), Checked(104), Checked(105), Checked(106));
}

static void Press(WPARAM vk, const char* name) {
    HWND to = GetFocus();
    Put("  %s on %w", name, to);
    PostMessageW(to, WM_KEYDOWN, vk, 1);
    PostMessageW(to, WM_KEYUP, vk, 0xC0000001);
    Loop();
    State();
}

static void Walks(void) {
    Put("-- GetNextDlgTabItem and GetNextDlgGroupItem");
    Put("  from null: tab %w back %w, group %w back %w", GetNextDlgTabItem(gDialog, NULL, FALSE),
        GetNextDlgTabItem(gDialog, NULL, TRUE), GetNextDlgGroupItem(gDialog, NULL, FALSE),
        GetNextDlgGroupItem(gDialog, NULL, TRUE));
    Put("  from the dialog itself: tab %w, group %w", GetNextDlgTabItem(gDialog, gDialog, FALSE),
        GetNextDlgGroupItem(gDialog, gDialog, FALSE));
    static const int ids[] = {101, 102, 103, 104, 105, 106, 107, 108, IDOK, IDCANCEL};
    for (int id : ids) {
        HWND c = GetDlgItem(gDialog, id);
        Put("  from %w: tab %w back %w, group %w back %w", c, GetNextDlgTabItem(gDialog, c, FALSE),
            GetNextDlgTabItem(gDialog, c, TRUE), GetNextDlgGroupItem(gDialog, c, FALSE),
            GetNextDlgGroupItem(gDialog, c, TRUE));
    }
}

static void Keys(void) {
    Put("-- keys");
    State();
    Selection(GetDlgItem(gDialog, 101));
    Press(VK_TAB, "Tab");
    Selection(GetDlgItem(gDialog, 102));
    Press(VK_RETURN, "Enter");
    Selection(GetDlgItem(gDialog, 102));
    Press(VK_DOWN, "Down");
    Selection(GetDlgItem(gDialog, 102));
    Press(VK_TAB, "Tab");
    Press(VK_DOWN, "Down");
    Press(VK_DOWN, "Down");
    Press(VK_DOWN, "Down");
    Press(VK_UP, "Up");
    Press(VK_LEFT, "Left");
    Press(VK_RIGHT, "Right");
    Press(VK_TAB, "Tab");
    Press(VK_DOWN, "Down");
    Press(VK_TAB, "Tab");
    Press(VK_RIGHT, "Right");
    Press(VK_TAB, "Tab");
    Press(VK_TAB, "Tab");
    Selection(GetDlgItem(gDialog, 101));
    Press(VK_LEFT, "Left");
    Selection(GetDlgItem(gDialog, 101));
    Put("-- WM_NEXTDLGCTL");
    SendMessageW(gDialog, WM_NEXTDLGCTL, 0, FALSE);
    State();
    SendMessageW(gDialog, WM_NEXTDLGCTL, 1, FALSE);
    State();
    SendMessageW(gDialog, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(gDialog, 102), TRUE);
    State();
    Selection(GetDlgItem(gDialog, 102));
    // The character Enter types, as the edits of a dialog take it (they have
    // been asked WM_GETDLGCODE with a message by now): a new line only with
    // ES_WANTRETURN.
    Put("-- Enter and Escape in multiline edits");
    SendMessageW(gDialog, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(gDialog, 108), TRUE);
    Press(VK_ESCAPE, "Escape");
    SendDlgItemMessageW(gDialog, 108, EM_SETSEL, 0, 0);
    SendDlgItemMessageW(gDialog, 108, WM_CHAR, '\r', 1);
    SendDlgItemMessageW(gDialog, 102, WM_CHAR, '\r', 1);
    Put("    ES_WANTRETURN: lines %d; without: lines %d", (int)SendDlgItemMessageW(gDialog, 108, EM_GETLINECOUNT, 0, 0),
        (int)SendDlgItemMessageW(gDialog, 102, EM_GETLINECOUNT, 0, 0));
    SendMessageW(gDialog, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(gDialog, 101), TRUE);
    Press(VK_ESCAPE, "Escape");
    Press(VK_RETURN, "Enter");
}

// IsDialogMessage given a window that is no dialog: Tab still moves from
// tab stop to tab stop, an edit's text selected as it arrives.
static void Plain(HINSTANCE instance) {
    Put("-- a window that is no dialog");
    RegisterProbeClass(instance);
    gLogAll = false;
    HWND plain = CreateWindowExW(0, TEXT("ProbeWindow"), TEXT("plain"), WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, NULL,
                                 NULL, instance, NULL);
    HWND a = CreateWindowExW(0, TEXT("EDIT"), TEXT("first"), WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 90, 20, plain,
                             (HMENU)1, instance, NULL);
    HWND b = CreateWindowExW(0, TEXT("EDIT"), TEXT("second"), WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 30, 90, 20, plain,
                             (HMENU)2, instance, NULL);
    NameWindow(plain, "plain");
    NameWindow(a, "plain first");
    NameWindow(b, "plain second");
    SetForegroundWindow(plain);
    SetFocus(a);
    gDialog = plain;
    for (int i = 0; i < 2; i++) {
        HWND to = GetFocus();
        Put("  Tab on %w", to);
        PostMessageW(to, WM_KEYDOWN, VK_TAB, 1);
        Loop();
        Put("    focus %w", GetFocus());
        Selection(GetFocus());
    }
    DestroyWindow(plain);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\dialogkeys.txt"));
    Expect("dialog");
    gDialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_KEYS), NULL, KeysDialog, 0);
    NameWindow(gDialog, "dialog");
    SetForegroundWindow(gDialog);
    Loop();
    Walks();
    Keys();
    DestroyWindow(gDialog);
    Loop();
    Plain(instance);
    Loop();
    CloseTranscript();
    return 0;
}
