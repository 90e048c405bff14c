// dialog.cpp: a dialog from a template: the messages its procedure gets,
// the controls' ids, the default button, Escape and Enter, its place, and
// what is left once it has ended; then the focus it gives its first
// control and takes back when it ends.
#include "probe.h"

#define IDC_NAME 101
#define IDD_PROBE 200

static int gStep;

static void Keys(HWND dialog, WPARAM key) {
    // Keys reach the dialog through its message loop, as a person's would.
    PostMessageW(GetDlgItem(dialog, IDC_NAME), WM_KEYDOWN, key, 0);
    PostMessageW(GetDlgItem(dialog, IDC_NAME), WM_KEYUP, key, 0);
}

static void OnInit(HWND dialog) {
    NameWindow(GetDlgItem(dialog, IDC_NAME), "name");
    NameWindow(GetDlgItem(dialog, IDOK), "ok");
    NameWindow(GetDlgItem(dialog, IDCANCEL), "cancel");
    for (HWND c = GetWindow(dialog, GW_CHILD); c != NULL; c = GetWindow(c, GW_HWNDNEXT)) {
        WCHAR cls[32];
        GetClassNameW(c, cls, 32);
        Put("control id %d class %S", GetDlgCtrlID(c), cls);
    }
    LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    Put("DM_GETDEFID %x", (unsigned)def);
    SendMessageW(dialog, DM_SETDEFID, IDCANCEL, 0);
    Put("DM_GETDEFID after DM_SETDEFID(IDCANCEL) %x", (unsigned)SendMessageW(dialog, DM_GETDEFID, 0, 0));
    SendMessageW(dialog, DM_SETDEFID, IDOK, 0);
    SetLastError(0);
    HWND missing = GetDlgItem(dialog, 999);
    Put("GetDlgItem(999) %w error %u", missing, GetLastError());
    SetLastError(0);
    BOOL set = SetDlgItemTextW(dialog, 999, TEXT("x"));
    Put("SetDlgItemText(999) %d error %u", set, GetLastError());
    RECT r;
    GetWindowRect(dialog, &r);
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    int dx = (r.left - work.left) - ((work.right - work.left) - (r.right - r.left)) / 2;
    int dy = (r.top - work.top) - ((work.bottom - work.top) - (r.bottom - r.top)) / 2;
    Put("centred in the work area %d", dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1);
    Put("focus %w", GetFocus());
    SetDlgItemTextW(dialog, IDC_NAME, TEXT("abc"));
    Keys(dialog, VK_ESCAPE);
}

// The second dialog: shown with the focus on its edit control, which it
// loses when the dialog ends on a timer.
static INT_PTR CALLBACK FocusDialog(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LogMessage(dialog, msg, wParam, lParam);
    switch (msg) {
    case WM_INITDIALOG:
        NameWindow(GetDlgItem(dialog, IDC_NAME), "name2");
        NameWindow(GetDlgItem(dialog, IDOK), "ok2");
        NameWindow(GetDlgItem(dialog, IDCANCEL), "cancel2");
        SetTimer(dialog, 5, 50, NULL);
        return TRUE;  // the focus goes to the first control that takes it
    case WM_TIMER:
        KillTimer(dialog, 5);
        Put("shown %d, focus %w", IsWindowVisible(dialog), GetFocus());
        Put("EndDialog %d", EndDialog(dialog, 8));
        Put("focus after EndDialog %w", GetFocus());
        return TRUE;
    default: return FALSE;
    }
}

static INT_PTR CALLBACK ProbeDialog(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    LogMessage(dialog, msg, wParam, lParam);
    switch (msg) {
    case WM_INITDIALOG: OnInit(dialog); return FALSE;  // the focus stays where the dialog manager put it
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL && gStep == 0) {
            gStep = 1;
            Keys(dialog, VK_RETURN);
            return TRUE;
        }
        if (LOWORD(wParam) == IDOK) {
            WCHAR text[16];
            Put("GetDlgItemText %d \"%S\"", GetDlgItemTextW(dialog, IDC_NAME, text, 16), text);
            Put("EndDialog %d", EndDialog(dialog, 7));
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\dialog.txt"));
    gLogAll = false;
    Expect("dialog");
    INT_PTR result = DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_PROBE), NULL, ProbeDialog, 0);
    Put("DialogBoxParam returned %d", (int)result);
    HWND gone = NULL;
    for (int i = 0; i < gNameCount; i++)
        if (gNames[i].name[0] == 'd') gone = gNames[i].hwnd;
    RECT r = {0, 0, 4, 8};
    SetLastError(0);
    BOOL mapped = MapDialogRect(gone, &r);
    DWORD error = GetLastError();
    Put("IsWindow %d, MapDialogRect on it %d error %u", IsWindow(gone), mapped, error);
    Expect("dialog2");
    result = DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_PROBE), NULL, FocusDialog, 0);
    Put("DialogBoxParam returned %d", (int)result);
    CloseTranscript();
    return 0;
}
