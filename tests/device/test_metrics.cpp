// The screen's metrics: the sizes the device sends the page are the ones the
// runtime laid its dialogs and controls out with, so a page drawing by them
// draws rows, headers and scroll bars where taps reach them.
#include <gtest/gtest.h>
#include "harness.h"

using namespace devtest;

namespace metrics_suite {

TEST(Metrics, TheScreenSendsTheSizesItsControlsAreLaidOutWith) {
    TestDevice d;
    Probe p = d.launchProbe("lists");
    int n = d.startScript(p, {"lists"});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, "一覧").is_null(); }));
    json screen = d.screen();
    ASSERT_TRUE(screen.contains("metrics")) << screen.dump();
    const json& m = screen["metrics"];

    json dlg = shownWindow(screen, "一覧");
    auto cap = dlg["caption"]["rect"];
    EXPECT_EQ(cap[3].get<int>() - cap[1].get<int>(), m["captionHeight"].get<int>());

    // The report list: its header, then rows of the row height; its scroll bar.
    json list = findWindow(dlg, [](const json& w) { return w["id"] == 1020; });
    ASSERT_FALSE(list.is_null());
    const json& ls = list["state"];
    EXPECT_EQ(ls["itemHeight"], m["rowHeight"]);
    EXPECT_EQ(ls["headerHeight"], m["headerHeight"]);
    auto row = ls["items"][1]["rect"];
    int clientTop = list["client"][1].get<int>();
    EXPECT_EQ(row[1].get<int>() - clientTop, m["headerHeight"].get<int>() + m["rowHeight"].get<int>());
    EXPECT_EQ(row[3].get<int>() - row[1].get<int>(), m["rowHeight"].get<int>());
    ASSERT_TRUE(ls.contains("vscroll")) << ls.dump();
    EXPECT_EQ(ls["vscroll"]["width"], m["scrollBarWidth"]);

    // The tree: a top-level row's text starts one indent in, past its box.
    json tree = findWindow(dlg, [](const json& w) { return w["id"] == 1021; });
    ASSERT_FALSE(tree.is_null());
    EXPECT_EQ(tree["state"]["indent"], m["treeIndent"]);
    auto first = tree["state"]["items"][0]["rect"];
    EXPECT_EQ(first[0].get<int>() - tree["client"][0].get<int>(), m["treeIndent"].get<int>());
    EXPECT_EQ(first[3].get<int>() - first[1].get<int>(), m["rowHeight"].get<int>());

    // The tree's +/- box is drawn inside the column and row that take its taps.
    EXPECT_LE(m["treeBoxSize"].get<int>(), m["treeIndent"].get<int>());
    EXPECT_LE(m["treeBoxSize"].get<int>(), m["rowHeight"].get<int>());

    d.post("/api/press", {{"text", "OK"}});
    d.finishScript(p, n);

    // The taskbar keeps the clock's width free right of the notification
    // icons (an icon is drawn 1 pixel inside its slot), up to its right end
    // or to the Done button when that shows.
    ASSERT_EQ(d.script(p, {"traycreate|none|tip"})[0].substr(0, 12), "traycreate 0");
    screen = d.screen();
    ASSERT_EQ(screen["tray"].size(), 1u) << screen.dump();
    json bar = findWindow(screen, [](const json& w) { return w["class"] == "HHTaskBar"; });
    ASSERT_FALSE(bar.is_null());
    int edge = bar["rect"][2].get<int>();
    if (screen["taskbar"]["ok"].is_array()) edge = screen["taskbar"]["ok"][0].get<int>() - 2;
    int iconRight = screen["tray"][0]["rect"][2].get<int>();
    EXPECT_EQ(edge - iconRight, screen["metrics"]["clockWidth"].get<int>() + 1);
}

}  // namespace metrics_suite
