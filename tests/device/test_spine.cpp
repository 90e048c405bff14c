// The library's start-up (device class, export table), its tray icon service
// and Korvo's start-up, single instance and closing, on every device class.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <winerror.h>
#include <winuser.rh>
#include "harness.h"
#include "Quillet.h"
#include "quillet_ordinals.h"

using namespace devtest;
namespace fs = std::filesystem;

namespace spine_suite {

namespace {

const char kMisuseText[] = "不正な要求です。要求を無視します";

TestDevice* boot(const std::string& profile, std::vector<std::string> extra = {}) {
    Options o;
    o.profile = profile;
    o.extra = std::move(extra);
    return new TestDevice(o);
}

json korvoWindow(const json& s) {
    return findWindow(s, [](const json& w) { return w["class"] == "KorvoWClass"; });
}

// Waits until Korvo has its icon and waits in its message loop: the icon
// comes during the window's creation, before the window's timer is set.
void waitKorvoRunning(TestDevice& d) {
    ASSERT_TRUE(d.waitScreen([](const json& s) { return s["tray"].size() == 1 && !korvoWindow(s).is_null(); }));
    json ping = d.post("/api/ping", {{"hwnd", korvoWindow(d.screen())["hwnd"]}, {"timeout", 10000}});
    ASSERT_TRUE(ping.value("answered", false)) << ping.dump();
}

// Waits for the misuse report with this caption, checks it, answers OK.
void answerMisuse(TestDevice& d, const std::string& caption) {
    ASSERT_TRUE(d.waitScreen([&](const json& s) { return !shownWindow(s, caption).is_null(); })) << caption;
    json box = windowByTitle(d.screen(), caption);
    EXPECT_EQ(box["class"], "Dialog");
    EXPECT_EQ(box["owner"].get<uint32_t>(), 0u);
    json text = findWindow(box, [](const json& w) { return w["title"] == kMisuseText; });
    EXPECT_FALSE(text.is_null()) << box.dump();
    json icon = findWindow(
        box, [](const json& w) { return w["class"] == "Static" && (w["style"].get<uint32_t>() & 0x1F) == 3; });
    EXPECT_FALSE(icon.is_null()) << "MB_ICONERROR shows an icon";
    d.post("/api/press", {{"text", "OK"}});
    ASSERT_TRUE(d.waitScreen([&](const json& s) { return windowByTitle(s, caption).is_null(); }));
}

// The pen-up of a tap on Korvo's icon, however it came.
constexpr Msg kTrayPenUp = {WM_COMMAND, wparam | lparam, TRAY_ICON_ID, WM_LBUTTONUP};

}  // namespace

TEST(DeviceClass, GetCeTypeMasksOnEachProfile) {
    // mask -> result on ppc, pspc, hpc
    const std::vector<std::pair<int, std::array<int, 3>>> table = {{0, {0, 0, 0}},     {1, {0, 1, 0}}, {2, {0, 0, 2}},
                                                                   {8, {8, 0, 0}},     {9, {8, 1, 0}}, {15, {8, 1, 2}},
                                                                   {0xFFFF, {8, 1, 2}}};
    const char* profiles[] = {"ppc", "pspc", "hpc"};
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<TestDevice> d(boot(profiles[i]));
        Probe p = d->launchProbe("classy");
        std::vector<std::string> lines;
        for (auto& [mask, want] : table) lines.push_back("getcetype|" + std::to_string(mask));
        auto r = d->script(p, lines);
        for (size_t k = 0; k < table.size(); ++k)
            EXPECT_EQ(r[k], "getcetype " + std::to_string(table[k].second[i]))
                << profiles[i] << " mask " << table[k].first;
    }
}

TEST(DeviceClass, DesktopWidthBoundaryAndVersion) {
    struct Case {
        const char* screen;
        const char* version;
        int want;
    };
    const Case cases[] = {
        {"240x320", "2.11", 1}, {"240x320", "3.0", 8}, {"240x320", "4.20", 8},
        {"241x320", "2.11", 2}, {"241x320", "3.0", 2}, {"200x320", "2.0", 1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TestDevice> d(boot("ppc", {"--screen", c.screen, "--os-version", c.version}));
        Probe p = d->launchProbe("edge");
        EXPECT_EQ(d->script(p, {"getcetype|15"})[0], "getcetype " + std::to_string(c.want))
            << c.screen << " " << c.version;
    }
}

TEST(ExportTable, OrdinalsBindAcrossTheEmptySlots) {
    std::unique_ptr<TestDevice> d(boot("ppc"));
    Probe p = d->launchProbe("binder");
    // The probe itself imports TrayIconDelete by ordinal 14.
    int n = d->startScript(p, {"traydelete"});
    answerMisuse(*d, "TrayIconDelete");
    EXPECT_EQ(d->finishScript(p, n)[0], "traydelete 1");
    auto r = d->script(
        p, {"loadlibrary|Quillet.dll|14", "loadlibrary|Quillet.dll|17", "loadlibrary|Quillet.dll|7",
            "loadlibrary|Quillet.dll|10", "loadlibrary|Quillet.dll|GetCeType", "loadlibrary|Quillet.dll|Nothing",
            "loadlibrary|Missing.dll", "loadstring|1", "loadstring|3", "loadstring|6"});
    EXPECT_EQ(r[0], "loadlibrary 1 0 proc 1");
    EXPECT_EQ(r[1], "loadlibrary 1 0 proc 1");
    EXPECT_EQ(r[2], "loadlibrary 1 0 proc 0");
    EXPECT_EQ(r[3], "loadlibrary 1 0 proc 0");
    EXPECT_EQ(r[4], "loadlibrary 1 0 proc 1");
    EXPECT_EQ(r[5], "loadlibrary 1 0 proc 0");
    EXPECT_EQ(r[6], "loadlibrary 0 " + std::to_string(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(r[7], std::string("loadstring 16 ") + kMisuseText);
    EXPECT_EQ(r[8], "loadstring 14 TrayIconCreate");
    EXPECT_EQ(r[9], "loadstring 0 ");
}

TEST(ExportTable, EachExportByItsPublishedOrdinalIsTheOneByItsName) {
    std::unique_ptr<TestDevice> d(boot("ppc"));
    Probe p = d->launchProbe("published");
    std::vector<std::string> lines;
    for (const QuilletExport& e : kQuilletExports)
        lines.push_back("sameproc|Quillet.dll|" + std::string(e.name) + "|" + std::to_string(e.ordinal));
    auto r = d->script(p, lines);
    ASSERT_EQ(r.size(), lines.size());
    for (size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i], "sameproc name ordinal same") << lines[i];
}

TEST(TrayService, StateTableWithMisuseReports) {
    std::unique_ptr<TestDevice> d(boot("ppc"));
    TestDevice& dev = *d;
    Probe p = dev.launchProbe("tray");
    EXPECT_EQ(dev.script(p, {"traycreate|none|first"})[0].substr(0, 12), "traycreate 0");
    // A second create is refused and leaves the first icon as it was.
    int n = dev.startScript(p, {"traycreate|none|second"});
    answerMisuse(dev, "TrayIconCreate");
    EXPECT_EQ(dev.finishScript(p, n)[0].substr(0, 12), "traycreate 1");
    json s = dev.screen();
    ASSERT_EQ(s["tray"].size(), 1u);
    EXPECT_EQ(s["tray"][0]["tip"], "first");
    EXPECT_EQ(dev.script(p, {"trayswap|none|swapped"})[0].substr(0, 10), "trayswap 0");
    EXPECT_EQ(dev.screen()["tray"][0]["tip"], "swapped");
    EXPECT_EQ(dev.script(p, {"traydelete"})[0], "traydelete 0");
    EXPECT_TRUE(dev.screen()["tray"].empty());
    // With no icon up, swap and delete are refused.
    n = dev.startScript(p, {"trayswap|none|x"});
    answerMisuse(dev, "TrayIconSwap");
    EXPECT_EQ(dev.finishScript(p, n)[0].substr(0, 10), "trayswap 1");
    n = dev.startScript(p, {"traydelete"});
    answerMisuse(dev, "TrayIconDelete");
    EXPECT_EQ(dev.finishScript(p, n)[0], "traydelete 1");
    // Create, delete, create all succeed; a second delete in a row is refused.
    auto r = dev.script(p, {"traycreate|none|a", "traydelete", "traycreate|none|b"});
    EXPECT_EQ(r[0].substr(0, 12), "traycreate 0");
    EXPECT_EQ(r[1], "traydelete 0");
    EXPECT_EQ(r[2].substr(0, 12), "traycreate 0");
    EXPECT_EQ(dev.script(p, {"traydelete"})[0], "traydelete 0");
    n = dev.startScript(p, {"traydelete"});
    answerMisuse(dev, "TrayIconDelete");
    EXPECT_EQ(dev.finishScript(p, n)[0], "traydelete 1");
}

TEST(TrayService, TheLibraryDestroysOnlyTheIconItLoaded) {
    std::unique_ptr<TestDevice> d(boot("ppc"));
    Probe p = d->launchProbe("icons");
    auto r = d->script(p, {"loadownicon", "traycreate|own|mine", "trayswap|none|default", "trayswap|own|mine again",
                           "destroyownicon", "iconcount"});
    // "traycreate R icons BEFORE AFTER": no icon is left behind or taken away.
    EXPECT_EQ(r[0], "loadownicon 1 icons 1");
    EXPECT_EQ(r[1], "traycreate 0 icons 1 1");
    EXPECT_EQ(r[2], "trayswap 0 icons 1 1");  // the default icon was loaded and destroyed again
    EXPECT_EQ(r[3], "trayswap 0 icons 1 1");
    EXPECT_EQ(r[4], "destroyownicon 1");  // the caller's icon was still alive
    EXPECT_EQ(r[5], "iconcount 0");
    // The pictures: the default (icon 107) differs from the probe's own.
    d->script(p, {"loadownicon", "trayswap|own|mine"});
    std::string own = d->screen()["tray"][0]["icon"]["rgba"];
    d->script(p, {"trayswap|none|default"});
    json icon = d->screen()["tray"][0]["icon"];
    EXPECT_EQ(icon["width"], 16);
    EXPECT_EQ(icon["height"], 16);
    EXPECT_NE(icon["rgba"].get<std::string>(), own);
}

TEST(TrayService, TipsAreCutToTheField) {
    std::unique_ptr<TestDevice> d(boot("ppc"));
    Probe p = d->launchProbe("tips");
    std::string tip63(63, 'x'), tip70(70, 'y');
    d->script(p, {"traycreate|none|" + tip63});
    EXPECT_EQ(d->screen()["tray"][0]["tip"], tip63);
    d->script(p, {"trayswap|none|" + tip70});
    EXPECT_EQ(d->screen()["tray"][0]["tip"], std::string(63, 'y'));
    d->script(p, {"trayswap|none|-"});
    EXPECT_EQ(d->screen()["tray"][0]["tip"], "");
    d->script(p, {"trayswap|none|ﾀﾙｳﾞｨﾅ"});
    EXPECT_EQ(d->screen()["tray"][0]["tip"], "ﾀﾙｳﾞｨﾅ");
}

TEST(TrayService, AnEmptyOwnerLeavesTheServiceWithoutAnIcon) {
    std::unique_ptr<TestDevice> d(boot("ppc"));
    Probe p = d->launchProbe("nobody");
    auto r = d->script(p, {"traycreate-null", "traycreate|none|real"});
    EXPECT_EQ(r[0], "traycreate-null 0");
    EXPECT_EQ(r[1].substr(0, 12), "traycreate 0");  // no misuse report: nothing counted as up
    json s = d->screen();
    ASSERT_EQ(s["tray"].size(), 1u);
    EXPECT_EQ(s["tray"][0]["tip"], "real");
}

TEST(Korvo, StartsHiddenWithItsIconOnEveryProfile) {
    for (const char* profile : {"ppc", "pspc", "hpc"}) {
        std::unique_ptr<TestDevice> d(boot(profile));
        uint32_t pid = d->launch("\\Windows\\Korvo.exe");
        ASSERT_TRUE(d->waitScreen([](const json& s) { return s["tray"].size() == 1 && !korvoWindow(s).is_null(); }))
            << profile;
        // The icon comes during the window's creation, before the window is shown and hidden:
        // look once Korvo takes sent messages, that is, once it waits in its message loop.
        json ping = d->post("/api/ping", {{"hwnd", korvoWindow(d->screen())["hwnd"]}, {"timeout", 10000}});
        ASSERT_TRUE(ping.value("answered", false)) << profile << " " << ping.dump();
        json s = d->screen();
        json w = korvoWindow(s);
        ASSERT_FALSE(w.is_null()) << profile;
        EXPECT_EQ(w["title"], "タルヴィナ");
        EXPECT_FALSE(w["visible"].get<bool>());
        EXPECT_EQ(w["pid"].get<uint32_t>(), pid);
        EXPECT_EQ(w["style"].get<uint32_t>() & 0x00C00000u, 0u);  // no caption
        json t = s["tray"][0];
        EXPECT_EQ(t["tip"], "タルヴィナ");
        EXPECT_EQ(t["hwnd"], w["hwnd"]);
        EXPECT_EQ(t["id"], TRAY_ICON_ID);
        EXPECT_FALSE(t["icon"].is_null());
        EXPECT_TRUE(d->process(pid)["running"].get<bool>());
    }
}

TEST(Korvo, ASecondStartHandsOverToTheRunningCopy) {
    // A probe with the class "KorvoWClass" plays the running copy, so that
    // what it receives can be read; its title plays no part.
    for (const char* profile : {"ppc", "pspc", "hpc"}) {
        std::unique_ptr<TestDevice> d(boot(profile));
        Probe running = d->launchProbe("runningcopy", "class=KorvoWClass");
        Probe other = d->launchProbe("infront");
        ASSERT_EQ(d->screen()["foreground"].get<uint32_t>(), other.hwnd);
        size_t mark = d->log("runningcopy").size();
        uint32_t second = d->launch("\\Windows\\Korvo.exe");
        EXPECT_EQ(d->waitExit(second), 0) << profile;
        json s = d->screen();
        EXPECT_EQ(s["foreground"].get<uint32_t>(), running.hwnd) << profile;
        EXPECT_TRUE(s["tray"].empty());
        EXPECT_TRUE(findWindow(s, [&](const json& w) { return w["pid"].get<uint32_t>() == second; }).is_null());
        d->script(running, {"ticks"});  // what was posted to it has arrived
        // On a Pocket PC the second copy hands over with a pen-up on the icon.
        EXPECT_EQ(contains(d->messages("runningcopy", mark), kTrayPenUp), std::string(profile) == "ppc") << profile;
    }
}

TEST(Korvo, ASecondRealCopyLeavesOneIcon) {
    std::unique_ptr<TestDevice> d(boot("ppc"));
    uint32_t first = d->launch("\\Windows\\Korvo.exe");
    ASSERT_TRUE(d->waitScreen([](const json& s) { return s["tray"].size() == 1; }));
    Probe other = d->launchProbe("front");
    uint32_t second = d->launch("Korvo.exe");
    EXPECT_EQ(d->waitExit(second), 0);
    json s = d->screen();
    EXPECT_EQ(s["tray"].size(), 1u);
    EXPECT_EQ(s["foreground"], korvoWindow(s)["hwnd"]);
    EXPECT_TRUE(d->process(first)["running"].get<bool>());
}

TEST(Korvo, ClosingRemovesTheIconBeforeTheWindowAndExitsWithZero) {
    for (const char* profile : {"ppc", "hpc"}) {
        std::unique_ptr<TestDevice> d(boot(profile));
        uint32_t pid = d->launch("\\Windows\\Korvo.exe");
        ASSERT_TRUE(d->waitScreen([](const json& s) { return s["tray"].size() == 1 && !korvoWindow(s).is_null(); }));
        uint32_t hwnd = korvoWindow(d->screen())["hwnd"].get<uint32_t>();
        // The icon comes during creation, before the window is shown and hidden:
        // count events from when Korvo waits in its message loop.
        json ping = d->post("/api/ping", {{"hwnd", hwnd}, {"timeout", 10000}});
        ASSERT_TRUE(ping.value("answered", false)) << profile << " " << ping.dump();
        uint64_t since = d->get("/api/events")["last"].get<uint64_t>();
        d->post(hwnd, WM_CLOSE);
        EXPECT_EQ(d->waitExit(pid), 0);
        json s = d->screen();
        EXPECT_TRUE(s["tray"].empty());
        EXPECT_TRUE(korvoWindow(s).is_null());
        std::vector<std::string> order;
        json events = d->get("/api/events?since=" + std::to_string(since));
        for (auto& e : events["events"])
            if (e["hwnd"].get<uint32_t>() == hwnd) order.push_back(e["event"]);
        EXPECT_EQ(order, (std::vector<std::string>{"tray-delete", "window-destroy"})) << profile;
    }
}

TEST(Korvo, ArgumentsAreIgnoredAndTheTimerChangesNothing) {
    std::unique_ptr<TestDevice> d(boot("ppc"));
    uint32_t pid = d->launch("\\Windows\\Korvo.exe", "--weird /args 123");
    waitKorvoRunning(*d);
    json before = d->screen();
    d->post("/api/ticks", {{"advance", 30000}});
    d->post("/api/ticks", {{"advance", 30000}});
    json after = d->screen();
    EXPECT_EQ(after["tray"], before["tray"]);
    EXPECT_EQ(topLevelOrder(after), topLevelOrder(before));
    EXPECT_TRUE(d->process(pid)["running"].get<bool>());
}

TEST(Korvo, WarnsOnceWhenStorageRunsLow) {
    std::unique_ptr<TestDevice> d(boot("ppc"));
    uint32_t pid = d->launch("\\Windows\\Korvo.exe");
    waitKorvoRunning(*d);
    // Fill the 32 MB store to more than 95%.
    {
        std::ofstream big(d->root() + "/My Documents/big.bin", std::ios::binary);
        std::string block(1 << 20, 'z');
        for (int i = 0; i < 31; ++i) big << block;
        big << std::string(600 << 10, 'z');
    }
    d->post("/api/ticks", {{"advance", 30000}});
    ASSERT_TRUE(d->waitScreen([](const json& s) { return !shownWindow(s, "警　告").is_null(); }));
    json box = windowByTitle(d->screen(), "警　告");
    EXPECT_FALSE(
        findWindow(box, [](const json& w) { return w["title"] == "ﾌｧｲﾙﾒﾓﾘの残りが5%未満です.\nﾌｧｲﾙを削除して下さい"; })
            .is_null())
        << box.dump();
    // Further ticks do not stack another box on the open one.
    d->post("/api/ticks", {{"advance", 30000}});
    d->post("/api/ticks", {{"advance", 30000}});
    int boxes = 0;
    json s = d->screen();
    for (auto& w : s["windows"])
        if (w["title"] == "警　告") ++boxes;
    EXPECT_EQ(boxes, 1);
    // Room again before the box is answered: a tick still on its way finds none missing.
    fs::remove(d->root() + "/My Documents/big.bin");
    d->post("/api/press", {{"text", "OK"}});
    ASSERT_TRUE(d->waitScreen([](const json& s) { return windowByTitle(s, "警　告").is_null(); }));
    d->post("/api/ticks", {{"advance", 30000}});
    EXPECT_FALSE(d->waitScreen([](const json& s) { return !shownWindow(s, "警　告").is_null(); }, 1.0));
    EXPECT_TRUE(d->process(pid)["running"].get<bool>());
}

TEST(Korvo, WarnsWhenProgramMemoryRunsLow) {
    std::unique_ptr<TestDevice> d(boot("ppc"));
    d->launch("\\Windows\\Korvo.exe");
    waitKorvoRunning(*d);
    Probe hog = d->launchProbe("hog");
    ASSERT_EQ(d->script(hog, {"hog|40"})[0], "hog 1");  // more than the device's 32 MB
    d->post("/api/ticks", {{"advance", 30000}});
    ASSERT_TRUE(d->waitScreen([](const json& s) { return !shownWindow(s, "警　告").is_null(); }));
    json box = windowByTitle(d->screen(), "警　告");
    EXPECT_FALSE(
        findWindow(box,
                   [](const json& w) { return w["title"] == "実行ﾒﾓﾘの残りが5%未満です.\nアプリを終了して下さい"; })
            .is_null())
        << box.dump();
    // Ending the program that holds the memory, then answering, leaves no box.
    d->post(hog.hwnd, WM_CLOSE);
    d->waitExit(hog.pid);
    d->post("/api/press", {{"text", "OK"}});
    EXPECT_TRUE(d->waitScreen([](const json& s) { return windowByTitle(s, "警　告").is_null(); }));
}

// The text of the low-memory box on the screen, or "" while none is shown.
std::string warningShown(const json& screen) {
    json box = shownWindow(screen, "警　告");
    if (box.is_null()) return "";
    json text =
        findWindow(box, [](const json& w) { return w["title"].get<std::string>().find("5%") != std::string::npos; });
    return text.is_null() ? "?" : text["title"].get<std::string>();
}

TEST(Korvo, LowMemoryWarningStartsJustBelowFivePercent) {
    const std::string program = "実行ﾒﾓﾘの残りが5%未満です.\nアプリを終了して下さい";
    const std::string store = "ﾌｧｲﾙﾒﾓﾘの残りが5%未満です.\nﾌｧｲﾙを削除して下さい";
    // 100 MB each; 5 % is 5,120 KB. One tick checks program memory, then the
    // store, each box waiting for its answer before the next check, and no
    // tick checks while a box is open. So a store box alone means the program
    // check of that tick passed; a program box again on the next tick means
    // the store check after the first one passed. Every case ends with a
    // store box answered, after which its tick reads no more figures.
    const long long total = 100LL << 20, exact = 5120LL << 10, above = 5121LL << 10, below = 5119LL << 10;
    struct Case {
        const char* what;
        long long programFree, storeFree;
        bool programBox;  // the first box is the program one
    };
    const Case cases[] = {
        {"program at exactly 5 %", exact, below, false},
        {"program just above 5 %", above, below, false},
        {"store at exactly 5 %", below, exact, true},
        {"store just above 5 %", below, above, true},
    };
    std::unique_ptr<TestDevice> d(boot("ppc"));
    d->launch("\\Windows\\Korvo.exe");
    waitKorvoRunning(*d);
    auto setMemory = [&](long long programFree, long long storeFree) {
        d->post("/api/memory", {{"program_total", total},
                                {"program_free", programFree},
                                {"store_total", total},
                                {"store_free", storeFree}});
    };
    // Answers the box shown with OK and waits for that box to go (the next
    // may follow at once).
    auto answer = [&](const std::string& want) {
        ASSERT_TRUE(d->waitScreen([](const json& s) { return !warningShown(s).empty(); })) << want;
        json s = d->screen();
        EXPECT_EQ(warningShown(s), want);
        uint32_t box = shownWindow(s, "警　告")["hwnd"].get<uint32_t>();
        d->post("/api/press", {{"text", "OK"}});
        ASSERT_TRUE(d->waitScreen([&](const json& now) {
            return findWindow(now, [&](const json& w) { return w["hwnd"] == box && w["visible"].get<bool>(); })
                .is_null();
        }));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setMemory(c.programFree, c.storeFree);
        d->post("/api/ticks", {{"advance", 30000}});
        if (c.programBox) {
            answer(program);
            d->post("/api/ticks", {{"advance", 30000}});
            // The second program box shows; the store goes low before it is
            // answered, so that the tick ends with a store box.
            ASSERT_TRUE(d->waitScreen([](const json& s) { return !warningShown(s).empty(); }));
            setMemory(c.programFree, below);
            answer(program);
        }
        answer(store);
    }
    // Both low: both boxes, program first.
    setMemory(below, below);
    d->post("/api/ticks", {{"advance", 30000}});
    answer(program);
    answer(store);
}

}  // namespace spine_suite
