// edit.cpp: the EDIT control: its defaults, the selection (EM_SETSEL and
// EM_GETSEL with the values beyond the text), EM_REPLACESEL, characters
// and keys at the caret, the limit and EN_MAXTEXT, password characters,
// ES_NUMBER, ES_UPPERCASE and ES_LOWERCASE, read-only, the modified flag,
// undo, a multiline control's lines, scrolling and wrapping, and what the parent
// hears (EN_ notifications) for each.
#include "probe.h"

// Counts EN_MAXTEXT in place of the transcript's line for each
// notification, where how many come depends on the font's widths.
static bool gQuiet;
// Parent adds to this only while gQuiet is set. Wrapping zeroes it before typing and then compares
// it with how many characters were refused.
static int gMaxText;

// A WM_COMMAND with a nonzero lParam comes from a control: lParam is its handle and the high word
// of wParam the notification code. A menu's command has lParam 0 and is left out. Everything goes
// on to DefWindowProcW, logged or not.
static LRESULT CALLBACK Parent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && lParam != 0 && gQuiet)
        gMaxText += HIWORD(wParam) == EN_MAXTEXT;
    else if (msg == WM_COMMAND && lParam != 0)
        Put("  parent: code %x from %w", (unsigned)HIWORD(wParam), (HWND)lParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The parent of the edits made here. WinMain creates it before the first section and destroys it
// after the last, so Make must not run outside that span.
static HWND gParent;

// Makes an empty edit of a fixed width of 150, named for the transcript once it exists. The caller
// destroys it, so that each section starts from a control with no history.
static HWND Make(const char* name, DWORD style, int height) {
    // For a child window the menu argument is the control's id. They all share 100, since Parent
    // tells them apart by handle and not by id.
    HWND e = CreateWindowExW(0, TEXT("EDIT"), TEXT(""), WS_CHILD | WS_VISIBLE | style, 10, 10, 150, height, gParent,
                             (HMENU)(INT_PTR)100, GetModuleHandleW(NULL), NULL);
    NameWindow(e, name);
    return e;
}

// The text and the selection.
static void Show(HWND e, const char* what) {
    // Holds 127 characters and the terminator; GetWindowTextW cuts a longer text there without an
    // error.
    WCHAR text[128];
    GetWindowTextW(e, text, 128);
    DWORD s = 0, f = 0;
    // EM_GETSEL answers twice: in full through the two pointers, and packed into the result with
    // the start in the low word and the end in the high one. A selection of 0-5 packs as 50000 in
    // hex, so the line shows both forms side by side.
    LRESULT r = SendMessageW(e, EM_GETSEL, (WPARAM)&s, (LPARAM)&f);
    Put("  %s: \"%S\" sel %u-%u (%x)", what, text, (unsigned)s, (unsigned)f, (unsigned)r);
}

// Each WM_CHAR is sent straight to the control and handled before the next, with no key messages
// around it. The cast through unsigned char keeps a character above 127 from turning into a
// negative number.
static void Chars(HWND e, const char* s) {
    for (; *s; s++) SendMessageW(e, WM_CHAR, (WPARAM)(unsigned char)*s, 1);
}

// Sent past the message loop, so no TranslateMessage turns the key into a WM_CHAR: what is seen is
// the control's answer to the key alone. In the WM_KEYUP the two top bits say that the key was
// down and is being released; the 1 is the repeat count.
static void Key(HWND e, WPARAM vk) {
    SendMessageW(e, WM_KEYDOWN, vk, 1);
    SendMessageW(e, WM_KEYUP, vk, 0xC0000001);
}

static void Defaults(void) {
    static const struct {
        const char* name;
        DWORD style;
    } kinds[] = {{"single", ES_AUTOHSCROLL},
                 {"password", ES_AUTOHSCROLL | ES_PASSWORD},
                 {"multiline", ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL},
                 {"multiline password", ES_MULTILINE | ES_PASSWORD}};
    // Each kind gets a control of its own, and its answers are read before the limit messages
    // below change them.
    for (const auto& k : kinds) {
        HWND e = Make(k.name, k.style, 40);
        Put("-- defaults of %s", k.name);
        Put("  limit %u password %x lines %d first %d", (unsigned)SendMessageW(e, EM_GETLIMITTEXT, 0, 0),
            (unsigned)SendMessageW(e, EM_GETPASSWORDCHAR, 0, 0), (int)SendMessageW(e, EM_GETLINECOUNT, 0, 0),
            (int)SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0));
        // The message a dialog would be asking about. WM_GETDLGCODE is sent once without it and
        // once with it, to show whether the answer depends on the key.
        MSG m = {e, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
        Put("  WM_GETDLGCODE %x, with a Tab %x", (unsigned)SendMessageW(e, WM_GETDLGCODE, 0, 0),
            (unsigned)SendMessageW(e, WM_GETDLGCODE, VK_TAB, (LPARAM)&m));
        Put("  modified %d can undo %d", (int)SendMessageW(e, EM_GETMODIFY, 0, 0),
            (int)SendMessageW(e, EM_CANUNDO, 0, 0));
        Show(e, "empty");
        // Zero asks for the control's own maximum, not for a limit of no characters, so the answer
        // is large and written in hex.
        SendMessageW(e, EM_LIMITTEXT, 0, 0);
        Put("  EM_LIMITTEXT 0: limit %x", (unsigned)SendMessageW(e, EM_GETLIMITTEXT, 0, 0));
        // EM_SETLIMITTEXT is a second name for the same message number as EM_LIMITTEXT.
        SendMessageW(e, EM_SETLIMITTEXT, 12, 0);
        Put("  EM_SETLIMITTEXT 12: limit %u", (unsigned)SendMessageW(e, EM_GETLIMITTEXT, 0, 0));
        DestroyWindow(e);
    }
}

static void Selection(void) {
    Put("-- selection");
    HWND e = Make("sel", ES_AUTOHSCROLL, 20);
    SetWindowTextW(e, TEXT("hello world"));
    Show(e, "after WM_SETTEXT");
    // Start and end, run in this order on the 11 characters of "hello world". An end of -1 means
    // the end of the text, so 6,-1 covers 6-11; a start of -1 drops the selection, so those cases
    // depend on what the case before them left. The others try a reversed pair, positions past the
    // text, an empty range and another negative start.
    static const int cases[][2] = {{0, 5}, {6, -1}, {-1, 0}, {8, 3}, {-1, 4}, {100, 200}, {3, 3}, {-2, 4}, {0, -1}};
    for (const auto& c : cases) {
        SendMessageW(e, EM_SETSEL, (WPARAM)c[0], (LPARAM)c[1]);
        Put("  EM_SETSEL %d,%d", c[0], c[1]);
        Show(e, "   ");
    }
    SendMessageW(e, EM_SETSEL, 0, 5);
    SendMessageW(e, EM_REPLACESEL, TRUE, (LPARAM)TEXT("HOWDY"));
    Show(e, "EM_REPLACESEL over 0-5");
    // An empty selection turns EM_REPLACESEL into an insertion. HOWDY is as long as the word it
    // replaced, so 5 is still the place before the space.
    SendMessageW(e, EM_SETSEL, 5, 5);
    SendMessageW(e, EM_REPLACESEL, FALSE, (LPARAM)TEXT(","));
    Show(e, "EM_REPLACESEL at 5");
    SendMessageW(e, EM_SETSEL, 0, 0);
    SendMessageW(e, EM_REPLACESEL, FALSE, (LPARAM)TEXT(""));
    Show(e, "EM_REPLACESEL of nothing with nothing");
    Put("  modified %d", (int)SendMessageW(e, EM_GETMODIFY, 0, 0));
    // The control has been edited by now, so the next line shows whether a new text resets the
    // modified flag and the undo state.
    SetWindowTextW(e, TEXT("again"));
    Put("  after WM_SETTEXT modified %d can undo %d", (int)SendMessageW(e, EM_GETMODIFY, 0, 0),
        (int)SendMessageW(e, EM_CANUNDO, 0, 0));
    DestroyWindow(e);
}

// One step at the caret: the selection set first (from -1: left as it is),
// the characters typed or the key pressed, and what the step is.
static const struct {
    int from, to;
    const char* chars;
    WPARAM key;
    const char* what;
} kTyping[] = {
    {3, 3, "XY", 0, "typed XY at 3"},
    {-1, 0, "\b", 0, "Backspace"},
    {1, 3, "\b", 0, "Backspace over 1-3"},
    {0, 0, "\b", 0, "Backspace at 0"},
    {-1, 0, NULL, VK_DELETE, "Delete at 0"},
    {1, 3, NULL, VK_DELETE, "Delete over 1-3"},
};
// As in kTyping, a from of -1 starts where the row before left the caret, and to is then ignored,
// so the rows can't be reordered freely: Right from 4 gives 5, and the Left after it 4 again. The
// last two rows select the same range from opposite ends, to show which end the caret goes to.
static const struct {
    int from, to;
    WPARAM key;
    const char* what;
} kMoves[] = {
    {4, 4, VK_RIGHT, "Right"},
    {-1, 0, VK_LEFT, "Left"},
    {-1, 0, VK_END, "End"},
    {-1, 0, VK_HOME, "Home"},
    {-1, 0, VK_LEFT, "Left at 0"},
    {-1, 0, VK_DOWN, "Down in a single line"},
    {-1, 0, VK_UP, "Up in a single line"},
    {2, 6, VK_RIGHT, "Right from the selection 2-6"},
    {6, 2, VK_LEFT, "Left from the selection 6-2"},
};

static void Typing(void) {
    Put("-- typing and keys at the caret");
    HWND e = Make("typing", ES_AUTOHSCROLL, 20);
    SetWindowTextW(e, TEXT("abcdef"));
    // The rows build on each other. From abcdef, XY at 3 gives abcXYdef, Backspace abcXdef,
    // Backspace over 1-3 aXdef; Backspace at 0 has nothing before it; Delete at 0 gives Xdef, and
    // Delete over 1-3 leaves Xf.
    for (const auto& t : kTyping) {
        if (t.from != -1) SendMessageW(e, EM_SETSEL, (WPARAM)t.from, (LPARAM)t.to);
        if (t.chars) Chars(e, t.chars);
        if (t.key) Key(e, t.key);
        Show(e, t.what);
    }
    // With this text a caret at n stands just before the digit n, which makes the positions below
    // easy to read.
    SetWindowTextW(e, TEXT("0123456789"));
    for (const auto& m : kMoves) {
        if (m.from != -1) SendMessageW(e, EM_SETSEL, (WPARAM)m.from, (LPARAM)m.to);
        Key(e, m.key);
        Show(e, m.what);
    }
    Chars(e, "\r\t");
    Show(e, "Enter and Tab in a single line");
    SendMessageW(e, EM_SETSEL, 0, -1);
    Chars(e, "z");
    Show(e, "typed over the whole text");
    DestroyWindow(e);
}

static void Limit(void) {
    Put("-- the limit");
    HWND e = Make("limited", ES_AUTOHSCROLL, 20);
    // The limit holds for what is typed: of the seven characters below five fit, and each one
    // refused should reach the parent as EN_MAXTEXT.
    SendMessageW(e, EM_LIMITTEXT, 5, 0);
    Chars(e, "abcdefg");
    Show(e, "typed 7 into 5");
    // Replacing two of five characters leaves room for two, and four are offered: the result shows
    // whether a part goes in or nothing does.
    SendMessageW(e, EM_SETSEL, 1, 3);
    SendMessageW(e, EM_REPLACESEL, TRUE, (LPARAM)TEXT("1234"));
    Show(e, "EM_REPLACESEL 4 over 2");
    // Sixteen characters, well past the limit of five. The positions 16 below are the end of this
    // text and have to change with it.
    SetWindowTextW(e, TEXT("longer than five"));
    Show(e, "WM_SETTEXT past the limit");
    SendMessageW(e, EM_SETSEL, 16, 16);
    Chars(e, "x");
    Show(e, "typed past the limit");
    SendMessageW(e, EM_SETSEL, 0, 16);
    Chars(e, "x");
    Show(e, "typed over the whole text");
    // Eight characters over a limit of five. Backspace leaves seven, still too many, which shows
    // that removing is allowed above the limit. Typing over 0-5 then gives 7 - 5 + 1 = 3
    // characters, within it.
    SetWindowTextW(e, TEXT("abcdefgh"));
    SendMessageW(e, EM_SETSEL, 8, 8);
    Chars(e, "\b");
    Show(e, "Backspace above the limit");
    SendMessageW(e, EM_SETSEL, 0, 5);
    Chars(e, "z");
    Show(e, "typed over 0-5, which brings it within");
    // A caret with nothing selected: shows whether WM_CLEAR leaves the next character alone, where
    // the Delete key would remove it.
    SendMessageW(e, EM_SETSEL, 1, 1);
    SendMessageW(e, WM_CLEAR, 0, 0);
    Show(e, "WM_CLEAR of no selection");
    DestroyWindow(e);
}

static void Styles(void) {
    Put("-- password characters");
    HWND e = Make("secret", ES_AUTOHSCROLL | ES_PASSWORD, 20);
    // The password character and the ES_PASSWORD style bit are read separately, after setting a
    // character and after clearing it, to show whether one follows the other.
    SendMessageW(e, EM_SETPASSWORDCHAR, '#', 0);
    Put("  EM_SETPASSWORDCHAR #: %x, ES_PASSWORD %d", (unsigned)SendMessageW(e, EM_GETPASSWORDCHAR, 0, 0),
        (GetWindowLongW(e, GWL_STYLE) & ES_PASSWORD) != 0);
    SendMessageW(e, EM_SETPASSWORDCHAR, 0, 0);
    Put("  EM_SETPASSWORDCHAR 0: %x, ES_PASSWORD %d", (unsigned)SendMessageW(e, EM_GETPASSWORDCHAR, 0, 0),
        (GetWindowLongW(e, GWL_STYLE) & ES_PASSWORD) != 0);
    Chars(e, "pw");
    Show(e, "typed");
    DestroyWindow(e);
    HWND plain = Make("plain", ES_AUTOHSCROLL, 20);
    // The same question the other way round: the control is made without ES_PASSWORD and given a
    // character later.
    SendMessageW(plain, EM_SETPASSWORDCHAR, '*', 0);
    Put("  a plain edit given *: %x, ES_PASSWORD %d", (unsigned)SendMessageW(plain, EM_GETPASSWORDCHAR, 0, 0),
        (GetWindowLongW(plain, GWL_STYLE) & ES_PASSWORD) != 0);
    DestroyWindow(plain);

    Put("-- ES_NUMBER, ES_UPPERCASE, ES_LOWERCASE");
    HWND n = Make("number", ES_AUTOHSCROLL | ES_NUMBER, 20);
    // The characters arrive one by one, so each is taken or refused by itself. EM_REPLACESEL after
    // them brings in a letter and a digit without typing, to show whether the style filters that
    // too.
    Chars(n, "1a2-3 ");
    Show(n, "typed 1a2-3 and a space");
    SendMessageW(n, EM_REPLACESEL, FALSE, (LPARAM)TEXT("x9"));
    Show(n, "EM_REPLACESEL x9");
    DestroyWindow(n);
    HWND up = Make("upper", ES_AUTOHSCROLL | ES_UPPERCASE, 20);
    Chars(up, "aBc");
    Show(up, "typed aBc");
    SetWindowTextW(up, TEXT("set text"));
    Show(up, "WM_SETTEXT");
    // No selection is set first, so this goes in wherever WM_SETTEXT left the caret.
    SendMessageW(up, EM_REPLACESEL, FALSE, (LPARAM)TEXT("rep"));
    Show(up, "EM_REPLACESEL");
    DestroyWindow(up);
    // Make creates its controls empty. This one is created directly because its text has to come
    // in with the creation itself, the one way not covered by typing, WM_SETTEXT and
    // EM_REPLACESEL.
    HWND made = CreateWindowExW(0, TEXT("EDIT"), TEXT("MiXed"), WS_CHILD | WS_VISIBLE | ES_UPPERCASE, 10, 10, 150, 20,
                                gParent, (HMENU)(INT_PTR)100, GetModuleHandleW(NULL), NULL);
    NameWindow(made, "made upper");
    Show(made, "created with MiXed");
    Put("  modified %d", (int)SendMessageW(made, EM_GETMODIFY, 0, 0));
    DestroyWindow(made);
    HWND low = Make("lower", ES_AUTOHSCROLL | ES_LOWERCASE, 20);
    Chars(low, "AbC");
    Show(low, "typed AbC");
    DestroyWindow(low);

    Put("-- read-only");
    HWND ro = Make("read-only", ES_AUTOHSCROLL, 20);
    SetWindowTextW(ro, TEXT("fixed"));
    // Kept in a variable before the Put, because C++ doesn't fix the order in which arguments are
    // evaluated: the style might otherwise be read before the message is sent.
    int set = (int)SendMessageW(ro, EM_SETREADONLY, TRUE, 0);
    Put("  EM_SETREADONLY TRUE: %d, ES_READONLY %d", set, (GetWindowLongW(ro, GWL_STYLE) & ES_READONLY) != 0);
    // At the end of the text both the character and the Backspace would have an effect if they
    // were let through.
    SendMessageW(ro, EM_SETSEL, 5, 5);
    Chars(ro, "x\b");
    Show(ro, "typed x and Backspace");
    SendMessageW(ro, EM_SETSEL, 0, 2);
    Key(ro, VK_DELETE);
    SendMessageW(ro, WM_CLEAR, 0, 0);
    Show(ro, "Delete and WM_CLEAR");
    // The selection is still 0-2, but this is the program's change and not the user's. If it is
    // taken, "fixed" becomes "Fxed".
    SendMessageW(ro, EM_REPLACESEL, FALSE, (LPARAM)TEXT("F"));
    Show(ro, "EM_REPLACESEL");
    Put("  WM_GETDLGCODE %x", (unsigned)SendMessageW(ro, WM_GETDLGCODE, 0, 0));
    set = (int)SendMessageW(ro, EM_SETREADONLY, FALSE, 0);
    Put("  EM_SETREADONLY FALSE: %d, ES_READONLY %d", set, (GetWindowLongW(ro, GWL_STYLE) & ES_READONLY) != 0);
    DestroyWindow(ro);
}

// One control goes through all the steps, and each relies on the text and the undo state that the
// step before left.
static void Undo(void) {
    Put("-- modified and undo");
    HWND e = Make("undo", ES_AUTOHSCROLL, 20);
    SetWindowTextW(e, TEXT("start"));
    SendMessageW(e, EM_SETSEL, 5, 5);
    Chars(e, "abc");
    Put("  typed: modified %d can undo %d", (int)SendMessageW(e, EM_GETMODIFY, 0, 0),
        (int)SendMessageW(e, EM_CANUNDO, 0, 0));
    Put("  EM_UNDO %d", (int)SendMessageW(e, EM_UNDO, 0, 0));
    Show(e, "undone");
    // The control keeps one level of undo, and undoing is itself undoable, so a second EM_UNDO
    // brings the typed characters back.
    Put("  EM_UNDO again %d", (int)SendMessageW(e, EM_UNDO, 0, 0));
    Show(e, "redone");
    // From "startabc" this leaves "abc", and WM_UNDO, the other message for the same action,
    // should bring "start" back.
    SendMessageW(e, EM_SETSEL, 0, 5);
    Chars(e, "\b");
    Show(e, "deleted 0-5");
    SendMessageW(e, WM_UNDO, 0, 0);
    Show(e, "WM_UNDO");
    SendMessageW(e, EM_EMPTYUNDOBUFFER, 0, 0);
    Put("  EM_EMPTYUNDOBUFFER: can undo %d", (int)SendMessageW(e, EM_CANUNDO, 0, 0));
    // The undo buffer was emptied just above, so whatever EM_CANUNDO answers next comes from this
    // replacement and not from an earlier edit.
    SendMessageW(e, EM_SETSEL, 0, 2);
    SendMessageW(e, EM_REPLACESEL, FALSE, (LPARAM)TEXT("no undo"));
    Put("  EM_REPLACESEL without undo: can undo %d", (int)SendMessageW(e, EM_CANUNDO, 0, 0));
    SendMessageW(e, EM_REPLACESEL, TRUE, (LPARAM)TEXT("+"));
    Put("  EM_REPLACESEL with undo: can undo %d", (int)SendMessageW(e, EM_CANUNDO, 0, 0));
    SendMessageW(e, EM_UNDO, 0, 0);
    Show(e, "undone");
    SendMessageW(e, EM_SETMODIFY, FALSE, 0);
    Put("  EM_SETMODIFY FALSE: modified %d", (int)SendMessageW(e, EM_GETMODIFY, 0, 0));
    DestroyWindow(e);
}

static void Lines(void) {
    Put("-- a multiline control's lines");
    HWND e = Make("lines", ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, 120);
    // The lines start at 0, 5, 10 and 12, since each break takes two positions; the third is empty
    // and the whole is 16 characters long. The positions used below follow from this.
    SetWindowTextW(e, TEXT("one\r\ntwo\r\n\r\nfour"));
    Put("  lines %d", (int)SendMessageW(e, EM_GETLINECOUNT, 0, 0));
    // Runs from one below the first line to one past the last; EM_LINEINDEX takes -1 as the line
    // with the caret.
    for (int i = -1; i <= 4; i++) {
        WCHAR buf[16];
        ZeroMemory(buf, sizeof(buf));
        // EM_GETLINE reads the buffer's size from its first word and adds no terminator. Giving 15
        // of the 16 zeroed characters keeps a zero at the end. When nothing is copied the 15 may
        // still be there, so the text is written only if n is above 0.
        buf[0] = 15;
        LRESULT n = SendMessageW(e, EM_GETLINE, (WPARAM)i, (LPARAM)buf);
        Put("  line %d: index %d, EM_GETLINE %d \"%S\"", i, (int)SendMessageW(e, EM_LINEINDEX, (WPARAM)i, 0), (int)n,
            n > 0 ? buf : TEXT(""));
    }
    static const int chars[] = {0, 3, 4, 5, 9, 10, 11, 14, 99};
    for (int c : chars)
        Put("  char %d: line %d, line length %d", c, (int)SendMessageW(e, EM_LINEFROMCHAR, (WPARAM)c, 0),
            (int)SendMessageW(e, EM_LINELENGTH, (WPARAM)c, 0));
    WCHAR small[4];
    ZeroMemory(small, sizeof(small));
    small[0] = 2;
    Put("  EM_GETLINE 3 into 2: %d", (int)SendMessageW(e, EM_GETLINE, 3, (LPARAM)small));
    small[0] = 0;
    Put("  EM_GETLINE 3 into 0: %d", (int)SendMessageW(e, EM_GETLINE, 3, (LPARAM)small));
    // From inside "two" to inside "four". With -1, EM_LINELENGTH counts the unselected characters
    // of the lines the selection touches: "t" before it and "our" after it, 4 in all.
    SendMessageW(e, EM_SETSEL, 6, 13);
    Put("  selection 6-13: line %d, index %d, unselected %d", (int)SendMessageW(e, EM_LINEFROMCHAR, (WPARAM)-1, 0),
        (int)SendMessageW(e, EM_LINEINDEX, (WPARAM)-1, 0), (int)SendMessageW(e, EM_LINELENGTH, (WPARAM)-1, 0));
    // Position 2 is in the first line. The third line is empty, so the second Down can land only
    // at 10.
    SendMessageW(e, EM_SETSEL, 2, 2);
    Key(e, VK_DOWN);
    Show(e, "Down from 2");
    Key(e, VK_DOWN);
    Show(e, "Down again");
    Key(e, VK_END);
    Key(e, VK_UP);
    Show(e, "End and Up");
    // A break is two characters of text but one step for the caret: from 5, the start of the
    // second line, Left goes to 3 and Right back to 5.
    Key(e, VK_LEFT);
    Show(e, "Left over a line's end");
    Key(e, VK_RIGHT);
    Show(e, "Right over it");
    // The control has no ES_WANTRETURN, but its parent is no dialog. A break at 3 makes five lines
    // out of four, and the one Backspace after it must remove both of its characters to restore
    // the text.
    SendMessageW(e, EM_SETSEL, 3, 3);
    Chars(e, "\r");
    Show(e, "Enter outside a dialog");
    Put("  lines %d", (int)SendMessageW(e, EM_GETLINECOUNT, 0, 0));
    Chars(e, "\b");
    Show(e, "Backspace over the new line");
    Chars(e, "\t");
    Show(e, "Tab");
    SetWindowTextW(e, TEXT(""));
    Put("  emptied: lines %d, line length %d", (int)SendMessageW(e, EM_GETLINECOUNT, 0, 0),
        (int)SendMessageW(e, EM_LINELENGTH, 0, 0));
    DestroyWindow(e);

    Put("-- a single line's lines");
    HWND s = Make("single lines", ES_AUTOHSCROLL, 20);
    // A break inside a control that has no lines: four characters, with the b at 3. The line
    // messages show whether it counts as one line or two.
    SetWindowTextW(s, TEXT("a\r\nb"));
    WCHAR buf[16];
    ZeroMemory(buf, sizeof(buf));
    buf[0] = 15;
    LRESULT n = SendMessageW(s, EM_GETLINE, 5, (LPARAM)buf);
    Put("  lines %d, index of 0 %d, of 1 %d, line of 3 %d, length %d, EM_GETLINE 5 %d", 
        (int)SendMessageW(s, EM_GETLINECOUNT, 0, 0), (int)SendMessageW(s, EM_LINEINDEX, 0, 0),
        (int)SendMessageW(s, EM_LINEINDEX, 1, 0), (int)SendMessageW(s, EM_LINEFROMCHAR, 3, 0),
        (int)SendMessageW(s, EM_LINELENGTH, 0, 0), (int)n);
    // Sent before the Put for the same reason as the read-only result in Styles: the two scrolls
    // must happen in this order.
    int scrolled = (int)SendMessageW(s, EM_LINESCROLL, 0, 1);
    Put("  EM_LINESCROLL %d EM_SCROLL %d", scrolled, (int)SendMessageW(s, EM_SCROLL, SB_LINEDOWN, 0));
    SendMessageW(s, EM_SETSEL, 0, -1);
    // Seven characters with both breaks. The length tells whether they were kept (7) or the text
    // was cut at the first one (1).
    SendMessageW(s, EM_REPLACESEL, FALSE, (LPARAM)TEXT("x\r\ny\r\nz"));
    Put("  two line breaks replaced in: lines %d length %d", (int)SendMessageW(s, EM_GETLINECOUNT, 0, 0),
        (int)SendMessageW(s, WM_GETTEXTLENGTH, 0, 0));
    DestroyWindow(s);
}

static void Scrolling(void) {
    Put("-- scrolling twenty lines");
    HWND e = Make("scrolled", ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, 36);
    WCHAR text[200];
    int at = 0;
    // The letters a to t, with a break between them but none after the last, which would add a
    // 21st line. That makes 20 + 19 * 2 = 58 characters and the terminator, well inside the
    // buffer.
    for (int i = 0; i < 20; i++) {
        text[at++] = (WCHAR)('a' + i);
        if (i < 19) {
            text[at++] = '\r';
            text[at++] = '\n';
        }
    }
    text[at] = 0;
    SetWindowTextW(e, text);
    Put("  lines %d first %d", (int)SendMessageW(e, EM_GETLINECOUNT, 0, 0),
        (int)SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0));
    // EM_LINESCROLL moves by a number of lines, not to a line. From 0 this goes to 3, a line down
    // and up returns to 3, and -10 then asks for more than there is above.
    Put("  EM_LINESCROLL 0,3: %d", (int)SendMessageW(e, EM_LINESCROLL, 0, 3));
    Put("  first %d", (int)SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0));
    // The result packs the lines moved into the low word and success into the high one, hence hex:
    // one line down reads 10001.
    Put("  EM_SCROLL SB_LINEDOWN: %x", (unsigned)SendMessageW(e, EM_SCROLL, SB_LINEDOWN, 0));
    Put("  first %d", (int)SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0));
    Put("  EM_SCROLL SB_LINEUP: %x", (unsigned)SendMessageW(e, EM_SCROLL, SB_LINEUP, 0));
    Put("  first %d", (int)SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0));
    Put("  EM_LINESCROLL 0,-10: %d", (int)SendMessageW(e, EM_LINESCROLL, 0, -10));
    Put("  first %d", (int)SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0));
    Put("  EM_SCROLL SB_LINEUP at the top: %x", (unsigned)SendMessageW(e, EM_SCROLL, SB_LINEUP, 0));
    Put("  EM_SCROLL 99: %x", (unsigned)SendMessageW(e, EM_SCROLL, 99, 0));
    DestroyWindow(e);
}

static void Focus(void) {
    Put("-- the focus");
    HWND a = Make("first", ES_AUTOHSCROLL, 20);
    HWND b = Make("second", ES_AUTOHSCROLL, 20);
    SetWindowTextW(a, TEXT("focus"));
    SetFocus(a);
    Show(a, "focused");
    SetFocus(b);
    Show(a, "after the focus left");
    // Moves the focus away while both controls still exist, so that the second one loses it by
    // SetFocus and not by being destroyed.
    SetFocus(gParent);
    DestroyWindow(a);
    DestroyWindow(b);
}

// Where a multiline control without ES_AUTOHSCROLL wraps, and a single line
// without it refuses what does not fit: told by what does not depend on
// the font's widths.
static void Wrapping(void) {
    Put("-- wrapping at the width");
    HWND e = Make("wrap", ES_MULTILINE | WS_BORDER, 100);
    SetWindowTextW(e, TEXT("one two three four five six seven eight nine ten eleven twelve"));
    int count = (int)SendMessageW(e, EM_GETLINECOUNT, 0, 0);
    // Where the second line starts, or -1 if the text did not wrap, which is why second is tested
    // before it is used as an index.
    int second = (int)SendMessageW(e, EM_LINEINDEX, 1, 0), sum = 0;
    // EM_LINELENGTH wants a character position, so each line number goes through EM_LINEINDEX
    // first. Wrapping puts no characters into the text, so the lengths add up to the whole if the
    // spaces at the wraps are counted.
    for (int i = 0; i < count; i++) sum += (int)SendMessageW(e, EM_LINELENGTH, SendMessageW(e, EM_LINEINDEX, i, 0), 0);
    WCHAR text[128];
    GetWindowTextW(e, text, 128);
    Put("  wrapped %d, after a space %d, line lengths add up to the text %d", count > 1,
        second > 0 && text[second - 1] == ' ' && text[second] != ' ', sum == lstrlenW(text));
    Put("  line of the second line's first character %d, of the one before %d",
        (int)SendMessageW(e, EM_LINEFROMCHAR, second, 0), (int)SendMessageW(e, EM_LINEFROMCHAR, second - 1, 0));
    // The end of the first line and the start of the second are the same position here; the
    // caret's own line tells which of them the control takes it for.
    SendMessageW(e, EM_SETSEL, second, second);
    Put("  the caret there: EM_LINEINDEX -1 at it %d", (int)SendMessageW(e, EM_LINEINDEX, (WPARAM)-1, 0) == second);
    WCHAR word[81];
    // Eighty characters without a space, too wide for the control, leave no place to break but
    // between two characters.
    for (int i = 0; i < 80; i++) word[i] = 'x';
    word[80] = 0;
    SetWindowTextW(e, word);
    int first = (int)SendMessageW(e, EM_LINELENGTH, 0, 0);
    Put("  a longer word breaks by characters %d", SendMessageW(e, EM_GETLINECOUNT, 0, 0) > 1 && first > 0 && first < 80);
    DestroyWindow(e);

    e = Make("narrow", WS_BORDER, 24);
    // How many characters fit depends on the font, so the notifications are counted and not
    // written. They arrive during SendMessageW, so the count is complete when the loop ends.
    gQuiet = true;
    gMaxText = 0;
    for (int i = 0; i < 60; i++) SendMessageW(e, WM_CHAR, 'W', 1);
    gQuiet = false;
    int kept = GetWindowTextLengthW(e);
    // If 8 of the 60 were kept, there must have been 52 EN_MAXTEXT.
    Put("  a single line kept some %d, not all %d, EN_MAXTEXT for each refused %d", kept > 0, kept < 60,
        gMaxText == 60 - kept);
    SetWindowTextW(e, TEXT("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"));
    Put("  WM_SETTEXT sets it all: %d", GetWindowTextLengthW(e));
    DestroyWindow(e);
}

// The transcript is opened before anything can write to it, and the parent exists before the
// sections that need it. Each section destroys its controls, so none depends on another's; their
// order here is the order in the transcript.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\edit.txt"));
    WNDCLASSW wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = Parent;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("EditParent");
    RegisterClassW(&wc);
    gParent = CreateWindowExW(0, TEXT("EditParent"), TEXT("parent"), WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, NULL,
                              NULL, instance, NULL);
    NameWindow(gParent, "parent");
    SetForegroundWindow(gParent);
    Pump();
    Defaults();
    Selection();
    Typing();
    Limit();
    Styles();
    Undo();
    Lines();
    Scrolling();
    Wrapping();
    Focus();
    DestroyWindow(gParent);
    Pump();
    CloseTranscript();
    return 0;
}
