// The list box and the combo box on a device: what the screen says of them,
// taps, keys and cectl's press on their rows, and a combo box's list
// dropping down over the windows below it and closing on a choice or a tap
// elsewhere. Their messages' answers are held to Win32 by the conformance
// probes (tests/conformance/listbox.cpp, combobox.cpp).
#include <gtest/gtest.h>
#include <windows.h>
#include "harness.h"

using namespace devtest;

namespace listbox_suite {

namespace {

constexpr int kList = 1030, kFruits = 1031, kColours = 1032;

json byId(const json& screen, int id) {
    return findWindow(screen, [id](const json& w) { return w["id"] == id && w["visible"] == true; });
}

// The dropped list of a combo box: a shown popup of that class.
json droppedList(const json& screen) {
    return findWindow(screen, [](const json& w) { return w["class"] == "ComboLBox" && w["visible"] == true; });
}

// The centre of a rectangle given as [left, top, right, bottom].
json centreOf(const json& r) {
    return {{"x", (r[0].get<int>() + r[2].get<int>()) / 2}, {"y", (r[1].get<int>() + r[3].get<int>()) / 2}};
}

std::string choice(int id, int code) { return "CHOICE " + std::to_string(id) + " " + std::to_string(code); }

// The CHOICE lines logged since `mark` by the control `id`.
std::vector<std::string> choicesSince(TestDevice& d, size_t mark, int id) {
    std::vector<std::string> out;
    auto log = d.log("lists");
    std::string from = "CHOICE " + std::to_string(id) + " ";
    for (size_t i = mark; i < log.size(); ++i)
        if (log[i].rfind(from, 0) == 0) out.push_back(log[i]);
    return out;
}

class ListBoxDialog : public ::testing::Test {
protected:
    void SetUp() override {
        p_ = d_.launchProbe("lists");
        script_ = d_.startScript(p_, {"choices"});
        ASSERT_TRUE(d_.waitScreen([](const json& s) { return !byId(s, kColours).is_null(); }));
    }
    // Waits until the screen shows what `pred` asks of the window `id`.
    bool waitFor(int id, const std::function<bool(const json&)>& pred) {
        return d_.waitScreen([&](const json& s) {
            json w = byId(s, id);
            return !w.is_null() && pred(w);
        });
    }
    // Waits for the log to hold exactly these CHOICE lines of the control
    // `id` since `mark`.
    void expectChoices(size_t mark, int id, const std::vector<std::string>& want) {
        if (!want.empty()) d_.waitLog("lists", want.back(), mark);
        EXPECT_EQ(choicesSince(d_, mark, id), want);
    }

    TestDevice d_;
    Probe p_;
    int script_ = 0;
};

}  // namespace

// The list box's rows on the screen: each with its text and, while in view,
// its place; the scroll bar while they do not fit.
TEST_F(ListBoxDialog, ScreenDescribesTheRowsInView) {
    json list = byId(d_.screen(), kList);
    ASSERT_FALSE(list.is_null());
    EXPECT_EQ(list["class"], "ListBox");
    const json& st = list["state"];
    ASSERT_EQ(st["items"].size(), 20u) << st.dump();
    EXPECT_EQ(st["items"][0]["text"], "row 0");
    EXPECT_EQ(st["items"][10]["text"], "row 10");  // in the order added: no LBS_SORT
    EXPECT_EQ(st["top"], 0);
    int h = st["itemHeight"].get<int>();
    ASSERT_GT(h, 0);
    // The height is a whole number of rows (no LBS_NOINTEGRALHEIGHT).
    const json& c = list["client"];
    int rows = (c[3].get<int>() - c[1].get<int>()) / h;
    EXPECT_EQ((c[3].get<int>() - c[1].get<int>()) % h, 0);
    EXPECT_EQ(st["items"][0]["rect"], json::array({c[0], c[1], c[2].get<int>() - 13, c[1].get<int>() + h}));
    EXPECT_TRUE(st["items"][rows - 1].contains("rect"));
    EXPECT_FALSE(st["items"][rows].contains("rect"));  // out of view
    EXPECT_TRUE(st.contains("vscroll"));
    // The drop-down list shows its selection as its text; its list is up.
    json fruits = byId(d_.screen(), kFruits);
    EXPECT_EQ(fruits["look"]["kind"], "dropdownlist");
    EXPECT_EQ(fruits["title"], "banana");
    EXPECT_EQ(fruits["state"]["dropped"], false);
    EXPECT_EQ(fruits["state"]["selected"], 1);
    json colours = byId(d_.screen(), kColours);
    EXPECT_EQ(colours["look"]["kind"], "dropdown");
    ASSERT_EQ(colours["children"].size(), 1u);
    EXPECT_EQ(colours["children"][0]["class"], "Edit");
    EXPECT_TRUE(droppedList(d_.screen()).is_null());
    d_.post("/api/press", {{"text", "OK"}});
    EXPECT_EQ(d_.finishScript(p_, script_), std::vector<std::string>{"choices 1"});
}

// A tap selects a row and tells LBN_SELCHANGE (the list box has the focus
// from the dialog's start, and a tap elsewhere takes it: LBN_KILLFOCUS);
// press (and cectl press) finds a row in view by its text; keys move the
// selection and scroll it into view.
TEST_F(ListBoxDialog, TapsPressAndKeysSelectRows) {
    json list = byId(d_.screen(), kList);
    ASSERT_FALSE(list.is_null());
    size_t mark = d_.log("lists").size();
    d_.post("/api/tap", centreOf(list["state"]["items"][2]["rect"]));
    expectChoices(mark, kList, {choice(kList, LBN_SELCHANGE)});
    EXPECT_TRUE(waitFor(kList, [](const json& w) { return w["state"]["items"][2]["selected"] == true; }));

    mark = d_.log("lists").size();
    std::string out;
    EXPECT_EQ(runCectl(d_, "press 'row 1'", &out), 0) << out;  // as a person would from the command line
    expectChoices(mark, kList, {choice(kList, LBN_SELCHANGE)});
    EXPECT_TRUE(waitFor(kList, [](const json& w) {
        return w["state"]["items"][1]["selected"] == true && w["state"]["items"][2]["selected"] == false;
    }));
    EXPECT_FALSE(d_.post("/api/press", {{"text", "row 19"}}).contains("hwnd"));  // not in view

    mark = d_.log("lists").size();
    d_.post("/api/key", {{"key", "End"}});
    expectChoices(mark, kList, {choice(kList, LBN_SELCHANGE)});
    EXPECT_TRUE(waitFor(kList, [](const json& w) {
        const json& s = w["state"];
        return s["items"][19]["selected"] == true && s["top"].get<int>() > 0 && s["items"][19].contains("rect") &&
               !s["items"][0].contains("rect");
    }));
    d_.post("/api/key", {{"key", "Up"}});
    d_.post("/api/key", {{"key", "Up"}});
    EXPECT_TRUE(waitFor(kList, [](const json& w) { return w["state"]["items"][17]["selected"] == true; }));
    mark = d_.log("lists").size();
    d_.post("/api/press", {{"text", "row 19"}});  // now in view
    expectChoices(mark, kList, {choice(kList, LBN_SELCHANGE)});
    // Two taps on a row by the held clock: 500 ms apart they are two taps;
    // 499 ms apart the second is a double tap (LBN_DBLCLK, then
    // LBN_SELCHANGE as the pen lifts); the tap just after starts afresh.
    d_.post("/api/ticks", {{"hold", true}, {"advance", 1000}});
    const std::vector<std::string> single = {choice(kList, LBN_SELCHANGE)};
    const std::vector<std::string> twice = {choice(kList, LBN_DBLCLK), choice(kList, LBN_SELCHANGE)};
    struct Step {
        int advance;
        std::vector<std::string> choices;
    };
    for (const Step& step : {Step{0, single}, Step{500, single}, Step{499, twice}, Step{1, single}}) {
        d_.post("/api/ticks", {{"advance", step.advance}});
        mark = d_.log("lists").size();
        d_.post("/api/press", {{"text", "row 19"}});
        expectChoices(mark, kList, step.choices);
    }
    d_.post("/api/press", {{"text", "OK"}});
    d_.waitLog("lists", "CHOICES 19 1 ");
    EXPECT_EQ(d_.finishScript(p_, script_), std::vector<std::string>{"choices 1"});
}

// A tap on the drop-down list drops its list over the dialog's edge, on
// top; a tap on an item chooses it (CBN_SELENDOK, CBN_CLOSEUP, then
// CBN_SELCHANGE), and the field shows it.
TEST_F(ListBoxDialog, ComboListDropsOverOtherWindowsAndChooses) {
    json screen = d_.screen();
    json fruits = byId(screen, kFruits);
    json dialog = shownWindow(screen, "選択");
    ASSERT_FALSE(fruits.is_null());
    size_t mark = d_.log("lists").size();
    d_.post("/api/tap", centreOf(fruits["rect"]));
    d_.waitLog("lists", choice(kFruits, CBN_DROPDOWN), mark);
    ASSERT_TRUE(d_.waitScreen([](const json& s) { return !droppedList(s).is_null(); }));
    screen = d_.screen();
    json dropped = droppedList(screen);
    EXPECT_EQ(byId(screen, kFruits)["state"]["dropped"], true);
    // Below the field, as wide, past the dialog's bottom, and the topmost window.
    EXPECT_EQ(dropped["rect"][1], fruits["rect"][3]);
    EXPECT_EQ(dropped["rect"][0], fruits["rect"][0]);
    EXPECT_GT(dropped["rect"][3].get<int>(), dialog["rect"][3].get<int>());
    EXPECT_EQ(topLevelOrder(screen).front(), dropped["hwnd"].get<uint32_t>());
    // Sorted, the selection shown.
    const json& items = dropped["state"]["items"];
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0]["text"], "apple");
    EXPECT_EQ(items[4]["text"], "りんご");
    EXPECT_EQ(items[1]["selected"], true);

    mark = d_.log("lists").size();
    d_.post("/api/press", {{"text", "grape"}});
    expectChoices(mark, kFruits,
                  {choice(kFruits, CBN_SELENDOK), choice(kFruits, CBN_CLOSEUP), choice(kFruits, CBN_SELCHANGE)});
    EXPECT_TRUE(
        waitFor(kFruits, [](const json& w) { return w["title"] == "grape" && w["state"]["dropped"] == false; }));
    EXPECT_TRUE(droppedList(d_.screen()).is_null());
    // Dropped again, the keys work its list (the list holds the pen): Up
    // moves the choice, Enter closes the list with it.
    d_.post("/api/tap", centreOf(fruits["rect"]));
    ASSERT_TRUE(d_.waitScreen([](const json& s) { return !droppedList(s).is_null(); }));
    mark = d_.log("lists").size();
    d_.post("/api/key", {{"key", "Up"}});
    expectChoices(mark, kFruits, {choice(kFruits, CBN_SELCHANGE)});
    EXPECT_TRUE(waitFor(kFruits, [](const json& w) { return w["title"] == "cherry"; }));
    mark = d_.log("lists").size();
    d_.post("/api/key", {{"key", "Enter"}});
    expectChoices(mark, kFruits, {choice(kFruits, CBN_SELENDOK), choice(kFruits, CBN_CLOSEUP)});
    EXPECT_TRUE(d_.waitScreen([](const json& s) { return droppedList(s).is_null(); }));
    d_.post("/api/press", {{"text", "OK"}});
    d_.waitLog("lists", "CHOICES -1 2 ");
    EXPECT_EQ(d_.finishScript(p_, script_), std::vector<std::string>{"choices 1"});
}

// A tap elsewhere closes the list unchosen (CBN_SELENDCANCEL, CBN_CLOSEUP)
// and reaches nothing else: the list box under it keeps its selection.
TEST_F(ListBoxDialog, TapElsewhereClosesTheListUnchosen) {
    json screen = d_.screen();
    json fruits = byId(screen, kFruits);
    json list = byId(screen, kList);
    d_.post("/api/tap", centreOf(fruits["rect"]));
    ASSERT_TRUE(d_.waitScreen([](const json& s) { return !droppedList(s).is_null(); }));
    size_t mark = d_.log("lists").size();
    d_.post("/api/tap", centreOf(list["state"]["items"][0]["rect"]));
    expectChoices(mark, kFruits, {choice(kFruits, CBN_SELENDCANCEL), choice(kFruits, CBN_CLOSEUP)});
    EXPECT_TRUE(d_.waitScreen([](const json& s) { return droppedList(s).is_null(); }));
    json after = d_.screen();
    EXPECT_EQ(byId(after, kFruits)["title"], "banana");
    EXPECT_EQ(byId(after, kList)["state"]["items"][0]["selected"], false);
    // Keys on the focused drop-down list move its choice without dropping it.
    mark = d_.log("lists").size();
    d_.post("/api/key", {{"key", "Down"}});
    expectChoices(mark, kFruits, {choice(kFruits, CBN_SELENDOK), choice(kFruits, CBN_SELCHANGE)});
    EXPECT_TRUE(waitFor(kFruits, [](const json& w) { return w["title"] == "cherry"; }));
    d_.post("/api/press", {{"text", "OK"}});
    EXPECT_EQ(d_.finishScript(p_, script_), std::vector<std::string>{"choices 1"});
}

// The drop-down combo box: its field takes typed text (CBN_EDITUPDATE,
// CBN_EDITCHANGE), a tap on its button drops the list, a row chosen
// replaces the text.
TEST_F(ListBoxDialog, DropDownFieldTypesAndChooses) {
    json colours = byId(d_.screen(), kColours);
    ASSERT_FALSE(colours.is_null());
    json field = colours["children"][0];
    size_t mark = d_.log("lists").size();
    d_.post("/api/tap", centreOf(field["rect"]));
    expectChoices(mark, kColours, {choice(kColours, CBN_SETFOCUS)});
    EXPECT_EQ(choicesSince(d_, mark, kList), std::vector<std::string>{choice(kList, LBN_KILLFOCUS)});
    mark = d_.log("lists").size();
    d_.post("/api/key", {{"key", "g"}});
    expectChoices(mark, kColours, {choice(kColours, CBN_EDITUPDATE), choice(kColours, CBN_EDITCHANGE)});
    EXPECT_TRUE(waitFor(kColours, [](const json& w) { return w["title"] == "g"; }));
    // The button at the right edge drops the list, with the typed text's item selected.
    const json& r = colours["rect"];
    d_.post("/api/tap", {{"x", r[2].get<int>() - 4}, {"y", (r[1].get<int>() + r[3].get<int>()) / 2}});
    ASSERT_TRUE(d_.waitScreen([](const json& s) { return !droppedList(s).is_null(); }));
    json dropped = droppedList(d_.screen());
    EXPECT_EQ(dropped["state"]["items"][1]["text"], "green");
    EXPECT_EQ(dropped["state"]["items"][1]["selected"], true);
    mark = d_.log("lists").size();
    d_.post("/api/press", {{"text", "blue"}});
    expectChoices(mark, kColours,
                  {choice(kColours, CBN_SELENDOK), choice(kColours, CBN_CLOSEUP), choice(kColours, CBN_SELCHANGE)});
    EXPECT_TRUE(
        waitFor(kColours, [](const json& w) { return w["title"] == "blue" && w["children"][0]["title"] == "blue"; }));
    d_.post("/api/press", {{"text", "OK"}});
    d_.waitLog("lists", "CHOICES -1 1 blue");
    EXPECT_EQ(d_.finishScript(p_, script_), std::vector<std::string>{"choices 1"});
}

// Tab moves the focus through the dialog's list box and combo boxes in
// order, into the drop-down combo box's field and out of it again.
TEST_F(ListBoxDialog, TabGoesThroughTheListsAndTheField) {
    json screen = d_.screen();
    uint32_t list = byId(screen, kList)["hwnd"], fruits = byId(screen, kFruits)["hwnd"];
    uint32_t field = byId(screen, kColours)["children"][0]["hwnd"];
    auto focusIs = [&](uint32_t h) { return d_.waitScreen([h](const json& s) { return s["focus"] == h; }); };
    ASSERT_TRUE(focusIs(list));
    for (uint32_t next : {fruits, field, list}) {
        d_.post("/api/key", {{"key", "Tab"}});
        EXPECT_TRUE(focusIs(next)) << "focus " << d_.screen()["focus"] << ", not " << next;
    }
    d_.post("/api/press", {{"text", "OK"}});
    EXPECT_EQ(d_.finishScript(p_, script_), std::vector<std::string>{"choices 1"});
}

// A list holds as much as its description for the screen can carry: past
// 32,767 items, or a million characters of text, adding answers
// LB_ERRSPACE (CB_ERRSPACE) and the parent hears LBN_ERRSPACE
// (CBN_ERRSPACE) once for each refusal. What it holds still reaches the
// screen.
TEST(ListBoxLimits, AFullListRefusesWithErrSpace) {
    TestDevice d;
    Probe p = d.launchProbe("parent");
    std::string add = std::to_string(LB_ADDSTRING), count = std::to_string(LB_GETCOUNT);
    std::string longText(2000, 'x');
    // Texts of 2,000 characters and their numbers, until the million is passed.
    size_t units = 0, fit = 0;
    while (units + longText.size() + std::to_string(fit).size() <= (size_t(1) << 20))
        units += longText.size() + std::to_string(fit).size(), ++fit;
    auto steps =
        d.steps(p, {"control|ListBox|" + std::to_string(LBS_NOTIFY), "ctlfill|" + add + "|40000|item ", "ctl|" + count,
                    "ctl|" + std::to_string(LB_INITSTORAGE) + "|1|0", "control|ListBox|0",
                    "ctlfill|" + add + "|1000|" + longText, "control|ComboBox|" + std::to_string(CBS_DROPDOWNLIST),
                    "ctlfill|" + std::to_string(CB_ADDSTRING) + "|40000|c"});
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_EQ(steps[1].result, "ctlfill 32767 " + std::to_string(LB_ERRSPACE));
    constexpr Msg kErrSpace[] = {{WM_COMMAND, sent | wparam, MAKEWPARAM(100, static_cast<WORD>(LBN_ERRSPACE))}};
    EXPECT_MESSAGES(only(steps[1].messages, {WM_COMMAND}), kErrSpace);
    EXPECT_EQ(steps[2].result, "ctl 32767");
    EXPECT_EQ(steps[3].result, "ctl " + std::to_string(LB_ERRSPACE));
    EXPECT_EQ(steps[5].result, "ctlfill " + std::to_string(fit) + " " + std::to_string(LB_ERRSPACE));
    EXPECT_EQ(steps[7].result, "ctlfill 32767 " + std::to_string(CB_ERRSPACE));
    constexpr Msg kComboErrSpace[] = {{WM_COMMAND, sent | wparam, MAKEWPARAM(100, static_cast<WORD>(CBN_ERRSPACE))}};
    EXPECT_MESSAGES(only(steps[7].messages, {WM_COMMAND}), kComboErrSpace);
    // The full list reached the screen whole.
    ASSERT_TRUE(d.waitScreen([](const json& s) {
        json box = findWindow(s, [](const json& w) { return w["class"] == "ComboLBox"; });
        return !box.is_null() && box["state"]["items"].size() == 32767;
    }));
}

// Another program's list box takes texts (the text crosses with the
// message) and answers by index; what would write into the sender's memory
// is refused across processes, and the receiver stays whole.
TEST(ListBoxAcrossProcesses, TextsCrossAndPointersOutAreRefused) {
    TestDevice d;
    Probe owner = d.launchProbe("owner");
    Probe other = d.launchProbe("other");
    ASSERT_EQ(d.script(owner, {"control|ListBox|" + std::to_string(LBS_SORT)}), std::vector<std::string>{"control 1"});
    json list = findWindow(d.screen(), [](const json& w) { return w["class"] == "ListBox"; });
    ASSERT_FALSE(list.is_null());
    std::string h = hex(list["hwnd"].get<uint32_t>());
    auto sendText = [&](int msg, int wp, const std::string& text) {
        return "sendtext|" + h + "|" + std::to_string(msg) + "|" + std::to_string(wp) + "|" + text;
    };
    auto results = d.script(other, {
                                       sendText(LB_ADDSTRING, 0, "pear"),
                                       sendText(LB_ADDSTRING, 0, "りんご"),
                                       sendText(LB_ADDSTRING, 0, "apple"),
                                       sendText(LB_FINDSTRINGEXACT, -1, "PEAR"),
                                       sendText(LB_SELECTSTRING, -1, "ap"),
                                       "send|" + h + "|" + std::to_string(LB_GETCOUNT) + "|0|0",
                                       "rawsend|" + h + "|" + std::to_string(LB_GETTEXT) + "|0|4096",
                                   });
    EXPECT_EQ(results, (std::vector<std::string>{"sendtext 0 0", "sendtext 1 0", "sendtext 0 0", "sendtext 1 0",
                                                 "sendtext 0 0", "send 3", "rawsend 0 87"}));
    // The owner reads what came: sorted, "apple" selected.
    EXPECT_EQ(d.script(owner, {"ctl|" + std::to_string(LB_GETTEXT) + "|2", "ctl|" + std::to_string(LB_GETCURSEL)}),
              (std::vector<std::string>{"ctl 3 りんご", "ctl 0"}));
}

}  // namespace listbox_suite
