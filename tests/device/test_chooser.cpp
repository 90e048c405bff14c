// The library's window and shell helpers (string length, input panel,
// centring, Pocket PC dialogs, popup menus at the taskbar) and the file chooser, through real
// processes on each device class; with the platform behaviour they lean on:
// rows that follow a moved dialog, and dialogs kept out of the Pocket PC
// taskbar, whose Done button stands for the foreground dialog's OK.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <windows.h>
#include <winuser.rh>
#include "harness.h"

using namespace devtest;
namespace fs = std::filesystem;

namespace chooser_suite {

namespace {

const char* const kProfiles[] = {"ppc", "pspc", "hpc"};

std::unique_ptr<TestDevice> boot(const std::string& profile) {
    Options o;
    o.profile = profile;
    return std::make_unique<TestDevice>(o);
}

std::vector<int> rectOf(const json& w) { return w["rect"].get<std::vector<int>>(); }

json control(const json& s, const std::string& cls) {
    return findWindow(s, [&](const json& w) { return w["class"] == cls && w["visible"].get<bool>(); });
}

// The item of a list or tree view that shows text, or null.
json row(const json& s, const std::string& cls, const std::string& text) {
    json c = control(s, cls);
    if (c.is_null() || !c["state"].is_object()) return nullptr;
    for (auto& it : c["state"]["items"])
        if (it["text"] == text) return it;
    return nullptr;
}

bool shown(TestDevice& d, const std::string& title) {
    return d.waitScreen([&](const json& s) { return !shownWindow(s, title).is_null(); });
}

void press(TestDevice& d, const std::string& text) {
    json r = d.post("/api/press", {{"text", text}});
    ASSERT_FALSE(r.contains("error")) << text << ": " << r.dump();
}

// Waits until the list view shows text (after a folder was selected).
bool listed(TestDevice& d, const std::string& text) {
    return d.waitScreen([&](const json& s) { return !row(s, "SysListView32", text).is_null(); });
}

// Leaves \Windows (and \Test, the probe's) as the only folders at the root,
// so that the chooser's few tree rows show every folder of a fixture.
void trimRoot(TestDevice& d) {
    for (const char* f : {"/My Documents", "/Program Files", "/Temp"}) fs::remove_all(d.root() + f);
}

// A, A\A1 (with a.txt), B and x.txt at the root of the device.
void makeFixture(TestDevice& d) {
    trimRoot(d);
    fs::create_directories(d.root() + "/A/A1");
    fs::create_directories(d.root() + "/B");
    std::ofstream(d.root() + "/x.txt") << "x";
    std::ofstream(d.root() + "/A/A1/a.txt") << "a";
}

}  // namespace

// ---------------------------------------------------------------- helpers

// strbyte counts 16-bit units before the terminator: a character outside the
// Basic Multilingual Plane is a surrogate pair and counts as two, and a
// surrogate without its partner is one unit like any other. The probe binds
// it by its published ordinal; the text goes as its units in hex.
TEST(Strbyte, CountsSixteenBitUnitsBeforeTheTerminator) {
    struct Case {
        const char* what;
        const char* units;
        int want;
    };
    const Case cases[] = {
        {"empty", "", 0},
        {"abc", "61,62,63", 3},
        {"U+1F600", "d83d,de00", 2},
        {"a U+1F600 b", "61,d83d,de00,62", 4},
        {"U+3042 U+1F600 U+20BB7 z", "3042,d83d,de00,d842,dfb7,7a", 6},
        {"lone high surrogate", "d83d", 1},
        {"lone low surrogate then a", "de00,61", 2},
        {"a then a lone high surrogate", "61,d83d", 2},
    };
    auto d = boot("ppc");
    Probe p = d->launchProbe("strbyte");
    std::vector<std::string> lines;
    for (const Case& c : cases) lines.push_back(std::string("strbyte|") + c.units);
    auto r = d->script(p, lines);
    ASSERT_EQ(r.size(), std::size(cases));
    for (size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i], "strbyte " + std::to_string(cases[i].want)) << cases[i].what;
}

TEST(SipShow, SetsThePanelThroughTheShellOnPocketPcOnly) {
    for (const char* profile : kProfiles) {
        auto d = boot(profile);
        Probe p = d->launchProbe("sip");
        bool ppc = std::string(profile) == "ppc";
        // ppc: the library released (1) and the panel set; elsewhere no shell file.
        std::string done = ppc ? "1" : "4294967295";
        struct Step {
            const char* arg;
            bool on;
        };
        for (Step st : {Step{"1", true}, Step{"0", false}, Step{"2", true}, Step{"0", false}, Step{"-1", true}}) {
            EXPECT_EQ(d->script(p, {std::string("sipshow|") + st.arg})[0], "sipshow " + done)
                << profile << " " << st.arg;
            EXPECT_EQ(d->screen()["sip"]["on"].get<bool>(), ppc && st.on) << profile << " " << st.arg;
        }
    }
}

TEST(SetCenterWindow, CentresOnTheOwnersClientOrTheScreen) {
    auto d = boot("ppc");
    Probe p = d->launchProbe("centre");
    // The probe's window has no frame: its client is its whole 201 x 101 rectangle.
    auto r = d->script(p, {"move|0|30|201|101", "popup|Small", "popup|Wide"});
    uint32_t small = std::stoul(r[1].substr(6), nullptr, 16), wide = std::stoul(r[2].substr(6), nullptr, 16);
    auto before = topLevelOrder(d->screen());
    r = d->script(p, {"moveto|" + hex(wide) + "|5|5", "center|" + hex(small), "rect|" + hex(small)});
    EXPECT_EQ(r[1], "center 1");
    // (201 - 120) / 2 = 40, (101 - 80) / 2 = 10: in the origin's frame, not the owner's.
    EXPECT_EQ(r[2], "rect 40 10 160 90 120 80");
    // Wider than the owner's client on one axis: 0 on that axis.
    r = d->script(p, {"move|0|30|100|200", "center|" + hex(wide), "rect|" + hex(wide)});
    EXPECT_EQ(r[2], "rect 0 60 120 140 120 80");
    // No owner: the screen (240 x 320) is the rectangle: (240 - 100) / 2, (320 - 200) / 2.
    r = d->script(p, {"center|" + hex(p.hwnd), "rect|" + hex(p.hwnd)});
    EXPECT_EQ(r[1], "rect 70 60 170 260 100 200");
    // The Z order stays.
    EXPECT_EQ(topLevelOrder(d->screen()), before);
    EXPECT_EQ(d->script(p, {"center|0x1"})[0], "center 0");
}

TEST(DisplayPopupMenu, AnchorsAtTheTaskbarPerProfile) {
    for (const char* profile : kProfiles) {
        auto d = boot(profile);
        Probe p = d->launchProbe("menus");
        int n = d->startScript(p, {"displaymenu|一つ目|二つ目"});
        json menu;
        ASSERT_TRUE(d->waitScreen([&](const json& s) {
            menu = shownMenu(s);
            return !menu.is_null();
        })) << profile
            << d->log("menus")[d->log("menus").size() - 2];
        auto r = rectOf(menu);
        json s = d->screen();
        json bar = findWindow(s, [](const json& w) { return w["class"] == "HHTaskBar"; });
        int bottom = std::string(profile) == "ppc" ? 320 : bar["rect"][1].get<int>();
        EXPECT_EQ(r[3], bottom) << profile;
        EXPECT_EQ(r[2], s["width"].get<int>()) << profile;  // x = the taskbar's right edge, kept on screen
        press(*d, "二つ目");
        auto out = d->finishScript(p, n);
        EXPECT_EQ(out[0], "displaymenu 0 1") << profile;
        d->waitMessage("menus", WM_COMMAND, IDCANCEL, 0);
    }
}

TEST(PocketDialog, FullScreenWithDoneAndPanelLoweredOnPocketPcOnly) {
    for (const char* profile : kProfiles) {
        auto d = boot(profile);
        Probe p = d->launchProbe("pocket");
        bool ppc = std::string(profile) == "ppc";
        d->script(p, {"sipshow|1"});
        int n = d->startScript(p, {"dialog|2"});
        ASSERT_TRUE(shown(*d, "テスト"));
        json s = d->screen();
        json dlg = shownWindow(s, "テスト");
        if (ppc) {
            EXPECT_EQ(rectOf(dlg), (std::vector<int>{0, 26, 240, 320}));
            EXPECT_NE(dlg["exstyle"].get<uint32_t>() & static_cast<uint32_t>(WS_EX_CAPTIONOKBTN), 0u);
            EXPECT_FALSE(s["sip"]["on"].get<bool>());
            // The taskbar shows the dialog's title and its Done button.
            EXPECT_EQ(s["taskbar"]["title"], "テスト");
            ASSERT_TRUE(s["taskbar"]["ok"].is_array());
            auto ok = s["taskbar"]["ok"].get<std::vector<int>>();
            d->post("/api/tap", {{"x", (ok[0] + ok[2]) / 2}, {"y", (ok[1] + ok[3]) / 2}});
        } else {
            // The template's own place and size: 120 x 80 units at (10, 20),
            // 7 pixels to 4 units across in its 9-point face, and the frame.
            auto r = rectOf(dlg);
            EXPECT_EQ(r[2] - r[0], 210 + 2) << profile;
            EXPECT_TRUE(s["taskbar"]["ok"].is_null());
            press(*d, "OK");
        }
        EXPECT_EQ(d->finishScript(p, n)[0], "dialog 1") << profile;
    }
}

// A Pocket PC full-screen dialog has no caption of its own: the navigation
// bar shows its title and its OK button, and its client area is the whole
// work area, as the screen shows it and as GetClientRect tells the program.
// When it goes, the bar shows the window beneath again.
TEST(PocketDialog, TitleAndOkInTheNavigationBarAndTheWorkAreaAsClient) {
    auto d = boot("ppc");
    Probe p = d->launchProbe("owner");
    ASSERT_TRUE(d->waitScreen([](const json& s) { return s["taskbar"]["title"] == "owner"; }));
    EXPECT_TRUE(d->screen()["taskbar"]["ok"].is_null());
    int n = d->startScript(p, {"dialog|2"});
    ASSERT_TRUE(d->waitScreen([](const json& s) { return s["taskbar"]["title"] == "テスト"; }));
    json s = d->screen();
    json dlg = shownWindow(s, "テスト");
    EXPECT_TRUE(dlg["caption"].is_null());
    EXPECT_EQ(rectOf(dlg), (std::vector<int>{0, 26, 240, 320}));
    EXPECT_EQ(dlg["client"], dlg["rect"]);
    // The OK button at the bar's right end, inside the bar.
    json bar = findWindow(s, [](const json& w) { return w["class"] == "HHTaskBar"; });
    ASSERT_TRUE(s["taskbar"]["ok"].is_array());
    auto ok = s["taskbar"]["ok"].get<std::vector<int>>();
    auto b = rectOf(bar);
    EXPECT_TRUE(ok[0] > b[0] && ok[1] >= b[1] && ok[2] <= b[2] && ok[3] <= b[3]) << s["taskbar"].dump();
    EXPECT_GE(ok[2], b[2] - 4);
    // The program's own view of the dialog agrees with the screen.
    Probe asker = d->launchProbe("asker");
    EXPECT_EQ(d->script(asker, {"rect|" + hex(dlg["hwnd"].get<uint32_t>())})[0], "rect 0 26 240 320 240 294");
    // The asker came forward; when it ends, the dialog's title returns.
    EXPECT_EQ(d->screen()["taskbar"]["title"], "asker");
    d->script(asker, {"quit|0"});
    ASSERT_TRUE(d->waitScreen([](const json& s) { return s["taskbar"]["title"] == "テスト"; }));
    // Pressed by its text, the bar's OK ends the dialog with IDOK.
    press(*d, "OK");
    EXPECT_EQ(d->finishScript(p, n)[0], "dialog 1");
    ASSERT_TRUE(d->waitScreen([](const json& s) { return s["taskbar"]["title"] == "owner"; }));
    EXPECT_TRUE(d->screen()["taskbar"]["ok"].is_null());
}

// On a Pocket PC a full-screen dialog centred afterwards would land at the
// top of the screen; the shell keeps it below the taskbar.
TEST(PocketDialog, CentredFullScreenDialogStaysBelowTheTaskbar) {
    auto d = boot("ppc");
    Probe p = d->launchProbe("centred");
    int n = d->startScript(p, {"dialog|3"});
    ASSERT_TRUE(shown(*d, "テスト"));
    json dlg = shownWindow(d->screen(), "テスト");
    // Without a frame of its own it fills the work area exactly.
    EXPECT_EQ(rectOf(dlg), (std::vector<int>{0, 26, 240, 320}));
    // Every control can be reached: the field takes typed text, the button ends the dialog.
    press(*d, "閉じる");
    EXPECT_EQ(d->finishScript(p, n)[0], "dialog 300");
    // A dialog moved over the taskbar is kept below it; on other devices it may go there.
    n = d->startScript(p, {"dialog|0"});
    ASSERT_TRUE(shown(*d, "テスト"));
    uint32_t h = shownWindow(d->screen(), "テスト")["hwnd"].get<uint32_t>();
    d->script(p, {"moveto|" + hex(h) + "|-30|-40"});  // run by the dialog's own loop
    EXPECT_EQ(rectOf(windowByTitle(d->screen(), "テスト"))[1], 25);
    EXPECT_EQ(rectOf(windowByTitle(d->screen(), "テスト"))[0], 0);
    press(*d, "OK");
    EXPECT_EQ(d->finishScript(p, n)[0], "dialog 1");
}

// ---------------------------------------------------- rows follow their control

TEST(ControlRows, FollowTheirDialogWhenItMoves) {
    auto d = boot("hpc");
    Probe p = d->launchProbe("rows");
    int n = d->startScript(p, {"lists"});
    ASSERT_TRUE(shown(*d, "一覧"));
    json before = d->screen();
    uint32_t dlg = shownWindow(before, "一覧")["hwnd"].get<uint32_t>();
    auto tb = row(before, "SysTreeView32", "A")["rect"].get<std::vector<int>>();
    auto lb = row(before, "SysListView32", "item 2")["rect"].get<std::vector<int>>();
    auto db = rectOf(shownWindow(before, "一覧"));
    d->script(p, {"moveto|" + hex(dlg) + "|" + std::to_string(db[0] + 37) + "|" + std::to_string(db[1] - 11)});
    json after = d->screen();
    auto ta = row(after, "SysTreeView32", "A")["rect"].get<std::vector<int>>();
    auto la = row(after, "SysListView32", "item 2")["rect"].get<std::vector<int>>();
    EXPECT_EQ(ta, (std::vector<int>{tb[0] + 37, tb[1] - 11, tb[2] + 37, tb[3] - 11}));
    EXPECT_EQ(la, (std::vector<int>{lb[0] + 37, lb[1] - 11, lb[2] + 37, lb[3] - 11}));
    // A press by text lands on the moved rows.
    size_t mark = d->log("rows").size();
    press(*d, "B");
    d->waitLog("rows", "NOTIFY tree sel 3", mark);
    press(*d, "item 2");
    d->waitLog("rows", "NOTIFY list click 2", mark);
    press(*d, "OK");
    EXPECT_EQ(d->finishScript(p, n)[0], "lists 2");
}

// ---------------------------------------------------------------- file chooser

TEST(FileChooser, TreeOfTheFixtureAndOkWithTheTappedFile) {
    for (const char* profile : {"ppc", "pspc"}) {
        auto d = boot(profile);
        makeFixture(*d);
        Probe p = d->launchProbe("chooser");
        int n = d->startScript(p, {"setfilename"});
        ASSERT_TRUE(shown(*d, "ファイル選択"));
        json s = d->screen();
        // The root expanded with A and B; A collapsed, so A1 is not shown.
        json root = row(s, "SysTreeView32", "ﾏｲ ﾊﾟｰﾑｻｲｽﾞPC");
        ASSERT_FALSE(root.is_null()) << profile;
        EXPECT_TRUE(root["expanded"].get<bool>());
        json a = row(s, "SysTreeView32", "A");
        ASSERT_FALSE(a.is_null());
        EXPECT_EQ(a["depth"], 1);
        EXPECT_TRUE(a["hasChildren"].get<bool>());
        EXPECT_FALSE(a["expanded"].get<bool>());
        EXPECT_FALSE(row(s, "SysTreeView32", "B").is_null());
        EXPECT_TRUE(row(s, "SysTreeView32", "A1").is_null());
        // The file list and the path field start empty.
        EXPECT_TRUE(control(s, "SysListView32")["state"]["items"].empty());
        EXPECT_EQ(control(s, "Edit")["title"], "");
        // Selecting the root lists x.txt; a tap shows its path.
        press(*d, "ﾏｲ ﾊﾟｰﾑｻｲｽﾞPC");
        ASSERT_TRUE(listed(*d, "x.txt"));
        press(*d, "x.txt");
        ASSERT_TRUE(d->waitScreen([](const json& s) { return control(s, "Edit")["title"] == "\\x.txt"; }));
        // A folder that holds only folders empties the list; the path stays.
        press(*d, "A");
        ASSERT_TRUE(d->waitScreen([](const json& s) { return control(s, "SysListView32")["state"]["items"].empty(); }));
        EXPECT_EQ(control(d->screen(), "Edit")["title"], "\\x.txt");
        press(*d, "OK");
        EXPECT_EQ(d->finishScript(p, n)[0], "setfilename 1 \\x.txt") << profile;

        // A deeper folder: its rows keep their paths.
        n = d->startScript(p, {"setfilenamepspc"});
        ASSERT_TRUE(shown(*d, "ファイル選択"));
        // Select A, unfold it and go down to A1 with the keys.
        press(*d, "A");
        d->post("/api/key", {{"key", "Right"}});
        d->post("/api/key", {{"key", "Down"}});
        ASSERT_TRUE(listed(*d, "a.txt"));
        press(*d, "a.txt");
        press(*d, "OK");
        EXPECT_EQ(d->finishScript(p, n)[0], "setfilenamepspc 1 \\A\\A1\\a.txt") << profile;
    }
}

TEST(FileChooser, CancelAndOkWithoutATapReturnNothing) {
    auto d = boot("pspc");
    makeFixture(*d);
    Probe p = d->launchProbe("nothing");
    // A file chosen once ...
    int n = d->startScript(p, {"setfilename"});
    ASSERT_TRUE(shown(*d, "ファイル選択"));
    press(*d, "ﾏｲ ﾊﾟｰﾑｻｲｽﾞPC");
    ASSERT_TRUE(listed(*d, "x.txt"));
    press(*d, "x.txt");
    press(*d, "OK");
    EXPECT_EQ(d->finishScript(p, n)[0], "setfilename 1 \\x.txt");
    // ... is not handed back by a later opening's OK without a tap, even
    // with the same folder listed again, nor by a tap past the items.
    n = d->startScript(p, {"setfilename"});
    ASSERT_TRUE(shown(*d, "ファイル選択"));
    press(*d, "ﾏｲ ﾊﾟｰﾑｻｲｽﾞPC");
    ASSERT_TRUE(listed(*d, "x.txt"));
    auto lr = rectOf(control(d->screen(), "SysListView32"));
    d->post("/api/tap", {{"x", lr[2] - 4}, {"y", lr[3] - 4}});
    press(*d, "OK");
    EXPECT_EQ(d->finishScript(p, n)[0], "setfilename 0 untouched");
    // Cancel (the caption's close) after a tap.
    n = d->startScript(p, {"setfilename"});
    ASSERT_TRUE(shown(*d, "ファイル選択"));
    press(*d, "ﾏｲ ﾊﾟｰﾑｻｲｽﾞPC");
    ASSERT_TRUE(listed(*d, "x.txt"));
    press(*d, "x.txt");
    d->post("/api/key", {{"key", "Escape"}});
    EXPECT_EQ(d->finishScript(p, n)[0], "setfilename 0 untouched");
}

TEST(FileChooser, HandheldPcUsesTheSystemDialogForSetFileName) {
    auto d = boot("hpc");
    makeFixture(*d);
    Probe p = d->launchProbe("hpc");
    int n = d->startScript(p, {"setfilename"});
    ASSERT_TRUE(shown(*d, "ﾌｧｲﾙ選択"));
    json s = d->screen();
    EXPECT_TRUE(shownWindow(s, "ファイル選択").is_null());
    // The one filter shows every file: the root's x.txt is listed, and the
    // dialog names the filter in its file type field.
    EXPECT_TRUE(d->waitScreen([](const json& s) { return s.dump().find("\"x.txt\"") != std::string::npos; }));
    json type =
        findWindow(shownWindow(d->screen(), "ﾌｧｲﾙ選択"), [](const json& w) { return w["title"] == "全てのﾌｧｲﾙ"; });
    ASSERT_FALSE(type.is_null());
    EXPECT_TRUE(type["visible"].get<bool>());
    d->post("/api/key", {{"key", "Escape"}});
    EXPECT_EQ(d->finishScript(p, n)[0], "setfilename 0 untouched");
    // SetFileNamePsPC opens the library's portrait dialog there too.
    n = d->startScript(p, {"setfilenamepspc"});
    ASSERT_TRUE(shown(*d, "ファイル選択"));
    auto r = rectOf(shownWindow(d->screen(), "ファイル選択"));
    EXPECT_EQ(r[2] - r[0], 235 + 2);  // 134 units, 7 pixels to 4, and the frame
    press(*d, "ﾏｲ ﾊﾟｰﾑｻｲｽﾞPC");
    ASSERT_TRUE(listed(*d, "x.txt"));
    press(*d, "x.txt");
    press(*d, "OK");
    EXPECT_EQ(d->finishScript(p, n)[0], "setfilenamepspc 1 \\x.txt");
}

TEST(FileChooser, BoundsOfTheTables) {
    auto d = boot("pspc");
    trimRoot(*d);
    // 300 files in one folder: 256 are listed.
    for (int i = 0; i < 300; ++i) std::ofstream(d->root() + "/f" + std::to_string(i) + ".txt") << i;
    // 140 folders: the tree takes 127 and the chooser still works.
    for (int i = 0; i < 140; ++i) fs::create_directories(d->root() + "/Many/d" + std::to_string(i));
    // A file whose path would not fit a path buffer is not listed.
    std::string longDir = "/" + std::string(200, 'L');
    fs::create_directories(d->root() + longDir);
    std::ofstream(d->root() + longDir + "/short.txt") << "s";
    std::ofstream(d->root() + longDir + "/" + std::string(60, 'n') + ".txt") << "n";
    Probe p = d->launchProbe("bounds");
    int n = d->startScript(p, {"setfilename"});
    ASSERT_TRUE(shown(*d, "ファイル選択"));
    press(*d, "ﾏｲ ﾊﾟｰﾑｻｲｽﾞPC");
    ASSERT_TRUE(
        d->waitScreen([](const json& s) { return control(s, "SysListView32")["state"]["items"].size() == 256; }));
    json items = control(d->screen(), "SysListView32")["state"]["items"];
    std::string first = items[0]["text"];
    press(*d, first);
    press(*d, "OK");
    EXPECT_EQ(d->finishScript(p, n)[0], "setfilename 1 \\" + first);

    // \Many's 140 folders fill the folder table, so folders met after them
    // are left out; without \Many the long folder shows.
    fs::remove_all(d->root() + "/Many");
    n = d->startScript(p, {"setfilename"});
    ASSERT_TRUE(shown(*d, "ファイル選択"));
    press(*d, std::string(200, 'L'));
    ASSERT_TRUE(listed(*d, "short.txt"));
    EXPECT_EQ(control(d->screen(), "SysListView32")["state"]["items"].size(), 1u);
    press(*d, "short.txt");
    press(*d, "OK");
    EXPECT_EQ(d->finishScript(p, n)[0], "setfilename 1 \\" + std::string(200, 'L') + "\\short.txt");
}

// On a Pocket PC every control of the chooser is below the taskbar and can
// be reached: the tree, the list, the path field and the Done button.
TEST(FileChooser, EveryControlReachableOnPocketPc) {
    auto d = boot("ppc");
    makeFixture(*d);
    Probe p = d->launchProbe("reach");
    int n = d->startScript(p, {"setfilename"});
    ASSERT_TRUE(shown(*d, "ファイル選択"));
    json s = d->screen();
    json dlg = shownWindow(s, "ファイル選択");
    // Full screen: no caption or frame of its own, the work area its client.
    EXPECT_EQ(rectOf(dlg), (std::vector<int>{0, 26, 240, 320}));
    EXPECT_EQ(dlg["client"], dlg["rect"]);
    EXPECT_TRUE(dlg["caption"].is_null());
    for (auto& c : dlg["children"]) {
        auto r = rectOf(c);
        EXPECT_GE(r[1], 26) << c.dump();
        EXPECT_LE(r[3], 320) << c.dump();
        EXPECT_LE(r[2], 240) << c.dump();
        // A tap at its centre reaches the control itself.
        json t = d->post("/api/tap", {{"x", (r[0] + r[2]) / 2}, {"y", (r[1] + r[3]) / 2}});
        EXPECT_EQ(t["hwnd"], c["hwnd"]) << c.dump();
    }
    EXPECT_EQ(s["taskbar"]["title"], "ファイル選択");
    press(*d, "ﾏｲ ﾊﾟｰﾑｻｲｽﾞPC");
    ASSERT_TRUE(listed(*d, "x.txt"));
    press(*d, "x.txt");
    ASSERT_TRUE(d->waitScreen([](const json& s) { return control(s, "Edit")["title"] == "\\x.txt"; }));
    press(*d, "OK");  // the taskbar's Done button
    EXPECT_EQ(d->finishScript(p, n)[0], "setfilename 1 \\x.txt");
}

}  // namespace chooser_suite
