// The common controls through taps and keys: a tree view and a list view in
// a dialog.
#include <gtest/gtest.h>
#include "harness.h"

using namespace devtest;

namespace controls_suite {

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
    EXPECT_FALSE(d.post("/api/press", {{"text", "item 0"}}).contains("hwnd"));  // scrolled out of view
    d.post("/api/press", {{"text", "OK"}});
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"lists 11"});
}

}  // namespace controls_suite
