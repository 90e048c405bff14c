// The windows' surfaces: a program's pixels handed to the device in shared
// memory, read back as PNG, held to the program's budget, freed with the
// window and the program, and forged descriptors refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <winerror.h>
#include "harness.h"
#include "pictures.h"
#include "statefolder.h"

using namespace devtest;

namespace surfaces_suite {

json windowOf(const json& screen, const std::string& hwnd) {
    uint32_t h = uint32_t(std::stoul(hwnd, nullptr, 0));
    return findWindow(screen, [&](const json& w) { return w["hwnd"].get<uint32_t>() == h; });
}

uint64_t surfaceBytes(TestDevice& d, uint32_t pid) {
    json p = d.process(pid);
    return p.is_object() ? p.value("surface_bytes", ~uint64_t(0)) : ~uint64_t(0);
}

// The word after a command's name in its result line.
std::string first(const std::string& result) { return words(result).at(1); }

TEST(Surfaces, PaintedPixelsReachTheDeviceAndAResizeKeepsThem) {
    TestDevice d;
    Probe p = d.launchProbe("painter");
    std::string h = first(d.script(p, {"paintwindow|100|80"})[0]);
    // Nothing painted yet: the window has no surface, and its shot is white.
    EXPECT_FALSE(windowOf(d.screen(), h).contains("surface"));
    Picture blank = shot(d, h);
    ASSERT_EQ(blank.width, 100);
    EXPECT_EQ(blank.at(50, 40), 0xFFFFFFu);

    EXPECT_EQ(d.script(p, {"dcfill|" + h + "|10|10|30|20|0xFF0000"})[0], "dcfill 1");
    json surface = windowOf(d.screen(), h)["surface"];
    ASSERT_TRUE(surface.is_object());
    EXPECT_EQ(surface["width"], 100);
    EXPECT_EQ(surface["height"], 80);
    EXPECT_EQ(surface["drawn"], 1);
    Picture red = shot(d, h);
    ASSERT_EQ(red.width, 100);
    ASSERT_EQ(red.height, 80);
    // FillRect leaves the right and bottom edges out.
    struct Case {
        int x, y;
        uint32_t rgb;
    } cases[] = {{10, 10, 0xFF0000}, {29, 19, 0xFF0000}, {30, 19, 0xFFFFFF}, {29, 20, 0xFFFFFF}, {9, 10, 0xFFFFFF}};
    for (const Case& c : cases) EXPECT_EQ(red.at(c.x, c.y), c.rgb) << c.x << "," << c.y;

    // A second paint is one more report; the pixels change in place.
    EXPECT_EQ(d.script(p, {"dcfill|" + h + "|0|0|5|5|0x0000FF"})[0], "dcfill 1");
    json again = windowOf(d.screen(), h)["surface"];
    EXPECT_EQ(again["serial"], surface["serial"]);
    EXPECT_EQ(again["drawn"], 2);
    EXPECT_EQ(shot(d, h).at(4, 4), 0x0000FFu);

    // A smaller client area is a new surface that keeps what overlaps.
    auto moved = d.script(p, {"resize|" + h + "|50|40", "dcfill|" + h + "|40|30|50|40|0x00FF00"});
    EXPECT_EQ(moved[1], "dcfill 1");
    json resized = windowOf(d.screen(), h)["surface"];
    EXPECT_EQ(resized["width"], 50);
    EXPECT_NE(resized["serial"], surface["serial"]);
    Picture small = shot(d, h);
    ASSERT_EQ(small.width, 50);
    EXPECT_EQ(small.at(10, 10), 0xFF0000u);
    EXPECT_EQ(small.at(45, 35), 0x00FF00u);
    EXPECT_EQ(surfaceBytes(d, p.pid), 50u * 40 * 4);
}

TEST(Surfaces, AProgramsSurfacesStayWithinItsBudget) {
    TestDevice d;
    Probe greedy = d.launchProbe("greedy");
    // 480 x 640 is the most a window may have (twice the screen each way):
    // four screens, and a program has eight.
    auto made = d.script(greedy, {"paintwindow|480|640", "paintwindow|480|640", "paintwindow|480|640"});
    std::vector<std::string> h;
    for (auto& m : made) h.push_back(first(m));
    auto r = d.script(greedy, {"dcfill|" + h[0] + "|0|0|10|10|0xFF0000", "dcfill|" + h[1] + "|0|0|10|10|0xFF0000",
                               "dcfill|" + h[2] + "|0|0|10|10|0xFF0000"});
    EXPECT_EQ(r, (std::vector<std::string>{"dcfill 1", "dcfill 1", "dcfill 0 " + std::to_string(ERROR_NOT_ENOUGH_MEMORY)}));
    EXPECT_EQ(surfaceBytes(d, greedy.pid), 2u * 480 * 640 * 4);
    EXPECT_FALSE(windowOf(d.screen(), h[2]).contains("surface"));
    // A window gone gives its share back; another program has its own.
    EXPECT_EQ(d.script(greedy, {"destroy|" + h[0], "dcfill|" + h[2] + "|0|0|10|10|0xFF0000"})[1], "dcfill 1");
    Probe other = d.launchProbe("other");
    std::string mine = first(d.script(other, {"paintwindow|480|640"})[0]);
    EXPECT_EQ(d.script(other, {"dcfill|" + mine + "|0|0|10|10|0x00FF00"})[0], "dcfill 1");
    EXPECT_EQ(surfaceBytes(d, other.pid), 480u * 640 * 4);
}

TEST(Surfaces, AllProgramsSurfacesStayWithinTheDevicesBudget) {
    TempFolder out;
    Options o;
    o.outputDir = out.path();
    TestDevice d(o);
    // Four programs of two 480 x 640 windows each fill the device's 32 screens.
    std::vector<std::string> results;
    for (int i = 0; i < 5; ++i) {
        Probe p = d.launchProbe("full" + std::to_string(i));
        std::string a = first(d.script(p, {"paintwindow|480|640"})[0]);
        std::string b = first(d.script(p, {"paintwindow|480|640"})[0]);
        for (const std::string& h : {a, b}) results.push_back(d.script(p, {"dcfill|" + h + "|0|0|8|8|0xFF0000"})[0]);
    }
    std::vector<std::string> want(8, "dcfill 1");
    want.push_back("dcfill 0 " + std::to_string(ERROR_NOT_ENOUGH_MEMORY));
    want.push_back("dcfill 0 " + std::to_string(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(results, want);
    EXPECT_NE(d.errors().find("over the device's budget of " + std::to_string(32u * 240 * 320 * 4)), std::string::npos)
        << d.errors();
}

TEST(Surfaces, TheyCountAsTheProgramsMemoryAndGoWhenItEndsOrIsKilled) {
    TestDevice d;
    Probe watcher = d.launchProbe("watcher");
    auto availPhys = [&] { return std::stoull(words(d.script(watcher, {"memory"})[0]).at(2)); };
    Probe quitter = d.launchProbe("quitter");
    Probe killed = d.launchProbe("killed");
    Probe dropped = d.launchProbe("dropped");
    uint64_t before = availPhys();
    const uint64_t big = 480u * 640 * 4;
    for (Probe* p : {&quitter, &killed, &dropped}) {
        std::string a = first(d.script(*p, {"paintwindow|480|640"})[0]);
        std::string b = first(d.script(*p, {"paintwindow|480|640"})[0]);
        EXPECT_EQ(d.script(*p, {"dcfill|" + a + "|0|0|480|640|0xFF0000", "dcfill|" + b + "|0|0|480|640|0xFF0000"}),
                  (std::vector<std::string>{"dcfill 1", "dcfill 1"}));
        EXPECT_EQ(surfaceBytes(d, p->pid), 2 * big);
    }
    // Shared memory is not in the host's private figure: the device adds it.
    // (A sanitizer's programs hold more than the device's 32 MB already.)
    uint64_t painted = availPhys();
    if (kPlainBuild)
        EXPECT_GE(before, painted + 6 * big) << "program memory free before " << before << ", after " << painted;

    d.startScript(quitter, {"exit|0"});
    EXPECT_EQ(d.waitExit(quitter.pid), 0);
    ASSERT_EQ(kill(d.process(killed.pid)["host_pid"].get<int>(), SIGKILL), 0);
    d.waitExit(killed.pid);
    // A program whose connection the device drops (nonsense on it) loses them too.
    d.startScript(dropped, {"garbage"});
    ASSERT_TRUE(d.waitScreen([&](const json&) { return surfaceBytes(d, dropped.pid) == 0; }));
    EXPECT_EQ(surfaceBytes(d, quitter.pid), 0u);
    EXPECT_EQ(surfaceBytes(d, killed.pid), 0u);
    uint64_t after = availPhys();
    if (kPlainBuild)
        EXPECT_GE(after, painted + 6 * big) << "program memory free while painted " << painted << ", after " << after;
}

TEST(Surfaces, ForgedSurfacesAreRefusedAndNamedInTheLog) {
    TempFolder out;
    Options o;
    o.outputDir = out.path();
    TestDevice d(o);
    Probe p = d.launchProbe("forger");
    Probe other = d.launchProbe("other");
    std::string h = first(d.script(p, {"paintwindow|64|64"})[0]);
    struct Case {
        const char* kind;
        std::string hwnd;
        const char* why;  // in the device's log line
    } cases[] = {
        {"none", h, "no descriptor came with the request"},
        {"pipe", h, "not a memfd sealed against shrinking"},
        {"unsealed", h, "not a memfd sealed against shrinking"},
        {"small", h, "fewer than the 16384 of its pixels"},
        {"sound", hex(other.hwnd), "is not the caller's"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d.script(p, {"forgesurface|" + c.hwnd + "|" + c.kind + "|64|64"})[0], "forgesurface 1") << c.kind;
        EXPECT_FALSE(windowOf(d.screen(), c.hwnd).contains("surface")) << c.kind;
        std::string log = d.errors();
        EXPECT_NE(log.find(std::string("refused AttachSurface of program ") + std::to_string(p.pid)), std::string::npos)
            << log;
        EXPECT_NE(log.find(c.why), std::string::npos) << c.kind << ": " << log;
    }
    // Sizes out of bounds, with a sound memfd.
    for (const char* size : {"0|64", "481|64", "64|641"}) {
        d.script(p, {"forgesurface|" + h + "|sound|" + size});
        EXPECT_FALSE(windowOf(d.screen(), h).contains("surface")) << size;
    }
    EXPECT_NE(d.errors().find("is outside 1 x 1 to 480 x 640"), std::string::npos);
    // The program goes on, and a sound one is taken.
    EXPECT_TRUE(d.process(p.pid)["running"].get<bool>());
    EXPECT_EQ(d.script(p, {"forgesurface|" + h + "|sound|64|64"})[0], "forgesurface 1");
    EXPECT_EQ(windowOf(d.screen(), h)["surface"]["width"], 64);
    EXPECT_EQ(surfaceBytes(d, p.pid), 64u * 64 * 4);
}

TEST(Surfaces, CectlShotWritesTheWindowsPixels) {
    TestDevice d;
    Probe p = d.launchProbe("shot");
    std::string h = first(d.script(p, {"paintwindow|40|30"})[0]);
    EXPECT_EQ(d.script(p, {"dcfill|" + h + "|0|0|20|30|0x123456"})[0], "dcfill 1");
    TempFolder out;
    std::string file = out.path() + "/w.png", said;
    ASSERT_EQ(runCectl(d, "shot " + h + " " + file, &said), 0) << said;
    Picture pic = readPng(readFileBytes(file));
    ASSERT_EQ(pic.width, 40);
    ASSERT_EQ(pic.height, 30);
    EXPECT_EQ(pic.at(19, 29), 0x123456u);
    EXPECT_EQ(pic.at(20, 0), 0xFFFFFFu);
    // A window that is not there: cectl fails and says so.
    EXPECT_NE(runCectl(d, "shot 0x1 " + file, &said), 0);
    EXPECT_NE(said.find("no such window"), std::string::npos) << said;
}

}  // namespace surfaces_suite
