// Korvo's system information dialog: the figures for a table of ticks and
// memory, the refresh once a second until the dialog closes, and the
// device name from the registry with its failures.
#include <gtest/gtest.h>
#include <array>
#include <winuser.rh>
#include "korvo.h"
#include "resource.h"  // Korvo's menu commands

using namespace devtest;

namespace korvo_sysinfo_suite {

namespace {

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

// Waits for the registry failure's box, which comes before the dialog is
// shown and without an owner, and answers it.
void answerValueFailure(TestDevice& d) {
    ASSERT_TRUE(d.waitScreen([](const json& s) {
        return !findWindow(s, [](const json& w) { return w["title"] == kValueFailure; }).is_null();
    }));
    json s = d.screen();
    EXPECT_TRUE(shownWindow(s, kSysInfo).is_null());
    json box = findWindow(s, [](const json& w) {
        return w["class"] == "Dialog" &&
               !findWindow(w, [](const json& c) { return c["title"] == kValueFailure; }).is_null();
    });
    EXPECT_EQ(box["owner"], 0);
    answerBox(d, kValueFailure, "OK");
}

}  // namespace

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
    const int ids[] = {IDC_PROGRAM_TOTAL, IDC_PROGRAM_FREE, IDC_PROGRAM_FREE_PERCENT,
                       IDC_STORE_TOTAL,   IDC_STORE_FREE,   IDC_STORE_FREE_PERCENT};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uptime);
        d.post("/api/memory", c.memory);
        // The dialog's timer fires once for each second the clock is advanced.
        d.post("/api/ticks", {{"set", c.ticks - 1000}, {"advance", 1000}});
        EXPECT_TRUE(waitField(d, kSysInfo, IDC_UPTIME, c.uptime)) << fieldText(d, kSysInfo, IDC_UPTIME);
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(waitField(d, kSysInfo, ids[i], c.figures[i]))
                << ids[i] << ": " << fieldText(d, kSysInfo, ids[i]);
    }
    // Across the wrap the time starts again from 0.
    d.post("/api/ticks", {{"advance", 1000}});
    EXPECT_TRUE(waitField(d, kSysInfo, IDC_UPTIME, "0時間 0分 0秒")) << fieldText(d, kSysInfo, IDC_UPTIME);
    // When the store cannot be read, its fields say so.
    d.post("/api/memory", {{"store_error", 21}});
    d.post("/api/ticks", {{"advance", 1000}});
    for (int id : {IDC_STORE_TOTAL, IDC_STORE_FREE, IDC_STORE_FREE_PERCENT})
        EXPECT_TRUE(waitField(d, kSysInfo, id, "---")) << fieldText(d, kSysInfo, id);
    d.post("/api/memory", json::object());
    d.post("/api/ticks", {{"advance", 1000}});
    EXPECT_TRUE(waitField(d, kSysInfo, IDC_STORE_TOTAL, "16384 ｷﾛﾊﾞｲﾄ")) << fieldText(d, kSysInfo, IDC_STORE_TOTAL);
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
    EXPECT_EQ(fieldText(d, kSysInfo, IDC_UPTIME), "2時間 5分 9秒");
    EXPECT_EQ(fieldText(d, kSysInfo, IDC_DEVICE_NAME), "Pocket PC");
    EXPECT_EQ(dialogTimers(), 1);
    // Half a second changes nothing; the full second refreshes.
    d.post("/api/ticks", {{"advance", 500}});
    d.post("/api/ticks", {{"advance", 500}});
    EXPECT_TRUE(waitField(d, kSysInfo, IDC_UPTIME, "2時間 5分 10秒")) << fieldText(d, kSysInfo, IDC_UPTIME);
    // The name is read once per opening.
    d.post("/api/reg", {{"op", "set"}, {"path", "HKLM\\Platform"}, {"name", "Name"}, {"value", "Renamed"}});
    // cectl moves the clock as the tests do.
    ASSERT_EQ(runCectl(d, "ticks --set 4294966295 --advance 1000"), 0);
    EXPECT_TRUE(waitField(d, kSysInfo, IDC_UPTIME, "1193時間 2分 47秒")) << fieldText(d, kSysInfo, IDC_UPTIME);
    ASSERT_EQ(runCectl(d, "ticks --advance 1000"), 0);
    EXPECT_TRUE(waitField(d, kSysInfo, IDC_UPTIME, "0時間 0分 0秒")) << fieldText(d, kSysInfo, IDC_UPTIME);
    EXPECT_EQ(fieldText(d, kSysInfo, IDC_DEVICE_NAME), "Pocket PC");
    // OK kills the timer before the dialog ends.
    closeDialog(k, kSysInfo);
    EXPECT_EQ(dialogTimers(), 0);
    // So does Cancel; the next opening reads the new name.
    dlg = openDialog(k, IDM_SYSINFO, kSysInfo);
    hwnd = dlg["hwnd"].get<uint32_t>();
    EXPECT_EQ(fieldText(d, kSysInfo, IDC_DEVICE_NAME), "Renamed");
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
                ASSERT_NO_FATAL_FAILURE(answerValueFailure(d));
            }
            ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, kSysInfo).is_null(); }));
            EXPECT_EQ(fieldText(d, kSysInfo, IDC_DEVICE_NAME), c.shown);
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

}  // namespace korvo_sysinfo_suite
