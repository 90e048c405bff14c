// Input: taps and keys reach the window under the pen and the focused one,
// presses by text, the keyboard focus and the pen capture between two
// programs (each program sees and changes only what belongs to its own
// windows).
#include <gtest/gtest.h>
#include <winerror.h>
#include <windows.h>
#include "harness.h"

using namespace devtest;

namespace input_suite {

// A tap at (30, 100) on the screen, then the keys "a" and Escape: the pen
// in client coordinates (the client area starts below the 26-pixel
// taskbar), each key down, its character and its release.
constexpr Msg kTapAndTwoKeys[] = {
    {WM_LBUTTONDOWN, posted | wparam | lparam, MK_LBUTTON, MAKELPARAM(30, 74)},
    {WM_LBUTTONUP, posted | wparam | lparam, 0, MAKELPARAM(30, 74)},
    {WM_KEYDOWN, posted | wparam | lparam, 'A', 1},
    {WM_CHAR, posted | wparam | lparam, 'a', 1},
    {WM_KEYUP, posted | wparam | lparam, 'A', 0xC0000001LL},
    {WM_KEYDOWN, posted | wparam | lparam, VK_ESCAPE, 1},
    {WM_CHAR, posted | wparam | lparam, VK_ESCAPE, 1},
    {WM_KEYUP, posted | wparam | lparam, VK_ESCAPE, 0xC0000001LL},
};

TEST(Input, TapsAndKeysReachTheWindowUnderThePenAndTheFocus) {
    TestDevice d;
    Probe p = d.launchProbe("target");
    size_t mark = d.log("target").size();
    d.post("/api/tap", {{"x", 30}, {"y", 100}});
    d.post("/api/key", {{"key", "a"}});
    d.post("/api/key", {{"key", "Escape"}});
    d.script(p, {"ticks"});
    EXPECT_MESSAGES(only(d.messages("target", mark), {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_KEYUP, WM_CHAR}),
                    kTapAndTwoKeys);
}

// Two taps by the held clock: the second, on the same window within the
// double-tap time (500 ms) and 2 pixels of the first, goes down as
// WM_LBUTTONDBLCLK to a class with CS_DBLCLKS and as WM_LBUTTONDOWN to one
// without; a third tap just after a double tap starts afresh.
TEST(Input, ASecondTapSoonAndNearIsADoubleTapForAClassThatAsksForIt) {
    struct Case {
        const char* what;
        bool dblclks;
        int after, dx, dy;
        uint32_t second, third;  // the third tap: at the first's place, at once after the second
    };
    const Case cases[] = {
        {"soon and near", true, 499, 2, -2, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN},
        {"at once, same place", true, 0, 0, 0, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN},
        {"at the double-tap time", true, 500, 0, 0, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK},
        {"3 pixels across", true, 10, 3, 0, WM_LBUTTONDOWN, WM_LBUTTONDOWN},
        {"3 pixels down", true, 10, 0, 3, WM_LBUTTONDOWN, WM_LBUTTONDOWN},
        {"a class without CS_DBLCLKS", false, 10, 0, 0, WM_LBUTTONDOWN, WM_LBUTTONDOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDevice d;
        Probe p = d.launchProbe("doubled", std::string("class=Doubled") + (c.dblclks ? " dblclks" : ""));
        d.post("/api/ticks", {{"hold", true}, {"set", 10000}});
        size_t mark = d.log("doubled").size();
        d.post("/api/tap", {{"x", 30}, {"y", 100}});
        d.post("/api/ticks", {{"advance", c.after}});
        d.post("/api/tap", {{"x", 30 + c.dx}, {"y", 100 + c.dy}});
        d.post("/api/tap", {{"x", 30}, {"y", 100}});
        d.script(p, {"ticks"});
        const Msg want[] = {
            {WM_LBUTTONDOWN, posted | lparam, 0, MAKELPARAM(30, 74)},
            {WM_LBUTTONUP, posted, 0, 0},
            {c.second, posted | wparam | lparam, MK_LBUTTON, MAKELPARAM(30 + c.dx, 74 + c.dy)},
            {WM_LBUTTONUP, posted, 0, 0},
            {c.third, posted | lparam, 0, MAKELPARAM(30, 74)},
            {WM_LBUTTONUP, posted, 0, 0},
        };
        EXPECT_MESSAGES(only(d.messages("doubled", mark), {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}), want);
    }
}

// SetDoubleClickTime changes how soon the second tap must come, for every
// program (GetDoubleClickTime answers it); 0 restores the default 500 ms.
TEST(Input, TheDoubleClickTimeIsTheDevicesAndCanBeSet) {
    TestDevice d;
    Probe p = d.launchProbe("doubled", "class=Doubled dblclks");
    EXPECT_EQ(d.script(p, {"dblclick", "dblclick|200"}), (std::vector<std::string>{"dblclick 500", "dblclick 1 200"}));
    d.post("/api/ticks", {{"hold", true}, {"set", 10000}});
    size_t mark = d.log("doubled").size();
    d.post("/api/tap", {{"x", 30}, {"y", 100}});
    d.post("/api/ticks", {{"advance", 200}});
    d.post("/api/tap", {{"x", 30}, {"y", 100}});  // too late now
    d.post("/api/ticks", {{"advance", 199}});
    d.post("/api/tap", {{"x", 30}, {"y", 100}});
    EXPECT_EQ(d.script(p, {"dblclick|0"}), std::vector<std::string>{"dblclick 1 500"});
    EXPECT_MESSAGES(only(d.messages("doubled", mark), {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
                    (std::vector<Msg>{{WM_LBUTTONDOWN, posted}, {WM_LBUTTONDOWN, posted}, {WM_LBUTTONDBLCLK, posted}}));
}

// A key that is one character beyond the Basic Multilingual Plane comes as
// its two surrogates, a WM_CHAR each and no key down or up, as Windows
// sends such a character; a half of a pair, or two characters, is no key.
constexpr Msg kOnePairOfSurrogates[] = {
    {WM_CHAR, posted | wparam | lparam, 0xD83D, 1},
    {WM_CHAR, posted | wparam | lparam, 0xDE00, 1},
    {WM_CHAR, posted | wparam | lparam, 0x65E5, 1},  // 日
};

TEST(Input, ACharacterBeyondTheBmpIsTypedAsItsSurrogates) {
    TestDevice d;
    Probe p = d.launchProbe("typed");
    size_t mark = d.log("typed").size();
    EXPECT_FALSE(d.post("/api/key", {{"key", "\xF0\x9F\x98\x80"}}).contains("error"));  // U+1F600
    EXPECT_FALSE(d.post("/api/key", {{"key", "\xE6\x97\xA5"}}).contains("error"));      // 日
    for (const char* bad : {"ab", "\xF0\x9F\x98\x80x", ""}) {
        int status = d.rawPost("/api/key", {{"key", bad}});
        EXPECT_EQ(status, 400) << "\"" << bad << "\" is no key";
    }
    d.script(p, {"ticks"});
    EXPECT_MESSAGES(only(d.messages("typed", mark), {WM_KEYDOWN, WM_KEYUP, WM_CHAR}), kOnePairOfSurrogates);
}

// A group box frames the controls over it but takes no taps: the pen
// passes to the window beneath it, the one made after it or its parent.
TEST(Input, ATapPassesThroughAGroupBoxToTheWindowBeneath) {
    TestDevice d;
    Probe p = d.launchProbe("framed");
    auto made = d.script(p, {"control|Button|" + std::to_string(BS_GROUPBOX), "child|inside"});
    ASSERT_EQ(made[0], "control 1");
    json s = d.screen();
    json box = findWindow(s, [](const json& w) { return w["class"] == "Button" && w["id"] == 100; });
    json inside = findWindow(s, [](const json& w) { return w["title"] == "inside"; });
    ASSERT_FALSE(box.is_null());
    ASSERT_FALSE(inside.is_null());
    const json& r = inside["rect"];
    json onChild = d.post("/api/tap", {{"x", r[0].get<int>() + 5}, {"y", r[1].get<int>() + 5}});
    EXPECT_EQ(onChild["hwnd"], inside["hwnd"]);
    const json& b = box["rect"];
    json inBox = d.post("/api/tap", {{"x", b[0].get<int>() + 100}, {"y", b[1].get<int>() + 100}});
    EXPECT_EQ(inBox["hwnd"].get<uint32_t>(), p.hwnd);
}

TEST(Input, PressTapsTheVisibleTextAndTheSipButtonToggles) {
    Options o;
    o.startup = true;
    TestDevice d(o);
    ASSERT_TRUE(d.waitScreen([](const json& s) {
        return !windowByTitle(s, "Count").is_null() && !windowByTitle(s, "こんにちは").is_null();
    }));
    // With the other samples closed, the notes sample's button counts taps.
    ASSERT_TRUE(d.waitScreen([](const json& s) {
        return !windowByTitle(s, "ピッカー").is_null() && !windowByTitle(s, "お絵かき").is_null();
    }));
    for (const char* title : {"こんにちは", "お絵かき", "ピッカー"}) {
        d.post(windowByTitle(d.screen(), title)["hwnd"].get<uint32_t>(), WM_CLOSE);
        ASSERT_TRUE(d.waitScreen([&](const json& s) { return windowByTitle(s, title).is_null(); })) << title;
    }
    d.post("/api/press", {{"text", "Count"}});
    d.post("/api/press", {{"text", "Count"}});
    EXPECT_TRUE(d.waitScreen([](const json& s) { return !windowByTitle(s, "Taps: 2").is_null(); }));
    json sip = windowByTitle(d.screen(), "MS_SIPBUTTON");
    ASSERT_FALSE(sip.is_null());
    auto r = sip["rect"];
    d.post("/api/tap", {{"x", r[0].get<int>() + 2}, {"y", r[1].get<int>() + 2}});
    EXPECT_TRUE(d.screen()["sip"]["on"].get<bool>());
    EXPECT_EQ(d.post("/api/press", {{"text", "nothing shows this"}}).contains("error"), true);
}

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

// The window that loses the pen is told which window took it, also when that
// is another program's: posted there, sent to the program's own windows.
constexpr Msg kCaptureTaken[] = {{WM_CAPTURECHANGED, posted | wparam, 0}};
constexpr Msg kCaptureReleased[] = {{WM_CAPTURECHANGED, sent | wparam | lparam, 0, 0}};

TEST(Capture, TheWindowThatLosesThePenIsToldWhoTookIt) {
    TestDevice d;
    Probe a = d.launchProbe("alpha");
    Probe b = d.launchProbe("beta");
    size_t markA = d.log("alpha").size(), markB = d.log("beta").size();
    EXPECT_EQ(d.script(a, {"setcapture|" + hex(a.hwnd)})[0], "setcapture 0x0");
    EXPECT_EQ(d.script(b, {"setcapture|" + hex(b.hwnd)})[0], "setcapture " + hex(a.hwnd));
    Msg told = d.waitMessage("alpha", WM_CAPTURECHANGED, 0, {}, markA);
    EXPECT_EQ(static_cast<uint32_t>(told.lParam), b.hwnd);
    EXPECT_MESSAGES(only(d.messages("alpha", markA), {WM_CAPTURECHANGED}), kCaptureTaken);
    EXPECT_EQ(d.script(b, {"releasecapture"})[0], "releasecapture 1");
    EXPECT_MESSAGES(only(d.messages("beta", markB), {WM_CAPTURECHANGED}), kCaptureReleased);
}

}  // namespace input_suite
