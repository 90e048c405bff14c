// listbox.cpp: a list box's answers to the LB_ messages (items, sorting,
// finding, single and multiple selection, item data, the top index and the
// item rectangles, the errors), and what its parent hears from keys and
// the focus.
#include "probe.h"

// The # operator stringizes the arguments unexpanded, so the transcript shows a call as it is
// spelled here, LB_GETCOUNT and not its number; respelling an argument changes the output. The
// answer is cut to int, so LB_ERR prints as -1.
#define CALL(list, msg, wp, lp) Put("%s(%s, %s) -> %d", #msg, #wp, #lp, (int)SendMessageW(list, msg, wp, lp))

// Reads the whole list back through messages alone. With an empty list the loop doesn't run and
// only the summary line is written.
static void Dump(HWND list) {
    int count = (int)SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; i++) {
        WCHAR text[64] = {0};
        // LB_GETTEXT takes no buffer size, so an item may have at most 63 characters here. Its
        // returned length is printed beside LB_GETTEXTLEN's, so that a disagreement between the
        // two shows.
        int len = (int)SendMessageW(list, LB_GETTEXT, i, (LPARAM)text);
        Put("  %d \"%S\" len=%d/%d sel=%d data=%d", i, text, len, (int)SendMessageW(list, LB_GETTEXTLEN, i, 0),
            (int)SendMessageW(list, LB_GETSEL, i, 0), (int)SendMessageW(list, LB_GETITEMDATA, i, 0));
    }
    Put("  count %d cursel %d caret %d top %d", count, (int)SendMessageW(list, LB_GETCURSEL, 0, 0),
        (int)SendMessageW(list, LB_GETCARETINDEX, 0, 0), (int)SendMessageW(list, LB_GETTOPINDEX, 0, 0));
}

// The key is sent, not posted, so it has been handled in full by the time the selection and caret
// are read. No TranslateMessage runs, so no WM_CHAR follows; Single sends that itself.
static void Key(HWND list, UINT key, const char* name) {
    Put("-- key %s", name);
    SendMessageW(list, WM_KEYDOWN, key, 0);
    Put("  cursel %d caret %d", (int)SendMessageW(list, LB_GETCURSEL, 0, 0),
        (int)SendMessageW(list, LB_GETCARETINDEX, 0, 0));
}

// One list goes through all the sections, each starting from the items and selection the one
// before it left, so an item added or removed early shifts the indices expected later.
static void Single(HWND parent, HINSTANCE instance) {
    Put("-- a single-selection list");
    HWND list = CreateWindowExW(0, TEXT("ListBox"), TEXT(""), WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, 0, 0,
                                100, 100, parent, (HMENU)20, instance, NULL);
    NameWindow(list, "list");
    Put("created %d", list != NULL);
    RECT r;
    GetClientRect(list, &r);
    int itemHeight = (int)SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    // Without LBS_NOINTEGRALHEIGHT a list box shrinks itself to whole rows; the page sums further
    // down rest on this. The test for a height above 0 comes first to keep the remainder from
    // dividing by zero.
    Put("client height a whole number of rows %d", itemHeight > 0 && r.bottom % itemHeight == 0);
    CALL(list, LB_GETCOUNT, 0, 0);
    CALL(list, LB_GETCURSEL, 0, 0);
    CALL(list, LB_GETTEXTLEN, 0, 0);
    CALL(list, LB_ADDSTRING, 0, (LPARAM)TEXT("zero"));
    CALL(list, LB_ADDSTRING, 0, (LPARAM)TEXT("one"));
    CALL(list, LB_ADDSTRING, 0, (LPARAM)TEXT("two"));
    // Index 1 puts "half" between "zero" and "one", and -1 appends. The list is then zero, half,
    // one, two, last, and 9 lies past its end.
    CALL(list, LB_INSERTSTRING, 1, (LPARAM)TEXT("half"));
    CALL(list, LB_INSERTSTRING, -1, (LPARAM)TEXT("last"));
    CALL(list, LB_INSERTSTRING, 9, (LPARAM)TEXT("far"));
    // The value 77 lands on "one", at index 2. The calls after it name the missing items 9 and -1
    // to get the error answers.
    CALL(list, LB_SETITEMDATA, 2, 77);
    CALL(list, LB_SETITEMDATA, 9, 77);
    CALL(list, LB_GETITEMDATA, 9, 0);
    CALL(list, LB_GETTEXTLEN, 9, 0);
    CALL(list, LB_GETTEXTLEN, -1, 0);
    Dump(list);
    Put("-- selection by messages (no notifications)");
    CALL(list, LB_SETCURSEL, 2, 0);
    CALL(list, LB_GETCURSEL, 0, 0);
    CALL(list, LB_GETSEL, 2, 0);
    CALL(list, LB_GETSEL, 1, 0);
    CALL(list, LB_GETSEL, 9, 0);
    // Item 2 is selected when this out-of-range index is tried; the LB_GETCURSEL that follows
    // shows what became of that selection.
    CALL(list, LB_SETCURSEL, 9, 0);
    CALL(list, LB_GETCURSEL, 0, 0);
    CALL(list, LB_SETCURSEL, 3, 0);
    // Clearing the selection with -1 answers LB_ERR although nothing failed, so the result alone
    // can't tell success from error; LB_GETCURSEL is read after it.
    CALL(list, LB_SETCURSEL, -1, 0);
    CALL(list, LB_GETCURSEL, 0, 0);
    // LB_SETSEL, LB_GETSELCOUNT and LB_GETSELITEMS belong to multiple-selection lists, and a
    // single-selection list answers them with LB_ERR. The items array is therefore not read back.
    CALL(list, LB_SETSEL, TRUE, 1);
    CALL(list, LB_GETSELCOUNT, 0, 0);
    int items[4];
    CALL(list, LB_GETSELITEMS, 4, (LPARAM)items);
    Put("-- finding");
    // LB_FINDSTRING matches a prefix without regard to case, starting after the given index and
    // wrapping round; -1 starts at the top. "T" finds "two" at 3, and "ZER" from 2 passes the end
    // and finds "zero" at 0.
    CALL(list, LB_FINDSTRING, -1, (LPARAM)TEXT("T"));
    CALL(list, LB_FINDSTRING, -1, (LPARAM)TEXT("o"));
    CALL(list, LB_FINDSTRING, 2, (LPARAM)TEXT("ZER"));
    CALL(list, LB_FINDSTRING, -1, (LPARAM)TEXT("nothing"));
    // The exact search also ignores case but needs the whole text: "ONE" finds "one", while "on"
    // finds nothing. From 3 the search looks at "last", wraps and reaches "half" at 1.
    CALL(list, LB_FINDSTRINGEXACT, -1, (LPARAM)TEXT("ONE"));
    CALL(list, LB_FINDSTRINGEXACT, -1, (LPARAM)TEXT("on"));
    CALL(list, LB_FINDSTRINGEXACT, 3, (LPARAM)TEXT("half"));
    // This finds by prefix and selects in one step, here "two" at 3. The failing search after it
    // is followed by LB_GETCURSEL to show that a miss leaves the selection as it was.
    CALL(list, LB_SELECTSTRING, -1, (LPARAM)TEXT("tw"));
    CALL(list, LB_SELECTSTRING, -1, (LPARAM)TEXT("nothing"));
    CALL(list, LB_GETCURSEL, 0, 0);
    Put("-- deleting");
    // The items after a deleted one move up with their data, so 77 goes from index 2 to 1. The
    // answer is the number of items left, 4.
    CALL(list, LB_DELETESTRING, 0, 0);
    CALL(list, LB_DELETESTRING, 9, 0);
    Dump(list);
    Put("-- keys and focus (notifications)");
    SetFocus(list);
    // The keys need a known start. With four items and item 0 selected, the two downs, up, end,
    // down and home lead to 1, 2, 1, 3, 3 and 0.
    CALL(list, LB_SETCURSEL, 0, 0);
    Key(list, VK_DOWN, "down");
    Key(list, VK_DOWN, "down");
    Key(list, VK_UP, "up");
    Key(list, VK_END, "end");
    Key(list, VK_DOWN, "down at the end");
    Key(list, VK_HOME, "home");
    Put("-- a character");
    // A typed character selects the next item that begins with it; from item 0, 't' leads to "two"
    // at index 2.
    SendMessageW(list, WM_CHAR, 't', 0);
    Put("  cursel %d", (int)SendMessageW(list, LB_GETCURSEL, 0, 0));
    SetFocus(parent);
    Put("-- item rectangles and points");
    // The page and top index checks need more items than fit in the view. These twelve join the
    // four that are left, for 16.
    for (int i = 0; i < 12; i++) {
        WCHAR text[16];
        wsprintfW(text, TEXT("item %d"), i);
        SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)text);
    }
    int count = (int)SendMessageW(list, LB_GETCOUNT, 0, 0);
    // The number of full rows in view. With rows of 16 pixels and a client height of 96 it would
    // be 6, and the last page would start at 16 - 6 = 10.
    int page = r.bottom / itemHeight;
    RECT item;
    int visible = (int)SendMessageW(list, LB_GETITEMRECT, 1, (LPARAM)&item);
    // Positions are compared with the row height instead of printed in pixels, so the output
    // doesn't depend on the font. The top index is still 0, so item 1 starts one row down.
    Put("LB_GETITEMRECT 1 -> %d top is one row %d, height is a row %d, left %d", visible, item.top == itemHeight,
        item.bottom - item.top == itemHeight, (int)item.left);
    visible = (int)SendMessageW(list, LB_GETITEMRECT, count - 1, (LPARAM)&item);
    Put("LB_GETITEMRECT last -> %d", visible);
    Put("LB_GETITEMRECT 99 -> %d", (int)SendMessageW(list, LB_GETITEMRECT, 99, (LPARAM)&item));
    // The point lies one pixel into the third row, index 2. The answer packs the index in the low
    // word and, in the high word, whether the point is outside the client area.
    LRESULT hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, itemHeight * 2 + 1));
    Put("LB_ITEMFROMPOINT row 2 -> %d outside %d", (int)LOWORD(hit), (int)HIWORD(hit));
    hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, r.bottom + 40));
    Put("LB_ITEMFROMPOINT below -> is the last in view %d outside %d", (int)LOWORD(hit) == page - 1, (int)HIWORD(hit));
    Put("-- the top index");
    CALL(list, LB_SETTOPINDEX, 3, 0);
    CALL(list, LB_GETTOPINDEX, 0, 0);
    // The list doesn't scroll beyond a full last page, so asking for the last item as the top
    // gives count - page, 10 in the example of 16 items and 6 rows.
    SendMessageW(list, LB_SETTOPINDEX, count - 1, 0);
    Put("LB_SETTOPINDEX last: top is the last page's %d",
        (int)SendMessageW(list, LB_GETTOPINDEX, 0, 0) == count - page);
    CALL(list, LB_SETTOPINDEX, 99, 0);
    CALL(list, LB_SETTOPINDEX, 0, 0);
    // Selecting an item below the view scrolls just far enough to make it the bottom row: its
    // index less page - 1. For item 14 and a page of 6 the top is 9.
    SendMessageW(list, LB_SETCURSEL, count - 2, 0);
    Put("LB_SETCURSEL brings the item into view %d", (int)SendMessageW(list, LB_GETTOPINDEX, 0, 0) == count - 1 - page);
    SendMessageW(list, LB_SETTOPINDEX, 0, 0);
    // The same request is made twice, first with an item selected and then with the selection
    // cleared, to show whether the answer depends on it. The top index is put back to 0
    // beforehand, so that any scrolling the caret causes can be seen.
    Put("LB_SETCARETINDEX with a selection -> %d", (int)SendMessageW(list, LB_SETCARETINDEX, count - 1, FALSE));
    SendMessageW(list, LB_SETCURSEL, (WPARAM)-1, 0);
    Put("LB_SETCARETINDEX -> %d", (int)SendMessageW(list, LB_SETCARETINDEX, count - 1, FALSE));
    // This prints a difference, not a yes or no: 0 means that the view stands exactly on the last
    // page.
    Put("LB_SETCARETINDEX: top is the last page's, off by %d",
        (int)SendMessageW(list, LB_GETTOPINDEX, 0, 0) - (count - page));
    Put("  caret is the last %d", (int)SendMessageW(list, LB_GETCARETINDEX, 0, 0) == count - 1);
    CALL(list, LB_SETCARETINDEX, 99, 0);
    CALL(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(20, 0));
    CALL(list, LB_GETITEMHEIGHT, 0, 0);
    // 300 is above the 255 pixels a row may have.
    CALL(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(300, 0));
    CALL(list, LB_RESETCONTENT, 0, 0);
    Dump(list);
    CALL(list, LB_DELETESTRING, 0, 0);
    CALL(list, LB_SETTOPINDEX, 0, 0);
    Put("WM_GETDLGCODE -> %x", (unsigned)SendMessageW(list, WM_GETDLGCODE, 0, 0));
    DestroyWindow(list);
}

// What the list box answers of itself: its text, its default row height
// (the same for every item), the pages the keys move by; Japanese texts
// sorted and found.
static void Itself(HWND parent, HINSTANCE instance) {
    Put("-- the list box itself");
    HWND list = CreateWindowExW(0, TEXT("ListBox"), TEXT("title"), WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 0, 0, 100, 100,
                                parent, (HMENU)25, instance, NULL);
    NameWindow(list, "itself");
    WCHAR text[16] = {0};
    // The arguments are evaluated before Put runs, so the buffer is already filled when its text
    // is formatted.
    Put("GetWindowText %d \"%S\"", GetWindowTextW(list, text, 16), text);
    CALL(list, LB_GETITEMHEIGHT, 0, 0);
    CALL(list, LB_GETITEMHEIGHT, 5, 0);
    for (int i = 0; i < 30; i++) {
        WCHAR item[16];
        wsprintfW(item, TEXT("p%d"), i);
        SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)item);
    }
    RECT r;
    GetClientRect(list, &r);
    int page = r.bottom / (int)SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    // A page key moves to the far edge of the view and then by a page less one, keeping one row in
    // common. With 6 rows the selection goes 0, 5, 10 and back to 5.
    SendMessageW(list, WM_KEYDOWN, VK_NEXT, 0);
    Put("page down: cursel is a page less one on %d", (int)SendMessageW(list, LB_GETCURSEL, 0, 0) == page - 1);
    SendMessageW(list, WM_KEYDOWN, VK_NEXT, 0);
    Put("page down again: %d pages less one", (int)SendMessageW(list, LB_GETCURSEL, 0, 0) == 2 * (page - 1));
    SendMessageW(list, WM_KEYDOWN, VK_PRIOR, 0);
    Put("page up: back %d", (int)SendMessageW(list, LB_GETCURSEL, 0, 0) == page - 1);
    // The second page down left item 10 on the bottom row, so the top is 10 - 6 + 1 = 5. Page up
    // lands on that very row and needs no scrolling.
    Put("top %d", (int)SendMessageW(list, LB_GETTOPINDEX, 0, 0) == 2 * (page - 1) - page + 1);
    Put("-- scrolling by WM_VSCROLL");
    SendMessageW(list, LB_SETTOPINDEX, 0, 0);
    SendMessageW(list, WM_VSCROLL, SB_LINEDOWN, 0);
    Put("line down: top %d", (int)SendMessageW(list, LB_GETTOPINDEX, 0, 0));
    SendMessageW(list, WM_VSCROLL, SB_PAGEDOWN, 0);
    // The scroll starts from top 1, so with 6 rows a whole page gives 7 and a page less one gives
    // 6; at most one of the two answers can be 1.
    Put("page down: top moved by a page %d, by a page less one %d",
        (int)SendMessageW(list, LB_GETTOPINDEX, 0, 0) == 1 + page,
        (int)SendMessageW(list, LB_GETTOPINDEX, 0, 0) == page);
    SendMessageW(list, WM_VSCROLL, SB_LINEUP, 0);
    // The thumb position travels in the high word of wParam and is absolute, so the line up before
    // it has no bearing on the result.
    SendMessageW(list, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 7), 0);
    Put("thumb at 7: top %d", (int)SendMessageW(list, LB_GETTOPINDEX, 0, 0));
    SendMessageW(list, WM_VSCROLL, SB_BOTTOM, 0);
    Put("bottom: the last page %d", (int)SendMessageW(list, LB_GETTOPINDEX, 0, 0) == 30 - page);
    SendMessageW(list, WM_VSCROLL, SB_TOP, 0);
    Put("top: top %d", (int)SendMessageW(list, LB_GETTOPINDEX, 0, 0));
    CALL(list, LB_SETHORIZONTALEXTENT, 300, 0);
    CALL(list, LB_GETHORIZONTALEXTENT, 0, 0);
    CALL(list, LB_INITSTORAGE, 10, 100);
    // A null text pointer is passed. The next call asks for the length at index 30, the place
    // after p0 to p29.
    CALL(list, LB_ADDSTRING, 0, 0);
    CALL(list, LB_GETTEXTLEN, 30, 0);
    // The search starts at item 6 and matches prefixes, so it meets "p10" at index 10 before it
    // could wrap round to "p1".
    CALL(list, LB_SELECTSTRING, 5, (LPARAM)TEXT("p1"));
    // Item 5 has neighbours on both sides, so a move by either arrow would show.
    SendMessageW(list, LB_SETCURSEL, 5, 0);
    Key(list, VK_LEFT, "left");
    Key(list, VK_RIGHT, "right");
    CALL(list, LB_SETTABSTOPS, 0, 0);
    Put("-- Japanese texts, sorted");
    DestroyWindow(list);
    list = CreateWindowExW(0, TEXT("ListBox"), TEXT(""), WS_CHILD | WS_VISIBLE | LBS_SORT, 0, 0, 100, 100, parent,
                           (HMENU)26, instance, NULL);
    NameWindow(list, "japanese");
    // With LBS_SORT the answer of LB_ADDSTRING is the place the text was sorted into. The digits
    // compare as text, so "10" comes before "9".
    CALL(list, LB_ADDSTRING, 0, (LPARAM)TEXT("りんご"));
    CALL(list, LB_ADDSTRING, 0, (LPARAM)TEXT("ﾊﾞﾅﾅ"));
    CALL(list, LB_ADDSTRING, 0, (LPARAM)TEXT("apple"));
    CALL(list, LB_ADDSTRING, 0, (LPARAM)TEXT("ぶどう"));
    CALL(list, LB_ADDSTRING, 0, (LPARAM)TEXT("Zebra"));
    CALL(list, LB_ADDSTRING, 0, (LPARAM)TEXT("10"));
    CALL(list, LB_ADDSTRING, 0, (LPARAM)TEXT("9"));
    Dump(list);
    CALL(list, LB_FINDSTRING, -1, (LPARAM)TEXT("ぶ"));
    DestroyWindow(list);
}

static void Sorted(HWND parent, HINSTANCE instance) {
    Put("-- a sorted list (LBS_STANDARD)");
    HWND list = CreateWindowExW(0, TEXT("ListBox"), TEXT(""), WS_CHILD | WS_VISIBLE | LBS_STANDARD, 0, 0, 100, 100,
                                parent, (HMENU)21, instance, NULL);
    NameWindow(list, "sorted");
    // The sort ignores case. The five texts go in at 0, 0, 1, 1 and 3: "apricot" falls between
    // "Apple" and "banana", and "Cherry" before "pear".
    CALL(list, LB_ADDSTRING, 0, (LPARAM)TEXT("pear"));
    CALL(list, LB_ADDSTRING, 0, (LPARAM)TEXT("Apple"));
    CALL(list, LB_ADDSTRING, 0, (LPARAM)TEXT("banana"));
    CALL(list, LB_ADDSTRING, 0, (LPARAM)TEXT("apricot"));
    CALL(list, LB_ADDSTRING, 0, (LPARAM)TEXT("Cherry"));
    // LB_INSERTSTRING doesn't sort, even in a sorted list, so "zebra" stands first. The empty text
    // added next is placed in a list that is no longer in order.
    CALL(list, LB_INSERTSTRING, 0, (LPARAM)TEXT("zebra"));
    CALL(list, LB_ADDSTRING, 0, (LPARAM)TEXT(""));
    Dump(list);
    DestroyWindow(list);
}

// A list without selection (LBS_NOSEL) and one with tab stops.
static void Unselectable(HWND parent, HINSTANCE instance) {
    Put("-- a list without selection");
    HWND list = CreateWindowExW(0, TEXT("ListBox"), TEXT(""), WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_NOSEL, 0, 0, 100,
                                100, parent, (HMENU)27, instance, NULL);
    NameWindow(list, "nosel");
    SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)TEXT("a"));
    SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)TEXT("b"));
    // Selection is tried by index, by search and by key, since each takes its own way into the
    // list box.
    CALL(list, LB_SETCURSEL, 1, 0);
    CALL(list, LB_GETCURSEL, 0, 0);
    CALL(list, LB_GETSEL, 1, 0);
    CALL(list, LB_SELECTSTRING, -1, (LPARAM)TEXT("a"));
    Key(list, VK_DOWN, "down");
    DestroyWindow(list);
    list = CreateWindowExW(0, TEXT("ListBox"), TEXT(""), WS_CHILD | WS_VISIBLE | LBS_USETABSTOPS, 0, 0, 100, 100,
                           parent, (HMENU)28, instance, NULL);
    NameWindow(list, "tabstops");
    int stops[2] = {10, 20};
    CALL(list, LB_SETTABSTOPS, 2, (LPARAM)stops);
    // Zero stops bring back the default spacing.
    CALL(list, LB_SETTABSTOPS, 0, 0);
    DestroyWindow(list);
}

// Runs one script for whichever multiple-selection style it is given, so the two transcripts can
// be compared line by line.
static void Multiple(HWND parent, HINSTANCE instance, DWORD style, const char* name) {
    Put("-- a %s list", name);
    HWND list = CreateWindowExW(0, TEXT("ListBox"), TEXT(""), WS_CHILD | WS_VISIBLE | LBS_NOTIFY | style, 0, 0, 100,
                                100, parent, (HMENU)22, instance, NULL);
    NameWindow(list, name);
    for (int i = 0; i < 5; i++) {
        WCHAR text[8];
        wsprintfW(text, TEXT("m%d"), i);
        SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)text);
    }
    CALL(list, LB_GETSELCOUNT, 0, 0);
    // LB_SETSEL takes the flag in wParam and the index in lParam, the reverse of most index
    // messages. Items 1 and 3 become selected; 9 is missing, so the count is 2.
    CALL(list, LB_SETSEL, TRUE, 1);
    CALL(list, LB_SETSEL, TRUE, 3);
    CALL(list, LB_SETSEL, TRUE, 9);
    CALL(list, LB_GETSELCOUNT, 0, 0);
    int items[8] = {0};
    int n = (int)SendMessageW(list, LB_GETSELITEMS, 8, (LPARAM)items);
    Put("LB_GETSELITEMS -> %d: %d %d", n, items[0], items[1]);
    // wParam is the room in the array, so only the first selected index, 1, is written.
    n = (int)SendMessageW(list, LB_GETSELITEMS, 1, (LPARAM)items);
    Put("LB_GETSELITEMS max 1 -> %d: %d", n, items[0]);
    CALL(list, LB_GETCARETINDEX, 0, 0);
    CALL(list, LB_GETANCHORINDEX, 0, 0);
    // LB_SETCURSEL is for single-selection lists and fails here, leaving 1 and 3 selected.
    // Deselecting 1 then leaves one.
    CALL(list, LB_SETCURSEL, 2, 0);
    CALL(list, LB_SETSEL, FALSE, 1);
    CALL(list, LB_GETSELCOUNT, 0, 0);
    // An index of -1 means all the items: the count goes to 5 and then to 0.
    CALL(list, LB_SETSEL, TRUE, -1);
    CALL(list, LB_GETSELCOUNT, 0, 0);
    CALL(list, LB_SETSEL, FALSE, -1);
    CALL(list, LB_GETSELCOUNT, 0, 0);
    // The range is inclusive, with its first index in the low word, so 1 to 3 selects three items.
    CALL(list, LB_SELITEMRANGE, TRUE, MAKELPARAM(1, 3));
    CALL(list, LB_GETSELCOUNT, 0, 0);
    // A first index above the last deselects the range: 3 to 2 leaves only item 1, and 4 to 0 then
    // clears the rest.
    CALL(list, LB_SELITEMRANGEEX, 3, 2);
    CALL(list, LB_GETSELCOUNT, 0, 0);
    CALL(list, LB_SELITEMRANGEEX, 4, 0);
    CALL(list, LB_GETSELCOUNT, 0, 0);
    CALL(list, LB_SETCARETINDEX, 2, 0);
    CALL(list, LB_GETCARETINDEX, 0, 0);
    CALL(list, LB_SETANCHORINDEX, 4, 0);
    CALL(list, LB_GETANCHORINDEX, 0, 0);
    Dump(list);
    CALL(list, LB_SELECTSTRING, -1, (LPARAM)TEXT("m3"));
    CALL(list, LB_GETSELCOUNT, 0, 0);
    CALL(list, LB_GETCARETINDEX, 0, 0);
    Put("-- keys");
    // Nothing selected and the caret at 1 is the common start for the keys. With LBS_MULTIPLESEL
    // arrows move only the caret and space toggles, so items 2 and 0 end up selected; with
    // LBS_EXTENDEDSEL a plain arrow moves the selection too.
    SendMessageW(list, LB_SETSEL, FALSE, -1);
    SendMessageW(list, LB_SETCARETINDEX, 1, 0);
    Key(list, VK_DOWN, "down");
    Key(list, VK_SPACE, "space");
    Key(list, VK_HOME, "home");
    Key(list, VK_SPACE, "space");
    Put("  selected %d", (int)SendMessageW(list, LB_GETSELCOUNT, 0, 0));
    Put("WM_GETDLGCODE -> %x", (unsigned)SendMessageW(list, WM_GETDLGCODE, 0, 0));
    DestroyWindow(list);
}

// An owner-drawn list without strings keeps each value as its data; the
// owner is asked the item height, and told of each item with data that
// goes (deleted, reset, destroyed).
static void OwnerDrawn(HWND parent, HINSTANCE instance) {
    Put("-- an owner-drawn list");
    // Without LBS_HASSTRINGS the lParam of LB_ADDSTRING is kept as the item's value and not read
    // as text. The owner is asked the row height during creation, before NameWindow has named the
    // list.
    HWND list = CreateWindowExW(0, TEXT("ListBox"), TEXT(""), WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, 0, 0, 100,
                                100, parent, (HMENU)23, instance, NULL);
    NameWindow(list, "owner-drawn");
    CALL(list, LB_GETITEMHEIGHT, 0, 0);
    CALL(list, LB_ADDSTRING, 0, 0x51);
    CALL(list, LB_ADDSTRING, 0, 0x52);
    CALL(list, LB_ADDSTRING, 0, 0);
    CALL(list, LB_ADDSTRING, 0, 0x54);
    CALL(list, LB_GETITEMDATA, 1, 0);
    ULONG_PTR value = 0;
    // In such a list LB_GETTEXT writes the value itself, so the buffer must be as large as a
    // pointer.
    int got = (int)SendMessageW(list, LB_GETTEXT, 1, (LPARAM)&value);
    Put("LB_GETTEXT of a list without texts -> %d, value %x", got, (unsigned)value);
    CALL(list, LB_GETTEXTLEN, 1, 0);
    // Without strings or sorting the search compares the values: 0x52 is at 1 and 0x54 at 3.
    CALL(list, LB_FINDSTRING, -1, 0x52);
    CALL(list, LB_FINDSTRINGEXACT, -1, 0x54);
    // The first deletion takes 0x52; the item with data 0 moves up to index 1 and goes next. 0x51
    // and 0x54 remain for DestroyWindow.
    CALL(list, LB_DELETESTRING, 1, 0);
    CALL(list, LB_DELETESTRING, 1, 0);
    CALL(list, LB_GETCOUNT, 0, 0);
    DestroyWindow(list);
    Put("-- items with data in a list of texts");
    list = CreateWindowExW(0, TEXT("ListBox"), TEXT(""), WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, parent, (HMENU)24,
                           instance, NULL);
    NameWindow(list, "texts");
    SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)TEXT("a"));
    SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)TEXT("b"));
    SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)TEXT("c"));
    // Data is dropped in three ways: "a" goes without any, "b" with 9 by deletion, "c" with 8 and
    // "d" with 7 by the reset, and "e" with 6 when the window is destroyed.
    SendMessageW(list, LB_SETITEMDATA, 1, 9);
    SendMessageW(list, LB_SETITEMDATA, 2, 8);
    CALL(list, LB_DELETESTRING, 0, 0);
    CALL(list, LB_DELETESTRING, 0, 0);
    SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)TEXT("d"));
    SendMessageW(list, LB_SETITEMDATA, 1, 7);
    CALL(list, LB_RESETCONTENT, 0, 0);
    SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)TEXT("e"));
    SendMessageW(list, LB_SETITEMDATA, 0, 6);
    Put("destroy");
    DestroyWindow(list);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\listbox.txt"));
    HWND parent = CreateControlOwner(instance);
    Single(parent, instance);
    Sorted(parent, instance);
    Itself(parent, instance);
    Multiple(parent, instance, LBS_MULTIPLESEL, "multiple");
    Multiple(parent, instance, LBS_EXTENDEDSEL, "extended");
    OwnerDrawn(parent, instance);
    Unselectable(parent, instance);
    // The transcript stays open through this and Pump, so that what they set off can still be
    // written.
    DestroyWindow(parent);
    Pump();
    CloseTranscript();
    return 0;
}
