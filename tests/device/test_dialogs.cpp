// Korvo's three dialogs through the real program: the templates per device
// class and their placement, one dialog at a time, the system information
// figures and their refresh, the registry failures, and the process list
// with forced termination.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <commctrl.rh>
#include <winerror.h>
#include <winuser.rh>
#include "common/casefold.h"
#include "common/dlgtemplate.h"
#include "common/resources.h"
#include "common/utf.h"
#include "resource.h"  // Korvo's menu commands
#include "harness.h"

using namespace devtest;
namespace fs = std::filesystem;

namespace dialogs_suite {

namespace {

const char kAbout[] = "ﾊﾞｰｼﾞｮﾝ情報";
const char kSysInfo[] = "システム情報";
const char kProcesses[] = "ﾌﾟﾛｾｽ情報";
const char kValueFailure[] = "レジストリ値獲得に失敗しました.";

struct Korvo {
    std::unique_ptr<TestDevice> dev;
    uint32_t pid = 0;
    uint32_t main = 0;
    TestDevice& d() { return *dev; }
};

Korvo startKorvo(const std::string& profile, std::vector<std::string> extra = {}) {
    Options o;
    o.profile = profile;
    o.extra = std::move(extra);
    Korvo k;
    k.dev = std::make_unique<TestDevice>(o);
    k.pid = k.dev->launch("\\Windows\\Korvo.exe");
    EXPECT_TRUE(k.dev->waitScreen([](const json& s) { return s["tray"].size() == 1; }));
    json w = findWindow(k.dev->screen(), [](const json& w) { return w["class"] == "KorvoWClass"; });
    if (!w.is_null()) k.main = w["hwnd"].get<uint32_t>();
    return k;
}

// Posts a dialog command to Korvo's main window and waits for the dialog.
json openDialog(Korvo& k, uint32_t command, const std::string& caption) {
    k.d().post(k.main, WM_COMMAND, command, 0);
    EXPECT_TRUE(k.d().waitScreen([&](const json& s) { return !shownWindow(s, caption).is_null(); })) << caption;
    return shownWindow(k.d().screen(), caption);
}

void closeDialog(Korvo& k, const std::string& caption, uint32_t id = IDOK) {
    json dlg = shownWindow(k.d().screen(), caption);
    ASSERT_FALSE(dlg.is_null()) << caption;
    k.d().post(dlg["hwnd"].get<uint32_t>(), WM_COMMAND, id, 0);
    ASSERT_TRUE(k.d().waitScreen([&](const json& s) { return windowByTitle(s, caption).is_null(); })) << caption;
}

json byId(const json& within, int id) {
    return findWindow(within, [&](const json& w) { return w["id"] == id; });
}

std::string fieldText(TestDevice& d, const std::string& caption, int id) {
    json c = byId(shownWindow(d.screen(), caption), id);
    return c.is_null() ? "<missing>" : c["title"].get<std::string>();
}

bool waitField(TestDevice& d, const std::string& caption, int id, const std::string& want) {
    return d.waitScreen([&](const json& s) {
        json c = byId(shownWindow(s, caption), id);
        return !c.is_null() && c["title"] == want;
    });
}

// Answers the box with this text (and the default caption) with the button.
void answerBox(TestDevice& d, const std::string& text, const std::string& button) {
    auto find = [&](const json& s) {
        return findWindow(s, [&](const json& w) {
            return w["class"] == "Dialog" && w["visible"].get<bool>() &&
                   !findWindow(w, [&](const json& c) { return c["title"] == text; }).is_null();
        });
    };
    ASSERT_TRUE(d.waitScreen([&](const json& s) { return !find(s).is_null(); })) << text;
    uint32_t box = find(d.screen())["hwnd"].get<uint32_t>();
    d.post("/api/press", {{"text", button}});
    ASSERT_TRUE(d.waitScreen([&](const json& s) {
        return findWindow(s, [&](const json& w) { return w["hwnd"] == box; }).is_null();
    })) << text;
}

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

json listOf(const json& screen) {
    return findWindow(shownWindow(screen, kProcesses), [](const json& w) { return w["id"] == 123; });
}

std::vector<std::string> rowNames(const json& list) {
    std::vector<std::string> names;
    for (auto& it : list["state"]["items"]) names.push_back(it["texts"][0].get<std::string>());
    return names;
}

int selectedRow(const json& list) {
    int row = -1, i = 0, n = 0;
    for (auto& it : list["state"]["items"]) {
        if (it["selected"].get<bool>()) row = i, ++n;
        ++i;
    }
    return n > 1 ? -2 : row;
}

// Taps the row at index `row` of the list (it must be in view).
void tapRow(TestDevice& d, int row) {
    json list = listOf(d.screen());
    ASSERT_FALSE(list.is_null());
    auto r = list["state"]["items"][row]["rect"];
    ASSERT_TRUE(r.is_array()) << "row " << row << " is not in view";
    // Far right of the row: the thread count's column selects the whole row.
    d.post("/api/tap", {{"x", r[2].get<int>() - 4}, {"y", r[1].get<int>() + 6}});
    ASSERT_TRUE(d.waitScreen([&](const json& s) { return selectedRow(listOf(s)) == row; })) << row;
}

std::vector<json> running(TestDevice& d) {
    std::vector<json> out;
    json ps = d.get("/api/ps");
    for (auto& p : ps["processes"])
        if (p["running"].get<bool>()) out.push_back(p);
    return out;
}

std::vector<json> events(TestDevice& d, uint64_t since) {
    std::vector<json> out;
    json all = d.get("/api/events?since=" + std::to_string(since));
    for (auto& e : all["events"]) out.push_back(e);
    return out;
}

}  // namespace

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
        char hexAbout[32], hexMain[32];
        std::snprintf(hexAbout, sizeof hexAbout, "0x%x", about["hwnd"].get<uint32_t>());
        std::snprintf(hexMain, sizeof hexMain, "0x%x", k.main);
        Probe asker = k.d().launchProbe("asker");
        EXPECT_EQ(k.d().script(asker, {std::string("parent|") + hexAbout})[0], std::string("parent ") + hexMain);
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
            EXPECT_EQ(info["rect"][0], 0);
            EXPECT_EQ(info["rect"][1], 25);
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
            EXPECT_EQ(procs["rect"][0], 0);
            EXPECT_EQ(procs["rect"][1], 25);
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

// ---- system information ------------------------------------------------

TEST(SysInfo, FiguresForATableOfTicksAndMemory) {
    Korvo k = startKorvo("hpc");
    TestDevice& d = k.d();
    d.post("/api/ticks", {{"hold", true}, {"set", 0}});
    openDialog(k, IDM_SYSINFO, kSysInfo);
    struct Case {
        long long ticks;
        json memory;
        const char* uptime;
        std::array<const char*, 6> figures;  // program total, free, percent; store total, free, percent
    };
    const Case cases[] = {
        {7509000,
         {{"program_total", 16777216}, {"program_free", 5000000}, {"store_total", 16777216}, {"store_free", 16777216}},
         "2時間 5分 9秒",
         {"16384 ｷﾛﾊﾞｲﾄ", "4882 ｷﾛﾊﾞｲﾄ", "29 %", "16384 ｷﾛﾊﾞｲﾄ", "16384 ｷﾛﾊﾞｲﾄ", "100 %"}},
        // A total under one kilobyte: no division by zero, the share shows 0.
        {3599999,
         {{"program_total", 1000}, {"program_free", 1000}, {"store_total", 0}, {"store_free", 0}},
         "0時間 59分 59秒",
         {"0 ｷﾛﾊﾞｲﾄ", "0 ｷﾛﾊﾞｲﾄ", "0 %", "0 ｷﾛﾊﾞｲﾄ", "0 ｷﾛﾊﾞｲﾄ", "0 %"}},
        // The largest 32-bit figures.
        {3600000,
         {{"program_total", 4294967295LL},
          {"program_free", 4294967295LL},
          {"store_total", 4294967295LL},
          {"store_free", 2147483648LL}},
         "1時間 0分 0秒",
         {"4194303 ｷﾛﾊﾞｲﾄ", "4194303 ｷﾛﾊﾞｲﾄ", "100 %", "4194303 ｷﾛﾊﾞｲﾄ", "2097152 ｷﾛﾊﾞｲﾄ", "50 %"}},
        // Just before GetTickCount wraps; under 1024 bytes free.
        {4294967295LL,
         {{"program_total", 33554432}, {"program_free", 1023}, {"store_total", 1048576}, {"store_free", 524800}},
         "1193時間 2分 47秒",
         {"32768 ｷﾛﾊﾞｲﾄ", "0 ｷﾛﾊﾞｲﾄ", "0 %", "1024 ｷﾛﾊﾞｲﾄ", "512 ｷﾛﾊﾞｲﾄ", "50 %"}},
    };
    const int ids[] = {212, 126, 211, 217, 125, 216};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uptime);
        d.post("/api/memory", c.memory);
        // The dialog's timer fires once for each second the clock is advanced.
        d.post("/api/ticks", {{"set", c.ticks - 1000}, {"advance", 1000}});
        EXPECT_TRUE(waitField(d, kSysInfo, 219, c.uptime)) << fieldText(d, kSysInfo, 219);
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(waitField(d, kSysInfo, ids[i], c.figures[i]))
                << ids[i] << ": " << fieldText(d, kSysInfo, ids[i]);
    }
    // Across the wrap the time starts again from 0.
    d.post("/api/ticks", {{"advance", 1000}});
    EXPECT_TRUE(waitField(d, kSysInfo, 219, "0時間 0分 0秒")) << fieldText(d, kSysInfo, 219);
    // When the store cannot be read, its fields say so.
    d.post("/api/memory", {{"store_error", 21}});
    d.post("/api/ticks", {{"advance", 1000}});
    for (int id : {217, 125, 216}) EXPECT_TRUE(waitField(d, kSysInfo, id, "---")) << fieldText(d, kSysInfo, id);
    d.post("/api/memory", json::object());
    d.post("/api/ticks", {{"advance", 1000}});
    EXPECT_TRUE(waitField(d, kSysInfo, 217, "16384 ｷﾛﾊﾞｲﾄ")) << fieldText(d, kSysInfo, 217);
    closeDialog(k, kSysInfo);
}

TEST(SysInfo, RefreshesOnceASecondUntilClosedAndCectlMovesTheClock) {
    Korvo k = startKorvo("ppc");
    TestDevice& d = k.d();
    d.post("/api/ticks", {{"hold", true}, {"set", 7509000}});
    json dlg = openDialog(k, IDM_SYSINFO, kSysInfo);
    uint32_t hwnd = dlg["hwnd"].get<uint32_t>();
    auto dialogTimers = [&] {
        int n = 0;
        json proc = d.process(k.pid);
        for (auto& t : proc["timers"])
            if (t["hwnd"] == hwnd) {
                EXPECT_EQ(t["id"], 1);
                EXPECT_EQ(t["elapse"], 1000);
                ++n;
            }
        return n;
    };
    EXPECT_EQ(fieldText(d, kSysInfo, 219), "2時間 5分 9秒");
    EXPECT_EQ(fieldText(d, kSysInfo, 1015), "Pocket PC");
    EXPECT_EQ(dialogTimers(), 1);
    // Half a second changes nothing; the full second refreshes.
    d.post("/api/ticks", {{"advance", 500}});
    d.post("/api/ticks", {{"advance", 500}});
    EXPECT_TRUE(waitField(d, kSysInfo, 219, "2時間 5分 10秒")) << fieldText(d, kSysInfo, 219);
    // The name is read once per opening.
    d.post("/api/reg", {{"op", "set"}, {"path", "HKLM\\Platform"}, {"name", "Name"}, {"value", "Renamed"}});
    // cectl moves the clock as the tests do.
    std::string cmd = std::string(CE_BUILD_DIR "/bin/cectl --state ") + d.stateDir() +
                      " ticks --set 4294966295 --advance 1000 >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_TRUE(waitField(d, kSysInfo, 219, "1193時間 2分 47秒")) << fieldText(d, kSysInfo, 219);
    cmd = std::string(CE_BUILD_DIR "/bin/cectl --state ") + d.stateDir() + " ticks --advance 1000 >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_TRUE(waitField(d, kSysInfo, 219, "0時間 0分 0秒")) << fieldText(d, kSysInfo, 219);
    EXPECT_EQ(fieldText(d, kSysInfo, 1015), "Pocket PC");
    // OK kills the timer before the dialog ends.
    closeDialog(k, kSysInfo);
    EXPECT_EQ(dialogTimers(), 0);
    // So does Cancel; the next opening reads the new name.
    dlg = openDialog(k, IDM_SYSINFO, kSysInfo);
    hwnd = dlg["hwnd"].get<uint32_t>();
    EXPECT_EQ(fieldText(d, kSysInfo, 1015), "Renamed");
    EXPECT_EQ(dialogTimers(), 1);
    d.post("/api/key", {{"key", "Escape"}});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return windowByTitle(s, kSysInfo).is_null(); }));
    EXPECT_EQ(dialogTimers(), 0);
    EXPECT_TRUE(d.process(k.pid)["running"].get<bool>());
}

TEST(SysInfo, TheDeviceNameFromTheRegistry) {
    Korvo k = startKorvo("pspc");
    TestDevice& d = k.d();
    Probe writer = d.launchProbe("writer");
    std::string fifty9(59, 'a'), sixty(60, 'b'), sixty1(61, 'c');
    struct Case {
        const char* what;
        std::vector<std::string> script;  // probe lines that prepare the value
        json api;                         // or an automation request
        bool box;                         // the value failure box before the dialog
        std::string shown;
    };
    const Case cases[] = {
        {"seeded", {}, nullptr, false, "Palm-size PC"},
        {"59 characters fill the buffer with the terminator",
         {"regset|Platform|Name|" + fifty9},
         nullptr,
         false,
         fifty9},
        {"60 characters without a terminator are cut to the buffer",
         {"regsetraw|Platform|Name|1|" + sixty},
         nullptr,
         false,
         sixty.substr(0, 59)},
        {"61 characters do not fit", {"regset|Platform|Name|" + sixty1}, nullptr, true, "NO NAME"},
        {"not a string",
         {},
         {{"op", "set"}, {"path", "HKLM\\Platform"}, {"name", "Name"}, {"value", 7}, {"type", "dword"}},
         true,
         "NO NAME"},
        {"missing value", {}, {{"op", "delete"}, {"path", "HKLM\\Platform"}, {"name", "Name"}}, true, "NO NAME"},
        {"missing key", {}, {{"op", "delete"}, {"path", "HKLM\\Platform"}}, true, "NO NAME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.script.empty()) {
            auto r = d.script(writer, c.script);
            EXPECT_EQ(r[0].substr(r[0].find(' ') + 1, 1), "0") << r[0];
        }
        if (!c.api.is_null()) {
            EXPECT_FALSE(d.post("/api/reg", c.api).contains("error"));
        }
        // Twice: the box comes once per opening.
        for (int opening = 0; opening < 2; ++opening) {
            uint64_t since = d.get("/api/events")["last"].get<uint64_t>();
            d.post(k.main, WM_COMMAND, IDM_SYSINFO, 0);
            if (c.box) {
                ASSERT_TRUE(d.waitScreen([](const json& s) {
                    return !findWindow(s, [](const json& w) { return w["title"] == kValueFailure; }).is_null();
                }));
                // The box comes before the dialog is shown, without an owner.
                json s = d.screen();
                EXPECT_TRUE(shownWindow(s, kSysInfo).is_null());
                json box = findWindow(s, [](const json& w) {
                    return w["class"] == "Dialog" &&
                           !findWindow(w, [](const json& c) { return c["title"] == kValueFailure; }).is_null();
                });
                EXPECT_EQ(box["owner"], 0);
                answerBox(d, kValueFailure, "OK");
            }
            ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, kSysInfo).is_null(); }));
            EXPECT_EQ(fieldText(d, kSysInfo, 1015), c.shown);
            int boxes = 0;
            for (auto& e : events(d, since))
                if (e["event"] == "window-create" && e["pid"] == k.pid && e.value("title", "") != kSysInfo) ++boxes;
            EXPECT_EQ(boxes, c.box ? 1 : 0);
            closeDialog(k, kSysInfo);
        }
    }
    // The missing key was created, empty, by the dialog.
    std::string body;
    EXPECT_EQ(d.rawGet("/api/reg?path=HKLM%5CPlatform&name=Name", d.token(), &body), 400);
    EXPECT_NE(body.find("no such value"), std::string::npos) << body;
}

// ---- process list --------------------------------------------------------

TEST(ProcessList, EveryProcessWithItsThreadsAndTermination) {
    for (const char* profile : {"ppc", "hpc"}) {
        SCOPED_TRACE(profile);
        Korvo k = startKorvo(profile);
        TestDevice& d = k.d();
        Probe busy = d.launchProbe("busy");
        ASSERT_EQ(d.script(busy, {"threads|3"})[0], "threads 3");
        Probe victim = d.launchProbe("victim");
        openDialog(k, IDM_PROCESS_INFO, kProcesses);
        json list = listOf(d.screen());
        ASSERT_FALSE(list.is_null());
        auto st = list["state"];
        EXPECT_EQ(st["mode"], "report");
        EXPECT_TRUE(st["fullRowSelect"].get<bool>());
        ASSERT_EQ(st["columns"].size(), 2u);
        EXPECT_EQ(st["columns"][0], (json{{"text", "ﾌﾟﾛｾｽ名"}, {"width", 90}, {"fmt", 0}, {"align", "left"}}));
        EXPECT_EQ(st["columns"][1], (json{{"text", "ｽﾚｯﾄﾞ数"}, {"width", 55}, {"fmt", 1}, {"align", "right"}}));
        // The rows are the device's processes in snapshot order, the kernel first,
        // with their real thread counts.
        auto procs = running(d);
        ASSERT_EQ(st["items"].size(), procs.size());
        for (size_t i = 0; i < procs.size(); ++i) {
            EXPECT_EQ(st["items"][i]["texts"][0], procs[i]["name"]);
            EXPECT_EQ(st["items"][i]["texts"][1], std::to_string(procs[i]["threads"].get<int>())) << procs[i].dump();
        }
        EXPECT_EQ(st["items"][0]["texts"][0], "NK.EXE");
        EXPECT_EQ(selectedRow(list), -1);
        int busyRow = -1, victimRow = -1, korvoRow = -1;
        for (size_t i = 0; i < procs.size(); ++i) {
            if (procs[i]["pid"] == busy.pid) busyRow = static_cast<int>(i);
            if (procs[i]["pid"] == victim.pid) victimRow = static_cast<int>(i);
            if (procs[i]["pid"] == k.pid) korvoRow = static_cast<int>(i);
        }
        EXPECT_EQ(st["items"][busyRow]["texts"][1], "4");
        ASSERT_GE(victimRow, 0);
        ASSERT_GE(korvoRow, 0);

        // Selecting a row selects only it; No leaves everything as it was.
        tapRow(d, busyRow);
        tapRow(d, victimRow);
        d.post("/api/press", {{"text", "強制終了"}});
        auto confirmBox = [](const json& s) {
            return findWindow(s, [](const json& w) {
                return w["class"] == "Dialog" && w["title"] == "強制終了" && w["visible"].get<bool>();
            });
        };
        ASSERT_TRUE(d.waitScreen([&](const json& s) { return !confirmBox(s).is_null(); }));
        json confirm = confirmBox(d.screen());
        EXPECT_EQ(confirm["owner"], shownWindow(d.screen(), kProcesses)["hwnd"]);
        EXPECT_FALSE(
            findWindow(confirm, [](const json& w) { return w["title"] == "probe.exe を強制終了します."; }).is_null());
        EXPECT_FALSE(findWindow(confirm, [](const json& w) { return w["title"] == "はい"; }).is_null());
        answerBox(d, "probe.exe を強制終了します.", "いいえ");
        EXPECT_TRUE(d.process(victim.pid)["running"].get<bool>());
        EXPECT_EQ(selectedRow(listOf(d.screen())), victimRow);
        EXPECT_EQ(rowNames(listOf(d.screen())), rowNames(list));

        // Yes ends it through the handle from the fill; the list is rebuilt without a selection.
        d.post("/api/press", {{"text", "強制終了"}});
        answerBox(d, "probe.exe を強制終了します.", "はい");
        EXPECT_EQ(d.waitExit(victim.pid), 0);
        ASSERT_TRUE(d.waitScreen([&](const json& s) {
            json l = listOf(s);
            return !l.is_null() && l["state"]["items"].size() == procs.size() - 1;
        }));
        EXPECT_EQ(selectedRow(listOf(d.screen())), -1);
        EXPECT_TRUE(windowByTitle(d.screen(), "victim").is_null());  // its window went with it
        EXPECT_TRUE(d.process(busy.pid)["running"].get<bool>());

        // Korvo's own row ends Korvo, and its icon goes.
        tapRow(d, korvoRow < victimRow ? korvoRow : korvoRow - 1);
        d.post("/api/press", {{"text", "強制終了"}});
        answerBox(d, "Korvo.exe を強制終了します.", "はい");
        EXPECT_EQ(d.waitExit(k.pid), 0);
        EXPECT_TRUE(
            d.waitScreen([](const json& s) { return s["tray"].empty() && windowByTitle(s, kProcesses).is_null(); }));
    }
}

TEST(ProcessList, RefusedAndFailedTerminations) {
    Korvo k = startKorvo("pspc");
    TestDevice& d = k.d();
    Probe gone = d.launchProbe("gone");
    openDialog(k, IDM_PROCESS_INFO, kProcesses);
    // The kernel, the device itself, cannot be ended.
    tapRow(d, 0);
    d.post("/api/press", {{"text", "強制終了"}});
    answerBox(d, "NK.EXE を強制終了します.", "はい");
    answerBox(d, "NK.EXE を終了できません(5)", "OK");
    size_t count = running(d).size();
    ASSERT_TRUE(d.waitScreen([&](const json& s) {
        json l = listOf(s);
        return !l.is_null() && selectedRow(l) == -1 && l["state"]["items"].size() == count;
    }));
    // A process that ended after the fill: the handle from the fill fails with
    // a real error, and the refill leaves it out.
    auto names = rowNames(listOf(d.screen()));
    int row = -1;
    auto procs = running(d);
    for (size_t i = 0; i < procs.size(); ++i)
        if (procs[i]["pid"] == gone.pid) row = static_cast<int>(i);
    ASSERT_GE(row, 0);
    tapRow(d, row);
    d.startScript(gone, {"exit|3"});
    EXPECT_EQ(d.waitExit(gone.pid), 3);
    d.post("/api/press", {{"text", "強制終了"}});
    answerBox(d, "probe.exe を強制終了します.", "はい");
    answerBox(d, "probe.exe を終了できません(5)", "OK");
    ASSERT_TRUE(d.waitScreen([&](const json& s) {
        json l = listOf(s);
        return !l.is_null() && l["state"]["items"].size() == names.size() - 1;
    }));
    // With no row selected the button does nothing: no box, no termination.
    uint64_t since = d.get("/api/events")["last"].get<uint64_t>();
    d.post("/api/press", {{"text", "強制終了"}});
    closeDialog(k, kProcesses);
    for (auto& e : events(d, since)) {
        EXPECT_NE(e["event"], "window-create") << e.dump();
        EXPECT_NE(e["event"], "process-end") << e.dump();
    }
    // A host process outside the device cannot be opened or ended.
    Probe p = d.launchProbe("outsider");
    EXPECT_EQ(d.script(p, {"terminate|" + std::to_string(getpid()) + "|0"})[0],
              "terminate 0 " + std::to_string(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(::kill(getpid(), 0), 0);
}

TEST(ProcessList, BoundsOfTheTable) {
    // More processes than the table's 60 entries, and a name of 65 characters.
    Korvo k = startKorvo("hpc", {"--process-slots", "80"});
    TestDevice& d = k.d();
    std::string longName(61, 'x');
    longName += ".exe";  // 65 characters
    fs::create_directories(d.root() + "/Test");
    fs::copy_file(CE_BUILD_DIR "/testimage/Test/probe.exe", d.root() + "/Test/" + longName);
    uint32_t longPid = d.launch("\\Test\\" + longName, "long");
    d.waitLog("long", "HWND ");
    fs::copy_file(CE_BUILD_DIR "/testimage/Test/probe.exe", d.root() + "/Test/probe.exe",
                  fs::copy_options::overwrite_existing);
    for (int i = 0; i < 60; ++i) d.launch("\\Test\\probe.exe", "many" + std::to_string(i));
    // Every window is up before the dialog opens: one that came later would
    // come up over the dialog and take the taps meant for its list.
    for (int i = 0; i < 60; ++i) d.waitLog("many" + std::to_string(i), "HWND ", 0, 30);
    auto procs = running(d);
    ASSERT_EQ(procs.size(), 63u);  // NK.EXE, Korvo, the long one and 60 more

    openDialog(k, IDM_PROCESS_INFO, kProcesses);
    json list = listOf(d.screen());
    // The first 60 of the snapshot, each with its entry; the rest are not listed.
    ASSERT_EQ(list["state"]["items"].size(), 60u);
    for (size_t i = 0; i < 60; ++i) EXPECT_EQ(list["state"]["items"][i]["texts"][0], procs[i]["name"]);
    // The row shows the whole long name; the table's copy, in the question, is cut to 59.
    int longRow = -1;
    for (size_t i = 0; i < procs.size(); ++i)
        if (procs[i]["pid"] == longPid) longRow = static_cast<int>(i);
    ASSERT_EQ(longRow, 2);
    EXPECT_EQ(list["state"]["items"][longRow]["texts"][0], longName);
    tapRow(d, longRow);
    d.post("/api/press", {{"text", "強制終了"}});
    answerBox(d, longName.substr(0, 59) + " を強制終了します.", "いいえ");
    tapRow(d, longRow);  // the list takes the keys again
    // The 60th row, reached by keys, ends the 60th process of the snapshot.
    for (int i = longRow; i < 59; ++i) d.post("/api/key", {{"key", "Down"}});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return selectedRow(listOf(s)) == 59; }));
    d.post("/api/press", {{"text", "強制終了"}});
    answerBox(d, "probe.exe を強制終了します.", "はい");
    EXPECT_EQ(d.waitExit(procs[59]["pid"].get<uint32_t>()), 0);
    ASSERT_TRUE(d.waitScreen([&](const json& s) {
        json l = listOf(s);
        return !l.is_null() && selectedRow(l) == -1 && l["state"]["items"].size() == 60 &&
               l["state"]["items"][59]["texts"][0] == procs[60]["name"];
    }));
    EXPECT_TRUE(d.process(procs[60]["pid"].get<uint32_t>())["running"].get<bool>());
    closeDialog(k, kProcesses);
}

TEST(ProcessList, WhenTheSnapshotCannotBeTaken) {
    Korvo k = startKorvo("pspc");
    TestDevice& d = k.d();
    Probe victim = d.launchProbe("victim");
    Probe bystander = d.launchProbe("bystander");
    // At the opening: the message with the error number, then an empty list.
    EXPECT_TRUE(d.post("/api/snapshot", {{"fail", 1}, {"error", 8}}).contains("fail"));
    d.post(k.main, WM_COMMAND, IDM_PROCESS_INFO, 0);
    answerBox(d, "TOOLHELP ERROR IN 8", "OK");
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, kProcesses).is_null(); }));
    EXPECT_TRUE(listOf(d.screen())["state"]["items"].empty());
    closeDialog(k, kProcesses);

    // After a termination: the rows stay while their handles are closed; an
    // attempt on such a row fails on its own instead of using a closed handle.
    openDialog(k, IDM_PROCESS_INFO, kProcesses);
    auto procs = running(d);
    ASSERT_TRUE(d.waitScreen([&](const json& s) { return listOf(s)["state"]["items"].size() == procs.size(); }));
    int victimRow = -1, bystanderRow = -1;
    for (size_t i = 0; i < procs.size(); ++i) {
        if (procs[i]["pid"] == victim.pid) victimRow = static_cast<int>(i);
        if (procs[i]["pid"] == bystander.pid) bystanderRow = static_cast<int>(i);
    }
    ASSERT_GE(victimRow, 0);
    ASSERT_GE(bystanderRow, 0);
    tapRow(d, victimRow);
    d.post("/api/snapshot", {{"fail", 1}, {"error", 14}});
    d.post("/api/press", {{"text", "強制終了"}});
    answerBox(d, "probe.exe を強制終了します.", "はい");
    answerBox(d, "TOOLHELP ERROR IN 14", "OK");
    EXPECT_EQ(d.waitExit(victim.pid), 0);
    EXPECT_EQ(listOf(d.screen())["state"]["items"].size(), procs.size());
    tapRow(d, bystanderRow);
    d.post("/api/press", {{"text", "強制終了"}});
    answerBox(d, "probe.exe を強制終了します.", "はい");
    answerBox(d, "probe.exe を終了できません(6)", "OK");
    // The refill after it works again, without the ended process.
    ASSERT_TRUE(d.waitScreen([&](const json& s) {
        json l = listOf(s);
        return !l.is_null() && l["state"]["items"].size() == procs.size() - 1 && selectedRow(l) == -1;
    }));
    EXPECT_TRUE(d.process(bystander.pid)["running"].get<bool>());
    closeDialog(k, kProcesses);
}

}  // namespace dialogs_suite
