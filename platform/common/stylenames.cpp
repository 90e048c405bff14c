// stylenames.cpp: the tables of style names, generic and by class, and
// their reading.
#include "common/stylenames.h"
#include <commctrl.rh>
#include <winuser.rh>
#include <cstdio>
#include <span>
#include "common/casefold.h"

namespace ce {
namespace {

// Which windows a name applies to: WS_GROUP and WS_TABSTOP share their bits
// with WS_MINIMIZEBOX and WS_MAXIMIZEBOX, the former a child's, the latter a
// top-level window's.
enum class For { All, Child, TopLevel };

// A name stands for `value` in the bits of `mask` (a single bit's name has
// both the same; a field's names share its mask).
struct Name {
    const char* name;
    // May be zero, as for WS_OVERLAPPED: such a name applies when its whole field is clear.
    uint32_t value;
    // Holds all bits of `value`; the style is compared under it, so a field is read as one number.
    uint32_t mask;
    For applies = For::All;
};

// With value and mask alike, the name needs all its bits set, which also serves WS_CAPTION with
// its two.
constexpr Name bit(const char* name, uint32_t b, For applies = For::All) { return {name, b, b, applies}; }

// The generic window styles, the names of several bits before their parts.
constexpr uint32_t kKindMask = WS_POPUP | WS_CHILD;
// The order counts: WS_CAPTION is WS_BORDER and WS_DLGFRAME together, and named first it keeps
// those two from being listed again. WS_OVERLAPPED is zero and so needs kKindMask to show that
// neither WS_POPUP nor WS_CHILD is set.
constexpr Name kWindow[] = {
    {"WS_OVERLAPPED", WS_OVERLAPPED, kKindMask},
    bit("WS_POPUP", WS_POPUP),
    bit("WS_CHILD", WS_CHILD),
    bit("WS_VISIBLE", WS_VISIBLE),
    bit("WS_DISABLED", WS_DISABLED),
    bit("WS_CLIPSIBLINGS", WS_CLIPSIBLINGS),
    bit("WS_CLIPCHILDREN", WS_CLIPCHILDREN),
    bit("WS_CAPTION", WS_CAPTION),
    bit("WS_BORDER", WS_BORDER),
    bit("WS_DLGFRAME", WS_DLGFRAME),
    bit("WS_VSCROLL", WS_VSCROLL),
    bit("WS_HSCROLL", WS_HSCROLL),
    bit("WS_SYSMENU", WS_SYSMENU),
    bit("WS_THICKFRAME", WS_THICKFRAME),
    bit("WS_GROUP", WS_GROUP, For::Child),
    bit("WS_TABSTOP", WS_TABSTOP, For::Child),
    bit("WS_MINIMIZEBOX", WS_MINIMIZEBOX, For::TopLevel),
    bit("WS_MAXIMIZEBOX", WS_MAXIMIZEBOX, For::TopLevel),
};

// A table apart from kWindow, since the same bits mean other things in an extended style. No value
// here is zero, so an extended style of 0 gets no names.
constexpr Name kExtended[] = {
    bit("WS_EX_DLGMODALFRAME", WS_EX_DLGMODALFRAME), bit("WS_EX_TOPMOST", WS_EX_TOPMOST),
    bit("WS_EX_TOOLWINDOW", WS_EX_TOOLWINDOW),       bit("WS_EX_WINDOWEDGE", WS_EX_WINDOWEDGE),
    bit("WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE),       bit("WS_EX_CONTEXTHELP", WS_EX_CONTEXTHELP),
    bit("WS_EX_STATICEDGE", WS_EX_STATICEDGE),       bit("WS_EX_NOACTIVATE", WS_EX_NOACTIVATE),
    bit("WS_EX_CAPTIONOKBTN", WS_EX_CAPTIONOKBTN),
};

// Each direction is a field of two bits in which both set means centred. Comparing under the full
// mask keeps BS_CENTER from being read as BS_LEFT and BS_RIGHT; a clear field gets no name.
constexpr uint32_t kButtonAlignX = BS_LEFT | BS_RIGHT, kButtonAlignY = BS_TOP | BS_BOTTOM;
// The kinds are numbers, not flags: BS_AUTOCHECKBOX is 3, which bit by bit would read as
// BS_DEFPUSHBUTTON (1) and BS_CHECKBOX (2). A kind without a row, such as 8, is left over and
// comes out as 0x00000008.
constexpr Name kButton[] = {
    {"BS_PUSHBUTTON", BS_PUSHBUTTON, BS_TYPEMASK},
    {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON, BS_TYPEMASK},
    {"BS_CHECKBOX", BS_CHECKBOX, BS_TYPEMASK},
    {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX, BS_TYPEMASK},
    {"BS_RADIOBUTTON", BS_RADIOBUTTON, BS_TYPEMASK},
    {"BS_3STATE", BS_3STATE, BS_TYPEMASK},
    {"BS_AUTO3STATE", BS_AUTO3STATE, BS_TYPEMASK},
    {"BS_GROUPBOX", BS_GROUPBOX, BS_TYPEMASK},
    {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON, BS_TYPEMASK},
    {"BS_OWNERDRAW", BS_OWNERDRAW, BS_TYPEMASK},
    bit("BS_LEFTTEXT", BS_LEFTTEXT),
    {"BS_LEFT", BS_LEFT, kButtonAlignX},
    {"BS_RIGHT", BS_RIGHT, kButtonAlignX},
    {"BS_CENTER", BS_CENTER, kButtonAlignX},
    {"BS_TOP", BS_TOP, kButtonAlignY},
    {"BS_BOTTOM", BS_BOTTOM, kButtonAlignY},
    {"BS_VCENTER", BS_VCENTER, kButtonAlignY},
    bit("BS_MULTILINE", BS_MULTILINE),
    bit("BS_NOTIFY", BS_NOTIFY),
};

// The types are numbers under SS_TYPEMASK: SS_ICON is 3, not SS_CENTER (1) with SS_RIGHT (2).
// SS_LEFT is 0, so a static control with no type bits is still named.
constexpr Name kStatic[] = {
    {"SS_LEFT", SS_LEFT, SS_TYPEMASK},
    {"SS_CENTER", SS_CENTER, SS_TYPEMASK},
    {"SS_RIGHT", SS_RIGHT, SS_TYPEMASK},
    {"SS_ICON", SS_ICON, SS_TYPEMASK},
    {"SS_BLACKRECT", SS_BLACKRECT, SS_TYPEMASK},
    {"SS_GRAYRECT", SS_GRAYRECT, SS_TYPEMASK},
    {"SS_WHITERECT", SS_WHITERECT, SS_TYPEMASK},
    {"SS_BLACKFRAME", SS_BLACKFRAME, SS_TYPEMASK},
    {"SS_GRAYFRAME", SS_GRAYFRAME, SS_TYPEMASK},
    {"SS_WHITEFRAME", SS_WHITEFRAME, SS_TYPEMASK},
    {"SS_SIMPLE", SS_SIMPLE, SS_TYPEMASK},
    {"SS_LEFTNOWORDWRAP", SS_LEFTNOWORDWRAP, SS_TYPEMASK},
    {"SS_BITMAP", SS_BITMAP, SS_TYPEMASK},
    bit("SS_NOPREFIX", SS_NOPREFIX),
    bit("SS_NOTIFY", SS_NOTIFY),
    bit("SS_CENTERIMAGE", SS_CENTERIMAGE),
};

// ES_LEFT is 0 and shows as the clear field. With both bits set no alignment row fits, and the two
// bits come out in hex.
constexpr uint32_t kEditAlign = ES_CENTER | ES_RIGHT;
constexpr Name kEdit[] = {
    {"ES_LEFT", ES_LEFT, kEditAlign},  {"ES_CENTER", ES_CENTER, kEditAlign},  {"ES_RIGHT", ES_RIGHT, kEditAlign},
    bit("ES_MULTILINE", ES_MULTILINE), bit("ES_UPPERCASE", ES_UPPERCASE),     bit("ES_LOWERCASE", ES_LOWERCASE),
    bit("ES_PASSWORD", ES_PASSWORD),   bit("ES_AUTOVSCROLL", ES_AUTOVSCROLL), bit("ES_AUTOHSCROLL", ES_AUTOHSCROLL),
    bit("ES_NOHIDESEL", ES_NOHIDESEL), bit("ES_READONLY", ES_READONLY),       bit("ES_WANTRETURN", ES_WANTRETURN),
    bit("ES_NUMBER", ES_NUMBER),
};

// Flags only, with no field and no zero value. A bit without a row, such as 0x20, is shown in hex.
constexpr Name kListBox[] = {
    bit("LBS_NOTIFY", LBS_NOTIFY),
    bit("LBS_SORT", LBS_SORT),
    bit("LBS_NOREDRAW", LBS_NOREDRAW),
    bit("LBS_MULTIPLESEL", LBS_MULTIPLESEL),
    bit("LBS_OWNERDRAWFIXED", LBS_OWNERDRAWFIXED),
    bit("LBS_HASSTRINGS", LBS_HASSTRINGS),
    bit("LBS_USETABSTOPS", LBS_USETABSTOPS),
    bit("LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT),
    bit("LBS_MULTICOLUMN", LBS_MULTICOLUMN),
    bit("LBS_WANTKEYBOARDINPUT", LBS_WANTKEYBOARDINPUT),
    bit("LBS_EXTENDEDSEL", LBS_EXTENDEDSEL),
    bit("LBS_DISABLENOSCROLL", LBS_DISABLENOSCROLL),
    bit("LBS_NODATA", LBS_NODATA),
    bit("LBS_NOSEL", LBS_NOSEL),
};

// The low two bits hold the kind: CBS_SIMPLE 1, CBS_DROPDOWN 2, CBS_DROPDOWNLIST 3. The mask keeps
// 3 from matching the first two; a kind of 0 gets no name.
constexpr uint32_t kComboKind = 3;
constexpr Name kComboBox[] = {
    {"CBS_SIMPLE", CBS_SIMPLE, kComboKind},
    {"CBS_DROPDOWN", CBS_DROPDOWN, kComboKind},
    {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST, kComboKind},
    bit("CBS_OWNERDRAWFIXED", CBS_OWNERDRAWFIXED),
    bit("CBS_AUTOHSCROLL", CBS_AUTOHSCROLL),
    bit("CBS_OEMCONVERT", CBS_OEMCONVERT),
    bit("CBS_SORT", CBS_SORT),
    bit("CBS_HASSTRINGS", CBS_HASSTRINGS),
    bit("CBS_NOINTEGRALHEIGHT", CBS_NOINTEGRALHEIGHT),
    bit("CBS_DISABLENOSCROLL", CBS_DISABLENOSCROLL),
    bit("CBS_UPPERCASE", CBS_UPPERCASE),
    bit("CBS_LOWERCASE", CBS_LOWERCASE),
};

// The four views fill the values 0 to 3 of LVS_TYPEMASK, so a list view gets exactly one of them.
constexpr Name kListView[] = {
    {"LVS_ICON", LVS_ICON, LVS_TYPEMASK},
    {"LVS_REPORT", LVS_REPORT, LVS_TYPEMASK},
    {"LVS_SMALLICON", LVS_SMALLICON, LVS_TYPEMASK},
    {"LVS_LIST", LVS_LIST, LVS_TYPEMASK},
    bit("LVS_SINGLESEL", LVS_SINGLESEL),
    bit("LVS_SHOWSELALWAYS", LVS_SHOWSELALWAYS),
    bit("LVS_SORTASCENDING", LVS_SORTASCENDING),
    bit("LVS_SORTDESCENDING", LVS_SORTDESCENDING),
    bit("LVS_NOCOLUMNHEADER", LVS_NOCOLUMNHEADER),
    bit("LVS_NOSORTHEADER", LVS_NOSORTHEADER),
};

// These values mean other things for other classes (TVS_HASBUTTONS and LBS_NOTIFY are both 1),
// which is why the tables are chosen by class.
constexpr Name kTreeView[] = {
    bit("TVS_HASBUTTONS", TVS_HASBUTTONS),       bit("TVS_HASLINES", TVS_HASLINES),
    bit("TVS_LINESATROOT", TVS_LINESATROOT),     bit("TVS_EDITLABELS", TVS_EDITLABELS),
    bit("TVS_SHOWSELALWAYS", TVS_SHOWSELALWAYS),
};

// Found under the class name "Dialog", which the caller has to pass for these names to be used.
constexpr Name kDialog[] = {
    bit("DS_ABSALIGN", DS_ABSALIGN),
    bit("DS_SYSMODAL", DS_SYSMODAL),
    bit("DS_3DLOOK", DS_3DLOOK),
    bit("DS_FIXEDSYS", DS_FIXEDSYS),
    bit("DS_NOFAILCREATE", DS_NOFAILCREATE),
    bit("DS_LOCALEDIT", DS_LOCALEDIT),
    bit("DS_SETFONT", DS_SETFONT),
    bit("DS_MODALFRAME", DS_MODALFRAME),
    bit("DS_NOIDLEMSG", DS_NOIDLEMSG),
    bit("DS_SETFOREGROUND", DS_SETFOREGROUND),
    bit("DS_CONTROL", DS_CONTROL),
    bit("DS_CENTER", DS_CENTER),
};

// Each class's own names, by class name (compared without case).
struct ClassNames {
    // Compared whole, ignoring the case of ASCII letters only.
    std::u16string_view cls;
    // Refers to one of the constant tables above and owns nothing.
    std::span<const Name> names;
};
// ListBox and ComboLBox, the list of a combo box, share one table. The class names differ from
// each other, so at most one row fits.
constexpr ClassNames kClasses[] = {
    {u"Button", kButton},          {u"Static", kStatic},          {u"Edit", kEdit},
    {u"SysListView32", kListView}, {u"SysTreeView32", kTreeView}, {u"Dialog", kDialog},
    {u"ListBox", kListBox},        {u"ComboLBox", kListBox},      {u"ComboBox", kComboBox},
};

// Takes the full style, not the bits still left: WS_CHILD is named before WS_GROUP and is gone
// from `left` by then. Of two names sharing a bit, exactly one passes.
bool applies(const Name& n, uint32_t style) {
    bool child = (style & WS_CHILD) != 0;
    return n.applies == For::All || (n.applies == For::Child) == child;
}

// Names `style` by a table into `out`: each name whose value its field
// holds, unless an earlier name of several bits already stood for them; the
// bits named are taken out of `left`.
void name(std::span<const Name> table, uint32_t style, uint32_t& left, std::vector<std::string>& out) {
    for (const Name& n : table) {
        // The value is looked up in the full style, so a field is read whole, and then in `left`,
        // so parts are not repeated: after WS_CAPTION, WS_BORDER passes the first test and fails
        // the second. A zero value passes the second in any case.
        if (!applies(n, style) || (style & n.mask) != n.value || (left & n.value) != n.value) continue;
        out.emplace_back(n.name);
        // Clearing the whole mask loses no unnamed bit, as the test above showed the rest of the
        // field to be zero.
        left &= ~n.mask;
    }
}

// The bits no name covered, each in hex.
void unnamed(uint32_t left, std::vector<std::string>& out) {
    // Goes from the highest bit down and ends when the shift makes `b` zero. Together with the
    // names, this accounts for each set bit of the style.
    for (uint32_t b = 0x80000000u; b; b >>= 1) {
        if (!(left & b)) continue;
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", b);
        out.emplace_back(hex);
    }
}

}  // namespace

// One `left` passes through all steps, so what the generic table names is not named again by the
// class. For "Button" and 0x50000013 the result is WS_CHILD, WS_VISIBLE, BS_AUTOCHECKBOX and
// 0x00000010.
std::vector<std::string> styleNames(std::u16string_view className, uint32_t style) {
    std::vector<std::string> out;
    uint32_t left = style;
    name(kWindow, style, left, out);
    // A class without a row adds nothing, and its own bits come out in hex.
    for (const ClassNames& c : kClasses)
        if (asciiEqualNoCase(className, c.cls)) name(c.names, style, left, out);
    unnamed(left, out);
    return out;
}

// Needs no class. The child test in applies has no effect here, since each name in kExtended is
// For::All.
std::vector<std::string> exStyleNames(uint32_t exStyle) {
    std::vector<std::string> out;
    uint32_t left = exStyle;
    name(kExtended, exStyle, left, out);
    unnamed(left, out);
    return out;
}

}  // namespace ce
