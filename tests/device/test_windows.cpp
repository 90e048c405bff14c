// Windows through real processes: FindWindow and EnumWindows in Z order, what
// the queries see from the enumeration callback and from another process,
// the messages of a window's creation and closing, SetWindowPos and the
// messages of a move and a size, and child windows nested to the device's
// bound.
#include <gtest/gtest.h>
#include <winerror.h>
#include <windows.h>
#include "harness.h"
#include "sequences.h"

using namespace devtest;

namespace windows_suite {

TEST(Windows, FindWindowAndEnumWindowsFollowTheZOrder) {
    TestDevice d;
    Probe a = d.launchProbe("first");
    Probe b = d.launchProbe("second");
    Probe c = d.launchProbe("third");
    auto r = d.script(
        b, {"enumwindows", "findwindow|ProbeWindow|-", "findwindow|probewindow|first", "findwindow|-|second",
            "findwindow|ProbeWindow|nobody", "findwindow|HHTaskBar|-", "foreground|" + hex(a.hwnd), "enumwindows"});
    json s = d.screen();
    std::string order;
    for (auto& w : s["windows"]) order += " " + hex(w["hwnd"].get<uint32_t>());
    EXPECT_EQ(r[7], "enumwindows" + order);        // the screen's order, topmost first, hidden ones too
    EXPECT_EQ(r[1], "findwindow " + hex(c.hwnd));  // the topmost of its class
    EXPECT_EQ(r[2], "findwindow " + hex(a.hwnd));
    EXPECT_EQ(r[3], "findwindow " + hex(b.hwnd));
    EXPECT_EQ(r[4], "findwindow 0x0");
    EXPECT_NE(r[5], "findwindow 0x0");
    // Before the switch the newest window was on top; after it, the first.
    auto before = r[0], after = r[7];
    EXPECT_LT(before.find(hex(c.hwnd)), before.find(hex(b.hwnd)));
    EXPECT_LT(after.find(hex(a.hwnd)), after.find(hex(c.hwnd)));
    EXPECT_EQ(s["foreground"].get<uint32_t>(), a.hwnd);
}

// The queries a program makes from its EnumWindows callback see each window
// as it is, also right after the program changed it.
TEST(Windows, QueriesFromTheEnumerationCallbackSeeTheWindowsAsTheyAre) {
    TestDevice d;
    Probe a = d.launchProbe("first");
    Probe b = d.launchProbe("second");
    d.script(a, {"show|0"});
    auto r = d.script(b, {"enumwindows|describe", "enumwindows|hide"});
    json s = d.screen();
    std::string want;
    for (auto& w : s["windows"]) {
        auto u = [](const json& v) { return v.get<std::string>(); };
        uint32_t parent =
            w["style"].get<uint32_t>() & 0x40000000u ? w["parent"].get<uint32_t>() : w["owner"].get<uint32_t>();
        want += " " + hex(w["hwnd"].get<uint32_t>()) + ":" + (w["visible"].get<bool>() ? "1" : "0") + ":" +
                hex(parent) + ":" + u(w["title"]).substr(0, 63) + ":" + u(w["class"]).substr(0, 63);
    }
    EXPECT_EQ(r[0], "enumwindows" + want);
    EXPECT_NE(r[0].find(hex(a.hwnd) + ":0:"), std::string::npos) << r[0];  // the hidden one is listed as hidden
    EXPECT_EQ(r[1], "enumwindows 1 0");                                    // not the answer from before the change
}

TEST(Windows, QueriesAcrossProcesses) {
    TestDevice d;
    Probe a = d.launchProbe("asker");
    Probe b = d.launchProbe("titled");
    ASSERT_EQ(d.script(b, {"title|a window with a title that is rather long"})[0], "title 1");
    auto r = d.script(a, {"gettext|" + hex(b.hwnd) + "|64", "gettext|" + hex(b.hwnd) + "|5", "visible|" + hex(b.hwnd),
                          "parent|" + hex(b.hwnd), "rect|" + hex(b.hwnd), "popup|owned", "getforeground"});
    EXPECT_EQ(r[0], "gettext 41 a window with a title that is rather long ProbeWindow");
    EXPECT_EQ(r[1], "gettext 4 a wi ProbeWindow");
    EXPECT_EQ(r[2], "visible 1");
    EXPECT_EQ(r[3], "parent 0x0");
    EXPECT_EQ(r[4], "rect 0 26 240 320 240 294");  // CW_USEDEFAULT: the work area below the taskbar
    std::string popup = r[5].substr(6);
    auto r2 = d.script(b, {"parent|" + popup, "visible|" + popup});
    EXPECT_EQ(r2[0], "parent " + hex(a.hwnd));  // a top-level window's owner
    EXPECT_EQ(r2[1], "visible 1");
    EXPECT_EQ(r[6], "getforeground " + popup);
}

// Another program's child windows are found through the device, and its
// window told of a new text by WM_SETTEXT, so that its own procedure
// answers the new text.
TEST(Windows, AnotherProgramsChildrenAndText) {
    TestDevice d;
    Probe a = d.launchProbe("asker");
    Probe b = d.launchProbe("owner");
    auto made = d.script(b, {"child|first|101", "child|second|102"});
    std::string first = made[0].substr(6), second = made[1].substr(6);
    auto r = d.script(a, {"getwindow|" + hex(b.hwnd) + "|" + std::to_string(GW_CHILD),
                          "dlgitem|" + hex(b.hwnd) + "|101", "dlgitem|" + hex(b.hwnd) + "|102",
                          "dlgitem|" + hex(b.hwnd) + "|103", "settextof|" + hex(b.hwnd) + "|renamed",
                          "settextof|" + second + "|child renamed"});
    EXPECT_TRUE(r[0] == "getwindow " + first || r[0] == "getwindow " + second) << r[0];
    EXPECT_EQ(r[1], "dlgitem " + first + " 101");
    EXPECT_EQ(r[2], "dlgitem " + second + " 102");
    EXPECT_EQ(r[3], "dlgitem 0x0 0");
    EXPECT_EQ(r[4], "settextof 1");
    EXPECT_EQ(r[5], "settextof 1");
    // The owner's own WM_GETTEXT (its windows are its own) answers the new texts.
    auto own = d.script(b, {"gettext|" + hex(b.hwnd) + "|64", "gettext|" + second + "|64"});
    EXPECT_EQ(own[0], "gettext 7 renamed ProbeWindow");
    EXPECT_EQ(own[1], "gettext 13 child renamed ProbeWindow");
}

// Another program's window longs: its style changes on the screen and its
// own procedure hears WM_STYLECHANGED; its user data is set; its procedure
// cannot be (ERROR_ACCESS_DENIED).
TEST(Windows, AnotherProgramsWindowLongs) {
    TestDevice d;
    Probe a = d.launchProbe("asker");
    Probe b = d.launchProbe("owner");
    std::string owner = hex(b.hwnd);
    auto shown = [&](bool visible) {
        return d.waitScreen([&](const json& s) {
            json w = findWindow(s, [&](const json& x) { return x["hwnd"] == b.hwnd; });
            return !w.is_null() && w["visible"] == visible;
        });
    };
    ASSERT_TRUE(shown(true));
    size_t mark = d.log("owner").size();
    auto r = d.script(a, {"setlongof|" + owner + "|" + std::to_string(GWL_USERDATA) + "|77",
                          "setlongof|" + owner + "|" + std::to_string(GWL_USERDATA) + "|78",
                          "setlongof|" + owner + "|" + std::to_string(GWL_STYLE) + "|0",
                          "setlongof|" + owner + "|" + std::to_string(GWL_WNDPROC) + "|0"});
    EXPECT_EQ(r[0], "setlongof 0 0");
    EXPECT_EQ(r[1], "setlongof 77 0");
    EXPECT_NE(r[2], "setlongof 0 0");  // the old style, WS_VISIBLE among it
    EXPECT_EQ(r[3], "setlongof 0 5");
    EXPECT_TRUE(shown(false));
    d.waitMessage("owner", WM_STYLECHANGED, {}, {}, mark);
}

// A window made and then closed while it is the active one: it is painted
// first when it waits for the WM_CLOSE (optional: the post may come
// before its first GetMessageW); WM_CLOSE is
// left to DefWindowProcW, which destroys the window; that hides it first
// (WM_WINDOWPOSCHANGED, whose WINDOWPOS pointer is not compared),
// deactivates it and takes its focus away (no other window of the program
// is left), then destroys it.
constexpr Msg kCreateThenClose[] = {
    kCreate,
    {WM_PAINT, posted | optional},
    {WM_ERASEBKGND, sent | defwinproc | optional},
    {WM_CLOSE, posted | wparam | lparam, 0, 0},
    {WM_WINDOWPOSCHANGED, sent | defwinproc | wparam, 0},
    {WM_ACTIVATE, sent | defwinproc | wparam | lparam, WA_INACTIVE, 0},
    {WM_KILLFOCUS, sent | defwinproc | wparam | lparam, 0, 0},
    {WM_DESTROY, sent | defwinproc | wparam | lparam, 0, 0},
};

TEST(Windows, CreationAndClosingMessagesInOrder) {
    TestDevice d;
    Probe p = d.launchProbe("closer");
    d.post(p.hwnd, WM_CLOSE);
    EXPECT_EQ(d.waitExit(p.pid), 7);  // the probe quits with 7 on WM_DESTROY
    auto got = d.messages("closer");
    ASSERT_FALSE(got.empty());
    EXPECT_NE(got[0].lParam, 0);  // WM_CREATE carries its CREATESTRUCT
    auto pos = std::find_if(got.begin(), got.end(), [](const Msg& m) { return m.message == WM_WINDOWPOSCHANGED; });
    ASSERT_NE(pos, got.end());
    EXPECT_NE(pos->lParam, 0);  // and WM_WINDOWPOSCHANGED its WINDOWPOS
    EXPECT_MESSAGES(got, kCreateThenClose);
    EXPECT_TRUE(windowByTitle(d.screen(), "closer").is_null());
}

TEST(Windows, SetWindowPosMovesAndSizes) {
    TestDevice d;
    Probe p = d.launchProbe("mover");
    auto r = d.script(p, {"move|10|40|100|80", "rect|" + hex(p.hwnd)});
    EXPECT_EQ(r[0], "move 1");
    EXPECT_EQ(r[1], "rect 10 40 110 120 100 80");
    json w = windowByTitle(d.screen(), "mover");
    EXPECT_EQ(w["rect"], json::array({10, 40, 110, 120}));
}

// A window made hidden hears its size and then its place; SetWindowPos
// then tells it of a move and a size, a move alone, a size alone, and
// nothing when the window stays where and as it is.
TEST(Windows, CreationMoveAndSizeMessagesInOrder) {
    TestDevice d;
    d.launchProbe("made", "hidden logcreation");
    auto got = d.messages("made");
    EXPECT_MESSAGES(got, kCreatedHidden);
    json made = windowByTitle(d.screen(), "made");
    ASSERT_FALSE(made.is_null());
    auto c = made["client"].get<std::vector<int>>();  // on the screen
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].lParam, pointParam(c[2] - c[0], c[3] - c[1]));
    EXPECT_EQ(got[2].lParam, pointParam(c[0], c[1]));

    Probe p = d.launchProbe("placed");
    struct Case {
        const char* line;
        Sequence want;
    };
    const Case cases[] = {
        {"move|30|40|100|80", SEQUENCE(kMovedAndSized)},
        {"move|15|25|100|80", SEQUENCE(kMoved)},
        {"move|15|25|120|90", SEQUENCE(kSized)},
        {"move|15|25|120|90", SEQUENCE(kNothing)},
    };
    std::vector<std::string> lines;
    for (const Case& k : cases) lines.push_back(k.line);
    auto steps = d.steps(p, lines);
    ASSERT_EQ(steps.size(), std::size(cases));
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(cases[i].line);
        EXPECT_EQ(steps[i].result, "move 1");
        EXPECT_MESSAGES(steps[i].messages, cases[i].want);
    }
}

TEST(Nesting, ChildWindowsNestAtMostFiftyLevelsAndTheScreenDescribesThemAll) {
    TestDevice d;
    Probe p = d.launchProbe("nester");
    // The main window is level 0; levels 1 to 50 are made, the 51st is refused.
    auto w = words(d.script(p, {"nest|60"})[0]);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[1], "50");
    EXPECT_EQ(w[2], std::to_string(ERROR_INVALID_PARAMETER));
    uint32_t deepest = static_cast<uint32_t>(std::stoul(w[3], nullptr, 16));

    // Each child sits at (1,1) in its parent's client area (no frames).
    json s = d.screen();
    json main = windowByTitle(s, "nester");
    json deep = findWindow(s, [&](const json& x) { return x["hwnd"].get<uint32_t>() == deepest; });
    ASSERT_FALSE(deep.is_null());
    int left = main["client"][0].get<int>(), top = main["client"][1].get<int>();
    EXPECT_EQ(deep["rect"], json::array({left + 50, top + 50, left + 50 + 200, top + 50 + 200}));
    int levels = 0;
    for (json cur = main; !cur["children"].empty(); cur = cur["children"][0]) ++levels;
    EXPECT_EQ(levels, 50);
    // The program sees the same rectangle through the window's information.
    auto rect = words(d.script(p, {"rect|" + hex(deepest)})[0]);
    EXPECT_EQ(rect[1], std::to_string(left + 50));
    EXPECT_EQ(rect[2], std::to_string(top + 50));
    // A tap on the deepest window reaches it.
    json tap = d.post("/api/tap", {{"x", left + 60}, {"y", top + 60}});
    EXPECT_EQ(tap["hwnd"].get<uint32_t>(), deepest);
}

}  // namespace windows_suite
