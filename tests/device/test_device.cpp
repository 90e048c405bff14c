// The device itself: one device per state folder, answers only with its
// token, the programs it starts at boot, and a loop that a large screen
// description never holds for long; and the harness's window search.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include "harness.h"

using namespace devtest;

namespace device_suite {

TEST(Device, RefusesASecondDeviceOnTheSameStateFolder) {
    TestDevice d;
    std::string cmd = std::string(CE_BUILD_DIR "/bin/cedevice --port 0 --state ") + d.stateDir() + " 2>&1";
    FILE* f = popen(cmd.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[512] = {};
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    int status = pclose(f);
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(std::string(buf, n).find("already running"), std::string::npos) << buf;
    EXPECT_EQ(d.screen()["profile"], "ppc");  // the first one is unharmed
}

TEST(Device, AnswersOnlyWithItsToken) {
    TestDevice d;
    EXPECT_EQ(d.rawGet("/api/screen", ""), 403);
    EXPECT_EQ(d.rawGet("/api/screen", "0123456789abcdef0123456789abcdef"), 403);
    EXPECT_EQ(d.rawGet("/", ""), 403);
    EXPECT_EQ(d.rawGet("/api/screen", d.token()), 200);
    EXPECT_EQ(d.rawGet("/?token=" + d.token(), ""), 200);
}

TEST(Device, StartsItsProgramsAtBoot) {
    Options o;
    o.startup = true;
    TestDevice d(o);
    // Korvo's icon and the picker's, the picker's window last and in front.
    EXPECT_TRUE(d.waitScreen([](const json& s) {
        return !windowByTitle(s, "こんにちは").is_null() &&
               !windowByTitle(s, "Field notes for the long afternoon walk").is_null() &&
               !windowByTitle(s, "ピッカー").is_null() && s["tray"].size() == 2;
    }));
}

// The harness's window search below a dialog that does not show yet (the
// suites wait for its controls so, from shownWindow()) finds nothing; below
// the dialog itself it finds its control.
TEST(Harness, FindWindowBelowNoWindowFindsNothing) {
    const json screen = json::parse(R"({"windows": [{"hwnd": 1, "id": 0, "title": "Box", "visible": false,
        "children": [{"hwnd": 2, "id": 101, "title": "", "visible": true, "children": []}]}]})");
    auto control = [](const json& w) { return w["id"] == 101; };
    EXPECT_TRUE(findWindow(shownWindow(screen, "Box"), control).is_null());
    EXPECT_EQ(findWindow(windowByTitle(screen, "Box"), control)["hwnd"], 2);
}

TEST(Loop, ProgramsAreAnsweredWhileALargeScreenIsDescribed) {
    TestDevice d;
    // Near the device's window cap: nine programs with about 2,000 windows each.
    for (int i = 0; i < 9; ++i) {
        Probe p = d.launchProbe("fill" + std::to_string(i));
        d.finishScript(p, d.startScript(p, {"windows|1990"}), 120);
    }
    Probe asker = d.launchProbe("asker");
    Probe answerer = d.launchProbe("answerer");
    // Descriptions asked for back to back (read, not parsed) while one
    // program sends to another.
    std::atomic<bool> done{false};
    std::atomic<int> described{0};
    std::atomic<double> firstMs{0};
    std::vector<double> screenMs;  // the thread's own until joined
    std::thread screens([&] {
        while (!done) {
            auto t0 = std::chrono::steady_clock::now();
            std::string body;
            EXPECT_EQ(d.rawGet("/api/screen", d.token(), &body), 200);
            screenMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            EXPECT_GT(body.size(), size_t(9 * 1990 * 100));
            if (described == 0) firstMs = screenMs.back();
            ++described;
        }
    });
    while (described == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int before = described;
    // Long enough for several descriptions, however fast this build makes them.
    int sendMs = std::max(3000, static_cast<int>(6 * firstMs));
    auto r = words(d.finishScript(
        asker, d.startScript(asker, {"echoloop|" + std::to_string(answerer.hwnd) + "|" + std::to_string(sendMs)}),
        120)[0]);
    int during = described - before;
    done = true;
    screens.join();
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[1], r[2]);  // every send answered right
    ASSERT_GE(during, 4);
    std::sort(screenMs.begin(), screenMs.end());
    double screen = screenMs[screenMs.size() / 2], third = std::stod(r[5]) / 1000;
    // The loop is held only while it copies what the description needs, not
    // while the description is made and written: were it held for each, the
    // send under way would wait for each, and several would wait about as
    // long as one description takes. (The third longest, so that one stall
    // of the machine's own does not count.)
    EXPECT_LT(third, screen / 4) << "the third longest send " << third << " ms; a description " << screen << " ms; "
                                 << r[1] << " sends, " << during << " descriptions meanwhile";
    std::printf(
        "third longest send %.1f ms (longest %.1f); median description %.1f ms of %d windows (%d meanwhile, %s "
        "sends)\n",
        third, std::stod(r[3]) / 1000, screen, 9 * 1990, during, r[1].c_str());
}

}  // namespace device_suite
