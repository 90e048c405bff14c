// Korvo's dialogs: the six templates in the program's resources, the
// template each device class gets and where it is placed, and one dialog
// at a time.
#include <gtest/gtest.h>
#include <fstream>
#include <map>
#include <commctrl.rh>
#include <winuser.rh>
#include "common/casefold.h"
#include "common/dlgtemplate.h"
#include "common/resources.h"
#include "common/utf.h"
#include "korvo.h"
#include "resource.h"  // Korvo's menu commands

using namespace devtest;

namespace korvo_dialogs_suite {

// ---- templates ---------------------------------------------------------

namespace {

struct TemplateItem {
    const char* cls;
    int id;
    int x, y, cx, cy;
    uint32_t style;
    const char* text;  // null: not compared
};

// One dialog template of the program's resources, as it must be.
struct KorvoTemplate {
    const char* name;  // the test's name
    uint16_t id;
    int cx, cy;
    uint32_t style;
    const char* caption;
    std::vector<TemplateItem> items;
    bool about;  // the About dialog: its texts are checked beyond the items
};

constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kLabel = kChild | WS_GROUP | SS_LEFT, kValue = kChild | WS_GROUP | SS_RIGHT;
constexpr uint32_t kBox = kChild | BS_GROUPBOX;
constexpr uint32_t kList = kChild | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
constexpr uint32_t kAboutStyle = WS_POPUP | WS_CAPTION | DS_CENTER | DS_MODALFRAME | DS_SETFONT;
constexpr uint32_t kFrameStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK;

std::vector<TemplateItem> aboutItems() {
    return {{"STATIC", 0xFFFF, 5, 10, 20, 20, kChild | SS_ICON, nullptr},
            {"STATIC", 0xFFFF, 30, 10, 90, 20, kChild | WS_GROUP | SS_NOPREFIX, nullptr},
            {"STATIC", 0xFFFF, 25, 35, 100, 10, kValue, nullptr},
            {"STATIC", 0xFFFF, 10, 55, 110, 20, kLabel, nullptr},
            {"BUTTON", 0xFFFF, 5, 45, 120, 35, kChild | BS_CENTER | BS_GROUPBOX, ""}};
}

// The 19 controls of the system information dialog: only the positions
// differ between the portrait and the landscape form.
std::vector<TemplateItem> sysinfoItems(bool portrait) {
    struct Row {
        const char* cls;
        int id, cx, cy;
        uint32_t style;
        const char* text;
        int px, py, lx, ly;  // portrait and landscape positions
    };
    const Row rows[] = {
        {"STATIC", 0xFFFF, 35, 10, kLabel, "機器名称", 10, 15, 10, 15},
        {"STATIC", 0xFFFF, 40, 10, kLabel, "ﾘｾｯﾄから", 10, 31, 10, 31},
        {"STATIC", 0xFFFF, 40, 10, kLabel, "全ﾌｧｲﾙﾒﾓﾘ", 10, 132, 145, 72},
        {"STATIC", 0xFFFF, 40, 10, kLabel, "残りﾌｧｲﾙﾒﾓﾘ", 10, 145, 145, 85},
        {"STATIC", 0xFFFF, 40, 10, kLabel, "全実行ﾒﾓﾘ", 10, 65, 10, 70},
        {"STATIC", 0xFFFF, 40, 10, kLabel, "残り実行ﾒﾓﾘ", 10, 81, 10, 86},
        {"STATIC", 0xFFFF, 40, 10, kLabel, "残りﾒﾓﾘ", 10, 95, 10, 100},
        {"STATIC", 0xFFFF, 40, 10, kLabel, "残りﾒﾓﾘ", 10, 160, 145, 100},
        {"STATIC", 219, 70, 10, kValue, "", 55, 31, 55, 31},
        {"STATIC", 217, 70, 10, kValue, "", 55, 130, 190, 70},
        {"STATIC", 125, 70, 10, kValue, "", 55, 145, 190, 85},
        {"STATIC", 212, 70, 10, kValue, "", 55, 65, 55, 70},
        {"STATIC", 211, 70, 10, kValue, "", 55, 95, 55, 100},
        {"STATIC", 216, 70, 10, kValue, "", 55, 160, 190, 100},
        {"STATIC", 126, 70, 10, kValue, "", 55, 81, 55, 86},
        {"STATIC", 1015, 70, 10, kValue, "NO NAME", 55, 15, 55, 15},
        {"BUTTON", 0xFFFF, 125, 40, kBox, "CE情報", 5, 5, 5, 5},
        {"BUTTON", 0xFFFF, 125, 55, kBox, "実行ﾒﾓﾘ", 5, 55, 5, 60},
        {"BUTTON", 0xFFFF, 125, 55, kBox, "ﾌｧｲﾙﾒﾓﾘ", 5, 120, 140, 60},
    };
    std::vector<TemplateItem> items;
    for (const Row& r : rows)
        items.push_back({r.cls, r.id, portrait ? r.px : r.lx, portrait ? r.py : r.ly, r.cx, r.cy, r.style, r.text});
    return items;
}

const char kKillText[] = "強制終了";

std::vector<KorvoTemplate> korvoTemplates() {
    return {
        {"AboutWithSystemMenu", 101, 129, 85, kAboutStyle | WS_SYSMENU, kAbout, aboutItems(), true},
        {"AboutWithoutSystemMenu", 125, 129, 85, kAboutStyle, kAbout, aboutItems(), true},
        {"SysInfoPortrait", 103, 134, 180, kFrameStyle, kSysInfo, sysinfoItems(true), false},
        {"SysInfoLandscape", 124, 270, 125, kFrameStyle, kSysInfo, sysinfoItems(false), false},
        {"ProcessesLandscape",
         123,
         270,
         125,
         kFrameStyle,
         kProcesses,
         {{"STATIC", 0xFFFF, 185, 75, 80, 25, kLabel, "強制終了させたいﾌﾟﾛｾｽを反転させ、下のﾎﾞﾀﾝを押して下さい."},
          {"BUTTON", 124, 220, 105, 45, 15, kChild | WS_TABSTOP | BS_PUSHBUTTON, kKillText},
          {"SysListView32", 123, 5, 5, 175, 115, kList, "List1"}},
         false},
        {"ProcessesPortrait",
         221,
         134,
         180,
         kFrameStyle,
         kProcesses,
         {{"STATIC", 0xFFFF, 5, 150, 80, 25, kLabel, "強制終了させたいﾌﾟﾛｾｽを反転させ、右のﾎﾞﾀﾝを押して下さい."},
          {"BUTTON", 124, 85, 155, 45, 15, kChild | WS_TABSTOP | BS_PUSHBUTTON, kKillText},
          {"SysListView32", 123, 5, 5, 125, 140, kList, "List1"}},
         false},
    };
}

// The program's compiled resources, read once.
const ce::ResourceIndex& korvoResources() {
    static std::vector<uint8_t> bytes;
    static ce::ResourceIndex index;
    static bool parsed = [] {
        std::ifstream in(CE_BUILD_DIR "/app/Korvo.res", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return !bytes.empty() && index.parse(bytes.data(), bytes.size());
    }();
    if (!parsed) ADD_FAILURE() << "Korvo.res is missing or does not parse";
    return index;
}

class KorvoTemplates : public ::testing::TestWithParam<KorvoTemplate> {};

TEST_P(KorvoTemplates, InTheProgramsResources) {
    const KorvoTemplate& want = GetParam();
    const ce::ResourceEntry* e = korvoResources().find(ce::ResId::fromInt(ce::kRtDialog), ce::ResId::fromInt(want.id));
    ASSERT_NE(e, nullptr) << "template " << want.id;
    EXPECT_EQ(e->language, ce::kLangJapanese);
    ce::DialogTemplate t;
    ASSERT_TRUE(ce::parseDialogTemplate(e->data, e->size, t));
    EXPECT_EQ(t.cx, want.cx);
    EXPECT_EQ(t.cy, want.cy);
    EXPECT_EQ(t.style, want.style) << std::hex << t.style;
    EXPECT_EQ(t.exStyle, static_cast<uint32_t>(WS_EX_CAPTIONOKBTN));
    EXPECT_EQ(ce::utf16ToUtf8(t.title), want.caption);
    EXPECT_EQ(t.pointSize, 9);
    EXPECT_EQ(ce::utf16ToUtf8(t.faceName), "ＭＳ Ｐゴシック");
    ASSERT_EQ(t.items.size(), want.items.size());
    for (size_t i = 0; i < want.items.size(); ++i) {
        SCOPED_TRACE("control " + std::to_string(i + 1));
        const ce::DialogItem& got = t.items[i];
        const TemplateItem& w = want.items[i];
        EXPECT_EQ(ce::asciiUppered(ce::utf16ToUtf8(got.className)), ce::asciiUppered(std::string(w.cls)));
        EXPECT_EQ(got.id, w.id);
        EXPECT_EQ(std::vector<int>({got.x, got.y, got.cx, got.cy}), std::vector<int>({w.x, w.y, w.cx, w.cy}));
        EXPECT_EQ(got.style, w.style) << std::hex << got.style;
        if (w.text) {
            ASSERT_FALSE(got.title.isInt);
            EXPECT_EQ(ce::utf16ToUtf8(got.title.name), w.text);
        }
    }
    if (want.about) {
        // The icon is the program's own; the name comes first with the
        // credit pushed right on the second line; the version is 3.00.
        EXPECT_TRUE(t.items[0].title.isInt);
        EXPECT_EQ(t.items[0].title.id, 102);
        std::string name = ce::utf16ToUtf8(t.items[1].title.name);
        ASSERT_EQ(name.rfind("タルヴィナ\n", 0), 0u) << name;
        std::string credit = name.substr(std::string("タルヴィナ\n").size());
        EXPECT_TRUE(credit.rfind(" ", 0) == 0 || credit.rfind("　", 0) == 0) << credit;
        EXPECT_NE(ce::utf16ToUtf8(t.items[2].title.name).find("3.00"), std::string::npos);
        EXPECT_FALSE(t.items[3].title.name.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Korvo, KorvoTemplates, ::testing::ValuesIn(korvoTemplates()),
                         [](const ::testing::TestParamInfo<KorvoTemplate>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

namespace {

// The placement both centring steps compute: half the difference of the
// owner's client size and the dialog's size, never below 0.
std::pair<int, int> centred(const json& owner, const json& dlg) {
    auto size = [](const json& r) {
        return std::pair<int, int>{r[2].get<int>() - r[0].get<int>(), r[3].get<int>() - r[1].get<int>()};
    };
    auto [cw, ch] = size(owner["client"]);
    auto [ww, wh] = size(dlg["rect"]);
    return {std::max(0, (cw - ww) / 2), std::max(0, (ch - wh) / 2)};
}

}  // namespace

// ---- frame: the template per device class and the placement -------------

TEST(DialogFrame, TemplatePerDeviceClassAndPlacement) {
    for (const char* profile : {"ppc", "pspc", "hpc"}) {
        SCOPED_TRACE(profile);
        bool ppc = std::string(profile) == "ppc", hpc = std::string(profile) == "hpc";
        Korvo k = startKorvo(profile);
        ASSERT_NE(k.main, 0u);
        json owner = findWindow(k.d().screen(), [&](const json& w) { return w["hwnd"] == k.main; });

        // About: 125 without a system menu on a Pocket PC, 101 with one elsewhere;
        // centred on the main window's client size everywhere.
        json about = openDialog(k, IDM_ABOUT, kAbout);
        EXPECT_EQ(about["owner"].get<uint32_t>(), k.main);
        // GetParent of the owned dialog names its owner, as in Win32.
        Probe asker = k.d().launchProbe("asker");
        EXPECT_EQ(k.d().script(asker, {"parent|" + hex(about["hwnd"].get<uint32_t>())})[0], "parent " + hex(k.main));
        EXPECT_EQ((about["style"].get<uint32_t>() & WS_SYSMENU) != 0, !ppc);
        auto [ax, ay] = centred(owner, about);
        EXPECT_EQ(about["rect"][0].get<int>(), ax);
        EXPECT_EQ(about["rect"][1].get<int>(), ay);
        EXPECT_FALSE(findWindow(about, [](const json& w) {
                         return w["title"].get<std::string>().rfind("タルヴィナ", 0) == 0;
                     }).is_null());
        closeDialog(k, kAbout);

        // System information: the storage box beside the program memory box
        // on a Handheld PC, below it on the others.
        json info = openDialog(k, IDM_SYSINFO, kSysInfo);
        json program = findWindow(info, [](const json& w) { return w["title"] == "実行ﾒﾓﾘ"; });
        json store = findWindow(info, [](const json& w) { return w["title"] == "ﾌｧｲﾙﾒﾓﾘ"; });
        ASSERT_FALSE(program.is_null());
        ASSERT_FALSE(store.is_null());
        EXPECT_EQ(store["rect"][1] == program["rect"][1], hpc);
        EXPECT_EQ(store["rect"][1].get<int>() > program["rect"][3].get<int>(), !hpc);
        if (ppc) {
            EXPECT_EQ(info["rect"], info["client"]);  // full screen, its title in the navigation bar
            EXPECT_EQ(info["rect"], json::array({0, 26, 240, 320}));
        } else {
            auto [x, y] = centred(owner, info);
            EXPECT_EQ(info["rect"][0].get<int>(), x);
            EXPECT_EQ(info["rect"][1].get<int>(), y);
        }
        closeDialog(k, kSysInfo);

        // The process list: the instruction points below on a Handheld PC, right elsewhere.
        json procs = openDialog(k, IDM_PROCESS_INFO, kProcesses);
        std::string below = "強制終了させたいﾌﾟﾛｾｽを反転させ、下のﾎﾞﾀﾝを押して下さい.";
        std::string right = "強制終了させたいﾌﾟﾛｾｽを反転させ、右のﾎﾞﾀﾝを押して下さい.";
        EXPECT_FALSE(findWindow(procs, [&](const json& w) { return w["title"] == (hpc ? below : right); }).is_null());
        if (ppc) {
            EXPECT_EQ(procs["rect"], procs["client"]);  // full screen, its title in the navigation bar
            EXPECT_EQ(procs["rect"], json::array({0, 26, 240, 320}));
        } else {
            auto [x, y] = centred(owner, procs);
            EXPECT_EQ(procs["rect"][0].get<int>(), x);
            EXPECT_EQ(procs["rect"][1].get<int>(), y);
        }
        // Cancel (Escape) closes it like OK.
        k.d().post("/api/key", {{"key", "Escape"}});
        ASSERT_TRUE(k.d().waitScreen([](const json& s) { return windowByTitle(s, kProcesses).is_null(); }));
    }
}

TEST(DialogFrame, OneDialogAtATime) {
    Korvo k = startKorvo("pspc");
    json procs = openDialog(k, IDM_PROCESS_INFO, kProcesses);
    uint32_t procsHwnd = procs["hwnd"].get<uint32_t>();
    Probe other = k.d().launchProbe("other");
    uint64_t since = k.d().get("/api/events")["last"].get<uint64_t>();
    // Each refused command brings the open list forward again; the refused
    // dialog is created and destroyed without ever being shown.
    const uint32_t refused[] = {IDM_ABOUT, IDM_ABOUT, IDM_SYSINFO, IDM_ABOUT};
    for (uint32_t command : refused) {
        k.d().script(other, {"foreground|" + std::to_string(other.hwnd)});
        ASSERT_TRUE(k.d().waitScreen([&](const json& s) { return s["foreground"].get<uint32_t>() == other.hwnd; }));
        k.d().post(k.main, WM_COMMAND, command, 0);
        ASSERT_TRUE(k.d().waitScreen([&](const json& s) { return s["foreground"].get<uint32_t>() == procsHwnd; }))
            << command;
    }
    std::map<uint32_t, std::string> created;
    int destroyed = 0;
    ASSERT_TRUE(k.d().waitScreen([&](const json&) {
        created.clear();
        destroyed = 0;
        for (auto& e : events(k.d(), since)) {
            if (e["pid"] != k.pid) continue;
            uint32_t h = e["hwnd"].get<uint32_t>();
            if (e["event"] == "window-create") created[h] = e.value("title", "");
            if (e["event"] == "window-destroy" && created.count(h)) ++destroyed;
            EXPECT_NE(e["event"], "window-show") << "a refused dialog was shown";
        }
        return destroyed == 4;
    }));
    std::vector<std::string> titles;
    for (auto& [h, t] : created) titles.push_back(t);
    EXPECT_EQ(titles, (std::vector<std::string>{kAbout, kAbout, kSysInfo, kAbout}));
    EXPECT_FALSE(shownWindow(k.d().screen(), kProcesses).is_null());
    // Once the list is closed, About opens normally.
    closeDialog(k, kProcesses);
    openDialog(k, IDM_ABOUT, kAbout);
    closeDialog(k, kAbout);
}

}  // namespace korvo_dialogs_suite
