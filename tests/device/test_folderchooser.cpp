// The folder chooser (SetDirectryName): the tree of the device's folders,
// OK, Cancel, the root, OK with nothing chosen, the template per device class
// and the bounds of the folder table and of path lengths.
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "harness.h"

using namespace devtest;
namespace fs = std::filesystem;

namespace folderchooser_suite {

namespace {

Options withProfile(const std::string& profile) {
    Options o;
    o.profile = profile;
    return o;
}

const char kCaption[] = "フォルダ選択";
const char kRoot[] = "ﾏｲ ﾊﾟｰﾑｻｲｽﾞPC";
const char kUntouched[] = "(untouched)";

struct TreeRow {
    int depth;
    std::string text;
    long long row;
};

// "treerows N|d:text=row|..." from the probe, in pre-order.
std::vector<TreeRow> parseRows(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    size_t n = 0;
    in >> word >> n;
    std::vector<TreeRow> out;
    std::getline(in, word, '|');
    while (std::getline(in, word, '|')) {
        size_t colon = word.find(':'), eq = word.rfind('=');
        out.push_back({std::stoi(word.substr(0, colon)), word.substr(colon + 1, eq - colon - 1),
                       std::stoll(word.substr(eq + 1))});
    }
    EXPECT_EQ(out.size(), n) << line;
    return out;
}

json chooserTree(const json& s) {
    json dlg = shownWindow(s, kCaption);
    if (dlg.is_null()) return nullptr;
    return findWindow(dlg, [](const json& w) { return w["id"] == 1021; });
}

bool chooserShown(const json& s) { return !chooserTree(s).is_null(); }

// The visible row of the chooser's tree that shows text, or null.
json visibleRow(const json& s, const std::string& text) {
    json tree = chooserTree(s);
    if (tree.is_null()) return nullptr;
    for (auto& r : tree["state"]["items"])
        if (r["text"] == text) return r;
    return nullptr;
}

// The tree has the focus: keys move its selection and open branches; Enter
// is the dialog's OK, Escape its Cancel.
void key(TestDevice& d, const std::string& name) { d.post("/api/key", {{"key", name}}); }

// Moves the selection down to the visible row that shows text.
void selectRow(TestDevice& d, const std::string& text) {
    json tree = chooserTree(d.screen());
    ASSERT_FALSE(tree.is_null());
    int from = -1, to = -1, i = 0;
    for (auto& r : tree["state"]["items"]) {
        if (r["selected"].get<bool>()) from = i;
        if (r["text"] == text) to = i;
        ++i;
    }
    ASSERT_GE(to, 0) << text << " is not a visible row";
    ASSERT_GE(to, from);
    for (int k = from; k < to; ++k) key(d, "Down");
    ASSERT_TRUE(d.waitScreen([&](const json& s) {
        json r = visibleRow(s, text);
        return !r.is_null() && r["selected"].get<bool>();
    })) << text;
}

// Opens the selected row's branch.
void openRow(TestDevice& d, const std::string& text) {
    key(d, "Right");
    ASSERT_TRUE(d.waitScreen([&](const json& s) {
        json r = visibleRow(s, text);
        return !r.is_null() && r["expanded"].get<bool>();
    })) << text;
}

// Opens an item's branch with a tap on its box, left of its text.
void tapBox(TestDevice& d, const std::string& text) {
    json row = visibleRow(d.screen(), text);
    ASSERT_FALSE(row.is_null()) << text;
    int indent = chooserTree(d.screen())["state"]["indent"].get<int>();
    d.post("/api/tap", {{"x", row["rect"][0].get<int>() - indent + 4}, {"y", row["rect"][1].get<int>() + 8}});
    ASSERT_TRUE(d.waitScreen([&](const json& s) {
        json r = visibleRow(s, text);
        return !r.is_null() && r["expanded"].get<bool>();
    })) << text;
}

// Taps a visible row's text and waits until it is selected.
void tapRow(TestDevice& d, const std::string& text) {
    d.post("/api/press", {{"text", text}});
    ASSERT_TRUE(d.waitScreen([&](const json& s) {
        json r = visibleRow(s, text);
        return !r.is_null() && r["selected"].get<bool>();
    })) << text;
}

// Every folder below the device's root, as the chooser should list it.
size_t foldersUnder(const std::string& root) {
    size_t n = 0;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_directory()) ++n;
    return n;
}

// Opens the chooser in the probe and waits for it.
int openChooser(TestDevice& d, const Probe& p) {
    int n = d.startScript(p, {"dirname"});
    EXPECT_TRUE(d.waitScreen(chooserShown));
    return n;
}

}  // namespace

TEST(FolderChooser, TheFixtureTreeAndTheChosenPaths) {
    TestDevice d;
    for (const char* f : {"A/A1", "B"}) fs::create_directories(d.root() + "/" + f);
    Probe p = d.launchProbe("folders");
    int n = openChooser(d, p);

    // It opens on the root item alone, collapsed.
    json tree = chooserTree(d.screen());
    ASSERT_EQ(tree["state"]["items"].size(), 1u) << tree.dump();
    EXPECT_EQ(tree["state"]["items"][0]["text"], kRoot);
    EXPECT_FALSE(tree["state"]["items"][0]["expanded"].get<bool>());
    EXPECT_TRUE(tree["state"]["items"][0]["hasChildren"].get<bool>());

    // Every folder of the device is an item; rows count depth first in pre-order.
    auto rows = parseRows(d.script(p, {std::string("treerows|") + kCaption})[0]);
    ASSERT_EQ(rows.size(), 1 + foldersUnder(d.root()));
    EXPECT_EQ(rows[0].text, kRoot);
    EXPECT_EQ(rows[0].depth, 0);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].row, static_cast<long long>(i)) << rows[i].text;
    auto at = [&](const std::string& text) {
        return std::find_if(rows.begin(), rows.end(), [&](const TreeRow& r) { return r.text == text; });
    };
    ASSERT_NE(at("A"), rows.end());
    ASSERT_NE(at("B"), rows.end());
    EXPECT_EQ(at("A")->depth, 1);
    EXPECT_EQ(at("A1")->depth, 2);
    EXPECT_EQ(at("A1") - at("A"), 1);  // A's only folder follows it at once
    EXPECT_EQ(at("B")->depth, 1);

    // Taps: open the root, then A; select A1; OK.
    tapBox(d, kRoot);
    tapBox(d, "A");
    tapRow(d, "A1");
    d.post("/api/press", {{"text", "OK"}});
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"dirname 1 [\\A\\A1]"});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !chooserShown(s); }));

    // The root item gives the empty path.
    n = openChooser(d, p);
    tapRow(d, kRoot);
    d.post("/api/press", {{"text", "OK"}});
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"dirname 1 []"});

    // The same with the keys: Down selects the root, Right opens a branch, Enter is OK.
    n = openChooser(d, p);
    selectRow(d, kRoot);
    openRow(d, kRoot);
    selectRow(d, "B");
    key(d, "Enter");
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"dirname 1 [\\B]"});
}

TEST(FolderChooser, CancelAndOkWithNothingChosenLeaveTheBuffer) {
    TestDevice d;
    fs::create_directories(d.root() + "/A/A1");
    Probe p = d.launchProbe("cancel");
    // A choice made in one opening ...
    int n = openChooser(d, p);
    EXPECT_EQ(d.script(p, {std::string("treeselect|") + kCaption + "|A1"})[0], "treeselect 1");
    key(d, "Enter");
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"dirname 1 [\\A\\A1]"});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !chooserShown(s); }));
    // ... is not handed back by OK in the next one.
    n = openChooser(d, p);
    key(d, "Enter");
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{std::string("dirname 0 [") + kUntouched + "]"});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !chooserShown(s); }));
    // Cancel (Escape) after a selection returns 0 and leaves the buffer.
    n = openChooser(d, p);
    EXPECT_EQ(d.script(p, {std::string("treeselect|") + kCaption + "|A"})[0], "treeselect 1");
    key(d, "Escape");
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{std::string("dirname 0 [") + kUntouched + "]"});
}

TEST(FolderChooser, TemplatePerDeviceClass) {
    // The tree's size in pixels, by the base units of 9-point ＭＳ Ｐゴシック
    // (7 x 13, rounded as MulDiv): 260 x 90 units in the landscape template
    // 104, 125 x 140 in the portrait template 120.
    struct Case {
        const char* profile;
        int width, height;
    };
    for (const Case& c : {Case{"hpc", 455, 146}, Case{"pspc", 219, 228}, Case{"ppc", 219, 228}}) {
        std::unique_ptr<TestDevice> d(new TestDevice(withProfile(c.profile)));
        Probe p = d->launchProbe("shape");
        int n = openChooser(*d, p);
        json s = d->screen();
        json tree = chooserTree(s);
        ASSERT_FALSE(tree.is_null()) << c.profile;
        auto r = tree["rect"];
        EXPECT_EQ(r[2].get<int>() - r[0].get<int>(), c.width) << c.profile;
        EXPECT_EQ(r[3].get<int>() - r[1].get<int>(), c.height) << c.profile;
        json dlg = shownWindow(s, kCaption);
        EXPECT_EQ(dlg["owner"].get<uint32_t>(), p.hwnd) << c.profile;
        EXPECT_FALSE(
            findWindow(
                dlg, [](const json& w) { return w["title"] == "選択したいフォルダをクリックして[OK]を押して下さい。"; })
                .is_null())
            << c.profile;
        key(*d, "Escape");
        EXPECT_EQ(d->finishScript(p, n), std::vector<std::string>{std::string("dirname 0 [") + kUntouched + "]"});
    }
}

TEST(FolderChooser, TheTableHoldsAHundredAndTwentySevenFolders) {
    TestDevice d;
    for (int i = 0; i < 130; ++i) fs::create_directories(d.root() + "/F" + std::to_string(1000 + i));
    Probe p = d.launchProbe("many");
    ASSERT_GT(foldersUnder(d.root()), 127u);
    int n = openChooser(d, p);
    auto rows = parseRows(d.script(p, {std::string("treerows|") + kCaption})[0]);
    ASSERT_EQ(rows.size(), 128u);  // the root and 127 folders
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].row, static_cast<long long>(i));
    // The last row is a real folder with its own path.
    const TreeRow& last = rows.back();
    EXPECT_EQ(d.script(p, {std::string("treeselect|") + kCaption + "|" + last.text})[0], "treeselect 1");
    key(d, "Enter");
    auto r = d.finishScript(p, n);
    ASSERT_EQ(r.size(), 1u);
    std::string path = r[0].substr(std::string("dirname 1 [").size());
    path.pop_back();
    EXPECT_EQ(r[0].substr(0, 11), "dirname 1 [");
    EXPECT_EQ(path.substr(path.rfind('\\') + 1), last.text);
    std::string host = path;
    std::replace(host.begin(), host.end(), '\\', '/');
    EXPECT_TRUE(fs::is_directory(d.root() + host)) << path;
}

TEST(FolderChooser, AFolderWhosePatternWouldNotFitIsSkippedWithItsSubtree) {
    TestDevice d;
    std::string top(200, 'x');
    std::string fits(53, 'f'), tooLong(54, 'g');  // \top\fits is 255 characters, \top\tooLong 256
    fs::create_directories(d.root() + "/" + top + "/" + fits);
    fs::create_directories(d.root() + "/" + top + "/" + tooLong + "/inner");
    Probe p = d.launchProbe("long");
    int n = openChooser(d, p);
    auto rows = parseRows(d.script(p, {std::string("treerows|") + kCaption})[0]);
    auto has = [&](const std::string& t) {
        return std::any_of(rows.begin(), rows.end(), [&](const TreeRow& r) { return r.text == t; });
    };
    EXPECT_TRUE(has(top));
    EXPECT_TRUE(has(fits));
    EXPECT_FALSE(has(tooLong));
    EXPECT_FALSE(has("inner"));
    EXPECT_EQ(d.script(p, {std::string("treeselect|") + kCaption + "|" + fits})[0], "treeselect 1");
    key(d, "Enter");
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"dirname 1 [\\" + top + "\\" + fits + "]"});
}

TEST(FolderChooser, AFileChosenInTheFileChooserIsNoFolderChoice) {
    // Files in the root give file rows that are also rows of the folder table.
    TestDevice d(withProfile("pspc"));
    for (int i = 0; i < 6; ++i) std::ofstream(d.root() + "/f" + std::to_string(i) + ".txt") << "x\n";
    fs::create_directories(d.root() + "/A/A1");
    Probe p = d.launchProbe("both");
    int n = d.startScript(p, {"setfilename"});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, "ファイル選択").is_null(); }));
    d.post("/api/press", {{"text", kRoot}});
    json list;
    ASSERT_TRUE(d.waitScreen([&](const json& s) {
        list = findWindow(s, [](const json& w) { return w["class"] == "SysListView32" && w["visible"].get<bool>(); });
        return !list.is_null() && list["state"]["items"].size() >= 6;
    }));
    // The second file listed: row 1, which is a folder's row too.
    std::string file = list["state"]["items"][1]["text"];
    d.post("/api/press", {{"text", file}});
    ASSERT_TRUE(d.waitScreen([&](const json& s) {
        json e = findWindow(s, [](const json& w) { return w["class"] == "Edit" && w["visible"].get<bool>(); });
        return !e.is_null() && e["title"] == "\\" + file;
    }));
    d.post("/api/press", {{"text", "OK"}});
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"setfilename 1 \\" + file});
    // The folder chooser's OK with nothing chosen hands back nothing.
    n = openChooser(d, p);
    key(d, "Enter");
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{std::string("dirname 0 [") + kUntouched + "]"});
}

}  // namespace folderchooser_suite
