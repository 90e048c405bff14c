// The keyboard focus and the pen capture between two programs: each program
// sees and changes only what belongs to its own windows.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <winerror.h>
#include "harness.h"

using namespace devtest;

namespace focus_suite {

TEST(Focus, GetFocusSeesOnlyTheCallersOwnWindows) {
    TestDevice d;
    Probe a = d.launchProbe("alpha");
    Probe b = d.launchProbe("beta");

    // The focus in alpha's window: alpha sees it, beta sees none (it is in
    // another thread's queue), though the screen shows where it is.
    ASSERT_EQ(d.script(a, {"setfocus|" + hex(a.hwnd)})[0].substr(0, 9), "setfocus ");
    EXPECT_EQ(d.script(a, {"getfocus"})[0], "getfocus " + hex(a.hwnd));
    EXPECT_EQ(d.script(b, {"getfocus"})[0], "getfocus 0x0");
    EXPECT_EQ(d.screen()["focus"].get<uint32_t>(), a.hwnd);

    // Beta cannot take the focus to alpha's window, nor move it away from it.
    EXPECT_EQ(d.script(b, {"setfocus|" + hex(a.hwnd)})[0], "setfocus 0x0 " + std::to_string(ERROR_ACCESS_DENIED));
    EXPECT_EQ(d.script(a, {"getfocus"})[0], "getfocus " + hex(a.hwnd));

    // Beta takes it to its own window: now alpha sees none.
    d.script(b, {"setfocus|" + hex(b.hwnd)});
    EXPECT_EQ(d.script(b, {"getfocus"})[0], "getfocus " + hex(b.hwnd));
    EXPECT_EQ(d.script(a, {"getfocus"})[0], "getfocus 0x0");
    EXPECT_EQ(d.screen()["focus"].get<uint32_t>(), b.hwnd);
}

TEST(Capture, ReleaseCaptureReleasesOnlyTheCallersOwnCapture) {
    TestDevice d;
    Probe a = d.launchProbe("alpha");
    Probe b = d.launchProbe("beta");
    auto tapAnywhere = [&] { return d.post("/api/tap", {{"x", 120}, {"y", 300}}); };

    // Alpha holds the pen: every tap goes to its window.
    EXPECT_EQ(d.script(a, {"setcapture|" + hex(a.hwnd)})[0], "setcapture 0x0");
    json tap = tapAnywhere();
    EXPECT_EQ(tap.value("captured", false), true) << tap.dump();
    EXPECT_EQ(tap.value("hwnd", 0u), a.hwnd) << tap.dump();

    // Beta can neither release alpha's capture nor take it for alpha's window.
    auto r = d.script(b, {"releasecapture", "setcapture|" + hex(a.hwnd)});
    EXPECT_EQ(r[1], "setcapture 0x0");  // refused: it would have given alpha's window back
    tap = tapAnywhere();
    EXPECT_EQ(tap.value("captured", false), true) << tap.dump();
    EXPECT_EQ(tap.value("hwnd", 0u), a.hwnd) << tap.dump();

    // Alpha releases its own: taps go by position again.
    EXPECT_EQ(d.script(a, {"releasecapture"})[0], "releasecapture 1");
    tap = tapAnywhere();
    EXPECT_FALSE(tap.value("captured", false)) << tap.dump();
}

}  // namespace focus_suite
