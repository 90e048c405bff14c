// Korvo and Quillet as Windows programs: the mingw-w64 build's export and
// import tables, and the programs run under Wine, driven as a person would
// (real clicks and keys), beside the same steps on a Pocket PC device. Wine
// is an independent Win32: where the two show the same menus and dialogs
// (texts, ids, order, places in dialog units and in pixels), the device
// behaves as Win32 does. Wine's Korvo decides it runs on a Pocket PC (no
// Handheld PC taskbar, system version not 2), so the device side is a
// Pocket PC too.
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include "harness.h"
#include "quillet_ordinals.h"
#include "wine_session.h"

using namespace devtest;
using winetest::Image;
using winetest::WineDesktop;

namespace wine_suite {

namespace {

namespace fs = std::filesystem;

// The Windows builds made here: x86_64, and i686 where 32-bit Wine runs.
std::vector<std::string> architectures() {
    std::vector<std::string> out;
    std::stringstream list(CE_WINDOWS_ARCHS);
    std::string arch;
    while (std::getline(list, arch, ',')) out.push_back(arch);
    return out;
}

std::string imageOf(const std::string& arch) { return CE_WINDOWS_DIR "/" + arch + "/image/Windows"; }

WineDesktop* gWine = nullptr;

class WineEnvironment : public ::testing::Environment {
public:
    void SetUp() override { gWine = new WineDesktop(); }
    void TearDown() override {
        delete gWine;
        gWine = nullptr;
    }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WineEnvironment);

WineDesktop& wine() { return *gWine; }

// ---- what both sides show, in one form ------------------------------------

struct Item {
    std::string text;
    uint32_t id = 0;
    bool separator = false, grayed = false;
    bool operator==(const Item& o) const {
        // A separator is grayed under Win32 and not on the device: nothing
        // shows it, so only a command's state is compared.
        return text == o.text && id == o.id && separator == o.separator && (separator || grayed == o.grayed);
    }
};

std::ostream& operator<<(std::ostream& os, const Item& i) {
    if (i.separator) return os << "----";
    return os << i.id << (i.grayed ? " ~" : " ") << i.text;
}

struct Control {
    std::string cls;  // upper case: Win32 class names are case-blind
    int id = 0;
    std::string text;
    uint32_t style = 0;
    double dlu[4] = {0, 0, 0, 0};  // left, top, right, bottom in dialog units from the client's corner
    int px[4] = {0, 0, 0, 0};      // the same in pixels
    // An icon static takes its icon's size in pixels, whatever the template says.
    bool sizedByContent() const { return cls == "STATIC" && (style & 0x1F) == 3 /* SS_ICON */; }
};

// A control whose template names a resource by number (an icon static's
// icon) shows it on the device as "#102"; Win32 keeps the template's own
// form, U+FFFF and the number, as the text. Both name the same resource.
std::string resourceName(const std::string& text) {
    if (text.size() >= 4 && text.compare(0, 3, "\xEF\xBF\xBF") == 0) {
        std::u16string rest;
        unsigned char c = static_cast<unsigned char>(text[3]);
        unsigned value = c;
        if (c >= 0xE0 && text.size() >= 6)
            value = ((c & 0x0F) << 12) | ((text[4] & 0x3F) << 6) | (text[5] & 0x3F);
        else if (c >= 0xC0 && text.size() >= 5)
            value = ((c & 0x1F) << 6) | (text[4] & 0x3F);
        return "#" + std::to_string(value);
    }
    return text;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::vector<Item> wineMenu(const json& items) {
    std::vector<Item> out;
    for (auto& i : items)
        out.push_back({i["text"], i["id"].get<uint32_t>(), i["separator"].get<bool>(), i["grayed"].get<bool>()});
    return out;
}

std::vector<Item> deviceMenu(const json& menu) {
    std::vector<Item> out;
    for (auto& i : menu["state"]["items"])
        out.push_back({i["text"], i["id"].get<uint32_t>(), i["separator"].get<bool>(), i["grayed"].get<bool>()});
    return out;
}

// A dialog's base units: the pixels of 4 x 8 dialog units (MapDialogRect).
struct BaseUnits {
    double x = 0, y = 0;
};

// Pixels from the client's corner to dialog units.
void toDialogUnits(Control& k, const BaseUnits& u) {
    for (int i = 0; i < 4; ++i) k.dlu[i] = k.px[i] * (i % 2 ? 8.0 / u.y : 4.0 / u.x);
}

// Wine's window answer, with the dialog's own base units.
BaseUnits wineUnits(const json& dialog) {
    BaseUnits u{dialog["units"][0].get<double>(), dialog["units"][1].get<double>()};
    EXPECT_GT(u.x, 0);
    EXPECT_GT(u.y, 0);
    return u;
}

std::vector<Control> wineControls(const json& dialog) {
    BaseUnits u = wineUnits(dialog);
    std::vector<Control> out;
    for (auto& c : dialog["controls"]) {
        Control k{upper(c["class"]), c["id"].get<int>(), resourceName(c["text"]), c["style"].get<uint32_t>()};
        for (int i = 0; i < 4; ++i) k.px[i] = c["rect"][i].get<int>();
        toDialogUnits(k, u);
        out.push_back(k);
    }
    return out;
}

// The device's window: its children topmost first, in dialog units by the
// base units the same template and font give under Wine (their pixels are
// compared apart).
std::vector<Control> deviceControls(const json& dialog, const BaseUnits& u) {
    int cx = dialog["client"][0].get<int>(), cy = dialog["client"][1].get<int>();
    std::vector<Control> out;
    for (auto& c : dialog["children"]) {
        Control k{upper(c["class"]), c["id"].get<int>(), c["title"], c["style"].get<uint32_t>()};
        for (int i = 0; i < 4; ++i) k.px[i] = c["rect"][i].get<int>() - (i % 2 ? cy : cx);
        toDialogUnits(k, u);
        out.push_back(k);
    }
    return out;
}

// The same controls in the same order, with the same classes, ids and texts
// (but those of ids in `varying`, whose figures differ between the two
// machines), each within a dialog unit and a half of the other's place, and
// in the same pixels: the same template and font give the same base units.
void expectSameControls(const std::vector<Control>& onWine, const std::vector<Control>& onDevice,
                        const std::set<int>& varying = {}) {
    ASSERT_EQ(onWine.size(), onDevice.size());
    for (size_t i = 0; i < onWine.size(); ++i) {
        const Control& w = onWine[i];
        const Control& d = onDevice[i];
        SCOPED_TRACE("control " + std::to_string(i) + " (" + w.cls + " " + std::to_string(w.id) + " " + w.text + ")");
        EXPECT_EQ(w.cls, d.cls);
        EXPECT_EQ(w.id, d.id);
        if (!varying.count(w.id)) {
            EXPECT_EQ(w.text, d.text);
        }
        for (int k = 0; k < (w.sizedByContent() ? 2 : 4); ++k) {
            EXPECT_NEAR(w.dlu[k], d.dlu[k], 1.5) << "edge " << k;
            EXPECT_EQ(w.px[k], d.px[k]) << "edge " << k << " in pixels";
        }
    }
}

// How much of a rectangle of the screen is black: a window whose controls
// were never painted shows black where they are.
double blackShare(const Image& image, const json& rect) {
    int l = std::max(0, rect[0].get<int>()), t = std::max(0, rect[1].get<int>());
    int r = std::min(image.width, rect[2].get<int>()), b = std::min(image.height, rect[3].get<int>());
    if (r <= l || b <= t) return 1.0;
    size_t black = 0, all = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x, ++all)
            if (image.at(x, y) == 0) ++black;
    return static_cast<double>(black) / all;
}

// A shown window's rectangle on the screen as the driver reports it.
json screenRectOf(const json& window, int id) {
    for (auto& c : window["controls"]) {
        if (c["id"] == id) {
            json r = c["rect"];
            int x = window["client"][0].get<int>(), y = window["client"][1].get<int>();
            return json::array({r[0].get<int>() + x, r[1].get<int>() + y, r[2].get<int>() + x, r[3].get<int>() + y});
        }
    }
    return json::array({0, 0, 0, 0});
}

const json* controlById(const json& window, int id) {
    for (auto& c : window["controls"])
        if (c["id"] == id) return &c;
    return nullptr;
}

// ---- the two sides ----------------------------------------------------------------

// Korvo under Wine, on an empty desktop, its icon up (the only one: slot 0).
void startKorvoOnWine(const std::string& arch) {
    wine().reset(arch);
    wine().start("Korvo.exe");
    wine().driver({"wait-class", "KorvoWClass", "20000"}, 40);
}

// Opens Korvo's menu with a real click on its icon; its items. The
// program puts its icon up after its window appears: a click before that
// finds no icon and is given again.
json openWineMenu(int slot = 0, bool right = false) {
    std::vector<std::string> click = {"tray-click", std::to_string(slot)};
    if (right) click.push_back("right");
    json items = wine().clickUntil(click, {"menu", "1000"}, [](const json& m) { return !m.empty(); });
    if (items.empty()) return wine().driver({"menu", "0"});  // fails with the driver's own message
    return items;
}

struct DeviceKorvo {
    std::unique_ptr<TestDevice> dev;
    TestDevice& d() { return *dev; }
    DeviceKorvo() {
        dev = std::make_unique<TestDevice>(Options{});
        dev->launch("\\Windows\\Korvo.exe");
        EXPECT_TRUE(dev->waitScreen([](const json& s) { return s["tray"].size() == 1; }));
    }
};

json openMenu(const json& s) {
    return findWindow(s, [](const json& w) { return w["class"] == "#32768" && w["visible"].get<bool>(); });
}

json openDeviceMenu(TestDevice& d, int index = 0, bool right = false) {
    d.post("/api/tray-tap", {{"index", index}, {"right", right}});
    json menu;
    EXPECT_TRUE(d.waitScreen([&](const json& s) {
        menu = openMenu(s);
        return !menu.is_null();
    }));
    return menu;
}

json waitShown(TestDevice& d, const std::string& title) {
    json w;
    EXPECT_TRUE(d.waitScreen([&](const json& s) {
        w = shownWindow(s, title);
        return !w.is_null();
    })) << title;
    return w;
}

void deviceChoose(TestDevice& d, const std::string& text) {
    json r = d.post("/api/press", {{"text", text}});
    EXPECT_FALSE(r.contains("error")) << r.dump();
    EXPECT_TRUE(d.waitScreen([](const json& s) { return openMenu(s).is_null(); }));
}

long long memTotalKb() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    long long value = 0;
    while (in >> key >> value)
        if (key == "MemTotal:") return value;
    return 0;
}

long long figure(const std::string& text) {
    std::smatch m;
    return std::regex_search(text, m, std::regex("^(\\d+) ")) ? std::stoll(m[1]) : -1;
}

// The folders below the tree's root item, as "level name", depth first.
std::vector<std::string> folderItems(const json& tree) {
    std::vector<std::string> out;
    for (size_t i = 1; i < tree.size(); ++i)
        out.push_back(std::to_string(tree[i]["level"].get<int>()) + " " + tree[i]["text"].get<std::string>());
    std::sort(out.begin(), out.end());
    return out;
}

// The folders of the drive the programs start from (K:, the build's image
// folder), as the tree lists them.
std::vector<std::string> imageFolders(const std::string& arch) {
    std::vector<std::string> out;
    fs::path root = fs::path(imageOf(arch)).parent_path();
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_directory()) out.push_back(std::to_string(it.depth() + 1) + " " + it->path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// ---- the objdump view of the binaries --------------------------------------------

std::string objdump(const std::string& arch, const std::string& file) {
    winetest::Result r =
        winetest::runBounded({arch + "-w64-mingw32-objdump", "-p", imageOf(arch) + "/" + file}, {}, "", 60);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// The published exports: ordinal to name.
std::map<int, std::string> publishedExports() {
    std::map<int, std::string> out;
    for (const QuilletExport& e : kQuilletExports) out[e.ordinal] = e.name;
    return out;
}

class WindowsBuild : public ::testing::TestWithParam<std::string> {};
class WineKorvo : public ::testing::TestWithParam<std::string> {};
class WinePicker : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(WindowsBuild, QuilletsExportTableIsThePublishedOne) {
    // objdump lists "[index] name" with index = ordinal - base.
    std::string text = objdump(GetParam(), "Quillet.dll");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex("Ordinal Base (\\d+)")));
    int base = std::stoi(m[1]);
    size_t table = text.find("[Ordinal/Name Pointer] Table");
    ASSERT_NE(table, std::string::npos);
    std::map<int, std::string> exported;
    std::istringstream rows(text.substr(table));
    std::string line;
    std::getline(rows, line);
    std::regex row("^\\s*\\[\\s*(\\d+)\\]\\s+(\\w+)\\s*$");
    while (std::getline(rows, line) && std::regex_match(line, m, row)) exported[std::stoi(m[1]) + base] = m[2];
    EXPECT_EQ(exported, publishedExports());
}

TEST_P(WindowsBuild, ProgramsImportQuilletByOrdinalAndNeedNothingBeyondWindows) {
    std::map<int, std::string> published = publishedExports();
    std::set<std::string> system = {"KERNEL32.DLL", "USER32.DLL",   "GDI32.DLL",   "ADVAPI32.DLL",
                                    "COMCTL32.DLL", "COMDLG32.DLL", "SHELL32.DLL", "MSVCRT.DLL"};
    for (const char* file : {"Korvo.exe", "picker.exe", "Quillet.dll", "hello.exe", "notes.exe"}) {
        SCOPED_TRACE(file);
        std::string text = objdump(GetParam(), file);
        std::regex dllName("DLL Name: (\\S+)");
        std::set<std::string> dlls;
        for (std::sregex_iterator it(text.begin(), text.end(), dllName), end; it != end; ++it) dlls.insert((*it)[1]);
        for (const std::string& dll : dlls)
            EXPECT_TRUE(system.count(upper(dll)) || dll == "Quillet.dll") << dll << " is not part of Windows";
        if (std::string(file) != "Korvo.exe" && std::string(file) != "picker.exe") continue;
        // The Quillet.dll block: every row an ordinal (the top bit set:
        // "800000000000000b", "8000000b"), none a name, and each ordinal one
        // of the published ones.
        size_t at = text.find("DLL Name: Quillet.dll");
        ASSERT_NE(at, std::string::npos);
        std::istringstream rows(text.substr(at));
        std::string line;
        std::getline(rows, line);
        std::getline(rows, line);  // the column heads
        std::set<int> ordinals;
        std::smatch m;
        while (std::getline(rows, line) && !line.empty() && line.find_first_not_of(" \t") != std::string::npos) {
            ASSERT_TRUE(std::regex_search(line, m, std::regex("^\\s*(8[0-9a-f]{7}|8[0-9a-f]{15})\\s+\\S+\\s+<none>")))
                << "imported by name: " << line;
            int ordinal = static_cast<int>(std::stoull(m[1], nullptr, 16) & 0xFFFF);
            EXPECT_TRUE(published.count(ordinal)) << "ordinal " << ordinal;
            ordinals.insert(ordinal);
        }
        // The program's tray icon (TrayIconCreate 11 or TrayIconCreateEx 12)
        // and its menu (DisplayPopupMenu 15) at least.
        EXPECT_TRUE(ordinals.count(11) || ordinals.count(12));
        EXPECT_TRUE(std::string(file) == "picker.exe" || ordinals.count(15));
    }
}

TEST_P(WineKorvo, TrayMenuListsAndSwitchesWindowsAsOnTheDevice) {
    startKorvoOnWine(GetParam());
    wine().start("hello.exe");
    wine().driver({"wait-window", "HelloSample", "-", "20000"}, 40);
    pid_t notes = wine().start("notes.exe");
    wine().driver({"wait-window", "NotesSample", "-", "20000"}, 40);
    std::vector<Item> onWine = wineMenu(openWineMenu());
    wine().shot("menu-two-windows");

    DeviceKorvo k;
    k.d().launch("\\Windows\\hello.exe");
    ASSERT_TRUE(k.d().waitScreen([](const json& s) { return !shownWindow(s, "こんにちは").is_null(); }));
    k.d().launch("\\Windows\\notes.exe");
    ASSERT_TRUE(k.d().waitScreen(
        [](const json& s) { return !shownWindow(s, "Field notes for the long afternoon walk").is_null(); }));
    std::vector<Item> onDevice = deviceMenu(openDeviceMenu(k.d()));

    EXPECT_EQ(onWine, onDevice);
    ASSERT_GE(onWine.size(), 3u);
    EXPECT_EQ(onWine[0].text, "Field notes for th...");  // the topmost window first, its title cut
    EXPECT_EQ(onWine[1].text, "こんにちは");

    // The second listed window comes forward on both.
    wine().driver({"menu-click", "こんにちは", "20000"});
    json windows = wine().driver({"windows"});
    auto firstApp = [](const json& list) {
        for (auto& w : list)
            if (w["class"] == "HelloSample" || w["class"] == "NotesSample") return w["class"].get<std::string>();
        return std::string();
    };
    windows = wine().driverUntil({"windows"}, [&](const json& list) { return firstApp(list) == "HelloSample"; });
    EXPECT_EQ(firstApp(windows), "HelloSample");
    deviceChoose(k.d(), "こんにちは");
    EXPECT_TRUE(k.d().waitScreen([](const json& s) {
        for (auto& w : s["windows"])
            if (w["class"] == "HelloSample" || w["class"] == "NotesSample") return w["class"] == "HelloSample";
        return false;
    }));
    wine().shot("menu-switched");

    // Closing the top window ends the program whose window is listed first:
    // now hello.exe under Wine; notes.exe stays.
    std::vector<Item> again = wineMenu(openWineMenu());
    ASSERT_GE(again.size(), 2u);
    EXPECT_EQ(again[0].text, "こんにちは");
    wine().driver({"menu-click", "ﾄｯﾌﾟﾌﾟﾛｾｽ終了(&E)", "20000"});
    wine().driver({"wait-gone", "こんにちは", "20000"});
    EXPECT_FALSE(wine().waitExit(notes, 0.5));
}

TEST_P(WineKorvo, DialogsShowTheDevicesControls) {
    startKorvoOnWine(GetParam());
    DeviceKorvo k;
    struct Case {
        const char* command;
        const char* caption;
        std::set<int> figures;  // ids whose texts are the machine's own figures
    } cases[] = {
        {"バージョン情報(&V)", "ﾊﾞｰｼﾞｮﾝ情報", {}},
        {"システム情報(&S)", "システム情報", {1015, 219, 212, 126, 211, 217, 125, 216}},
        {"プロセス情報(&P)", "ﾌﾟﾛｾｽ情報", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        openWineMenu();
        wine().driver({"menu-click", c.command, "20000"});
        json onWine = wine().driver({"window", c.caption, "20000"});
        Image screen = wine().shot(std::string("dialog-") + std::to_string(&c - cases));
        EXPECT_LT(blackShare(screen, onWine["client"]), 0.3) << "the dialog is not painted";

        openDeviceMenu(k.d());
        deviceChoose(k.d(), c.command);
        json onDevice = waitShown(k.d(), c.caption);
        EXPECT_EQ(onWine["title"], onDevice["title"]);
        expectSameControls(wineControls(onWine), deviceControls(onDevice, wineUnits(onWine)), c.figures);

        wine().driver({"key", "Escape"});
        wine().driver({"wait-gone", c.caption, "20000"});
        k.d().post("/api/key", {{"key", "Escape"}});
        EXPECT_TRUE(k.d().waitScreen([&](const json& s) { return shownWindow(s, c.caption).is_null(); }));
    }
}

TEST_P(WineKorvo, SystemInformationShowsTheMachinesMemoryInKilobytes) {
    // The program memory figure of a 64-bit desktop is wider than 32 bits:
    // it is divided before it is narrowed, so that it shows the machine's
    // memory, not its remainder modulo 4 GB.
    startKorvoOnWine(GetParam());
    openWineMenu();
    wine().driver({"menu-click", "システム情報(&S)", "20000"});
    json dialog = wine().driver({"window", "システム情報", "20000"});
    const json* total = controlById(dialog, 212);
    ASSERT_NE(total, nullptr);
    long long shown = figure((*total)["text"]);
    long long real = memTotalKb();
    ASSERT_GT(real, 0);
    // A 32-bit program's MEMORYSTATUS holds at most 2 GB (Win32 reports
    // 0x7FFFFFFF beyond that).
    if (GetParam() == "i686") real = std::min(real, 0x7FFFFFFFLL >> 10);
    EXPECT_NEAR(static_cast<double>(shown), static_cast<double>(real), real * 0.02) << (*total)["text"];

    // The store is the drive the program started from (K:), its size cut to
    // 4 GB as a Windows CE store figure is 32 bits wide.
    struct statvfs fsInfo;
    ASSERT_EQ(statvfs(imageOf(GetParam()).c_str(), &fsInfo), 0);
    unsigned long long bytes = static_cast<unsigned long long>(fsInfo.f_blocks) * fsInfo.f_frsize;
    long long storeKb = static_cast<long long>(std::min<unsigned long long>(bytes, 0xFFFFFFFFull) >> 10);
    const json* store = controlById(dialog, 217);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(figure((*store)["text"]), storeKb) << (*store)["text"];
    const json* percent = controlById(dialog, 211);
    ASSERT_NE(percent, nullptr);
    long long share = figure((*percent)["text"]);
    EXPECT_GE(share, 0);
    EXPECT_LE(share, 100);
    wine().shot("sysinfo-figures");
}

TEST_P(WineKorvo, ForcedTerminationEndsTheSelectedProcess) {
    startKorvoOnWine(GetParam());
    pid_t notes = wine().start("notes.exe");
    wine().driver({"wait-window", "NotesSample", "-", "20000"}, 40);
    openWineMenu();
    wine().driver({"menu-click", "プロセス情報(&P)", "20000"});
    wine().driver({"window", "ﾌﾟﾛｾｽ情報", "20000"});
    json rows = wine().driver({"list", "ﾌﾟﾛｾｽ情報", "123"});
    bool listed = false;
    for (auto& r : rows) listed = listed || r["texts"][0] == "notes.exe";
    ASSERT_TRUE(listed) << rows.dump();

    wine().driver({"list-click", "ﾌﾟﾛｾｽ情報", "123", "notes.exe"});
    wine().driver({"click", "ﾌﾟﾛｾｽ情報", "124"});
    json box = wine().driver({"window", "強制終了", "20000"});
    bool asked = false;
    for (auto& c : box["controls"]) asked = asked || c["text"] == "notes.exe を強制終了します.";
    EXPECT_TRUE(asked) << box.dump();
    wine().shot("terminate-asks");
    wine().driver({"click", "強制終了", "6"});  // IDYES
    wine().driver({"wait-gone", "強制終了", "20000"});

    int status = -1;
    ASSERT_TRUE(wine().waitExit(notes, 15, &status)) << "notes.exe still runs";
    EXPECT_EQ(status, 0);  // TerminateProcess(handle, 0)
    // No failure box: the process dialog is the only dialog; and the list
    // is filled anew without the process.
    std::vector<std::string> dialogs;
    for (auto& w : wine().driver({"windows"}))
        if (w["class"] == "#32770") dialogs.push_back(w["title"]);
    EXPECT_EQ(dialogs, std::vector<std::string>{"ﾌﾟﾛｾｽ情報"});
    json after = wine().driver({"list", "ﾌﾟﾛｾｽ情報", "123"});
    for (auto& r : after) EXPECT_NE(r["texts"][0], "notes.exe");
    wine().shot("terminate-done");
}

TEST_P(WineKorvo, FileChooserStartsTheChosenProgram) {
    startKorvoOnWine(GetParam());
    openWineMenu();
    wine().driver({"menu-click", "新しいﾌﾟﾛｾｽ(&N)", "20000"});
    json onWine = wine().driver({"window", "ファイル選択", "20000"});
    json tree = wine().driver({"tree", "ファイル選択", "1021"});
    ASSERT_FALSE(tree.empty());
    EXPECT_EQ(tree[0]["text"], "ﾏｲ ﾊﾟｰﾑｻｲｽﾞPC");
    EXPECT_TRUE(tree[0]["expanded"].get<bool>());
    // The drive's folders, and not a folder's own "." and ".." entries,
    // which desktop file systems list.
    EXPECT_EQ(folderItems(tree), imageFolders(GetParam())) << tree.dump();
    // The list fills a row at a time: the click on hello.exe waits for its
    // row, and is given again when the rows moved under it.
    auto listsHello = [](const json& files) {
        bool hello = false;
        for (auto& f : files) hello = hello || f["texts"][0] == "hello.exe";
        return hello;
    };
    json files = wine().clickUntil({"tree-click", "ファイル選択", "1021", "Windows"}, {"list", "ファイル選択", "1020"},
                                   listsHello);
    ASSERT_TRUE(listsHello(files)) << files.dump();
    auto pathField = [](const json& chooser) {
        const json* field = controlById(chooser, 1023);
        return field ? (*field)["text"].get<std::string>() : std::string("(no field 1023)");
    };
    json chooser = wine().clickUntil({"list-click", "ファイル選択", "1020", "hello.exe"}, {"window", "ファイル選択", "0"},
                                     [&](const json& c) { return pathField(c) == "\\Windows\\hello.exe"; });
    EXPECT_EQ(pathField(chooser), "\\Windows\\hello.exe");
    Image screen = wine().shot("file-chooser");
    EXPECT_LT(blackShare(screen, onWine["client"]), 0.3) << "the chooser is not painted";
    wine().driver({"key", "Enter"});
    wine().driver({"wait-window", "HelloSample", "こんにちは", "20000"}, 40);
    wine().shot("file-chooser-started");

    // The device's chooser: the same controls, the same path for the same taps.
    DeviceKorvo k;
    openDeviceMenu(k.d());
    deviceChoose(k.d(), "新しいﾌﾟﾛｾｽ(&N)");
    json onDevice = waitShown(k.d(), "ファイル選択");
    expectSameControls(wineControls(onWine), deviceControls(onDevice, wineUnits(onWine)));
    k.d().post("/api/press", {{"text", "Windows"}});
    EXPECT_TRUE(k.d().waitScreen([](const json& s) {
        json l = findWindow(s, [](const json& w) { return w["class"] == "SysListView32" && w["visible"].get<bool>(); });
        if (l.is_null()) return false;
        for (auto& i : l["state"]["items"])
            if (i["text"] == "hello.exe") return true;
        return false;
    }));
    k.d().post("/api/press", {{"text", "hello.exe"}});
    EXPECT_TRUE(k.d().waitScreen([](const json& s) {
        json e = findWindow(s, [](const json& w) { return w["id"] == 1023 && w["visible"].get<bool>(); });
        return !e.is_null() && e["title"] == "\\Windows\\hello.exe";
    }));
}

TEST_P(WinePicker, FolderChooserShowsItsTree) {
    wine().reset(GetParam());
    wine().start("picker.exe");
    wine().driver({"wait-window", "PickerWClass", "-", "20000"}, 40);
    std::vector<Item> menuOnWine = wineMenu(openWineMenu(0, true));
    wine().shot("picker-menu");
    wine().driver({"menu-click", "フォルダを選ぶ...", "20000"});
    json onWine = wine().driver({"window", "フォルダ選択", "20000"});
    json tree = wine().driver({"tree", "フォルダ選択", "1021"});
    ASSERT_FALSE(tree.empty());
    EXPECT_EQ(tree[0]["text"], "ﾏｲ ﾊﾟｰﾑｻｲｽﾞPC");
    EXPECT_TRUE(tree[0]["children"].get<bool>());
    EXPECT_TRUE(tree[0]["shown"].get<bool>());
    EXPECT_EQ(folderItems(tree), imageFolders(GetParam())) << tree.dump();
    Image screen = wine().shot("folder-chooser");
    EXPECT_LT(blackShare(screen, screenRectOf(onWine, 1021)), 0.1) << "the tree is not painted";
    EXPECT_LT(blackShare(screen, onWine["client"]), 0.3) << "the chooser is not painted";

    // Choosing the root hands back the empty path, which the picker shows as "\".
    json selected = wine().clickUntil({"tree-click", "フォルダ選択", "1021", "ﾏｲ ﾊﾟｰﾑｻｲｽﾞPC"}, {"tree", "フォルダ選択", "1021"},
                                      [](const json& t) { return !t.empty() && t[0].value("selected", false); });
    EXPECT_TRUE(!selected.empty() && selected[0].value("selected", false)) << selected.dump();
    wine().driver({"key", "Enter"});
    wine().driver({"wait-gone", "フォルダ選択", "20000"});
    json picker = wine().driver({"window", "ピッカー", "20000"});
    bool root = false;
    for (auto& c : picker["controls"]) root = root || c["text"] == "\\";
    EXPECT_TRUE(root) << picker.dump();
    wine().shot("folder-chosen");

    TestDevice d;
    d.launch("\\Windows\\picker.exe");
    ASSERT_TRUE(d.waitScreen([](const json& s) { return s["tray"].size() == 1; }));
    EXPECT_EQ(menuOnWine, deviceMenu(openDeviceMenu(d, 0, true)));
    deviceChoose(d, "フォルダを選ぶ...");
    expectSameControls(wineControls(onWine), deviceControls(waitShown(d, "フォルダ選択"), wineUnits(onWine)));
}

INSTANTIATE_TEST_SUITE_P(Arch, WindowsBuild, ::testing::ValuesIn(architectures()),
                         [](const auto& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Arch, WineKorvo, ::testing::ValuesIn(architectures()),
                         [](const auto& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Arch, WinePicker, ::testing::ValuesIn(architectures()),
                         [](const auto& info) { return info.param; });

}  // namespace wine_suite
