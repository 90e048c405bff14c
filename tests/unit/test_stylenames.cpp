// Window styles by name: the generic names, each class's own, the fields
// named by their value (zero too), names of several bits, and what no name
// covers.
#include <commctrl.rh>
#include <gtest/gtest.h>
#include <winuser.rh>
#include <string>
#include <vector>
#include "common/stylenames.h"

namespace {

using Names = std::vector<std::string>;

// Names are compared as whole vectors, so a missing, extra or misplaced name fails. The order is
// the tables' own, not that of the flags in the call: DS_MODALFRAME | DS_SETFONT comes back as
// DS_SETFONT, DS_MODALFRAME.
TEST(StyleNames, EachClassByItsOwnTable) {
    struct Case {
        const char* what;
        // Matched whatever its case: "Button", "BUTTON" and "button" all give BS_ names.
        const char16_t* cls;
        uint32_t style;
        Names want;
    };
    // Both bits are generic, so their names lead the list whatever the class.
    const uint32_t control = WS_CHILD | WS_VISIBLE;
    // A field whose value is zero still gets a name: a static without SS_ bits is SS_LEFT, and the
    // password field lists ES_LEFT though no alignment was asked for. A field is named by its
    // whole value, so CBS_DROPDOWNLIST is one name and not those of the kinds whose bits it
    // contains. Bits left without a name come last, each on its own as eight hex digits, the
    // highest first: 0x0041 gives 0x00000040, then 0x00000001.
    const Case cases[] = {
        {"a push button",
         u"Button",
         control | WS_TABSTOP | BS_PUSHBUTTON,
         {"WS_CHILD", "WS_VISIBLE", "WS_TABSTOP", "BS_PUSHBUTTON"}},
        {"a default push button",
         u"BUTTON",
         control | WS_TABSTOP | BS_DEFPUSHBUTTON,
         {"WS_CHILD", "WS_VISIBLE", "WS_TABSTOP", "BS_DEFPUSHBUTTON"}},
        {"a check box starting a group",
         u"Button",
         control | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT,
         {"WS_CHILD", "WS_VISIBLE", "WS_GROUP", "WS_TABSTOP", "BS_AUTOCHECKBOX", "BS_LEFTTEXT"}},
        {"a group box, centred",
         u"button",
         control | BS_GROUPBOX | BS_CENTER | BS_VCENTER,
         {"WS_CHILD", "WS_VISIBLE", "BS_GROUPBOX", "BS_CENTER", "BS_VCENTER"}},
        {"a dialog's styles",
         u"Dialog",
         WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
         {"WS_POPUP", "WS_VISIBLE", "WS_CAPTION", "WS_SYSMENU", "DS_SETFONT", "DS_MODALFRAME"}},
        {"a framed top-level window with its boxes",
         u"HelloSample",
         WS_OVERLAPPED | WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
         {"WS_OVERLAPPED", "WS_BORDER", "WS_SYSMENU", "WS_MINIMIZEBOX", "WS_MAXIMIZEBOX"}},
        {"a static, centred, without prefixes",
         u"Static",
         control | SS_CENTER | SS_NOPREFIX,
         {"WS_CHILD", "WS_VISIBLE", "SS_CENTER", "SS_NOPREFIX"}},
        {"a left-aligned static", u"Static", control, {"WS_CHILD", "WS_VISIBLE", "SS_LEFT"}},
        {"an icon that tells its taps",
         u"Static",
         WS_CHILD | SS_ICON | SS_NOTIFY,
         {"WS_CHILD", "SS_ICON", "SS_NOTIFY"}},
        {"a password field",
         u"Edit",
         control | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL,
         {"WS_CHILD", "WS_VISIBLE", "WS_BORDER", "ES_LEFT", "ES_PASSWORD", "ES_AUTOHSCROLL"}},
        {"a right-aligned number field",
         u"Edit",
         WS_CHILD | ES_RIGHT | ES_NUMBER | ES_READONLY,
         {"WS_CHILD", "ES_RIGHT", "ES_READONLY", "ES_NUMBER"}},
        {"a report list",
         u"SysListView32",
         control | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
         {"WS_CHILD", "WS_VISIBLE", "LVS_REPORT", "LVS_SINGLESEL", "LVS_SHOWSELALWAYS"}},
        {"a tree with lines",
         u"SysTreeView32",
         WS_CHILD | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
         {"WS_CHILD", "WS_BORDER", "TVS_HASBUTTONS", "TVS_HASLINES", "TVS_LINESATROOT"}},
        {"a sorted list box that notifies",
         u"ListBox",
         control | WS_VSCROLL | LBS_NOTIFY | LBS_SORT | LBS_EXTENDEDSEL,
         {"WS_CHILD", "WS_VISIBLE", "WS_VSCROLL", "LBS_NOTIFY", "LBS_SORT", "LBS_EXTENDEDSEL"}},
        {"a drop-down list: its kind named by value",
         u"ComboBox",
         control | CBS_DROPDOWNLIST | CBS_SORT,
         {"WS_CHILD", "WS_VISIBLE", "CBS_DROPDOWNLIST", "CBS_SORT"}},
        {"a class of no table: its own bits in hex",
         u"NotesSample",
         WS_POPUP | 0x0041,
         {"WS_POPUP", "0x00000040", "0x00000001"}},
        {"a button's bits no name covers",
         u"Button",
         WS_CHILD | BS_PUSHBUTTON | 0x0010 | 0x8000,
         {"WS_CHILD", "BS_PUSHBUTTON", "0x00008000", "0x00000010"}},
    };
    // The case's description is printed on failure, since the loop shares one line among the
    // cases.
    for (const Case& c : cases) EXPECT_EQ(ce::styleNames(c.cls, c.style), c.want) << c.what;
}

// The parts of WS_CAPTION are named alone when the other is missing; the
// box names are a top-level window's, a child's same bits its group and
// tab stop.
TEST(StyleNames, SeveralBitsAndSharedBits) {
    // "X" has no table of its own, so only the generic names can appear in these checks.
    EXPECT_EQ(ce::styleNames(u"X", WS_POPUP | WS_BORDER), (Names{"WS_POPUP", "WS_BORDER"}));
    EXPECT_EQ(ce::styleNames(u"X", WS_POPUP | WS_DLGFRAME), (Names{"WS_POPUP", "WS_DLGFRAME"}));
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together; with both set, the single name replaces
    // the two.
    EXPECT_EQ(ce::styleNames(u"X", WS_POPUP | WS_CAPTION), (Names{"WS_POPUP", "WS_CAPTION"}));
    // Passed as group and tab stop but read back as the boxes: without WS_CHILD the same bits
    // belong to a top-level window.
    EXPECT_EQ(ce::styleNames(u"X", WS_POPUP | WS_GROUP | WS_TABSTOP),
              (Names{"WS_POPUP", "WS_MINIMIZEBOX", "WS_MAXIMIZEBOX"}));
    EXPECT_EQ(ce::styleNames(u"X", WS_CHILD | WS_GROUP | WS_TABSTOP), (Names{"WS_CHILD", "WS_GROUP", "WS_TABSTOP"}));
    // No bits at all still gives one name, as WS_OVERLAPPED is the zero value where neither
    // WS_POPUP nor WS_CHILD is set.
    EXPECT_EQ(ce::styleNames(u"X", 0), (Names{"WS_OVERLAPPED"}));
}

// Extended styles take no class: one table serves every window.
TEST(StyleNames, ExtendedStyles) {
    // Unlike the plain styles, zero has no name here, so the list is empty.
    EXPECT_EQ(ce::exStyleNames(0), Names{});
    // Again the table's order, not the call's: WS_EX_CAPTIONOKBTN is given first and comes out
    // last.
    EXPECT_EQ(ce::exStyleNames(WS_EX_CAPTIONOKBTN | WS_EX_TOPMOST | WS_EX_TOOLWINDOW),
              (Names{"WS_EX_TOPMOST", "WS_EX_TOOLWINDOW", "WS_EX_CAPTIONOKBTN"}));
    // An unnamed extended bit falls back to hex after the names, as in styleNames.
    EXPECT_EQ(ce::exStyleNames(WS_EX_CLIENTEDGE | 0x00000004), (Names{"WS_EX_CLIENTEDGE", "0x00000004"}));
}

}  // namespace
