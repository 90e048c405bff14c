// Rows of a list or tree, reported in the control's client area, moved to
// where the control is on the screen; what a control's style means for the
// page's drawing of it.
#include <commctrl.rh>
#include <gtest/gtest.h>
#include <winuser.rh>
#include <climits>
#include <nlohmann/json.hpp>
#include "device/webserver/controljson.h"

namespace {

using nlohmann::json;

// Runs tables of inputs through the functions that turn a control's state into JSON, and compares
// the results. moveRows edits its argument in place: it takes away the clientRects mark, shifts
// the row rectangles it can read as four whole numbers and drops the others. controlLookJson maps
// a class name and style bits to a look, or to null where there is none. controlStateJson puts
// names beside the raw numbers of button and column states. The tests share no state, so their
// order is free.
TEST(ControlRows, MovedToTheScreenSaturatingAtTheEndsOfTheRange) {
    struct Case {
        const char* what;
        json rect;  // as the program reported it
        int dx, dy;
        json want;  // null: the row loses its rectangle
    };
    // The first case adds the offset to both corners: 0+715=715, 18+40=58, 100+715=815, 36+40=76.
    // In the second, INT_MAX-5+715 does not fit an int and must stay at INT_MAX instead of
    // wrapping to a negative number. 4294967296 is 2^32, which would become 0 if it were cut to 32
    // bits before the range check.
    const Case cases[] = {
        {"moved by the client origin", json::array({0, 18, 100, 36}), 715, 40, json::array({715, 58, 815, 76})},
        {"the largest rectangle a program can report", json::array({INT_MAX - 5, 0, INT_MAX, INT_MAX}), 715, 40,
         json::array({INT_MAX, 40, INT_MAX, INT_MAX})},
        {"the smallest, moved up and left", json::array({INT_MIN, INT_MIN, 0, 0}), -20, -30,
         json::array({INT_MIN, INT_MIN, -20, -30})},
        {"a value past 32 bits", json::array({0, 0, 4294967296LL, 10}), 1, 1, nullptr},
        {"a huge unsigned value", json::array({0, 0, 18446744073709551615ULL, 10}), 1, 1, nullptr},
        {"not numbers", json::array({"0", 0, 10, 10}), 1, 1, nullptr},
        {"three numbers", json::array({0, 0, 10}), 1, 1, nullptr},
        {"a fraction", json::array({0.5, 0, 10, 10}), 1, 1, nullptr},
    };
    for (const Case& c : cases) {
        // Built anew for each case, because moveRows changes the state it is given.
        json state = {{"clientRects", true}, {"items", json::array({{{"text", "row"}, {"rect", c.rect}}})}};
        dev::moveRows(state, c.dx, c.dy);
        // The mark has to go even where the rectangle was refused, and the row keeps its text in
        // both cases.
        EXPECT_FALSE(state.contains("clientRects")) << c.what;
        const json& item = state["items"][0];
        EXPECT_EQ(item["text"], "row") << c.what;
        // A refused rectangle must be absent as a key; a "rect" that holds null would fail here.
        if (c.want.is_null())
            EXPECT_FALSE(item.contains("rect")) << c.what << ": " << item.dump();
        else
            EXPECT_EQ(item["rect"], c.want) << c.what;
    }
}

TEST(ControlRows, ItemsWithoutRectanglesAndOtherShapesAreLeftAlone) {
    // The number and the string stand among the rows because nlohmann::json throws when a value
    // that is no object is indexed by key, so the walk has to tolerate them.
    json state = {{"clientRects", true}, {"items", json::array({json::object({{"text", "hidden row"}}), 5, "x"})}};
    json want = state;
    // Comparing whole values proves that the mark is the only thing that changed.
    want.erase("clientRects");
    dev::moveRows(state, 10, 10);
    EXPECT_EQ(state, want);

    // Here items is no array at all: it stays as it is, and the mark is still removed.
    json notRows = {{"clientRects", true}, {"items", "none"}};
    dev::moveRows(notRows, 10, 10);
    EXPECT_EQ(notRows, json({{"items", "none"}}));
}

// The look of each kind of built-in control, by class (in any case) and
// style; the fields a case does not name are not compared.
TEST(ControlLook, EachKindOfControlByItsStyle) {
    struct Case {
        const char16_t* cls;
        uint32_t style;
        json want;
    };
    const uint32_t child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    // The kind is a number in the low style bits, not a set of flags. BS_GROUPBOX is 7 and
    // contains the bit of BS_CHECKBOX (2), and CBS_DROPDOWNLIST (3) contains CBS_DROPDOWN (2), so
    // the code under test has to mask and compare, not test single bits.
    const Case cases[] = {
        {u"Button", child | BS_PUSHBUTTON, {{"kind", "push"}, {"default", false}, {"multiline", false}}},
        {u"BUTTON", child | BS_DEFPUSHBUTTON, {{"kind", "push"}, {"default", true}}},
        {u"button", BS_PUSHBUTTON | BS_MULTILINE, {{"kind", "push"}, {"multiline", true}}},
        {u"Button", BS_AUTOCHECKBOX, {{"kind", "check"}, {"leftText", false}}},
        {u"Button", BS_CHECKBOX | BS_LEFTTEXT, {{"kind", "check"}, {"leftText", true}}},
        {u"Button", BS_AUTO3STATE, {{"kind", "check"}}},
        {u"Button", BS_RADIOBUTTON, {{"kind", "radio"}}},
        {u"Button", BS_AUTORADIOBUTTON | BS_LEFTTEXT, {{"kind", "radio"}, {"leftText", true}}},
        {u"Button", BS_GROUPBOX | WS_GROUP, {{"kind", "groupbox"}}},
        {u"Button", BS_OWNERDRAW, {{"kind", "ownerdraw"}}},
        {u"Static", SS_LEFT, {{"kind", "text"}, {"align", "left"}, {"wrap", true}, {"prefix", true}}},
        {u"STATIC", SS_CENTER, {{"kind", "text"}, {"align", "center"}, {"wrap", true}}},
        {u"Static", SS_RIGHT | SS_NOPREFIX, {{"kind", "text"}, {"align", "right"}, {"prefix", false}}},
        {u"Static", SS_LEFTNOWORDWRAP, {{"kind", "text"}, {"align", "left"}, {"wrap", false}}},
        {u"Static", SS_SIMPLE, {{"kind", "text"}, {"wrap", false}}},
        {u"Static", SS_ICON | SS_NOTIFY, {{"kind", "icon"}}},
        {u"Static", SS_GRAYRECT, {{"kind", "rect"}, {"colour", "gray"}}},
        {u"Static", SS_WHITEFRAME, {{"kind", "frame"}, {"colour", "white"}}},
        {u"Static", SS_BLACKFRAME, {{"kind", "frame"}, {"colour", "black"}}},
        {u"Static", SS_BITMAP, {{"kind", "bitmap"}}},
        {u"Edit",
         child | WS_BORDER | ES_PASSWORD,
         {{"kind", "edit"}, {"align", "left"}, {"multiline", false}, {"password", true}, {"border", true}}},
        {u"EDIT", ES_MULTILINE | ES_RIGHT, {{"align", "right"}, {"multiline", true}, {"border", false}}},
        {u"Edit", ES_CENTER, {{"align", "center"}, {"password", false}}},
        {u"ListBox", child | LBS_OWNERDRAWFIXED | LBS_NOTIFY, {{"kind", "ownerdraw"}}},
        {u"ComboLBox", LBS_OWNERDRAWFIXED, {{"kind", "ownerdraw"}}},
        {u"ComboBox", CBS_DROPDOWNLIST, {{"kind", "dropdownlist"}, {"ownerdraw", false}}},
        {u"ComboBox", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, {{"kind", "dropdownlist"}, {"ownerdraw", true}}},
        {u"ComboBox", CBS_DROPDOWN | CBS_OWNERDRAWFIXED, {{"kind", "dropdown"}, {"ownerdraw", false}}},  // an edit
    };
    for (const Case& c : cases) {
        json look = dev::controlLookJson(c.cls, c.style);
        // A key missing from the look reads as null here, so it fails the comparison with its name
        // printed instead of throwing.
        for (const auto& [key, value] : c.want.items())
            EXPECT_EQ(look.value(key, json()), value) << key << " of " << look.dump() << " (style " << c.style << ")";
    }
    // A push button says nothing of check boxes; other classes have no look.
    EXPECT_FALSE(dev::controlLookJson(u"Button", BS_PUSHBUTTON).contains("leftText"));
    EXPECT_TRUE(dev::controlLookJson(u"SysListView32", 0).is_null());
    // A list box has a look only when it is owner-drawn; the same class with LBS_OWNERDRAWFIXED is
    // in the table above.
    EXPECT_TRUE(dev::controlLookJson(u"ListBox", LBS_NOTIFY | LBS_SORT).is_null());
    // The class name must match as a whole, not by its beginning.
    EXPECT_TRUE(dev::controlLookJson(u"ButtonX", 0).is_null());
}

TEST(ControlLook, ChecksAndColumnAlignmentByName) {
    const std::pair<int, const char*> checks[] = {
        {BST_UNCHECKED, "unchecked"}, {BST_CHECKED, "checked"}, {BST_INDETERMINATE, "indeterminate"}};
    for (auto [checked, name] : checks) {
        json s = dev::controlStateJson({proto::ButtonState{false, checked}});
        EXPECT_EQ(s["checked"], checked);
        EXPECT_EQ(s["check"], name);
    }
    // The columns go in as left, right, center, and the checks below rely on that order by index.
    proto::ListViewState lv;
    for (int fmt : {LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER}) lv.columns.push_back({u"c", 40, fmt});
    json s = dev::controlStateJson({lv});
    // Must stop the test if it fails: indexing a non-const JSON array past its end adds null
    // elements instead of reporting an error.
    ASSERT_EQ(s["columns"].size(), 3u);
    EXPECT_EQ(s["columns"][0]["align"], "left");
    EXPECT_EQ(s["columns"][1]["align"], "right");
    // The raw format number stays available beside the name derived from it.
    EXPECT_EQ(s["columns"][1]["fmt"], LVCFMT_RIGHT);
    EXPECT_EQ(s["columns"][2]["align"], "center");
}

}  // namespace
