// The shell a person uses at the screen: the Start menu of the programs in
// \Windows and \Program Files, the Handheld PC's task buttons, the
// notification area's icons and the Pocket PC input panel's keys, each
// through taps and presses as the page and cectl send them.
#include <gtest/gtest.h>
#include <filesystem>
#include "common/casefold.h"
#include "harness.h"
#include "sequences.h"

using namespace devtest;
namespace fs = std::filesystem;

namespace shell_suite {

namespace {

const char kNotesTitle[] = "Field notes for the long afternoon walk";

json startMenu(const json& s) {
    return findWindow(s, [](const json& w) { return w["class"] == "StartMenu"; });
}
bool menuOpen(const json& s) {
    json m = startMenu(s);
    return !m.is_null() && m["visible"].get<bool>();
}
std::vector<std::string> menuTexts(const json& s) {
    std::vector<std::string> out;
    json menu = startMenu(s);
    for (auto& item : menu["state"]["items"]) out.push_back(item["text"]);
    return out;
}
json press(TestDevice& d, const std::string& text) { return d.post("/api/press", {{"text", text}}); }
json tap(TestDevice& d, const json& rect) {
    return d.post("/api/tap", {{"x", (rect[0].get<int>() + rect[2].get<int>()) / 2},
                               {"y", (rect[1].get<int>() + rect[3].get<int>()) / 2}});
}

class StartMenu : public ::testing::TestWithParam<const char*> {};

TEST_P(StartMenu, ListsTheProgramsAndStartsTheChosenOne) {
    Options o;
    o.profile = GetParam();
    TestDevice d(o);
    // An installed program in its own folder below \Program Files, and a
    // file that is no program.
    fs::create_directories(d.root() + "/Program Files/Tools");
    fs::copy_file(d.root() + "/Windows/hello.exe", d.root() + "/Program Files/Tools/tool.exe");
    fs::copy_file(d.root() + "/Windows/hello.exe", d.root() + "/Program Files/Tools/readme.txt");

    json r = press(d, "スタート");
    ASSERT_FALSE(r.contains("error")) << r.dump();
    json s = d.screen();
    ASSERT_TRUE(menuOpen(s));
    EXPECT_TRUE(s["taskbar"]["startOpen"].get<bool>());
    std::vector<std::string> texts = menuTexts(s);
    for (const char* name : {"hello", "Korvo", "notes", "picker", "tool"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), name), texts.end()) << name;
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "readme"), texts.end());
    EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
        return ce::asciiLowered(a) < ce::asciiLowered(b);
    }));
    // The menu opens from the taskbar: below it at the top, above it at the bottom.
    json bar = findWindow(s, [](const json& w) { return w["class"] == "HHTaskBar"; });
    json m = startMenu(s);
    if (o.profile == "ppc")
        EXPECT_EQ(m["rect"][1], bar["rect"][3]);
    else
        EXPECT_EQ(m["rect"][3], bar["rect"][1]);
    EXPECT_EQ(topLevelOrder(s).front(), m["hwnd"].get<uint32_t>()) << "the menu is on top";

    r = press(d, "tool");
    ASSERT_EQ(r["startMenu"], "started") << r.dump();
    EXPECT_EQ(r["path"], "\\Program Files\\Tools\\tool.exe");
    EXPECT_FALSE(menuOpen(d.screen()));
    ASSERT_TRUE(d.waitScreen([](const json& s) {
        return !findWindow(s, [](const json& w) {
                    return w["process"] == "tool.exe" && w["visible"] == true;
                }).is_null();
    })) << "the chosen program shows its window";
}

TEST_P(StartMenu, ClosesWithoutStartingAnythingOnATapElsewhereEscapeOrTheButton) {
    Options o;
    o.profile = GetParam();
    TestDevice d(o);
    size_t before = d.get("/api/ps")["processes"].size();
    json desktop = findWindow(d.screen(), [](const json& w) { return w["class"] == "DesktopExplorerWindow"; });
    for (int way = 0; way < 3; ++way) {
        press(d, "スタート");
        ASSERT_TRUE(menuOpen(d.screen())) << way;
        json r;
        if (way == 0)
            r = d.post("/api/tap", {{"x", desktop["rect"][2].get<int>() - 5}, {"y", 120}});
        else if (way == 1)
            r = d.post("/api/key", {{"key", "Escape"}});
        else
            r = press(d, "スタート");
        EXPECT_EQ(r["startMenu"], "closed") << way << " " << r.dump();
        EXPECT_FALSE(menuOpen(d.screen())) << way;
    }
    EXPECT_EQ(d.get("/api/ps")["processes"].size(), before);
}

INSTANTIATE_TEST_SUITE_P(Profiles, StartMenu, ::testing::Values("ppc", "pspc", "hpc"));

TEST(TaskButtons, OnePerApplicationWindowOnAHandheldPcAndATapBringsItForward) {
    Options o;
    o.profile = "hpc";
    TestDevice d(o);
    uint32_t hello = d.launch("\\Windows\\hello.exe");
    uint32_t notes = d.launch("\\Windows\\notes.exe");
    uint32_t korvo = d.launch("\\Windows\\Korvo.exe");  // a hidden window and a tray icon: no button
    json s;
    auto buttonTitles = [](const json& x) {
        std::set<std::string> titles;
        for (auto& b : x["taskbar"]["buttons"]) titles.insert(b["title"].get<std::string>());
        return titles;
    };
    // Korvo's main window is shown for the moment between its creation and
    // its hiding, with a button of its own: wait until it is gone.
    ASSERT_TRUE(d.waitScreen([&](const json& x) {
        s = x;
        return x["tray"].size() == 1 && x["taskbar"]["buttons"].size() == 2 &&
               buttonTitles(x) == std::set<std::string>{"こんにちは", kNotesTitle};
    })) << s.dump();
    // Its tray icon comes while its window is being made, before that
    // window shows and hides: the window answers a ping once its program
    // reads its queue, which is after both.
    json korvoWindow = findWindow(s, [&](const json& x) { return x["pid"] == korvo && x["parent"] == 0; });
    ASSERT_FALSE(korvoWindow.is_null()) << s.dump();
    ASSERT_TRUE(d.post("/api/ping", {{"hwnd", korvoWindow["hwnd"]}, {"timeout", 10000}})["answered"].get<bool>());
    s = d.screen();
    auto buttons = s["taskbar"]["buttons"];
    std::set<std::string> titles;
    for (auto& b : buttons) {
        titles.insert(b["title"].get<std::string>());
        json w = findWindow(s, [&](const json& x) { return x["hwnd"] == b["hwnd"]; });
        EXPECT_EQ(w["title"], b["title"]);
        EXPECT_TRUE(w["pid"] == hello || w["pid"] == notes) << w.dump();
        EXPECT_EQ(b["active"].get<bool>(), b["hwnd"] == s["foreground"]);
    }
    EXPECT_EQ(titles, (std::set<std::string>{"こんにちは", kNotesTitle}));

    for (const char* title : {"こんにちは", kNotesTitle}) {
        json r = press(d, title);
        ASSERT_EQ(r["taskbar"], "button") << r.dump();
        json now = d.screen();
        json w = windowByTitle(now, title);
        EXPECT_EQ(now["foreground"], w["hwnd"]) << title;
        std::vector<uint32_t> order = topLevelOrder(now);
        uint32_t hwnd = w["hwnd"].get<uint32_t>();
        for (uint32_t h : order) {
            json x = findWindow(now, [&](const json& y) { return y["hwnd"] == h; });
            // The shell's own windows stay above; hidden ones (Korvo's main
            // window, made whenever its start-up gets there) are not seen.
            if (x["pid"] == 1 || !x["visible"].get<bool>()) continue;
            EXPECT_EQ(h, hwnd) << title << ": the first program window is the one brought forward";
            break;
        }
    }
    // A window that goes takes its button with it.
    d.post(windowByTitle(d.screen(), "こんにちは")["hwnd"].get<uint32_t>(), 16 /* WM_CLOSE */);
    ASSERT_TRUE(d.waitScreen([](const json& x) { return x["taskbar"]["buttons"].size() == 1; }));
}

TEST(TaskButtons, NoneOnAPocketPcWhoseTaskbarShowsTheActiveTitle) {
    TestDevice d;
    d.launch("\\Windows\\notes.exe");
    json s;
    ASSERT_TRUE(d.waitScreen([&](const json& x) {
        s = x;
        return x["taskbar"]["title"] == kNotesTitle;
    })) << s.dump();
    EXPECT_TRUE(s["taskbar"]["buttons"].empty());
}

TEST(NotificationArea, TapsReachTheOwnerAsItsCallbackMessage) {
    struct Case {
        json tap;
        Sequence heard;
    };
    const Case cases[] = {
        {{{"index", 0}}, SEQUENCE(kTrayTap)},
        {{{"index", 0}, {"right", true}}, SEQUENCE(kTrayRightTap)},
        {{{"index", 0}, {"double", true}}, SEQUENCE(kTrayDoubleTap)},
    };
    TestDevice d;
    Probe p = d.launchProbe("trayowner");
    auto r = d.script(p, {"traycreate|none|probe tip"});
    ASSERT_EQ(r[0].substr(0, 12), "traycreate 0");
    json s = d.screen();
    ASSERT_EQ(s["tray"].size(), 1u);
    EXPECT_EQ(s["tray"][0]["tip"], "probe tip");
    EXPECT_EQ(s["tray"][0]["hwnd"].get<uint32_t>(), p.hwnd);
    for (const Case& c : cases) {
        size_t mark = d.log("trayowner").size();
        d.post("/api/tray-tap", c.tap);
        d.script(p, {"ticks"});  // everything posted before has been handled
        EXPECT_MESSAGES(only(d.messages("trayowner", mark), {WM_COMMAND}), c.heard);
    }
    // A tap on the icon's place on the screen is the same pen down and up.
    size_t mark = d.log("trayowner").size();
    auto rect = s["tray"][0]["rect"];
    d.post("/api/tap", {{"x", (rect[0].get<int>() + rect[2].get<int>()) / 2},
                        {"y", (rect[1].get<int>() + rect[3].get<int>()) / 2}});
    d.script(p, {"ticks"});
    EXPECT_MESSAGES(only(d.messages("trayowner", mark), {WM_COMMAND}), kTrayTap);
}

// The panel's keys type into the focused control as keys from the page do.
TEST(InputPanel, KeysTypeIntoTheFocusedFieldAndSwitchLayouts) {
    TestDevice d;
    d.launch("\\Windows\\notes.exe");
    json s, edit;
    ASSERT_TRUE(d.waitScreen([&](const json& x) {
        s = x;
        edit = findWindow(x, [](const json& w) { return w["class"] == "Edit" && w["visible"] == true; });
        return !edit.is_null();
    }));
    tap(d, edit["rect"]);
    uint32_t field = edit["hwnd"].get<uint32_t>();
    ASSERT_TRUE(d.waitScreen([&](const json& x) { return x["focus"] == field; }));
    EXPECT_TRUE(d.screen()["sip"]["keys"].empty() || !d.screen()["sip"]["on"].get<bool>());
    json button = findWindow(d.screen(), [](const json& w) { return w["class"] == "MS_SIPBUTTON"; });
    tap(d, button["rect"]);
    s = d.screen();
    ASSERT_TRUE(s["sip"]["on"].get<bool>());
    ASSERT_FALSE(s["sip"]["keys"].empty());
    for (auto& k : s["sip"]["keys"]) {
        // Every key lies inside the panel.
        auto& r = k["rect"];
        auto& p = s["sip"]["rect"];
        EXPECT_TRUE(r[0] >= p[0] && r[1] >= p[1] && r[2] <= p[2] && r[3] <= p[3]) << k.dump();
    }
    auto text = [&] { return findWindow(d.screen(), [&](const json& w) { return w["hwnd"] == field; })["title"]; };
    // Each step: the keys pressed, then what the field shows.
    const std::vector<std::pair<std::vector<std::string>, std::string>> steps = {
        {{"h", "i", "7"}, "hi7"},
        {{"BS"}, "hi"},
        {{"ｶﾅ", "ｶ", "ﾞ", "ﾝ"}, "hiｶﾞﾝ"},
        {{"ABC", "CAP", "Q", "CAP", "q", "Space"}, "hiｶﾞﾝQq "},
    };
    for (auto& [keys, want] : steps) {
        for (auto& k : keys) {
            json r = press(d, k);
            ASSERT_FALSE(r.contains("error")) << k << " " << r.dump();
        }
        ASSERT_TRUE(d.waitScreen([&](const json&) { return text() == want; })) << want << " but " << text();
    }
    // Taps on the panel leave the focus and the foreground where they were.
    json now = d.screen();
    EXPECT_EQ(now["focus"], field);
    EXPECT_EQ(now["taskbar"]["title"], kNotesTitle);
    EXPECT_FALSE(now["sip"]["kana"].get<bool>());
}

TEST(InputPanel, NoKeysWithoutAPanelButton) {
    Options o;
    o.profile = "hpc";
    TestDevice d(o);
    EXPECT_TRUE(d.screen()["sip"]["keys"].empty());
    EXPECT_TRUE(press(d, "BS").contains("error"));
}

}  // namespace

}  // namespace shell_suite
