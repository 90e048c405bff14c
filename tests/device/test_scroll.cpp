// The vertical scroll bar of list and tree views, through the file chooser
// on a Palm-size PC: it shows only when the items do not fit, a tap on its
// arrows or track scrolls the control, a tap on it chooses nothing, and a row
// scrolled into view can then be pressed by its text.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <winuser.rh>
#include "harness.h"

using namespace devtest;
namespace fs = std::filesystem;

namespace scroll_suite {

namespace {

json control(const json& s, const std::string& cls) {
    return findWindow(s, [&](const json& w) { return w["class"] == cls && w["visible"].get<bool>(); });
}

std::vector<std::string> texts(const json& c, bool placedOnly = false) {
    std::vector<std::string> out;
    for (auto& it : c["state"]["items"])
        if (!placedOnly || it.contains("rect")) out.push_back(it["text"]);
    return out;
}

// A device whose root holds only \Test, \Windows and what the test adds,
// with the probe's file chooser open. Its screen is 40 pixels taller than a
// Palm-size PC's: the chooser (134 x 180 dialog units) is 315 pixels tall
// with the stand-in face's 13-pixel cell, so on a 320-pixel screen its
// list's bar reaches beneath the taskbar, and these tests are about the
// bar, not the fit.
struct Chooser {
    std::unique_ptr<TestDevice> d;
    Probe p;
    int script = 0;
    explicit Chooser(const std::function<void(const std::string& root)>& fill) {
        Options o;
        o.profile = "pspc";
        o.extra = {"--screen", "240x360"};
        d = std::make_unique<TestDevice>(o);
        p = d->launchProbe("scroll");
        for (const char* f : {"/My Documents", "/Program Files", "/Temp"}) fs::remove_all(d->root() + f);
        fill(d->root());
        script = d->startScript(p, {"setfilename"});
        EXPECT_TRUE(d->waitScreen([](const json& s) { return !shownWindow(s, "ファイル選択").is_null(); }));
    }
    json ctl(const std::string& cls) { return control(d->screen(), cls); }
    // Taps the bar of a control at a height inside its client area (from its top, or from its bottom when negative).
    void tapBar(const std::string& cls, int y) {
        json c = ctl(cls)["client"];
        int top = c[1].get<int>(), bottom = c[3].get<int>();
        d->post("/api/tap", {{"x", c[2].get<int>() - 6}, {"y", y >= 0 ? top + y : bottom + y}});
    }
    bool waitTop(const std::string& cls, int top) {
        return d->waitScreen([&](const json& s) {
            json c = control(s, cls);
            return !c.is_null() && c["state"].contains("vscroll") && c["state"]["vscroll"]["pos"] == top;
        });
    }
};

}  // namespace

TEST(ScrollBar, TreeScrollsByArrowsTrackAndMessageAndARowInViewCanBePressed) {
    Chooser ch([](const std::string& root) {
        for (int i = 0; i < 20; ++i) {
            fs::create_directories(root + "/F" + std::to_string(100 + i));
            std::ofstream(root + "/F" + std::to_string(100 + i) + "/in" + std::to_string(100 + i) + ".txt") << i;
        }
    });
    TestDevice& d = *ch.d;
    json tree = ch.ctl("SysTreeView32");
    json bar = tree["state"]["vscroll"];
    ASSERT_TRUE(bar.is_object()) << tree.dump();
    // The root, \Test, \Windows and the twenty folders; a page of rows shows.
    auto first = texts(tree);
    EXPECT_EQ(bar["total"], 23);
    EXPECT_EQ(bar["pos"], 0);
    EXPECT_EQ(bar["page"].get<size_t>(), first.size());
    ASSERT_LT(first.size(), 23u);
    // Rows end at the bar.
    EXPECT_EQ(tree["state"]["items"][0]["rect"][2].get<int>(), tree["client"][2].get<int>() - 13);
    // A folder on the last page (folders come in the file system's order).
    uint32_t hwnd = tree["hwnd"].get<uint32_t>();
    int page = bar["page"].get<int>();
    d.post(hwnd, WM_VSCROLL, SB_BOTTOM, 0);
    ASSERT_TRUE(ch.waitTop("SysTreeView32", 23 - page));
    std::string target;
    for (auto& t : texts(ch.ctl("SysTreeView32")))
        if (t[0] == 'F' && std::find(first.begin(), first.end(), t) == first.end()) target = t;
    ASSERT_FALSE(target.empty());
    d.post(hwnd, WM_VSCROLL, SB_TOP, 0);
    ASSERT_TRUE(ch.waitTop("SysTreeView32", 0));
    // A row out of view cannot be pressed until it is scrolled into view.
    EXPECT_TRUE(d.post("/api/press", {{"text", target}}).contains("error"));

    // The down arrow moves one row, the up arrow back.
    ch.tapBar("SysTreeView32", -4);
    ASSERT_TRUE(ch.waitTop("SysTreeView32", 1));
    auto moved = texts(ch.ctl("SysTreeView32"));
    EXPECT_EQ(moved.front(), first[1]);
    ch.tapBar("SysTreeView32", 4);
    ASSERT_TRUE(ch.waitTop("SysTreeView32", 0));
    EXPECT_EQ(texts(ch.ctl("SysTreeView32")), first);
    // The track below the thumb moves a page less one row.
    json thumb = ch.ctl("SysTreeView32")["state"]["vscroll"]["thumb"];
    ch.tapBar("SysTreeView32", thumb[0].get<int>() + thumb[1].get<int>() + 2);
    ASSERT_TRUE(ch.waitTop("SysTreeView32", page - 1));
    // WM_VSCROLL moves it as the bar does: to the bottom, and no further.
    d.post(hwnd, WM_VSCROLL, SB_BOTTOM, 0);
    ASSERT_TRUE(ch.waitTop("SysTreeView32", 23 - page));
    ch.tapBar("SysTreeView32", -4);
    ch.tapBar("SysTreeView32", 4);
    ASSERT_TRUE(ch.waitTop("SysTreeView32", 22 - page));
    // No tap on the bar selected a folder: the file list is still empty.
    EXPECT_TRUE(ch.ctl("SysListView32")["state"]["items"].empty());

    // Scrolled into view, the low folder is pressed by its text.
    d.post(hwnd, WM_VSCROLL, SB_BOTTOM, 0);
    ASSERT_TRUE(ch.waitTop("SysTreeView32", 23 - page));
    json r = d.post("/api/press", {{"text", target}});
    ASSERT_FALSE(r.contains("error")) << r.dump();
    std::string file = "in" + target.substr(1) + ".txt";
    EXPECT_TRUE(d.waitScreen(
        [&](const json& s) { return texts(control(s, "SysListView32")) == std::vector<std::string>{file}; }));
    d.post("/api/key", {{"key", "Escape"}});
    EXPECT_EQ(d.finishScript(ch.p, ch.script)[0], "setfilename 0 untouched");
}

TEST(ScrollBar, FileListScrollsByColumnsAndATapOnTheBarChoosesNoFile) {
    Chooser ch([](const std::string& root) {
        fs::create_directories(root + "/Files");
        for (int i = 0; i < 30; ++i) std::ofstream(root + "/Files/f" + std::to_string(100 + i) + ".txt") << i;
    });
    TestDevice& d = *ch.d;
    d.post("/api/press", {{"text", "Files"}});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return control(s, "SysListView32")["state"]["items"].size() == 30; }));
    json list = ch.ctl("SysListView32");
    json bar = list["state"]["vscroll"];
    ASSERT_TRUE(bar.is_object()) << list.dump();
    int page = bar["page"].get<int>(), perColumn = page / 2, total = 30;
    EXPECT_EQ(bar["total"], total);
    auto shown = texts(list, true);
    ASSERT_EQ(static_cast<int>(shown.size()), page);
    // The down arrow moves a column: the second column comes first.
    ch.tapBar("SysListView32", -4);
    ASSERT_TRUE(ch.waitTop("SysListView32", perColumn));
    auto after = texts(ch.ctl("SysListView32"), true);
    EXPECT_EQ(after.front(), shown[size_t(perColumn)]);
    // Past the end it stops at the last page; a tap on the bar filled no path.
    for (int i = 0; i < 8; ++i) ch.tapBar("SysListView32", -4);
    ASSERT_TRUE(ch.waitTop("SysListView32", total - page));
    json now = ch.ctl("SysListView32");
    std::string lastFile = now["state"]["items"].back()["text"];
    EXPECT_EQ(texts(now, true).back(), lastFile);
    EXPECT_EQ(ch.ctl("Edit")["title"], "");
    // The last file, now in view, is chosen by a tap on it.
    json r = d.post("/api/press", {{"text", lastFile}});
    ASSERT_FALSE(r.contains("error")) << r.dump();
    ASSERT_TRUE(d.waitScreen([&](const json& s) { return control(s, "Edit")["title"] == "\\Files\\" + lastFile; }));
    d.post("/api/press", {{"text", "OK"}});
    EXPECT_EQ(d.finishScript(ch.p, ch.script)[0], "setfilename 1 \\Files\\" + lastFile);
}

TEST(ScrollBar, NoBarWhenEveryItemFits) {
    Chooser ch([](const std::string& root) {
        fs::create_directories(root + "/A");
        std::ofstream(root + "/x.txt") << "x";
    });
    TestDevice& d = *ch.d;
    d.post("/api/press", {{"text", "ﾏｲ ﾊﾟｰﾑｻｲｽﾞPC"}});
    ASSERT_TRUE(d.waitScreen([](const json& s) {
        auto t = texts(control(s, "SysListView32"));
        return std::find(t.begin(), t.end(), "x.txt") != t.end();
    }));
    json s = d.screen();
    for (const char* cls : {"SysTreeView32", "SysListView32"}) {
        json c = control(s, cls);
        EXPECT_FALSE(c["state"].contains("vscroll")) << cls;
    }
    // The tree's rows reach the control's right edge.
    json tree = control(s, "SysTreeView32");
    EXPECT_EQ(tree["state"]["items"][0]["rect"][2], tree["client"][2]);
    d.post("/api/key", {{"key", "Escape"}});
    EXPECT_EQ(d.finishScript(ch.p, ch.script)[0], "setfilename 0 untouched");
}

}  // namespace scroll_suite
