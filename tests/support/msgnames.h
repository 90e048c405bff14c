// msgnames.h: the names of window messages and of WM_NOTIFY codes, from the
// numbers of whichever Win32 headers the including program compiles
// against (the device's or the Windows SDK's). Plain C++ on windows.h and
// commctrl.h, so that device programs, Windows programs and the tests share
// one table.
#ifndef CE_MSGNAMES_H
#define CE_MSGNAMES_H

#define CE_MESSAGE_NAMES(X)                                                                                            \
    X(WM_NULL)                                                                                                         \
    X(WM_CREATE) X(WM_DESTROY) X(WM_MOVE) X(WM_SIZE) X(WM_ACTIVATE) X(WM_SETFOCUS) X(WM_KILLFOCUS) X(WM_ENABLE)        \
        X(WM_SETREDRAW) X(WM_SETTEXT) X(WM_GETTEXT) X(WM_GETTEXTLENGTH) X(WM_PAINT) X(WM_CLOSE) X(WM_QUIT)             \
            X(WM_ERASEBKGND) X(WM_SYSCOLORCHANGE) X(WM_SHOWWINDOW) X(WM_SETTINGCHANGE) X(WM_CANCELMODE)                \
                X(WM_SETCURSOR) X(WM_WINDOWPOSCHANGING) X(WM_WINDOWPOSCHANGED) X(WM_COPYDATA) X(WM_NOTIFY) X(WM_HELP)  \
                    X(WM_STYLECHANGING) X(WM_STYLECHANGED) X(WM_SETFONT) X(WM_GETFONT) X(WM_NCCREATE) X(WM_NCDESTROY)  \
                        X(WM_GETDLGCODE) X(WM_KEYDOWN) X(WM_KEYUP) X(WM_CHAR) X(WM_SYSKEYDOWN) X(WM_SYSKEYUP)          \
                            X(WM_SYSCHAR) X(WM_INITDIALOG) X(WM_COMMAND) X(WM_SYSCOMMAND) X(WM_TIMER) X(WM_HSCROLL)    \
                                X(WM_VSCROLL) X(WM_INITMENUPOPUP) X(WM_MENUSELECT) X(WM_ENTERIDLE)                     \
                                    X(WM_CTLCOLORMSGBOX) X(WM_CTLCOLOREDIT) X(WM_CTLCOLORLISTBOX) X(WM_CTLCOLORBTN)    \
                                        X(WM_CTLCOLORDLG) X(WM_CTLCOLORSCROLLBAR) X(WM_CTLCOLORSTATIC) X(WM_MOUSEMOVE) \
                                            X(WM_LBUTTONDOWN) X(WM_LBUTTONUP) X(WM_LBUTTONDBLCLK) X(WM_RBUTTONDOWN)    \
                                                X(WM_RBUTTONUP) X(WM_RBUTTONDBLCLK) X(WM_PARENTNOTIFY) X(DM_GETDEFID)  \
                                                    X(DM_SETDEFID)

#define CE_NOTIFY_NAMES(X)                                                                                            \
    X(NM_CLICK)                                                                                                       \
    X(NM_DBLCLK) X(NM_RETURN) X(NM_SETFOCUS) X(NM_KILLFOCUS) X(LVN_ITEMCHANGING) X(LVN_ITEMCHANGED) X(LVN_INSERTITEM) \
        X(LVN_DELETEITEM) X(LVN_DELETEALLITEMS) X(TVN_SELCHANGINGW) X(TVN_SELCHANGEDW) X(TVN_ITEMEXPANDINGW)          \
            X(TVN_ITEMEXPANDEDW) X(TVN_DELETEITEMW)

struct CeNamedNumber {
    unsigned number;
    const char* name;
};

#define CE_NAMED_NUMBER(n) {(unsigned)(n), #n},

// "WM_SIZE", "WM_USER+3", "WM_APP+7", or the number in hex ("0x0093").
static inline const char* MessageName(unsigned message) {
    static const CeNamedNumber names[] = {CE_MESSAGE_NAMES(CE_NAMED_NUMBER)};
    static char other[16];
    // The dialog messages are WM_USER and WM_USER+1: their own names are
    // used only where they are asked for by name.
    for (const CeNamedNumber& n : names)
        if (n.number == message && n.number != 0x400 && n.number != 0x401) return n.name;
    unsigned base = message >= 0x8000 && message < 0xC000 ? 0x8000 : message >= 0x400 && message < 0x8000 ? 0x400 : 0;
    const char* prefix = base == 0x8000 ? "WM_APP+" : base == 0x400 ? "WM_USER+" : "0x";
    unsigned value = base ? message - base : message;
    int at = 0;
    for (const char* p = prefix; *p; p++) other[at++] = *p;
    char digits[12];
    int n = 0;
    do {
        unsigned d = base ? value % 10 : value % 16;
        digits[n++] = (char)(d < 10 ? '0' + d : 'a' + d - 10);
        value = base ? value / 10 : value / 16;
    } while (value != 0);
    if (!base)
        while (n < 4) digits[n++] = '0';
    while (n > 0) other[at++] = digits[--n];
    other[at] = 0;
    return other;
}

// "TVN_SELCHANGEDW", or "notify" for a code this table does not know.
static inline const char* NotifyName(unsigned code) {
    static const CeNamedNumber names[] = {CE_NOTIFY_NAMES(CE_NAMED_NUMBER)};
    for (const CeNamedNumber& n : names)
        if (n.number == code) return n.name;
    return "notify";
}

#endif
