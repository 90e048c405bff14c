// msgnames.h: the names of window messages, of the control messages that
// share numbers in the WM_USER range (dialog, list view and tree view
// messages, named only for their own class) and of WM_NOTIFY codes. Plain
// C++ on the numbers alone: include winuser.rh and commctrl.rh (the
// device's, or windows.h and commctrl.h of the Windows SDK) first, so that
// the device, cectl, device programs, Windows programs and the tests share
// one table.
#ifndef CE_MSGNAMES_H
#define CE_MSGNAMES_H

// clang-format off
#define CE_MESSAGE_NAMES(X)                                                                                    \
    X(WM_NULL) X(WM_CREATE) X(WM_DESTROY) X(WM_MOVE) X(WM_SIZE) X(WM_ACTIVATE) X(WM_SETFOCUS) X(WM_KILLFOCUS)  \
    X(WM_ENABLE) X(WM_SETREDRAW) X(WM_SETTEXT) X(WM_GETTEXT) X(WM_GETTEXTLENGTH) X(WM_PAINT) X(WM_CLOSE)       \
    X(WM_QUIT) X(WM_ERASEBKGND) X(WM_SYSCOLORCHANGE) X(WM_SHOWWINDOW) X(WM_SETTINGCHANGE) X(WM_CANCELMODE)     \
    X(WM_SETCURSOR) X(WM_GETMINMAXINFO) X(WM_DRAWITEM) X(WM_MEASUREITEM) X(WM_DELETEITEM) X(WM_COMPAREITEM)    \
    X(WM_WINDOWPOSCHANGING) X(WM_WINDOWPOSCHANGED) X(WM_COPYDATA) X(WM_NOTIFY) X(WM_HELP)                      \
    X(WM_STYLECHANGING) X(WM_STYLECHANGED) X(WM_SETFONT) X(WM_GETFONT) X(WM_NCCREATE) X(WM_NCDESTROY)          \
    X(WM_NCCALCSIZE)                                                                                           \
    X(WM_GETDLGCODE) X(WM_KEYDOWN) X(WM_KEYUP) X(WM_CHAR) X(WM_SYSKEYDOWN) X(WM_SYSKEYUP) X(WM_SYSCHAR)        \
    X(WM_INITDIALOG) X(WM_COMMAND) X(WM_SYSCOMMAND) X(WM_TIMER) X(WM_HSCROLL) X(WM_VSCROLL)                    \
    X(WM_INITMENUPOPUP) X(WM_MENUSELECT) X(WM_ENTERIDLE) X(WM_CTLCOLORMSGBOX) X(WM_CTLCOLOREDIT)               \
    X(WM_CTLCOLORLISTBOX) X(WM_CTLCOLORBTN) X(WM_CTLCOLORDLG) X(WM_CTLCOLORSCROLLBAR) X(WM_CTLCOLORSTATIC)     \
    X(WM_MOUSEMOVE) X(WM_LBUTTONDOWN) X(WM_LBUTTONUP) X(WM_LBUTTONDBLCLK) X(WM_RBUTTONDOWN) X(WM_RBUTTONUP)    \
    X(WM_RBUTTONDBLCLK) X(WM_PARENTNOTIFY) X(WM_CAPTURECHANGED)                                                \
    X(EM_GETSEL) X(EM_SETSEL) X(EM_GETRECT) X(EM_SETRECT) X(EM_REPLACESEL) X(EM_GETLINE) X(EM_LIMITTEXT)       \
    X(EM_SETREADONLY) X(EM_SCROLL) X(EM_LINESCROLL) X(EM_SCROLLCARET) X(EM_GETMODIFY) X(EM_SETMODIFY)         \
    X(EM_GETLINECOUNT) X(EM_LINEINDEX) X(EM_LINELENGTH) X(EM_CANUNDO) X(EM_UNDO) X(EM_LINEFROMCHAR)            \
    X(EM_SETPASSWORDCHAR) X(EM_EMPTYUNDOBUFFER) X(EM_GETFIRSTVISIBLELINE) X(EM_GETPASSWORDCHAR)                \
    X(EM_GETLIMITTEXT) X(EM_POSFROMCHAR) X(EM_CHARFROMPOS) X(WM_CUT) X(WM_COPY) X(WM_PASTE) X(WM_CLEAR)        \
    X(WM_UNDO) X(WM_NEXTDLGCTL)                                                                                \
    X(BM_GETCHECK) X(BM_SETCHECK) X(BM_GETSTATE) X(BM_SETSTATE) X(BM_SETSTYLE) X(BM_CLICK)                     \
    X(STM_SETICON) X(STM_GETICON) X(STM_SETIMAGE) X(STM_GETIMAGE)                                             \
    X(LB_ADDSTRING) X(LB_INSERTSTRING) X(LB_DELETESTRING) X(LB_SELITEMRANGEEX) X(LB_RESETCONTENT) X(LB_SETSEL) \
    X(LB_SETCURSEL) X(LB_GETSEL) X(LB_GETCURSEL) X(LB_GETTEXT) X(LB_GETTEXTLEN) X(LB_GETCOUNT)                 \
    X(LB_SELECTSTRING) X(LB_GETTOPINDEX) X(LB_FINDSTRING) X(LB_GETSELCOUNT) X(LB_GETSELITEMS)                  \
    X(LB_SETTABSTOPS) X(LB_GETHORIZONTALEXTENT) X(LB_SETHORIZONTALEXTENT) X(LB_SETCOLUMNWIDTH)                 \
    X(LB_SETTOPINDEX) X(LB_GETITEMRECT) X(LB_GETITEMDATA) X(LB_SETITEMDATA) X(LB_SELITEMRANGE)                 \
    X(LB_SETANCHORINDEX) X(LB_GETANCHORINDEX) X(LB_SETCARETINDEX) X(LB_GETCARETINDEX) X(LB_SETITEMHEIGHT)      \
    X(LB_GETITEMHEIGHT) X(LB_FINDSTRINGEXACT) X(LB_SETLOCALE) X(LB_GETLOCALE) X(LB_SETCOUNT)                   \
    X(LB_INITSTORAGE) X(LB_ITEMFROMPOINT)                                                                      \
    X(CB_GETEDITSEL) X(CB_LIMITTEXT) X(CB_SETEDITSEL) X(CB_ADDSTRING) X(CB_DELETESTRING) X(CB_GETCOUNT)        \
    X(CB_GETCURSEL) X(CB_GETLBTEXT) X(CB_GETLBTEXTLEN) X(CB_INSERTSTRING) X(CB_RESETCONTENT)                   \
    X(CB_FINDSTRING) X(CB_SELECTSTRING) X(CB_SETCURSEL) X(CB_SHOWDROPDOWN) X(CB_GETITEMDATA)                   \
    X(CB_SETITEMDATA) X(CB_GETDROPPEDCONTROLRECT) X(CB_SETITEMHEIGHT) X(CB_GETITEMHEIGHT)                      \
    X(CB_SETEXTENDEDUI) X(CB_GETEXTENDEDUI) X(CB_GETDROPPEDSTATE) X(CB_FINDSTRINGEXACT) X(CB_SETLOCALE)        \
    X(CB_GETLOCALE) X(CB_GETTOPINDEX) X(CB_SETTOPINDEX) X(CB_GETHORIZONTALEXTENT) X(CB_SETHORIZONTALEXTENT)    \
    X(CB_GETDROPPEDWIDTH) X(CB_SETDROPPEDWIDTH) X(CB_INITSTORAGE)

// Messages of the WM_USER range, by the class that gives them their meaning.
#define CE_DIALOG_MESSAGE_NAMES(X) X(DM_GETDEFID) X(DM_SETDEFID)

#define CE_LISTVIEW_MESSAGE_NAMES(X)                                                                           \
    X(LVM_GETITEMCOUNT) X(LVM_DELETEITEM) X(LVM_DELETEALLITEMS) X(LVM_GETNEXTITEM) X(LVM_ENSUREVISIBLE)        \
    X(LVM_SETITEMSTATE) X(LVM_GETITEMSTATE) X(LVM_SETEXTENDEDLISTVIEWSTYLE) X(LVM_GETEXTENDEDLISTVIEWSTYLE)    \
    X(LVM_GETITEMW) X(LVM_SETITEMW) X(LVM_INSERTITEMW) X(LVM_INSERTCOLUMNW) X(LVM_GETITEMTEXTW)                \
    X(LVM_SETITEMTEXTW)

#define CE_TREEVIEW_MESSAGE_NAMES(X)                                                                           \
    X(TVM_INSERTITEMW) X(TVM_DELETEITEM) X(TVM_EXPAND) X(TVM_GETCOUNT) X(TVM_GETNEXTITEM) X(TVM_SELECTITEM)    \
    X(TVM_GETITEMW) X(TVM_SETITEMW)

#define CE_NOTIFY_NAMES(X)                                                                                     \
    X(NM_CLICK) X(NM_DBLCLK) X(NM_RETURN) X(NM_SETFOCUS) X(NM_KILLFOCUS)                                       \
    X(LVN_ITEMCHANGING) X(LVN_ITEMCHANGED) X(LVN_INSERTITEM) X(LVN_DELETEITEM) X(LVN_DELETEALLITEMS)           \
    X(TVN_SELCHANGINGW) X(TVN_SELCHANGEDW) X(TVN_ITEMEXPANDINGW) X(TVN_ITEMEXPANDEDW) X(TVN_DELETEITEMW)
// Virtual keys by name.
#define CE_KEY_NAMES(X)                                                                                        \
    X(VK_BACK) X(VK_TAB) X(VK_RETURN) X(VK_SHIFT) X(VK_CONTROL) X(VK_MENU) X(VK_ESCAPE) X(VK_SPACE) X(VK_PRIOR)   \
    X(VK_NEXT) X(VK_END) X(VK_HOME) X(VK_LEFT) X(VK_UP) X(VK_RIGHT) X(VK_DOWN) X(VK_DELETE)
// clang-format on

struct CeNamedNumber {
    unsigned number;
    const char* name;
};

#define CE_NAMED_NUMBER(n) {(unsigned)(n), #n},

// Which class's meaning a message of the WM_USER range takes.
enum CeMessageFamily { CE_MESSAGES_ANY, CE_MESSAGES_DIALOG, CE_MESSAGES_LISTVIEW, CE_MESSAGES_TREEVIEW };

static inline const char* CeFindName(const CeNamedNumber* names, unsigned count, unsigned number) {
    for (unsigned i = 0; i < count; i++)
        if (names[i].number == number) return names[i].name;
    return 0;
}

// The name of a message for a window of the given family: "WM_SIZE",
// "LVM_INSERTITEMW" (a list view's), else "WM_USER+3", "WM_APP+7", or the
// number in hex ("0x0093"). `other` holds a name made up (16 characters).
static inline const char* MessageNameIn(unsigned message, enum CeMessageFamily family, char other[16]) {
    static const CeNamedNumber system[] = {CE_MESSAGE_NAMES(CE_NAMED_NUMBER)};
    static const CeNamedNumber dialog[] = {CE_DIALOG_MESSAGE_NAMES(CE_NAMED_NUMBER)};
    static const CeNamedNumber listview[] = {CE_LISTVIEW_MESSAGE_NAMES(CE_NAMED_NUMBER)};
    static const CeNamedNumber treeview[] = {CE_TREEVIEW_MESSAGE_NAMES(CE_NAMED_NUMBER)};
    const char* name = CeFindName(system, sizeof system / sizeof system[0], message);
    if (!name && family == CE_MESSAGES_DIALOG) name = CeFindName(dialog, sizeof dialog / sizeof dialog[0], message);
    if (!name && family == CE_MESSAGES_LISTVIEW)
        name = CeFindName(listview, sizeof listview / sizeof listview[0], message);
    if (!name && family == CE_MESSAGES_TREEVIEW)
        name = CeFindName(treeview, sizeof treeview / sizeof treeview[0], message);
    if (name) return name;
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

// A message's name without a class to give the WM_USER range a meaning
// (a name made up is kept until the next call).
static inline const char* MessageName(unsigned message) {
    static char other[16];
    return MessageNameIn(message, CE_MESSAGES_ANY, other);
}

// The family of a window class's messages ("#32770" dialogs, and "Dialog",
// the dialog class's name on Windows CE; "SysListView32", "SysTreeView32";
// compared without case, as classes are).
static inline enum CeMessageFamily MessageFamilyOf(const char* className) {
    static const struct {
        const char* name;
        enum CeMessageFamily family;
    } classes[] = {{"#32770", CE_MESSAGES_DIALOG},
                   {"Dialog", CE_MESSAGES_DIALOG},
                   {"SysListView32", CE_MESSAGES_LISTVIEW},
                   {"SysTreeView32", CE_MESSAGES_TREEVIEW}};
    for (unsigned i = 0; className && i < sizeof classes / sizeof classes[0]; i++) {
        const char *a = className, *b = classes[i].name;
        while (*a && *b && (*a | 0x20) == (*b | 0x20)) a++, b++;
        if (!*a && !*b) return classes[i].family;
    }
    return CE_MESSAGES_ANY;
}

// "TVN_SELCHANGEDW", or "notify" for a code this table does not know.
static inline const char* NotifyName(unsigned code) {
    static const CeNamedNumber names[] = {CE_NOTIFY_NAMES(CE_NAMED_NUMBER)};
    const char* name = CeFindName(names, sizeof names / sizeof names[0], code);
    return name ? name : "notify";
}

#endif
