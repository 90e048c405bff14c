// Popup menus: TrackPopupMenuEx chooses, dismisses, takes keys and stays on
// the screen.
#include <gtest/gtest.h>
#include <winuser.rh>
#include "harness.h"

using namespace devtest;

namespace menus_suite {

namespace {

json menuWindow(const json& s) {
    return findWindow(s, [](const json& w) { return w["class"] == "#32768" && w["visible"].get<bool>(); });
}

}  // namespace

TEST(Menus, PopupMenuChoosesDismissesAndStaysOnTheScreen) {
    TestDevice d;
    Probe p = d.launchProbe("menus");
    // TPM_LEFTALIGN | TPM_BOTTOMALIGN at the right edge: pushed back onto the screen.
    size_t mark = d.log("menus").size();
    int n = d.startScript(p, {"menu|32|240|200|最初(&F)|-|~灰色|二番目"});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !menuWindow(s).is_null(); }));
    json menu = menuWindow(d.screen());
    auto r = menu["rect"];
    EXPECT_EQ(r[2].get<int>(), 240);  // its right edge at the screen's edge
    EXPECT_EQ(r[3].get<int>(), 200);  // its bottom at the requested y
    EXPECT_EQ(menu["owner"].get<uint32_t>(), p.hwnd);
    ASSERT_EQ(menu["state"]["items"].size(), 4u);
    EXPECT_TRUE(menu["state"]["items"][1]["separator"].get<bool>());
    EXPECT_TRUE(menu["state"]["items"][2]["grayed"].get<bool>());
    // A grayed item does nothing; a tap on an item chooses it.
    d.post("/api/press", {{"text", "灰色"}});
    EXPECT_FALSE(menuWindow(d.screen()).is_null());
    d.post("/api/press", {{"text", "二番目"}});
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"menu 1 1"});
    d.waitMessage("menus", WM_COMMAND, 3, 0, mark);  // the command arrives afterwards
    EXPECT_TRUE(menuWindow(d.screen()).is_null());

    // A tap outside dismisses it without a command; so does Escape.
    mark = d.log("menus").size();
    n = d.startScript(p, {"menu|0|10|40|A|B"});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !menuWindow(s).is_null(); }));
    d.post("/api/tap", {{"x", 200}, {"y", 300}});
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"menu 0 1"});
    n = d.startScript(p, {"menu|256|10|40|A|B"});  // TPM_RETURNCMD
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !menuWindow(s).is_null(); }));
    d.post("/api/key", {{"key", "Escape"}});
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"menu 0 1"});
    // Keys: Down, Down, Enter chooses the second item; a mnemonic chooses at once.
    n = d.startScript(p, {"menu|256|10|40|A|B", "menu|256|10|40|最初(&F)|次(&N)"});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !menuWindow(s).is_null(); }));
    for (const char* k : {"Down", "Down", "Enter"}) d.post("/api/key", {{"key", k}});
    ASSERT_TRUE(d.waitScreen([](const json& s) {
        json m = menuWindow(s);
        return !m.is_null() && m["state"]["items"][0]["text"] == "最初(&F)";
    }));
    d.post("/api/key", {{"key", "n"}});
    EXPECT_EQ(d.finishScript(p, n), (std::vector<std::string>{"menu 2 1", "menu 2 1"}));
    for (auto& m : d.messages("menus", mark))
        EXPECT_NE(m.message, WM_COMMAND) << "no WM_COMMAND without a choice or with TPM_RETURNCMD";
}

}  // namespace menus_suite
