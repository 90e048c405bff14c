// combobox.cpp: a combo box's answers to the CB_ messages, its text, and
// what its parent hears as its list is dropped down and closed, as its
// field is typed into, and as it gains and loses the focus; a drop-down
// combo box (with an edit field) and a drop-down list.
#include "probe.h"

// Builds combo boxes under one parent, sends them a fixed series of messages and writes each
// answer worth comparing as a line of the transcript. WinMain makes one box at a time: the plain
// drop-down list and the drop-down box both pass through Common and then Keys, while the
// owner-drawn box and the dialog template's controls get shorter runs of their own. State carries
// over from step to step, since Common leaves its box empty and in extended mode, so the order of
// the calls is part of the test. Sizes that depend on the font are written as comparisons, not as
// pixels.
#define CALL(box, msg, wp, lp) Put("%s(%s, %s) -> %d", #msg, #wp, #lp, (int)SendMessageW(box, msg, wp, lp))

// Writes both the count GetWindowTextW copied and the length the box claims, so a disagreement
// between them shows. A cursel of -1 means nothing is chosen, which can be so while an edit field
// still holds text.
static void Text(HWND box) {
    WCHAR text[64] = {0};
    int n = GetWindowTextW(box, text, 64);
    Put("  text \"%S\" (%d, length %d) cursel %d", text, n, GetWindowTextLengthW(box),
        (int)SendMessageW(box, CB_GETCURSEL, 0, 0));
}

// Adds to whatever the box holds, so callers empty it first. An unsorted box ends as black, red,
// Green, blue; with CBS_SORT the adds sort themselves but CB_INSERTSTRING still obeys its index,
// giving black, blue, Green, red. Index 9 lies past the end of four items, and the count shows
// whether "far" got in.
static void Fill(HWND box) {
    CALL(box, CB_ADDSTRING, 0, (LPARAM)TEXT("red"));
    CALL(box, CB_ADDSTRING, 0, (LPARAM)TEXT("Green"));
    CALL(box, CB_ADDSTRING, 0, (LPARAM)TEXT("blue"));
    CALL(box, CB_INSERTSTRING, 0, (LPARAM)TEXT("black"));
    CALL(box, CB_INSERTSTRING, 9, (LPARAM)TEXT("far"));
    CALL(box, CB_GETCOUNT, 0, 0);
}

static void Common(HWND box, HWND parent) {
    Put("-- items");
    Fill(box);
    int count = (int)SendMessageW(box, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; i++) {
        WCHAR text[32] = {0};
        int n = (int)SendMessageW(box, CB_GETLBTEXT, i, (LPARAM)text);
        Put("  %d \"%S\" %d/%d", i, text, n, (int)SendMessageW(box, CB_GETLBTEXTLEN, i, 0));
    }
    CALL(box, CB_GETLBTEXTLEN, 9, 0);
    CALL(box, CB_SETITEMDATA, 1, 55);
    CALL(box, CB_GETITEMDATA, 1, 0);
    CALL(box, CB_GETITEMDATA, 9, 0);
    // The search begins after the given index and ignores case: -1 starts at item 0 and finds
    // black, while 0 starts at item 1 and finds blue, which is item 3 unsorted and item 1 sorted.
    CALL(box, CB_FINDSTRING, -1, (LPARAM)TEXT("BL"));
    CALL(box, CB_FINDSTRING, 0, (LPARAM)TEXT("bl"));
    CALL(box, CB_FINDSTRINGEXACT, -1, (LPARAM)TEXT("GREEN"));
    // "gree" is only the beginning of Green, so an exact search must not take it.
    CALL(box, CB_FINDSTRINGEXACT, -1, (LPARAM)TEXT("gree"));
    Put("-- selection");
    Text(box);
    CALL(box, CB_SETCURSEL, 2, 0);
    Text(box);
    CALL(box, CB_SETCURSEL, 9, 0);
    Text(box);
    // Chooses an item again so that the -1 after it has something to clear. Clearing answers
    // CB_ERR just as a bad index does, so only the Text line tells what happened.
    CALL(box, CB_SETCURSEL, 1, 0);
    CALL(box, CB_SETCURSEL, -1, 0);
    Text(box);
    CALL(box, CB_SELECTSTRING, -1, (LPARAM)TEXT("bl"));
    Text(box);
    CALL(box, CB_SELECTSTRING, -1, (LPARAM)TEXT("nothing"));
    Text(box);
    Put("-- dropping down and closing");
    CALL(box, CB_GETDROPPEDSTATE, 0, 0);
    CALL(box, CB_SHOWDROPDOWN, TRUE, 0);
    CALL(box, CB_GETDROPPEDSTATE, 0, 0);
    // Opening an open list, and below closing a closed one, shows whether the parent is told again
    // when nothing changes.
    CALL(box, CB_SHOWDROPDOWN, TRUE, 0);
    CALL(box, CB_SHOWDROPDOWN, FALSE, 0);
    CALL(box, CB_GETDROPPEDSTATE, 0, 0);
    CALL(box, CB_SHOWDROPDOWN, FALSE, 0);
    RECT window, dropped;
    GetWindowRect(box, &window);
    SendMessageW(box, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&dropped);
    Put("dropped rect: left %d, top %d, as wide %d, taller %d", dropped.left == window.left, dropped.top == window.top,
        dropped.right - dropped.left == window.right - window.left,
        dropped.bottom - dropped.top > window.bottom - window.top);
    // The height of 100 given at creation includes the dropped list; the closed window is only as
    // tall as its field.
    Put("window shorter than made %d", window.bottom - window.top < 100);
    CALL(box, CB_GETEXTENDEDUI, 0, 0);
    CALL(box, CB_SETEXTENDEDUI, TRUE, 0);
    CALL(box, CB_GETEXTENDEDUI, 0, 0);
    // Index -1 asks for the height of the field, 0 for that of the list's items.
    Put("CB_GETITEMHEIGHT list is the field's or less %d",
        SendMessageW(box, CB_GETITEMHEIGHT, 0, 0) <= SendMessageW(box, CB_GETITEMHEIGHT, (WPARAM)-1, 0));
    CALL(box, CB_SETTOPINDEX, 2, 0);
    CALL(box, CB_SETTOPINDEX, 9, 0);
    CALL(box, CB_GETTOPINDEX, 0, 0);
    RECT boxRect;
    GetWindowRect(box, &boxRect);
    Put("CB_GETDROPPEDWIDTH is the box's %d",
        (int)SendMessageW(box, CB_GETDROPPEDWIDTH, 0, 0) == boxRect.right - boxRect.left);
    // The box is 120 wide: 150 can widen the list, but 10 cannot make it narrower than the box.
    CALL(box, CB_SETDROPPEDWIDTH, 150, 0);
    CALL(box, CB_GETDROPPEDWIDTH, 0, 0);
    CALL(box, CB_SETDROPPEDWIDTH, 10, 0);
    Put("CB_GETDROPPEDWIDTH narrower than the box: the box's %d",
        (int)SendMessageW(box, CB_GETDROPPEDWIDTH, 0, 0) == boxRect.right - boxRect.left);
    CALL(box, CB_SETHORIZONTALEXTENT, 200, 0);
    CALL(box, CB_GETHORIZONTALEXTENT, 0, 0);
    CALL(box, CB_INITSTORAGE, 20, 100);
    CALL(box, CB_SETITEMHEIGHT, 0, 18);
    CALL(box, CB_GETITEMHEIGHT, 0, 0);
    // The 'x' is there beforehand to show whether a failed CB_GETLBTEXT touches the buffer.
    WCHAR missing[8] = {'x', 0};
    CALL(box, CB_GETLBTEXT, 9, (LPARAM)missing);
    Put("  buffer \"%S\"", missing);
    Put("-- the focus");
    SetFocus(box);
    SetFocus(parent);
    Put("-- deleting");
    // Makes the item about to be deleted the chosen one, so Text shows what becomes of the
    // selection and the text.
    SendMessageW(box, CB_SETCURSEL, 0, 0);
    CALL(box, CB_DELETESTRING, 0, 0);
    Text(box);
    CALL(box, CB_DELETESTRING, 9, 0);
    CALL(box, CB_RESETCONTENT, 0, 0);
    CALL(box, CB_GETCOUNT, 0, 0);
    Text(box);
}

// The arrows choose the item after or before, the list up or down.
static void Keys(HWND box, HWND to) {
    Put("-- keys");
    // Common left the extended interface on; the first half of the keys needs it off.
    SendMessageW(box, CB_SETEXTENDEDUI, FALSE, 0);
    // From item 1, Down goes to 2 and two Ups to 0; the third Up has nowhere to go.
    SendMessageW(box, CB_SETCURSEL, 1, 0);
    SendMessageW(to, WM_KEYDOWN, VK_DOWN, 0);
    Text(box);
    SendMessageW(to, WM_KEYDOWN, VK_UP, 0);
    SendMessageW(to, WM_KEYDOWN, VK_UP, 0);
    Text(box);
    SendMessageW(to, WM_KEYDOWN, VK_UP, 0);
    Text(box);
    SendMessageW(to, WM_KEYDOWN, VK_F4, 0);
    Put("  F4: dropped %d", (int)SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0));
    SendMessageW(to, WM_KEYDOWN, VK_F4, 0);
    Put("  F4 again: dropped %d", (int)SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0));
    // In extended mode F4 no longer opens the list and Down does, so the next Down moves within
    // the open list.
    SendMessageW(box, CB_SETEXTENDEDUI, TRUE, 0);
    SendMessageW(to, WM_KEYDOWN, VK_F4, 0);
    Put("  extended F4: dropped %d", (int)SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0));
    SendMessageW(to, WM_KEYDOWN, VK_DOWN, 0);
    Put("  extended Down: dropped %d", (int)SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0));
    SendMessageW(to, WM_KEYDOWN, VK_DOWN, 0);
    Text(box);
    SendMessageW(to, WM_KEYDOWN, VK_RETURN, 0);
    Put("  Enter: dropped %d", (int)SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0));
    SendMessageW(to, WM_KEYDOWN, VK_DOWN, 0);
    SendMessageW(to, WM_KEYDOWN, VK_ESCAPE, 0);
    Put("  Escape: dropped %d", (int)SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0));
    Text(box);
    SendMessageW(box, CB_SHOWDROPDOWN, FALSE, 0);
    SendMessageW(box, CB_SETEXTENDEDUI, FALSE, 0);
}

// A dialog template's LISTBOX and COMBOBOX: their classes and kinds.
static INT_PTR CALLBACK ListsDialog(HWND dialog, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

static void Template(HINSTANCE instance) {
    Put("-- a dialog template's list box and combo boxes");
    HWND dialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(300), NULL, ListsDialog, 0);
    Put("dialog %d error %u", dialog != NULL, dialog != NULL ? 0u : (unsigned)GetLastError());
    for (int id = 101; id <= 103; id++) {
        HWND c = GetDlgItem(dialog, id);
        WCHAR cls[32] = {0};
        GetClassNameW(c, cls, 32);
        LONG style = GetWindowLongW(c, GWL_STYLE);
        // The low two bits are the kind for a combo box (2 drop-down, 3 drop-down list), but for a
        // list box they are LBS_NOTIFY and LBS_SORT. The sort figure likewise means sorting only
        // for the combo boxes.
        Put("  %d class %S kind %x sort %d child %d", id, cls, (unsigned)(style & 3), (style & CBS_SORT) != 0,
            GetWindow(c, GW_CHILD) != NULL);
    }
    HWND box = GetDlgItem(dialog, 103);
    HWND field = GetWindow(box, GW_CHILD);
    // The field is a child of the combo box, not of the dialog, so the search for tab stops has to
    // start from a nested window.
    Put("  tab stops beside the field: next %d, previous %d", GetDlgCtrlID(GetNextDlgTabItem(dialog, field, FALSE)),
        GetDlgCtrlID(GetNextDlgTabItem(dialog, field, TRUE)));
    SendMessageW(box, CB_ADDSTRING, 0, (LPARAM)TEXT("b"));
    SendMessageW(box, CB_ADDSTRING, 0, (LPARAM)TEXT("a"));
    WCHAR first[8] = {0};
    SendMessageW(box, CB_GETLBTEXT, 0, (LPARAM)first);
    Put("  sorted first \"%S\"", first);
    DestroyWindow(dialog);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\combobox.txt"));
    HWND parent = CreateControlOwner(instance);

    Put("-- a drop-down list");
    HWND list = CreateWindowExW(0, TEXT("ComboBox"), TEXT(""), WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 120,
                                100, parent, (HMENU)30, instance, NULL);
    NameWindow(list, "dropdownlist");
    Put("created %d child %d", list != NULL, GetWindow(list, GW_CHILD) != NULL);
    Put("WM_GETDLGCODE -> %x", (unsigned)SendMessageW(list, WM_GETDLGCODE, 0, 0));
    CALL(list, CB_GETEDITSEL, 0, 0);
    CALL(list, CB_SETEDITSEL, 0, MAKELPARAM(0, 1));
    Common(list, parent);
    Fill(list);
    Keys(list, list);
    // Without this the next Fill would add to the items Keys used.
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    Put("-- the text of a drop-down list");
    Fill(list);
    Put("SetWindowText item %d", SetWindowTextW(list, TEXT("blue")));
    Text(list);
    Put("SetWindowText other %d", SetWindowTextW(list, TEXT("purple")));
    Text(list);
    DestroyWindow(list);

    Put("-- a drop-down combo box");
    HWND box = CreateWindowExW(0, TEXT("ComboBox"), TEXT(""), WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_SORT, 10, 10,
                               120, 100, parent, (HMENU)31, instance, NULL);
    NameWindow(box, "dropdown");
    HWND edit = GetWindow(box, GW_CHILD);
    NameWindow(edit, "field");
    Put("created %d field id %d", box != NULL, GetDlgCtrlID(edit));
    Common(box, parent);
    Fill(box);
    // The keys go to the edit field, which has the focus in this kind of box, while the answers
    // are read from the box.
    Keys(box, edit);
    SendMessageW(box, CB_RESETCONTENT, 0, 0);
    Put("-- the text of a drop-down combo box");
    Fill(box);
    Put("SetWindowText %d", SetWindowTextW(box, TEXT("purple")));
    Text(box);
    WCHAR text[32] = {0};
    GetWindowTextW(edit, text, 32);
    Put("  field \"%S\"", text);
    CALL(box, CB_SETEDITSEL, 0, MAKELPARAM(1, 3));
    DWORD start = 0, end = 0;
    SendMessageW(box, CB_GETEDITSEL, (WPARAM)&start, (LPARAM)&end);
    Put("CB_GETEDITSEL %u %u", (unsigned)start, (unsigned)end);
    Put("-- items with data");
    // Windows sends the owner WM_DELETEITEM for a removed item whose data is not zero, so one item
    // is given data before a delete and another before a reset.
    SendMessageW(box, CB_SETITEMDATA, 0, 5);
    CALL(box, CB_DELETESTRING, 0, 0);
    SendMessageW(box, CB_SETITEMDATA, 0, 4);
    CALL(box, CB_RESETCONTENT, 0, 0);
    Put("-- typing into the field");
    SetWindowTextW(box, TEXT(""));
    SetFocus(edit);
    SendMessageW(edit, WM_CHAR, 'x', 0);
    Text(box);
    CALL(box, CB_LIMITTEXT, 4, 0);
    // The list was emptied above, so index 0 does not exist; Text shows what the failed choice
    // does to the typed "x".
    SendMessageW(box, CB_SETCURSEL, 0, 0);
    Text(box);
    SetFocus(parent);
    DestroyWindow(box);

    Put("-- an owner-drawn drop-down list");
    box = CreateWindowExW(0, TEXT("ComboBox"), TEXT(""), WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
                          10, 10, 120, 100, parent, (HMENU)32, instance, NULL);
    NameWindow(box, "owner-drawn");
    // Without CBS_HASSTRINGS the lParam is not a pointer to text but the item's own value, which
    // CB_GETITEMDATA gives back and the searches below compare: 0x78 is item 1, 0x77 item 0.
    CALL(box, CB_ADDSTRING, 0, 0x77);
    CALL(box, CB_GETITEMDATA, 0, 0);
    CALL(box, CB_SETITEMHEIGHT, 0, 18);
    CALL(box, CB_GETITEMHEIGHT, 0, 0);
    CALL(box, CB_ADDSTRING, 0, 0x78);
    CALL(box, CB_SELECTSTRING, -1, 0x78);
    CALL(box, CB_FINDSTRINGEXACT, -1, 0x77);
    CALL(box, CB_GETCURSEL, 0, 0);
    Put("  text length %d", GetWindowTextLengthW(box));
    DestroyWindow(box);
    DestroyWindow(parent);
    Template(instance);
    Pump();
    CloseTranscript();
    return 0;
}
