// Korvo's tray menu and its commands through real processes on each device
// class: which windows the menu lists and how, the fixed commands, where the
// menu shows, what each command does, and ids that no menu carries.
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <winuser.rh>
#include "Quillet.h"
#include "harness.h"
#include "korvo.h"
#include "resource.h"  // Korvo's menu commands

using namespace devtest;

namespace traymenu_suite {

namespace {

// Builds a simulated device with Korvo running, drives it by tapping the tray icon or posting
// command ids to the window behind it, and reads the outcome from screen snapshots, message logs,
// the event list and exit codes. Input is asynchronous, so the tests wait for a visible state, a
// message or a process end before they check. Ids from 60000 up and the close commands refer to
// the list of the menu shown last, so a test that relies on that list opens a menu first. Expected
// menus are put together as window titles followed by the fixed commands.
const char* const kProfiles[] = {"ppc", "pspc", "hpc"};

// A device with Korvo running and its icon up.
struct Korvo {
    std::unique_ptr<TestDevice> dev;
    uint32_t pid = 0;
    uint32_t hwnd = 0;
    explicit Korvo(const std::string& profile) {
        Options o;
        o.profile = profile;
        dev = std::make_unique<TestDevice>(o);
        KorvoUp up = launchKorvo(*dev);
        EXPECT_EQ(up.failure, "");
        pid = up.pid;
        hwnd = up.main;
    }
    TestDevice& d() { return *dev; }
    void command(uint32_t id, uint32_t msg = WM_COMMAND, int64_t lp = 0) { dev->post(hwnd, msg, id, lp); }
};

// "#32768" is the window class Windows gives to popup menus. The result is null while no menu is
// visible, which the waits below rely on.
json openMenu(const json& s) {
    return findWindow(s, [](const json& w) { return w["class"] == "#32768" && w["visible"].get<bool>(); });
}

// The open menu's items: the text, "-" for a separator, "~" before a grayed text.
std::vector<std::string> menuItems(const json& menu) {
    std::vector<std::string> out;
    for (auto& it : menu["state"]["items"]) {
        // Tested first, so a separator yields "-" whatever its text or gray state.
        if (it["separator"].get<bool>())
            out.push_back("-");
        else
            out.push_back((it["grayed"].get<bool>() ? "~" : "") + it["text"].get<std::string>());
    }
    return out;
}

// Taps the icon and waits for the menu; returns it.
json tapIcon(TestDevice& d) {
    d.post("/api/tray-tap", {{"index", 0}});
    json menu;
    // The wait keeps the snapshot it accepted, so the menu returned is the one that was seen open,
    // without a second look at the screen.
    EXPECT_TRUE(d.waitScreen([&](const json& s) {
        menu = openMenu(s);
        return !menu.is_null();
    }));
    return menu;
}

// Waits until the menu is gone, so that the next tap or command does not meet an open one.
void dismiss(TestDevice& d) {
    d.post("/api/key", {{"key", "Escape"}});
    EXPECT_TRUE(d.waitScreen([](const json& s) { return openMenu(s).is_null(); }));
}

// The part of the menu below the window titles. With any false no window is listed and the close
// commands are grayed, not dropped. The "hpc" profile has no close-all entry, so it gets 9 items
// where the others get 10.
std::vector<std::string> commandItems(const std::string& profile, bool any) {
    std::vector<std::string> v = {"-", any ? "ﾄｯﾌﾟﾌﾟﾛｾｽ終了(&E)" : "~ﾄｯﾌﾟﾌﾟﾛｾｽ終了(&E)"};
    if (profile != "hpc") v.push_back(any ? "全て閉じる(&A)" : "~全て閉じる(&A)");
    for (const char* t :
         {"-", "新しいﾌﾟﾛｾｽ(&N)", "システム情報(&S)", "プロセス情報(&P)", "-", "バージョン情報(&V)", "終了(&E)"})
        v.push_back(t);
    return v;
}

// Takes the first list by value, so the caller's own list stays as it was.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A window brought forward is painted whole: WM_PAINT with no parameters.
constexpr Msg kRepainted = {WM_PAINT, wparam | lparam, 0, 0};

}  // namespace

TEST(TrayMenu, NoWindowsGivesGrayedCloseCommands) {
    for (const char* profile : kProfiles) {
        Korvo k(profile);
        json menu = tapIcon(k.d());
        EXPECT_EQ(menuItems(menu), commandItems(profile, false)) << profile;
        dismiss(k.d());
        // Close-top with the empty list, and ids beyond it, do nothing.
        k.command(IDM_CLOSE_TOP);
        k.command(IDM_WINDOW_BASE);
        k.command(IDM_WINDOW_LAST);
        menu = tapIcon(k.d());
        EXPECT_EQ(menuItems(menu), commandItems(profile, false)) << profile;
        dismiss(k.d());
        EXPECT_TRUE(k.d().process(k.pid)["running"].get<bool>()) << profile;
    }
}

// One set of windows per profile: titles of 20, 21 and 31+ characters, the
// titles and the class left out, hidden windows, children and owned windows.
TEST(TrayMenu, ListsVisibleTopLevelApplicationWindowsWithShortenedTitles) {
    // Twenty characters are the longest title shown whole. One more and the title becomes its
    // first 18 characters plus "...", so t21 ends after R. The limit counts characters, not bytes:
    // t33 also keeps 18 kana, which are 54 bytes in UTF-8.
    const std::string t20 = "ABCDEFGHIJKLMNOPQRST", t21 = "ABCDEFGHIJKLMNOPQRSTU";
    const std::string t33 = "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむ";
    for (const char* profile : kProfiles) {
        Korvo k(profile);
        TestDevice& d = k.d();
        // Launched bottom to top: each new window comes to the front.
        Probe owner = d.launchProbe("owner");
        // Neither the owned popup nor the child may appear in the menu, though their owner does.
        d.script(owner, {"popup|Owned", "child|Child"});
        // Left out for its class; its title would not exclude it.
        Probe fake = d.launchProbe("fake", "class=DesktopExplorerWindow");
        Probe hidden = d.launchProbe("hidden", "hidden");
        Probe cursor = d.launchProbe("cursor");
        d.script(cursor, {"title|CursorWindow"});
        Probe empty = d.launchProbe("empty");
        d.script(empty, {"title|"});
        Probe sip = d.launchProbe("sip");
        d.script(sip, {"title|MS_SIPBUTTON"});
        Probe prog = d.launchProbe("prog");
        d.script(prog, {"title|ﾌﾟﾛｸﾞﾗﾑ"});
        Probe a = d.launchProbe("a20");
        d.script(a, {"title|" + t20});
        Probe b = d.launchProbe("b21");
        d.script(b, {"title|" + t21});
        Probe c = d.launchProbe("c33");
        d.script(c, {"title|" + t33});

        // The reverse of the launch order, since the menu runs from the topmost window down.
        std::vector<std::string> windows = {"あいうえおかきくけこさしすせそたちつ...", "ABCDEFGHIJKLMNOPQR...", t20};
        // These two titles are filtered on "ppc" alone. They go in before "owner" because their
        // windows were launched after it and lie above it.
        if (std::string(profile) != "ppc") windows.insert(windows.end(), {"ﾌﾟﾛｸﾞﾗﾑ", "MS_SIPBUTTON"});
        windows.push_back("owner");
        json menu = tapIcon(d);
        EXPECT_EQ(menuItems(menu), concat(windows, commandItems(profile, true))) << profile;
        dismiss(d);
    }
}

// Titles are measured and cut by 16-bit units, as strbyte counts them: a
// character outside the Basic Multilingual Plane is a surrogate pair, two
// units. A cut after the first half of a pair leaves that half before the
// "...": the menu carries it, and the screen description, which is UTF-8,
// shows it as U+FFFD.
TEST(TrayMenu, TitlesOutsideTheBasicPlaneAreCutByUnits) {
    const std::string face = "\U0001F600";  // two units
    auto faces = [&](int n) {
        std::string t;
        for (int i = 0; i < n; ++i) t += face;
        return t;
    };
    Korvo k("ppc");
    TestDevice& d = k.d();
    // Launched bottom to top; the menu lists them topmost first.
    Probe split = d.launchProbe("split");
    d.script(split, {"title|a" + faces(10)});  // 21 units, the 18th the first half of a pair
    Probe cut = d.launchProbe("cut");
    d.script(cut, {"title|" + faces(11)});  // 22 units
    Probe whole = d.launchProbe("whole");
    d.script(whole, {"title|" + faces(10)});  // 20 units
    json menu = tapIcon(d);
    auto items = menuItems(menu);
    ASSERT_GE(items.size(), 3u);
    const std::vector<std::string> want = {faces(10), faces(9) + "...", "a" + faces(8) + "\uFFFD..."};
    EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 3), want);
    // The item with the half pair is chosen like any other: its window,
    // the bottom one, comes forward and is painted.
    auto r = menu["state"]["items"][2]["rect"].get<std::vector<int>>();
    size_t mark = d.log("split").size();
    d.post("/api/tap", {{"x", (r[0] + r[2]) / 2}, {"y", (r[1] + r[3]) / 2}});
    ASSERT_TRUE(d.waitScreen([&](const json& s) { return s["foreground"].get<uint32_t>() == split.hwnd; }));
    d.waitMessage("split", WM_PAINT, 0, 0, mark);
}

TEST(TrayMenu, PlacedBesideTheTaskbarOnEachProfile) {
    for (const char* profile : kProfiles) {
        Korvo k(profile);
        Probe p = k.d().launchProbe("placed");
        json s = k.d().screen();
        json bar = findWindow(s, [](const json& w) { return w["class"] == "HHTaskBar"; });
        json menu = tapIcon(k.d());
        // Rectangles are left, top, right, bottom, so index 3 is the menu's bottom and index 1 of
        // the taskbar is its top.
        auto r = menu["rect"];
        int width = s["width"].get<int>(), height = s["height"].get<int>();
        // Requested with its bottom-left corner at the taskbar's top right
        // (the screen's bottom on a Pocket PC), then kept on the screen.
        int wantBottom = std::string(profile) == "ppc" ? height : bar["rect"][1].get<int>();
        EXPECT_EQ(r[3].get<int>(), wantBottom) << profile << " " << r.dump();
        // A menu starting at the taskbar's right end would run off the screen; being pushed back
        // leaves its right edge at the screen width.
        EXPECT_EQ(r[2].get<int>(), width) << profile << " " << r.dump();
        EXPECT_GE(r[1].get<int>(), 0) << profile;
        dismiss(k.d());
    }
}

TEST(TrayMenu, ChoosingAWindowBringsItForwardAndPaintsIt) {
    Korvo k("pspc");
    TestDevice& d = k.d();
    Probe low = d.launchProbe("low");
    Probe high = d.launchProbe("high");
    tapIcon(d);
    size_t mark = d.log("low").size();
    d.post("/api/press", {{"text", "low"}});
    ASSERT_TRUE(d.waitScreen([&](const json& s) { return s["foreground"].get<uint32_t>() == low.hwnd; }));
    d.waitMessage("low", WM_PAINT, {}, {}, mark);
    EXPECT_TRUE(contains(d.messages("low", mark), kRepainted));
    auto order = topLevelOrder(d.screen());
    EXPECT_LT(std::find(order.begin(), order.end(), low.hwnd), std::find(order.begin(), order.end(), high.hwnd));
}

TEST(TrayMenu, PenUpAloneOpensTheMenu) {
    Korvo k("hpc");
    TestDevice& d = k.d();
    uint64_t last = d.get("/api/events")["last"].get<uint64_t>();
    // Pen down and double tap open nothing; the pen-up after them opens one menu.
    k.command(TRAY_ICON_ID, WM_COMMAND, WM_LBUTTONDOWN);
    k.command(TRAY_ICON_ID, WM_COMMAND, WM_LBUTTONDBLCLK);
    k.command(TRAY_ICON_ID, WM_COMMAND, WM_LBUTTONUP);
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !openMenu(s).is_null(); }));
    dismiss(d);
    int created = 0;
    json events = d.get("/api/events?since=" + std::to_string(last));
    for (auto& e : events["events"])
        if (e["event"] == "window-create" && e["pid"].get<uint32_t>() == k.pid) ++created;
    EXPECT_EQ(created, 1) << events.dump();
}

TEST(TrayMenu, CloseTopClosesTheFirstListedWindowOnly) {
    // With one window listed it is the one closed; with two, only the top one.
    for (int listed : {1, 2}) {
        SCOPED_TRACE(listed);
        Korvo k("ppc");
        TestDevice& d = k.d();
        std::unique_ptr<Probe> under;
        if (listed == 2) under = std::make_unique<Probe>(d.launchProbe("under"));
        Probe top = d.launchProbe("top");
        json menu = tapIcon(d);
        auto items = menuItems(menu);
        EXPECT_EQ(std::count(items.begin(), items.end(), "top"), 1);
        EXPECT_EQ(std::count(items.begin(), items.end(), "under"), listed == 2 ? 1 : 0);
        d.post("/api/press", {{"text", "ﾄｯﾌﾟﾌﾟﾛｾｽ終了(&E)"}});
        EXPECT_EQ(d.waitExit(top.pid), 7);  // the probe ends when its window is closed
        EXPECT_TRUE(d.process(k.pid)["running"].get<bool>());
        if (under) {
            EXPECT_TRUE(d.process(under->pid)["running"].get<bool>());
            auto msgs = d.messages("under");
            EXPECT_TRUE(only(msgs, {WM_CLOSE}).empty());
        }
    }
}

TEST(TrayMenu, CloseAllClosesApplicationsOnPocketPcOnly) {
    for (const char* profile : kProfiles) {
        Korvo k(profile);
        TestDevice& d = k.d();
        Probe one = d.launchProbe("one");
        Probe two = d.launchProbe("two");
        tapIcon(d);  // lists the windows: the close commands act on the menu shown last
        dismiss(d);
        k.command(IDM_CLOSE_ALL);
        if (std::string(profile) == "ppc") {
            EXPECT_EQ(d.waitExit(one.pid), 7);
            EXPECT_EQ(d.waitExit(two.pid), 7);
        } else {
            // Both probes run a script after Korvo has handled the command:
            // nothing closed them in between.
            tapIcon(d);
            dismiss(d);
            d.script(one, {"ticks"});
            d.script(two, {"ticks"});
            for (const char* n : {"one", "two"}) {
                auto msgs = d.messages(n);
                EXPECT_TRUE(only(msgs, {WM_CLOSE}).empty()) << profile;
            }
        }
        // Korvo and the shell stay.
        EXPECT_TRUE(d.process(k.pid)["running"].get<bool>()) << profile;
        json s = d.screen();
        EXPECT_FALSE(findWindow(s, [](const json& w) { return w["class"] == "HHTaskBar"; }).is_null());
        EXPECT_EQ(s["tray"].size(), 1u) << profile;
    }
}

TEST(TrayMenu, MoreThanTwentyWindowsListsTheTopmostTwenty) {
    Korvo k("ppc");
    TestDevice& d = k.d();
    Probe p = d.launchProbe("many");
    auto r = d.script(p, {"toplevels|25|w"});
    json menu = tapIcon(d);
    auto items = menuItems(menu);
    std::vector<std::string> want;
    for (int i = 24; i >= 5; --i) want.push_back("w" + std::to_string(i));
    EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 21), concat(want, {"-"}));
    dismiss(d);
    // The twentieth entry answers its id; ids past the list do nothing.
    k.command(IDM_WINDOW_BASE + 20);
    k.command(IDM_WINDOW_LAST);
    k.command(IDM_WINDOW_BASE + 19);
    ASSERT_TRUE(d.waitScreen([&](const json& s) {
        json w = windowByTitle(s, "w5");
        return !w.is_null() && s["foreground"].get<uint32_t>() == w["hwnd"].get<uint32_t>();
    }));
    EXPECT_TRUE(d.process(k.pid)["running"].get<bool>());
}

TEST(TrayMenu, SysCommandActsAsCommandAndSystemCommandsAreSwallowed) {
    Korvo k("hpc");
    TestDevice& d = k.d();
    Probe p = d.launchProbe("sys");
    // SC_CLOSE is not handed to the default handling, which would close Korvo.
    k.command(SC_CLOSE, WM_SYSCOMMAND);
    k.command(TRAY_ICON_ID, WM_SYSCOMMAND, WM_LBUTTONUP);
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !openMenu(s).is_null(); }));
    dismiss(d);
    EXPECT_EQ(d.screen()["tray"].size(), 1u);
    size_t mark = d.log("sys").size();
    k.command(IDM_WINDOW_BASE, WM_SYSCOMMAND);
    d.waitMessage("sys", WM_PAINT, 0, 0, mark);
    k.command(IDM_EXIT, WM_SYSCOMMAND);
    EXPECT_EQ(d.waitExit(k.pid), 0);
    EXPECT_TRUE(d.screen()["tray"].empty());
}

TEST(TrayMenu, ExitRemovesTheIconAndEndsWithZero) {
    Korvo k("pspc");
    tapIcon(k.d());
    k.d().post("/api/press", {{"text", "終了(&E)"}});
    EXPECT_EQ(k.d().waitExit(k.pid), 0);
    // Read after the process has ended, so an icon left behind would show here.
    EXPECT_TRUE(k.d().screen()["tray"].empty());
}

TEST(TrayMenu, NewProcessStartsTheChosenProgram) {
    Korvo k("ppc");
    TestDevice& d = k.d();
    tapIcon(d);
    d.post("/api/press", {{"text", "新しいﾌﾟﾛｾｽ(&N)"}});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, "ファイル選択").is_null(); }));
    d.post("/api/press", {{"text", "Windows"}});
    // The folder's contents must be listed before the file can be pressed.
    ASSERT_TRUE(d.waitScreen([](const json& s) {
        return !findWindow(s, [](const json& w) {
                    return w["class"] == "SysListView32" && w["state"].dump().find("hello.exe") != std::string::npos;
                }).is_null();
    }));
    d.post("/api/press", {{"text", "hello.exe"}});
    // The full path showing up as a window's text tells that the choice has registered; OK is
    // pressed after that.
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !windowByTitle(s, "\\Windows\\hello.exe").is_null(); }));
    d.post("/api/press", {{"text", "OK"}});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, "こんにちは").is_null(); }));
}

TEST(TrayMenu, AFileThatIsNoProgramShowsTheStartFailure) {
    Korvo k("pspc");
    TestDevice& d = k.d();
    // The temporary stream is closed at the end of this statement, so the whole file is on the
    // device before the dialog lists it.
    std::ofstream(d.root() + "/x.txt") << "not a program";
    tapIcon(d);
    d.post("/api/press", {{"text", "新しいﾌﾟﾛｾｽ(&N)"}});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, "ファイル選択").is_null(); }));
    d.post("/api/press", {{"text", "ﾏｲ ﾊﾟｰﾑｻｲｽﾞPC"}});
    ASSERT_TRUE(d.waitScreen([](const json& s) {
        return !findWindow(s, [](const json& w) {
                    return w["class"] == "SysListView32" && w["state"].dump().find("x.txt") != std::string::npos;
                }).is_null();
    }));
    d.post("/api/press", {{"text", "x.txt"}});
    d.post("/api/press", {{"text", "OK"}});
    // The device's default caption, the path, "を", a line break and the error number.
    const std::string text = "\\x.txtを\n起動できませんでした (193)";
    ASSERT_TRUE(d.waitScreen([&](const json& s) { return !shownWindow(s, "エラー").is_null(); }));
    json box = windowByTitle(d.screen(), "エラー");
    // The failure box belongs to Korvo's window, unlike the library's misuse reports, which have
    // no owner.
    EXPECT_EQ(box["owner"].get<uint32_t>(), k.hwnd);
    EXPECT_FALSE(findWindow(box, [&](const json& w) { return w["title"] == text; }).is_null()) << box.dump();
    d.post("/api/press", {{"text", "OK"}});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return windowByTitle(s, "エラー").is_null(); }));
    EXPECT_TRUE(d.process(k.pid)["running"].get<bool>());
}

}  // namespace traymenu_suite
