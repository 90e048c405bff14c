// The controls: the list view, the tree view and the button message by
// message, each a case of a table (what the message answers, what it reads
// back, what the parent hears meanwhile), and a tree view and a list view in
// a dialog through taps and keys, and an owner-drawn button pressed by the
// pen.
#include <gtest/gtest.h>
#include <algorithm>
#include <type_traits>
#include <windows.h>
#include <commctrl.rh>
#include "harness.h"
#include "pictures.h"

using namespace devtest;

namespace controls_suite {

namespace {

// One message sent to the control: its words as the probe's "ctl" command
// takes them, what the probe reports (the result, then what the message read
// back), and what the parent heard meanwhile (its WM_COMMAND and WM_NOTIFY).
struct Case {
    uint32_t message;
    std::string words;
    std::string result;
    Sequence parent;
};

template <typename T>
std::string word(const T& v) {
    if constexpr (std::is_arithmetic_v<T>)
        return std::to_string(v);
    else
        return std::string(v);
}

// The words of a case as a script line takes them: numbers and texts,
// separated by '|'.
template <typename... T>
std::string scriptWords(const T&... each) {
    std::string s;
    ((s += (s.empty() ? "" : "|") + word(each)), ...);
    return s;
}

// Makes a control of that class and style as the probe's child 100 and
// sends it each case's message in turn.
void sendEach(const char* cls, uint32_t style, const std::vector<Case>& cases) {
    TestDevice d;
    Probe p = d.launchProbe("parent");
    std::vector<std::string> lines = {"control|" + std::string(cls) + "|" + std::to_string(style)};
    for (const Case& c : cases)
        lines.push_back("ctl|" + std::to_string(c.message) + (c.words.empty() ? "" : "|" + c.words));
    auto steps = d.steps(p, lines);
    ASSERT_EQ(steps.size(), lines.size());
    ASSERT_EQ(steps[0].result, "control 1");
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i) + ": " + messageName(c.message, cls) + " " + c.words);
        EXPECT_EQ(steps[i + 1].result, "ctl " + c.result);
        EXPECT_MESSAGES(only(steps[i + 1].messages, {WM_COMMAND, WM_NOTIFY}), c.parent);
    }
}

constexpr Msg notified(uint32_t code) { return {WM_NOTIFY, sent | wparam | notify, 100, 0, code}; }

constexpr Msg kListInserted[] = {notified(LVN_INSERTITEM)};
constexpr Msg kListDeleted[] = {notified(LVN_DELETEITEM)};
// A text set: comctl32 asks and tells the parent as of any change, the
// device's list view tells nothing; either may be right for Windows CE.
constexpr Msg kListTextSet[] = {{WM_NOTIFY, sent | wparam | notify | optional, 100, 0, LVN_ITEMCHANGING},
                                {WM_NOTIFY, sent | wparam | notify | optional, 100, 0, LVN_ITEMCHANGED}};
// A state changed: asked first, then told.
constexpr Msg kListChanged[] = {notified(LVN_ITEMCHANGING), notified(LVN_ITEMCHANGED)};
// With single selection another item selected: the new one asked, the old
// one asked and told of losing it, then the new one told.
constexpr Msg kListSelectionMoved[] = {notified(LVN_ITEMCHANGING), notified(LVN_ITEMCHANGING),
                                       notified(LVN_ITEMCHANGED), notified(LVN_ITEMCHANGED)};
// All deleted: told once, then of each of the three items left.
constexpr Msg kListAllDeleted[] = {notified(LVN_DELETEALLITEMS), notified(LVN_DELETEITEM), notified(LVN_DELETEITEM),
                                   notified(LVN_DELETEITEM)};

constexpr Msg kTreeExpanded[] = {notified(TVN_ITEMEXPANDINGW), notified(TVN_ITEMEXPANDEDW)};
constexpr Msg kTreeSelected[] = {notified(TVN_SELCHANGINGW), notified(TVN_SELCHANGEDW)};
// An item under a collapsed parent selected: the parent opens to show it.
constexpr Msg kTreeSelectedAndShown[] = {notified(TVN_SELCHANGINGW), notified(TVN_ITEMEXPANDINGW),
                                         notified(TVN_ITEMEXPANDEDW), notified(TVN_SELCHANGEDW)};
constexpr Msg kTreeDeleted[] = {notified(TVN_DELETEITEMW)};
// Every item deleted, children before their parent: a, b, C, zz, then Top.
constexpr Msg kTreeAllDeleted[] = {notified(TVN_DELETEITEMW), notified(TVN_DELETEITEMW), notified(TVN_DELETEITEMW),
                                   notified(TVN_DELETEITEMW), notified(TVN_DELETEITEMW)};

// BN_CLICKED from the button 100 (its handle, in lParam, is not compared).
constexpr Msg kClicked[] = {{WM_COMMAND, sent | wparam, MAKEWPARAM(100, BN_CLICKED)}};

}  // namespace

// A report list view with single selection, from empty to empty again.
TEST(ListViewMessages, EachAnswersReadsBackAndNotifiesTheParent) {
    sendEach(
        "SysListView32", LVS_REPORT | LVS_SINGLESEL,
        {
            {LVM_INSERTCOLUMNW, scriptWords(0, "名前", 100), "0", SEQUENCE(kNothing)},
            {LVM_GETITEMCOUNT, "", "0", SEQUENCE(kNothing)},
            {LVM_INSERTITEMW, scriptWords(0, "one"), "0", SEQUENCE(kListInserted)},
            {LVM_INSERTITEMW, scriptWords(1, "two"), "1", SEQUENCE(kListInserted)},
            {LVM_INSERTITEMW, scriptWords(1, "three"), "1", SEQUENCE(kListInserted)},  // before "two"
            {LVM_INSERTITEMW, scriptWords(10, "four"), "3", SEQUENCE(kListInserted)},  // past the end: the last
            {LVM_GETITEMCOUNT, "", "4", SEQUENCE(kNothing)},
            {LVM_GETITEMTEXTW, scriptWords(1, 0), "5 three", SEQUENCE(kNothing)},
            {LVM_SETITEMTEXTW, scriptWords(1, 0, "3"), "1", SEQUENCE(kListTextSet)},
            {LVM_GETITEMW, scriptWords(1, 0), "1 3 state 0", SEQUENCE(kNothing)},
            {LVM_SETITEMW, scriptWords(3, 0, "4"), "1", SEQUENCE(kListTextSet)},
            {LVM_GETITEMTEXTW, scriptWords(3, 0), "1 4", SEQUENCE(kNothing)},
            {LVM_SETITEMSTATE, scriptWords(1, LVIS_SELECTED, LVIS_SELECTED), "1", SEQUENCE(kListChanged)},
            {LVM_GETNEXTITEM, scriptWords(-1, LVNI_SELECTED), "1", SEQUENCE(kNothing)},
            {LVM_SETITEMSTATE, scriptWords(2, LVIS_SELECTED, LVIS_SELECTED), "1", SEQUENCE(kListSelectionMoved)},
            {LVM_GETITEMSTATE, scriptWords(1, LVIS_SELECTED), "0", SEQUENCE(kNothing)},
            {LVM_GETITEMSTATE, scriptWords(2, LVIS_SELECTED), word(LVIS_SELECTED), SEQUENCE(kNothing)},
            {LVM_SETITEMSTATE, scriptWords(9, LVIS_SELECTED, LVIS_SELECTED), "0", SEQUENCE(kNothing)},  // no such item
            {LVM_SETITEMSTATE, scriptWords(-1, LVIS_SELECTED, LVIS_SELECTED), "0",
             SEQUENCE(kNothing)},  // not all at once
            {LVM_ENSUREVISIBLE, scriptWords(3, 0), "1", SEQUENCE(kNothing)},
            {LVM_SETEXTENDEDLISTVIEWSTYLE, scriptWords(LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT), "0",
             SEQUENCE(kNothing)},
            {LVM_GETEXTENDEDLISTVIEWSTYLE, "", word(LVS_EX_FULLROWSELECT), SEQUENCE(kNothing)},
            {LVM_DELETEITEM, scriptWords(0), "1", SEQUENCE(kListDeleted)},
            {LVM_DELETEITEM, scriptWords(9), "0", SEQUENCE(kNothing)},
            {LVM_GETNEXTITEM, scriptWords(-1, LVNI_SELECTED), "1", SEQUENCE(kNothing)},  // moved up with its item
            {LVM_DELETEALLITEMS, "", "1", SEQUENCE(kListAllDeleted)},
            {LVM_GETITEMCOUNT, "", "0", SEQUENCE(kNothing)},
            {LVM_GETNEXTITEM, scriptWords(-1, LVNI_SELECTED), "-1", SEQUENCE(kNothing)},
        });
}

// A tree view grown under one top item (the children sorted, but z put
// last), opened, closed, selected in, renamed and emptied. Items go by their
// text; "root" stands for TVI_ROOT, "-" for none.
TEST(TreeViewMessages, EachAnswersReadsBackAndNotifiesTheParent) {
    sendEach(
        "SysTreeView32", TVS_HASBUTTONS | TVS_LINESATROOT,
        {
            {TVM_INSERTITEMW, scriptWords("root", "last", "Top"), "Top", SEQUENCE(kNothing)},
            {TVM_INSERTITEMW, scriptWords("Top", "sort", "b"), "b", SEQUENCE(kNothing)},
            {TVM_INSERTITEMW, scriptWords("Top", "sort", "a"), "a", SEQUENCE(kNothing)},
            {TVM_INSERTITEMW, scriptWords("Top", "sort", "C"), "C", SEQUENCE(kNothing)},
            {TVM_INSERTITEMW, scriptWords("Top", "sort", "B"), "B", SEQUENCE(kNothing)},
            {TVM_INSERTITEMW, scriptWords("Top", "last", "z"), "z", SEQUENCE(kNothing)},
            {TVM_INSERTITEMW, scriptWords("nowhere", "last", "lost"), "null", SEQUENCE(kNothing)},
            {TVM_GETCOUNT, "", "6", SEQUENCE(kNothing)},
            {TVM_GETNEXTITEM, scriptWords(TVGN_ROOT, "-"), "Top", SEQUENCE(kNothing)},
            {TVM_GETNEXTITEM, scriptWords(TVGN_CHILD, "Top"), "a", SEQUENCE(kNothing)},
            {TVM_GETNEXTITEM, scriptWords(TVGN_NEXT, "a"), "b", SEQUENCE(kNothing)},
            {TVM_GETNEXTITEM, scriptWords(TVGN_NEXT, "b"), "B", SEQUENCE(kNothing)},
            {TVM_GETNEXTITEM, scriptWords(TVGN_PARENT, "B"), "Top", SEQUENCE(kNothing)},
            {TVM_GETNEXTITEM, scriptWords(TVGN_NEXT, "z"), "null", SEQUENCE(kNothing)},
            {TVM_EXPAND, scriptWords(TVE_EXPAND, "Top"), "1", SEQUENCE(kTreeExpanded)},
            {TVM_EXPAND, scriptWords(TVE_EXPAND, "Top"), "1", SEQUENCE(kNothing)},  // told only the first time
            {TVM_EXPAND, scriptWords(TVE_EXPAND, "z"), "0", SEQUENCE(kNothing)},    // no children to show
            {TVM_EXPAND, scriptWords(TVE_COLLAPSE, "Top"), "1", SEQUENCE(kNothing)},
            {TVM_SELECTITEM, scriptWords(TVGN_CARET, "B"), "1", SEQUENCE(kTreeSelectedAndShown)},
            {TVM_SELECTITEM, scriptWords(TVGN_CARET, "z"), "1", SEQUENCE(kTreeSelected)},
            {TVM_GETNEXTITEM, scriptWords(TVGN_CARET, "-"), "z", SEQUENCE(kNothing)},
            {TVM_SETITEMW, scriptWords("z", "zz"), "1", SEQUENCE(kNothing)},
            {TVM_GETITEMW, scriptWords("z"), "1 zz state " + word(TVIS_SELECTED) + " children 0", SEQUENCE(kNothing)},
            {TVM_DELETEITEM, scriptWords(0, "B"), "1", SEQUENCE(kTreeDeleted)},
            {TVM_GETCOUNT, "", "5", SEQUENCE(kNothing)},
            {TVM_DELETEITEM, scriptWords(0, "root"), "1", SEQUENCE(kTreeAllDeleted)},
            {TVM_GETCOUNT, "", "0", SEQUENCE(kNothing)},
        });
}

// Each kind of button: what BM_CLICK does to its check and whether the
// parent hears BN_CLICKED, the checks set and read, the dialog codes.
TEST(ButtonMessages, EachKindAnswersAndNotifiesTheParent) {
    {
        SCOPED_TRACE("push button");
        sendEach("Button", BS_PUSHBUTTON,
                 {
                     {WM_GETDLGCODE, "", word(DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON), SEQUENCE(kNothing)},
                     {BM_CLICK, "", "0", SEQUENCE(kClicked)},
                     {BM_GETCHECK, "", word(BST_UNCHECKED), SEQUENCE(kNothing)},
                     {BM_SETCHECK, scriptWords(BST_CHECKED), "0", SEQUENCE(kNothing)},  // a push button keeps no check
                     {BM_GETCHECK, "", word(BST_UNCHECKED), SEQUENCE(kNothing)},
                     {BM_SETSTYLE, scriptWords(BS_DEFPUSHBUTTON, 1), "0", SEQUENCE(kNothing)},
                     {WM_GETDLGCODE, "", word(DLGC_BUTTON | DLGC_DEFPUSHBUTTON), SEQUENCE(kNothing)},
                 });
    }
    {
        SCOPED_TRACE("automatic check box");
        sendEach(
            "Button", BS_AUTOCHECKBOX,
            {
                {WM_GETDLGCODE, "", word(DLGC_BUTTON), SEQUENCE(kNothing)},
                {BM_GETCHECK, "", word(BST_UNCHECKED), SEQUENCE(kNothing)},
                {BM_CLICK, "", "0", SEQUENCE(kClicked)},
                {BM_GETCHECK, "", word(BST_CHECKED), SEQUENCE(kNothing)},
                {BM_GETSTATE, "", word(BST_CHECKED | BST_FOCUS), SEQUENCE(kNothing)},  // the click took the focus
                {BM_SETSTATE, scriptWords(1), "0", SEQUENCE(kNothing)},
                {BM_GETSTATE, "", word(BST_CHECKED | BST_PUSHED | BST_FOCUS), SEQUENCE(kNothing)},
                {BM_SETSTATE, scriptWords(0), "0", SEQUENCE(kNothing)},
                {BM_CLICK, "", "0", SEQUENCE(kClicked)},
                {BM_GETCHECK, "", word(BST_UNCHECKED), SEQUENCE(kNothing)},
                {BM_SETCHECK, scriptWords(BST_CHECKED), "0", SEQUENCE(kNothing)},  // set, not clicked: no BN_CLICKED
                {BM_GETCHECK, "", word(BST_CHECKED), SEQUENCE(kNothing)},
                {BM_SETCHECK, scriptWords(BST_INDETERMINATE), "0", SEQUENCE(kNothing)},  // two states only
                {BM_GETCHECK, "", word(BST_CHECKED), SEQUENCE(kNothing)},
            });
    }
    {
        SCOPED_TRACE("automatic three-state check box");
        sendEach("Button", BS_AUTO3STATE,
                 {
                     {BM_SETCHECK, scriptWords(7), "0", SEQUENCE(kNothing)},  // beyond its states: the last one
                     {BM_GETCHECK, "", word(BST_INDETERMINATE), SEQUENCE(kNothing)},
                     {BM_CLICK, "", "0", SEQUENCE(kClicked)},
                     {BM_GETCHECK, "", word(BST_UNCHECKED), SEQUENCE(kNothing)},
                 });
    }
    {
        SCOPED_TRACE("check box");
        sendEach("Button", BS_CHECKBOX,
                 {
                     {BM_CLICK, "", "0", SEQUENCE(kClicked)},
                     {BM_GETCHECK, "", word(BST_UNCHECKED), SEQUENCE(kNothing)},  // the parent checks it
                     {BM_SETCHECK, scriptWords(BST_CHECKED), "0", SEQUENCE(kNothing)},
                     {BM_GETCHECK, "", word(BST_CHECKED), SEQUENCE(kNothing)},
                 });
    }
    {
        SCOPED_TRACE("automatic radio button");
        sendEach("Button", BS_AUTORADIOBUTTON,
                 {
                     {WM_GETDLGCODE, "", word(DLGC_BUTTON | DLGC_RADIOBUTTON), SEQUENCE(kNothing)},
                     {BM_CLICK, "", "0", SEQUENCE(kClicked)},
                     {BM_GETCHECK, "", word(BST_CHECKED), SEQUENCE(kNothing)},
                     {BM_CLICK, "", "0", SEQUENCE(kClicked)},
                     {BM_GETCHECK, "", word(BST_CHECKED), SEQUENCE(kNothing)},  // a second click keeps it
                 });
    }
    {
        SCOPED_TRACE("group box");
        sendEach("Button", BS_GROUPBOX,
                 {
                     {WM_GETDLGCODE, "", word(DLGC_STATIC), SEQUENCE(kNothing)},
                     // BM_CLICK still clicks it (taps pass through it to the controls it frames).
                     {BM_CLICK, "", "0", SEQUENCE(kClicked)},
                     {BM_GETCHECK, "", word(BST_UNCHECKED), SEQUENCE(kNothing)},
                 });
    }
}

TEST(Controls, TreeViewAndListViewInADialog) {
    TestDevice d;
    Probe p = d.launchProbe("lists");
    int n = d.startScript(p, {"lists"});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, "一覧").is_null(); }));
    json dlg = shownWindow(d.screen(), "一覧");
    json tree = findWindow(dlg, [](const json& w) { return w["id"] == 1021; });
    json list = findWindow(dlg, [](const json& w) { return w["id"] == 1020; });
    ASSERT_FALSE(tree.is_null());
    ASSERT_FALSE(list.is_null());
    EXPECT_EQ(tree["class"], "SysTreeView32");  // the class as registered, whatever case the template used
    // The tree: the root expanded, A collapsed with a child, B.
    auto rows = tree["state"]["items"];
    ASSERT_EQ(rows.size(), 3u) << tree["state"].dump();
    EXPECT_EQ(rows[0]["text"], "ルート");
    EXPECT_TRUE(rows[0]["expanded"].get<bool>());
    EXPECT_EQ(rows[1]["text"], "A");
    EXPECT_TRUE(rows[1]["hasChildren"].get<bool>());
    EXPECT_FALSE(rows[1]["expanded"].get<bool>());
    EXPECT_EQ(rows[1]["depth"], 1);
    auto tr = tree["client"];
    int rowY = tr[1].get<int>() + 16 + 8;  // the second row's middle
    // A tap on A's text selects it; a tap on its box opens it.
    size_t mark = d.log("lists").size();
    d.post("/api/tap", {{"x", tr[0].get<int>() + 12 + 20}, {"y", rowY}});
    d.waitLog("lists", "NOTIFY tree sel 1", mark);
    d.post("/api/tap", {{"x", tr[0].get<int>() + 12 + 4}, {"y", rowY}});
    d.waitLog("lists", "NOTIFY tree expanded 1", mark);
    ASSERT_TRUE(d.waitScreen([](const json& s) {
        json t = findWindow(s, [](const json& w) { return w["id"] == 1021; });
        return !t.is_null() && t["state"]["items"].size() == 4 && t["state"]["items"][2]["text"] == "A1";
    }));
    d.post("/api/press", {{"text", "A1"}});  // a visible row can be tapped by its text
    d.waitLog("lists", "NOTIFY tree sel 2", mark);
    // By the held clock, a second tap soon after the first is a double tap:
    // NM_DBLCLK, once for the pair.
    d.post("/api/ticks", {{"hold", true}, {"advance", 1000}});
    size_t pair = d.log("lists").size();
    d.post("/api/press", {{"text", "A1"}});
    d.post("/api/ticks", {{"advance", 400}});
    d.post("/api/press", {{"text", "A1"}});
    d.waitLog("lists", "NOTIFY tree dblclk", pair);
    // The list: columns, a tap on a row selects it and is reported with its index.
    auto ls = list["state"];
    EXPECT_EQ(ls["mode"], "report");
    ASSERT_EQ(ls["columns"].size(), 2u);
    EXPECT_EQ(ls["columns"][1]["fmt"], 1);  // right-aligned
    EXPECT_EQ(ls["items"].size(), 30u);
    EXPECT_EQ(ls["items"][3]["texts"], json::array({"item 3", "30"}));
    auto lr = list["client"];
    d.post("/api/tap",
           {{"x", lr[0].get<int>() + 120}, {"y", lr[1].get<int>() + 16 + 2 * 16 + 5}});  // row 2, second column
    d.waitLog("lists", "NOTIFY list click 2", mark);
    // Keys move the selection and scroll the list when it leaves the view.
    for (int i = 0; i < 10; ++i) d.post("/api/key", {{"key", "Down"}});
    ASSERT_TRUE(d.waitScreen([](const json& s) {
        json l = findWindow(s, [](const json& w) { return w["id"] == 1020; });
        return !l.is_null() && l["state"]["items"][12]["selected"].get<bool>() && l["state"]["top"].get<int>() > 0;
    }));
    d.post("/api/press", {{"text", "item 11"}});
    d.waitLog("lists", "NOTIFY list click 11", mark);
    size_t second = d.log("lists").size();
    d.post("/api/press", {{"text", "item 11"}});  // the clock stands still: a double tap
    d.waitLog("lists", "NOTIFY list click 11", second);
    auto log = d.log("lists");
    EXPECT_EQ(std::count(log.begin(), log.end(), "NOTIFY tree dblclk"), 1);
    EXPECT_EQ(std::vector<std::string>(log.begin() + long(second), log.end()),
              (std::vector<std::string>{"NOTIFY list dblclk 11", "NOTIFY list click 11"}));
    EXPECT_FALSE(d.post("/api/press", {{"text", "item 0"}}).contains("hwnd"));  // scrolled out of view
    d.post("/api/press", {{"text", "OK"}});
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"lists 11"});
}

// The probe's WM_DRAWITEM lines and its WM_COMMAND messages ("COMMAND
// wParam") from log index `from`, in the order they came.
std::vector<std::string> drawsAndCommands(TestDevice& d, const std::string& name, size_t from) {
    std::vector<std::string> out;
    auto log = d.log(name);
    for (size_t i = from; i < log.size(); ++i) {
        Msg m;
        if (log[i].rfind("DRAWITEM ", 0) == 0)
            out.push_back(log[i]);
        else if (parseMessage(log[i], &m) && m.message == WM_COMMAND)
            out.push_back("COMMAND " + std::to_string(m.wParam));
    }
    return out;
}

// An owner-drawn button has its parent draw it: whole when it is first
// painted; then, as the pen presses and releases it, the focus coming and
// the selection drawn in and out at once, before BN_CLICKED. What the parent
// drew is the button's own surface, and the screen says the button is
// owner-drawn so that the page draws no face over it.
TEST(OwnerDrawnButton, ThePenPressesItAndTheParentDrawsItsSurface) {
    TestDevice d;
    Probe p = d.launchProbe("owner");
    size_t mark = d.log("owner").size();
    ASSERT_EQ(d.script(p, {"control|Button|" + std::to_string(BS_OWNERDRAW), "pump"})[0], "control 1");
    const std::string whole = "DRAWITEM 4 100 0 1 0 control 0 0 0 200 150";
    EXPECT_EQ(drawsAndCommands(d, "owner", mark), std::vector<std::string>{whole});

    json button = findWindow(windowByTitle(d.screen(), "owner"), [](const json& w) { return w["class"] == "Button"; });
    ASSERT_FALSE(button.is_null());
    EXPECT_EQ(button["look"]["kind"], "ownerdraw");
    ASSERT_TRUE(button["surface"].is_object()) << button.dump();
    std::string h = hex(button["hwnd"].get<uint32_t>());
    Picture drawn = shot(d, h);
    ASSERT_EQ(drawn.width, 200);
    ASSERT_EQ(drawn.height, 150);
    EXPECT_EQ(drawn.at(100, 75), 0xFFFF00u);
    EXPECT_EQ(drawn.at(3, 3), 0xFFFF00u);  // no focus yet

    mark = d.log("owner").size();
    auto r = button["rect"];
    d.post("/api/tap", {{"x", (r[0].get<int>() + r[2].get<int>()) / 2}, {"y", (r[1].get<int>() + r[3].get<int>()) / 2}});
    d.waitMessage("owner", WM_COMMAND, MAKEWPARAM(100, BN_CLICKED), {}, mark);
    const std::vector<std::string> pressed = {
        "DRAWITEM 4 100 0 4 16 control 0 0 0 200 150",  // ODA_FOCUS, ODS_FOCUS
        "DRAWITEM 4 100 0 2 17 control 0 0 0 200 150",  // ODA_SELECT, ODS_SELECTED | ODS_FOCUS
        "DRAWITEM 4 100 0 2 16 control 0 0 0 200 150",  // released
        "COMMAND " + std::to_string(MAKEWPARAM(100, BN_CLICKED)),
    };
    EXPECT_EQ(drawsAndCommands(d, "owner", mark), pressed);
    Picture released = shot(d, h);
    EXPECT_EQ(released.at(100, 75), 0xFFFF00u);
    EXPECT_EQ(released.at(3, 3), 0x000000u);  // the focus drawn

    // Held pushed: drawn selected at once, without waiting for a paint.
    mark = d.log("owner").size();
    d.script(p, {"ctl|" + std::to_string(BM_SETSTATE) + "|1|0"});
    EXPECT_EQ(drawsAndCommands(d, "owner", mark),
              std::vector<std::string>{"DRAWITEM 4 100 0 2 17 control 0 0 0 200 150"});
    EXPECT_EQ(shot(d, h).at(100, 75), 0x000080u);
}

// An owner-drawn list box has its parent draw each row in view when it
// paints; a tap on a row draws only the rows the focus and the selection
// change, at once. What the parent drew is the list's surface, and the
// screen says the list is owner-drawn so that the page draws no rows.
TEST(OwnerDrawnListBox, RowsAreDrawnByTheParentAndATapRedrawsWhatChanged) {
    TestDevice d;
    Probe p = d.launchProbe("owner");
    size_t mark = d.log("owner").size();
    auto made = d.script(p, {"control|ListBox|" + std::to_string(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY),
                             "ctl|" + std::to_string(LB_ADDSTRING) + "|a", "ctl|" + std::to_string(LB_ADDSTRING) + "|b",
                             "ctl|" + std::to_string(LB_GETITEMHEIGHT) + "|0|0"});
    ASSERT_EQ(made[0], "control 1");
    int h = std::stoi(words(made[3]).at(1));
    ASSERT_GT(h, 0);
    d.script(p, {"pump"});
    auto row = [h](int item, int action, int state) {
        return "DRAWITEM 2 100 " + std::to_string(item) + " " + std::to_string(action) + " " + std::to_string(state) +
               " control 0 0 " + std::to_string(item * h) + " 200 " + std::to_string((item + 1) * h);
    };
    EXPECT_EQ(drawsAndCommands(d, "owner", mark), (std::vector<std::string>{row(0, ODA_DRAWENTIRE, 0),
                                                                            row(1, ODA_DRAWENTIRE, 0)}));

    json list = findWindow(windowByTitle(d.screen(), "owner"), [](const json& w) { return w["class"] == "ListBox"; });
    ASSERT_FALSE(list.is_null());
    EXPECT_EQ(list["look"]["kind"], "ownerdraw");
    std::string hwnd = hex(list["hwnd"].get<uint32_t>());
    Picture drawn = shot(d, hwnd);
    ASSERT_GT(drawn.height, 2 * h);
    EXPECT_EQ(drawn.at(100, h / 2), 0xFFFF00u);
    EXPECT_EQ(drawn.at(100, h + h / 2), 0xFFFF00u);
    EXPECT_EQ(drawn.at(100, 2 * h + 1), 0xFFFFFFu);  // below the rows: the window's colour

    // A tap on the second row: the focus comes to the first (the caret),
    // moves to the second, which is then selected; the parent hears
    // LBN_SETFOCUS and LBN_SELCHANGE.
    mark = d.log("owner").size();
    auto c = list["client"];
    d.post("/api/tap", {{"x", c[0].get<int>() + 50}, {"y", c[1].get<int>() + h + h / 2}});
    d.waitMessage("owner", WM_COMMAND, MAKEWPARAM(100, LBN_SELCHANGE), {}, mark);
    EXPECT_EQ(drawsAndCommands(d, "owner", mark),
              (std::vector<std::string>{row(0, ODA_FOCUS, ODS_FOCUS),
                                        "COMMAND " + std::to_string(MAKEWPARAM(100, LBN_SETFOCUS)),
                                        row(0, ODA_FOCUS, 0), row(1, ODA_FOCUS, ODS_FOCUS), row(1, ODA_SELECT, ODS_SELECTED),
                                        "COMMAND " + std::to_string(MAKEWPARAM(100, LBN_SELCHANGE))}));
    Picture tapped = shot(d, hwnd);
    EXPECT_EQ(tapped.at(100, h / 2), 0xFFFF00u);
    EXPECT_EQ(tapped.at(100, h + h / 2), 0x000080u);
}

// An owner that destroys its control from inside WM_DRAWITEM, whichever
// drawing it is (a paint, the focus, the selection): the control stops
// there and the program goes on.
TEST(OwnerDrawn, AnOwnerMayDestroyTheControlWhileDrawingIt) {
    TestDevice d;
    Probe p = d.launchProbe("owner");
    const std::string button = "control|Button|" + std::to_string(BS_OWNERDRAW);
    const std::string list = "control|ListBox|" + std::to_string(LBS_OWNERDRAWFIXED | LBS_NOTIFY);
    const std::string add = "ctl|" + std::to_string(LB_ADDSTRING) + "|0|7";
    const std::string click = "ctl|" + std::to_string(BM_CLICK) + "|0|0";
    const std::vector<std::vector<std::string>> cases = {
        {button, "drawdestroy", "pump"},                   // painted
        {button, "pump", "drawdestroy", click},            // the focus drawn as it is pressed
        {button, "pump", click, "drawdestroy", click},     // drawn pushed
        {button, "pump", click, "drawdestroy|2", click},   // drawn released
        {list, add, add, "drawdestroy", "pump"},           // its first row painted
        {list, add, add, "pump", "drawdestroy", "ctl|" + std::to_string(LB_SETCURSEL) + "|1|0"},  // selected
        {list, add, add, "pump", "drawdestroy", "ctl|" + std::to_string(WM_SETFOCUS) + "|0|0"},  // the focus drawn
    };
    for (const auto& lines : cases) {
        SCOPED_TRACE(lines[0] + " then " + lines.back());
        size_t mark = d.log("owner").size();
        auto results = d.script(p, lines);
        ASSERT_EQ(results.size(), lines.size());
        d.script(p, {"pump"});
        auto log = d.log("owner");
        EXPECT_EQ(std::count(log.begin() + long(mark), log.end(), "DESTROYED"), 1);
        EXPECT_TRUE(findWindow(windowByTitle(d.screen(), "owner"), [](const json& w) {
                        return w["class"] == "Button" || w["class"] == "ListBox";
                    }).is_null());
    }
}

}  // namespace controls_suite
