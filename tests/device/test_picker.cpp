// The picker sample: its tray icon and menu through TrayIconCreateEx, the
// folder chooser, the icon swap, its centred dialog and quitting; and, beside
// Korvo, each program keeps its own icon, menu and notifications.
#include <gtest/gtest.h>
#include <filesystem>
#include <windows.h>
#include "harness.h"
#include "sequences.h"

using namespace devtest;

namespace picker_suite {

namespace {

const char kTip[] = "ピッカー";
const char kMisuseText[] = "不正な要求です。要求を無視します";

Options withProfile(const std::string& profile) {
    Options o;
    o.profile = profile;
    return o;
}

int trayIndex(const json& s, const std::string& tip) {
    for (auto& t : s["tray"])
        if (t["tip"] == tip) return t["index"].get<int>();
    return -1;
}

json pickerWindow(const json& s) {
    return findWindow(s, [](const json& w) { return w["class"] == "PickerWClass"; });
}

// Starts the picker and waits for its icon and its window, shown.
uint32_t startPicker(TestDevice& d) {
    uint32_t pid = d.launch("\\Windows\\picker.exe");
    EXPECT_TRUE(d.waitScreen([](const json& s) {
        json w = pickerWindow(s);
        return trayIndex(s, kTip) >= 0 && !w.is_null() && w["visible"].get<bool>();
    }));
    return pid;
}

// Opens the picker's menu with a right tap on its icon and chooses text.
void choose(TestDevice& d, const std::string& tip, const std::string& text) {
    d.post("/api/tray-tap", {{"index", trayIndex(d.screen(), tip)}, {"right", true}});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownMenu(s).is_null(); }));
    d.post("/api/press", {{"text", text}});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return shownMenu(s).is_null(); }));
}

std::vector<std::string> menuTexts(const json& s) {
    std::vector<std::string> out;
    json menu = shownMenu(s);
    for (auto& i : menu["state"]["items"]) out.push_back(i.value("text", std::string()));
    return out;
}

json shownText(const json& s, const std::string& text) {
    return findWindow(s, [&](const json& w) { return w["title"] == text && w["visible"].get<bool>(); });
}

}  // namespace

TEST(Picker, ChoosesAFolderThroughItsTrayMenuOnEveryProfile) {
    for (const char* profile : {"ppc", "pspc", "hpc"}) {
        TestDevice d(withProfile(profile));
        std::filesystem::create_directories(d.root() + "/A/A1");
        uint32_t pid = startPicker(d);
        json s = d.screen();
        json w = pickerWindow(s);
        EXPECT_TRUE(w["visible"].get<bool>()) << profile;
        // The icon's notifications go to a hidden relay window of the picker.
        json icon = s["tray"][trayIndex(s, kTip)];
        EXPECT_EQ(icon["pid"].get<uint32_t>(), pid);
        EXPECT_NE(icon["hwnd"], w["hwnd"]);

        d.post("/api/tray-tap", {{"index", trayIndex(s, kTip)}, {"right", true}});
        ASSERT_TRUE(d.waitScreen([](const json& x) { return !shownMenu(x).is_null(); })) << profile;
        std::vector<std::string> want = {
            "フォルダを選ぶ...", "ファイルを選ぶ...", "アイコンを変える", "", "ピッカーについて...", "終了"};
        EXPECT_EQ(menuTexts(d.screen()), want) << profile;
        d.post("/api/press", {{"text", "フォルダを選ぶ..."}});
        ASSERT_TRUE(d.waitScreen([](const json& x) { return !shownWindow(x, "フォルダ選択").is_null(); })) << profile;
        // Down selects the root, Right opens it, and the tree reaches A1 by its keys.
        d.post("/api/key", {{"key", "Down"}});
        d.post("/api/key", {{"key", "Right"}});
        ASSERT_TRUE(d.waitScreen([](const json& x) {
            json t = findWindow(x, [](const json& c) { return c["id"] == 1021 && c["visible"].get<bool>(); });
            return !t.is_null() && t["state"]["items"].size() > 2;
        }));
        json tree = findWindow(d.screen(), [](const json& c) { return c["id"] == 1021 && c["visible"].get<bool>(); });
        int downs = 0;
        for (auto& r : tree["state"]["items"]) {
            if (r["text"] == "A") break;
            ++downs;
        }
        for (int i = 0; i < downs; ++i) d.post("/api/key", {{"key", "Down"}});
        d.post("/api/key", {{"key", "Right"}});
        d.post("/api/key", {{"key", "Down"}});
        ASSERT_TRUE(d.waitScreen([](const json& x) {
            json t = findWindow(x, [](const json& c) { return c["id"] == 1021 && c["visible"].get<bool>(); });
            if (t.is_null()) return false;
            for (auto& r : t["state"]["items"])
                if (r["text"] == "A1" && r["selected"].get<bool>()) return true;
            return false;
        })) << profile;
        d.post("/api/key", {{"key", "Enter"}});
        EXPECT_TRUE(d.waitScreen([](const json& x) {
            return !shownText(x, "\\A\\A1").is_null() && !shownText(x, "フォルダを選びました。").is_null();
        })) << profile;

        // Cancel keeps the folder and says so.
        choose(d, kTip, "フォルダを選ぶ...");
        ASSERT_TRUE(d.waitScreen([](const json& x) { return !shownWindow(x, "フォルダ選択").is_null(); }));
        d.post("/api/key", {{"key", "Escape"}});
        EXPECT_TRUE(
            d.waitScreen([](const json& x) { return !shownText(x, "フォルダは選ばれませんでした。").is_null(); }));
        EXPECT_FALSE(shownText(d.screen(), "\\A\\A1").is_null());
    }
}

TEST(Picker, ChoosesAFileWithTheLibrarysChooser) {
    // The library's own chooser on a Palm-size or Pocket PC, the system's
    // open-file dialog on a Handheld PC; taps as a person makes them.
    for (const char* profile : {"pspc", "ppc", "hpc"}) {
        TestDevice d(withProfile(profile));
        startPicker(d);
        choose(d, kTip, "ファイルを選ぶ...");
        ASSERT_TRUE(d.waitScreen([](const json& s) {
            return !shownWindow(s, "ファイル選択").is_null() || !shownWindow(s, "ﾌｧｲﾙ選択").is_null();
        })) << profile;
        d.post("/api/press", {{"text", "My Documents"}});
        ASSERT_TRUE(d.waitScreen([](const json& s) {
            json l =
                findWindow(s, [](const json& w) { return w["class"] == "SysListView32" && w["visible"].get<bool>(); });
            if (l.is_null()) return false;
            for (auto& i : l["state"]["items"])
                if (i["text"] == "memo.txt") return true;
            return false;
        })) << profile;
        d.post("/api/press", {{"text", "memo.txt"}});
        ASSERT_TRUE(d.waitScreen([](const json& s) {
            json e = findWindow(s, [](const json& w) { return w["class"] == "Edit" && w["visible"].get<bool>(); });
            return !e.is_null() && e["title"].get<std::string>().find("memo.txt") != std::string::npos;
        })) << profile;
        d.post("/api/press", {{"text", "OK"}});
        EXPECT_TRUE(d.waitScreen([](const json& s) {
            return !shownText(s, "\\My Documents\\memo.txt").is_null() &&
                   !shownText(s, "ファイルを選びました。").is_null();
        })) << profile;
    }
}

TEST(Picker, SwapsItsIconShowsItsDialogAndQuits) {
    for (const char* profile : {"ppc", "hpc"}) {
        TestDevice d(withProfile(profile));
        uint32_t pid = startPicker(d);
        std::string before = d.screen()["tray"][0]["icon"]["rgba"];
        choose(d, kTip, "アイコンを変える");
        ASSERT_TRUE(d.waitScreen([](const json& s) { return trayIndex(s, "ピッカー (開)") == 0; })) << profile;
        EXPECT_NE(d.screen()["tray"][0]["icon"]["rgba"].get<std::string>(), before);
        choose(d, "ピッカー (開)", "アイコンを変える");
        ASSERT_TRUE(d.waitScreen([](const json& s) { return trayIndex(s, kTip) == 0; }));
        EXPECT_EQ(d.screen()["tray"][0]["icon"]["rgba"].get<std::string>(), before);

        // The dialog names the device class and is centred (full screen on a Pocket PC).
        choose(d, kTip, "ピッカーについて...");
        ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, "ピッカーについて").is_null(); }));
        json s = d.screen();
        json dlg = shownWindow(s, "ピッカーについて");
        bool ppc = std::string(profile) == "ppc";
        EXPECT_FALSE(shownText(dlg, ppc ? "Pocket PC" : "Handheld PC").is_null()) << dlg.dump();
        EXPECT_FALSE(shownText(dlg, "(なし)").is_null());
        auto r = dlg["rect"];
        int width = r[2].get<int>() - r[0].get<int>();
        int screenWidth = ppc ? 240 : 640;
        if (ppc)
            EXPECT_EQ(width, screenWidth);
        else
            EXPECT_NEAR(r[0].get<int>(), (screenWidth - width) / 2, 1);
        d.post("/api/key", {{"key", "Enter"}});
        ASSERT_TRUE(d.waitScreen([](const json& x) { return shownWindow(x, "ピッカーについて").is_null(); }));

        // Quit takes the icon and the relay window down and ends with 0.
        choose(d, kTip, "終了");
        EXPECT_EQ(d.waitExit(pid), 0) << profile;
        s = d.screen();
        EXPECT_TRUE(s["tray"].empty());
        EXPECT_TRUE(findWindow(s, [&](const json& w) { return w["pid"].get<uint32_t>() == pid; }).is_null());
    }
}

TEST(Picker, TwoProgramsKeepTheirOwnIconsMenusAndNotifications) {
    TestDevice d;
    uint32_t korvo = d.launch("\\Windows\\Korvo.exe");
    ASSERT_TRUE(d.waitScreen([](const json& s) { return trayIndex(s, "タルヴィナ") >= 0; }));
    uint32_t picker = startPicker(d);
    // A probe with a plain icon too: three processes, three icons, no misuse report.
    Probe p = d.launchProbe("third");
    EXPECT_EQ(d.script(p, {"traycreate|none|third"})[0].substr(0, 12), "traycreate 0");
    json s = d.screen();
    ASSERT_EQ(s["tray"].size(), 3u);
    EXPECT_TRUE(findWindow(s, [](const json& w) { return w["title"] == kMisuseText; }).is_null());
    json korvoIcon = s["tray"][trayIndex(s, "タルヴィナ")];
    json pickerIcon = s["tray"][trayIndex(s, kTip)];
    EXPECT_EQ(korvoIcon["pid"].get<uint32_t>(), korvo);
    EXPECT_EQ(pickerIcon["pid"].get<uint32_t>(), picker);
    EXPECT_EQ(korvoIcon["hwnd"], findWindow(s, [](const json& w) { return w["class"] == "KorvoWClass"; })["hwnd"]);

    // Taps on the probe's icon reach the probe alone.
    size_t mark = d.log("third").size();
    d.post("/api/tray-tap", {{"index", trayIndex(s, "third")}});
    d.waitMessage("third", WM_COMMAND, TRAY_ICON_ID, WM_LBUTTONUP, mark);
    // The picker's menu is the picker's; choosing in it changes only its icon.
    choose(d, kTip, "アイコンを変える");
    ASSERT_TRUE(d.waitScreen([](const json& x) { return trayIndex(x, "ピッカー (開)") >= 0; }));
    s = d.screen();
    EXPECT_GE(trayIndex(s, "タルヴィナ"), 0);
    EXPECT_GE(trayIndex(s, "third"), 0);
    // The probe's swap and delete touch only its own icon.
    EXPECT_EQ(d.script(p, {"trayswap|none|third swapped", "traydelete"}),
              (std::vector<std::string>{"trayswap 0 icons 0 0", "traydelete 0"}));
    s = d.screen();
    ASSERT_EQ(s["tray"].size(), 2u);
    EXPECT_GE(trayIndex(s, "タルヴィナ"), 0);
    EXPECT_GE(trayIndex(s, "ピッカー (開)"), 0);
    // The picker's quit leaves Korvo's icon up.
    choose(d, "ピッカー (開)", "終了");
    EXPECT_EQ(d.waitExit(picker), 0);
    s = d.screen();
    ASSERT_EQ(s["tray"].size(), 1u);
    EXPECT_EQ(s["tray"][0]["tip"], "タルヴィナ");
    EXPECT_TRUE(d.process(korvo)["running"].get<bool>());
    // The probe got its own tap and nothing of the others' taps and commands.
    EXPECT_MESSAGES(only(d.messages("third", mark), {WM_COMMAND, WM_SYSCOMMAND}), kTrayTap);
}

}  // namespace picker_suite
