// What one program may take: its quotas of windows, timers and icons, and
// the budget of texts the device keeps for each program and for all.
#include <gtest/gtest.h>
#include <winerror.h>
#include <winuser.rh>
#include "common/utf.h"
#include "harness.h"

using namespace devtest;

namespace limits_suite {

TEST(Quotas, OneProgramCannotTakeEveryWindowTimerOrIcon) {
    TestDevice d;
    Probe greedy = d.launchProbe("greedy");
    Probe other = d.launchProbe("other");
    // 2000 windows a program (its main window is one), 1000 timers, 8 icons; then ERROR_NOT_ENOUGH_MEMORY.
    auto r = d.finishScript(greedy, d.startScript(greedy, {"windows|2100", "timers|1100", "icons|20"}), 60);
    const std::string full = " " + std::to_string(ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(r, (std::vector<std::string>{"windows 1999" + full, "timers 1000" + full, "icons 8" + full}));
    // Another program still gets its own.
    r = d.script(other, {"windows|50", "timers|20", "icons|2"});
    EXPECT_EQ(r, (std::vector<std::string>{"windows 50 0", "timers 20 0", "icons 2 0"}));
    // So does a program started now.
    uint32_t notes = d.launch("\\Windows\\notes.exe");
    ASSERT_TRUE(d.waitScreen([&](const json& s) {
        return !findWindow(s, [&](const json& w) {
                    return w["pid"].get<uint32_t>() == notes && w["visible"].get<bool>();
                }).is_null();
    }));
    EXPECT_TRUE(d.process(notes)["running"].get<bool>());
}

TEST(Budget, TextsAreRefusedBeyondAProgramsBudgetAndTheScreenStaysSmall) {
    TestDevice d;
    Probe p = d.launchProbe("texts");
    long peakBefore = hostStatusKb(d.hostPid(), "VmHWM");
    // 16,384 units are 32 KB: a program keeps about 2 MB, some 60 such windows.
    auto r = words(d.script(p, {"textwindows|200|16384"})[0]);
    ASSERT_EQ(r.size(), 3u);
    int made = std::stoi(r[1]);
    EXPECT_GE(made, 55);
    EXPECT_LE(made, 64);
    EXPECT_EQ(r[2], std::to_string(ERROR_NOT_ENOUGH_MEMORY));
    // Its own window's text cannot grow now either; a short one still fits
    // where the longer one was.
    EXPECT_EQ(d.script(p, {"longtitle|30000|120"})[0], "longtitle 0 " + std::to_string(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(d.script(p, {"longtitle|5|120"})[0], "longtitle 1 0");
    // Another program is not held back by this one.
    Probe other = d.launchProbe("other");
    EXPECT_EQ(d.script(other, {"longtitle|20000|0x3042"})[0], "longtitle 1 0");
    // The screen carries what a person can see: a hidden window's text cut
    // to 256 units and a shown one's to 4,096, each with its whole length.
    std::string body;
    ASSERT_EQ(d.rawGet("/api/screen", d.token(), &body), 200);
    EXPECT_LT(body.size(), size_t(1) << 20);
    json screen = json::parse(body);
    json hidden = findWindow(screen, [](const json& w) { return w.value("titleLength", 0) == 16384; });
    ASSERT_FALSE(hidden.is_null());
    EXPECT_EQ(hidden["title"].get<std::string>(), std::string(256, 'x'));
    json shown = findWindow(screen, [&](const json& w) { return w["hwnd"] == other.hwnd; });
    EXPECT_EQ(shown.value("titleLength", 0), 20000);
    EXPECT_EQ(ce::utf8ToUtf16(shown["title"].get<std::string>()), std::u16string(4096, u'\u3042'));
    if (kPlainBuild) {
        EXPECT_LT(hostStatusKb(d.hostPid(), "VmHWM") - peakBefore, 64 * 1024);
    }
    // Ended, the program gives its budget back to the next one.
    d.post(p.hwnd, WM_CLOSE);
    d.waitExit(p.pid);
    Probe next = d.launchProbe("next");
    EXPECT_GE(std::stoi(words(d.script(next, {"textwindows|200|16384"})[0])[1]), 55);
}

TEST(Budget, AllProgramsTogetherKeepAtMostTheDevicesBudget) {
    TestDevice d;
    // Sixteen programs at their own budget nearly fill the device's: the
    // seventeenth keeps what is left, the eighteenth no large text.
    long peakBefore = hostStatusKb(d.hostPid(), "VmHWM");
    int total = 0, one = 0;
    for (int i = 0; i < 17; ++i) {
        Probe p = d.launchProbe("fill" + std::to_string(i));
        auto r = words(d.script(p, {"textwindows|200|16384"})[0]);
        int made = std::stoi(r[1]);
        EXPECT_EQ(r[2], std::to_string(ERROR_NOT_ENOUGH_MEMORY));
        if (i == 0) one = made;
        if (i < 16) {
            EXPECT_EQ(made, one) << i;
        }
        if (i == 16) {
            EXPECT_LT(made, one);
        }
        total += made;
    }
    EXPECT_LE(total * 32, 32 * 1024);  // KB kept in those texts
    Probe last = d.launchProbe("last");
    EXPECT_EQ(d.script(last, {"textwindows|200|16384"})[0], "textwindows 0 " + std::to_string(ERROR_NOT_ENOUGH_MEMORY));
    if (kPlainBuild) {
        EXPECT_LT(hostStatusKb(d.hostPid(), "VmHWM") - peakBefore, 128 * 1024);
    }
}

}  // namespace limits_suite
