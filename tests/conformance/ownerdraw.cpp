// ownerdraw.cpp: an owner-drawn button: the WM_DRAWITEM its parent gets
// (type, id, item, action, state, the control, a DC clipped to the button,
// the rectangle, the data) when it is shown, gains and loses the focus, is
// pushed and released (BM_SETSTATE, the pen, BM_CLICK), disabled, enabled,
// invalidated and hidden, and where its notifications come among them; an
// owner-drawn list box's rows drawn when it is shown, selected and focused;
// an owner-drawn drop-down list's field.
#include "probe.h"

// Runs one owner-drawn button, then a list box, then a combo box under a parent window, and writes
// down what each asks that parent to draw. WinMain changes a control with a message or call. The
// control answers by sending WM_MEASUREITEM, WM_DRAWITEM or WM_COMMAND to the parent procedure,
// which logs draw requests and notifications through Put. Step separates the cases in the
// transcript, and it must run before the next change, since it also dispatches the painting still
// owed to the last one.
static LRESULT CALLBACK Parent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND)
        Put("parent: WM_COMMAND id=%u code=%u from=%w", (unsigned)LOWORD(wParam), (unsigned)HIWORD(wParam),
            (HWND)lParam);
    // A fixed-height owner-drawn control asks for its row height once, while it is being created,
    // so the answer must not depend on the control's handle or name. With 20, the 60 high list
    // below has room for three of its four rows.
    if (msg == WM_MEASUREITEM) {
        ((MEASUREITEMSTRUCT*)lParam)->itemHeight = 20;
        return TRUE;
    }
    if (msg == WM_DRAWITEM) {
        const DRAWITEMSTRUCT* d = (const DRAWITEMSTRUCT*)lParam;
        RECT clip;
        // GetClipBox answers 0 on failure and leaves clip unset, so kind guards each later use of
        // clip. A plain rectangle gives 2 (SIMPLEREGION).
        int kind = d->hDC ? GetClipBox(d->hDC, &clip) : 0;
        // Action and state are bit sets and print in hexadecimal: ODS_SELECTED with ODS_FOCUS
        // shows as 11. An itemID of -1, meaning no item, prints as 4294967295.
        Put("parent: WM_DRAWITEM %u type %u id %u item %u action %x state %x from=%w data %u", (unsigned)wParam,
            d->CtlType, d->CtlID, d->itemID, d->itemAction, d->itemState, d->hwndItem, (unsigned)d->itemData);
        if (d->itemState & ODS_COMBOBOXEDIT) {
            // A combo box's field: where it is, not its size (the field's
            // height and frame are each system's own metrics).
            RECT c, r = d->rcItem;
            GetClientRect(d->hwndItem, &c);
            Put("  field within the client %d, left of the button %d, clipped to it %d",
                r.left > c.left && r.top > c.top && r.bottom < c.bottom,
                r.right <= c.right - GetSystemMetrics(SM_CXVSCROLL), kind && clip.left == r.left && clip.top == r.top && clip.right == r.right && clip.bottom == r.bottom);
        } else {
            // The rectangle is in the control's own coordinates: the button at 10,10 of size 60 x
            // 20 gives 0,0 60,20, whatever its place in the parent.
            Put("  rcItem %d,%d %d,%d clip %d %d,%d %d,%d", (int)d->rcItem.left, (int)d->rcItem.top,
                (int)d->rcItem.right, (int)d->rcItem.bottom, kind, kind ? (int)clip.left : 0,
                kind ? (int)clip.top : 0, kind ? (int)clip.right : 0, kind ? (int)clip.bottom : 0);
        }
        // Drawn as a program would: dark when pushed, light otherwise.
        HBRUSH brush = CreateSolidBrush((d->itemState & ODS_SELECTED) ? RGB(0, 0, 128) : RGB(255, 255, 0));
        FillRect(d->hDC, &d->rcItem, brush);
        DeleteObject(brush);
        return TRUE;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Pumps before it writes the heading, so a paint left pending by the previous action is logged
// under that action's heading and not under the new one.
static void Step(const char* what) {
    Pump();
    Put("-- %s", what);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\ownerdraw.txt"));
    WNDCLASSW wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = Parent;
    wc.hInstance = instance;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = TEXT("OwnerDrawParent");
    RegisterClassW(&wc);
    HWND parent = CreateWindowExW(0, TEXT("OwnerDrawParent"), TEXT("parent"), WS_POPUP | WS_VISIBLE, 0, 0, 200, 200,
                                  NULL, NULL, instance, NULL);
    NameWindow(parent, "parent");
    SetForegroundWindow(parent);
    Pump();

    Step("shown");
    // The identifier 7 comes back as wParam and CtlID in WM_DRAWITEM, and as the id of WM_COMMAND.
    HWND b = CreateWindowExW(0, TEXT("BUTTON"), TEXT("b"), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 60, 20,
                             parent, (HMENU)7, instance, NULL);
    NameWindow(b, "button");
    UpdateWindow(parent);
    Put("WM_GETDLGCODE %x", (unsigned)SendMessageW(b, WM_GETDLGCODE, 0, 0));
    Step("the focus comes");
    SetFocus(b);
    Step("BM_SETSTATE TRUE");
    // Sets the pushed look without a click. The state is read back before it is cleared, so the
    // transcript has both the drawing and the bit.
    SendMessageW(b, BM_SETSTATE, TRUE, 0);
    Put("BM_GETSTATE %x", (unsigned)SendMessageW(b, BM_GETSTATE, 0, 0));
    Step("BM_SETSTATE FALSE");
    SendMessageW(b, BM_SETSTATE, FALSE, 0);
    Step("the focus goes");
    SetFocus(parent);
    Step("disabled");
    EnableWindow(b, FALSE);
    Step("enabled");
    EnableWindow(b, TRUE);
    Step("invalidated");
    InvalidateRect(b, NULL, TRUE);
    Step("the pen goes down");
    // The point is in the button's client area, well inside its 60 x 20. The release must fall
    // inside as well, or the button would not count the pair as a click.
    SendMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    Step("the pen comes up");
    SendMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    Step("BM_CLICK");
    SendMessageW(b, BM_CLICK, 0, 0);
    Step("BM_SETCHECK");
    SendMessageW(b, BM_SETCHECK, BST_CHECKED, 0);
    Put("BM_GETCHECK %d", (int)SendMessageW(b, BM_GETCHECK, 0, 0));
    Step("hidden, then pushed");
    // Once hidden, the button has no visible area, so a WM_DRAWITEM logged after this would mean
    // that BM_SETSTATE draws without regard to visibility.
    ShowWindow(b, SW_HIDE);
    SendMessageW(b, BM_SETSTATE, TRUE, 0);
    DestroyWindow(b);

    Step("an owner-drawn list shown");
    HWND list = CreateWindowExW(0, TEXT("ListBox"), TEXT(""), WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, 0, 40, 100,
                                60, parent, (HMENU)8, instance, NULL);
    NameWindow(list, "list");
    // Without LBS_HASSTRINGS the list keeps lParam itself as the item's data instead of reading a
    // string. It returns in itemData, printed in decimal: 0x51 becomes 81.
    SendMessageW(list, LB_ADDSTRING, 0, 0x51);
    SendMessageW(list, LB_ADDSTRING, 0, 0x52);
    SendMessageW(list, LB_ADDSTRING, 0, 0x53);
    SendMessageW(list, LB_ADDSTRING, 0, 0x54);
    UpdateWindow(parent);
    Step("LB_SETCURSEL 1");
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    Step("the focus comes");
    SetFocus(list);
    Step("LB_SETCURSEL 2");
    SendMessageW(list, LB_SETCURSEL, 2, 0);
    Step("the focus goes");
    SetFocus(parent);
    // The combo box takes the same place at 0,40, so the list must be gone before it is shown.
    DestroyWindow(list);

    Step("an owner-drawn drop-down list shown");
    // The height of 100 includes the dropped list; the field that stays visible is lower.
    HWND combo = CreateWindowExW(0, TEXT("ComboBox"), TEXT(""), WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST |
                                 CBS_OWNERDRAWFIXED, 0, 40, 100, 100, parent, (HMENU)9, instance, NULL);
    NameWindow(combo, "combo");
    SendMessageW(combo, CB_ADDSTRING, 0, 0x61);
    SendMessageW(combo, CB_ADDSTRING, 0, 0x62);
    UpdateWindow(parent);
    Step("CB_SETCURSEL 1");
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    // Paints the field now, so that its drawing stands before the next heading even where the
    // change only invalidated it.
    UpdateWindow(parent);
    Step("the focus comes");
    SetFocus(combo);
    UpdateWindow(parent);
    Step("the focus goes");
    SetFocus(parent);
    UpdateWindow(parent);
    Step("done");
    DestroyWindow(parent);
    Pump();
    CloseTranscript();
    return 0;
}
