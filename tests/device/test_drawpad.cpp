// The drawing pad sample: the pen draws while it is down, the 消去 button
// clears the pad, and WM_PAINT draws again what the pad keeps.
#include <gtest/gtest.h>
#include "harness.h"
#include "pictures.h"

using namespace devtest;

namespace drawpad_suite {

constexpr uint32_t kInk = 0x0000A0, kWhite = 0xFFFFFF, kBlack = 0x000000;

struct Pad {
    json window;  // the pad's window on the screen
    int left = 0, top = 0;
    std::string hwnd;
};

Pad startPad(TestDevice& d) {
    d.launch("\\Windows\\drawpad.exe");
    Pad pad;
    EXPECT_TRUE(d.waitScreen([&](const json& s) {
        pad.window = findWindow(s, [](const json& w) { return w["class"] == "DrawPadSample" && w["visible"] == true; });
        return !pad.window.is_null();
    }));
    if (pad.window.is_null()) return pad;
    pad.left = pad.window["rect"][0].get<int>();
    pad.top = pad.window["rect"][1].get<int>();
    pad.hwnd = hex(pad.window["hwnd"].get<uint32_t>());
    return pad;
}

// A drag from one point of the pad to another (client coordinates).
void drag(TestDevice& d, const Pad& pad, int x0, int y0, int x1, int y1) {
    d.post("/api/tap", {{"x", pad.left + x0}, {"y", pad.top + y0}, {"toX", pad.left + x1}, {"toY", pad.top + y1}});
}

// Waits until the pad's picture satisfies pred; the last picture taken.
Picture waitPicture(TestDevice& d, const Pad& pad, const std::function<bool(const Picture&)>& pred) {
    Picture pic;
    for (int i = 0; i < 100; ++i) {
        pic = shot(d, pad.hwnd);
        if (pic.width > 0 && pred(pic)) return pic;
        usleep(20000);
    }
    return pic;
}

TEST(DrawPad, ThePenDrawsAndTheButtonClears) {
    TestDevice d;
    Pad pad = startPad(d);
    ASSERT_FALSE(pad.window.is_null());
    // A level stroke and a slanted one.
    drag(d, pad, 20, 100, 180, 100);
    drag(d, pad, 20, 150, 120, 250);
    Picture drawn = waitPicture(d, pad, [](const Picture& p) {
        return p.at(100, 100) == kInk && p.at(70, 200) == kInk && p.at(100, 29) == kBlack;
    });
    EXPECT_EQ(drawn.at(100, 100), kInk) << "the level stroke";
    EXPECT_EQ(drawn.at(70, 200), kInk) << "the slanted stroke, half-way";
    EXPECT_EQ(drawn.at(100, 120), kWhite) << "beside the strokes the pad stays white";
    EXPECT_EQ(drawn.at(100, 29), kBlack) << "the line under the button row, drawn by WM_PAINT";

    // 消去: the pad is invalidated, erased white and painted again: the
    // top line comes back, the strokes do not.
    d.call("press", {{"text", "消去"}});
    // The device reads the pixels as the program draws them: wait for the
    // paint that follows the erase as well.
    Picture cleared = waitPicture(d, pad, [](const Picture& p) {
        return p.at(100, 100) == kWhite && p.at(70, 200) == kWhite && p.at(100, 29) == kBlack;
    });
    EXPECT_EQ(cleared.at(100, 100), kWhite);
    EXPECT_EQ(cleared.at(70, 200), kWhite);
    EXPECT_EQ(cleared.at(100, 29), kBlack);

    // A stroke after clearing draws again.
    drag(d, pad, 50, 60, 50, 200);
    Picture again = waitPicture(d, pad, [](const Picture& p) { return p.at(50, 120) == kInk; });
    EXPECT_EQ(again.at(50, 120), kInk);
}

// The pad redraws its strokes from what it keeps whenever it is painted:
// covered by another program's window and uncovered again, the uncovered
// part is erased white and painted, and the stroke is drawn anew.
TEST(DrawPad, AnUncoveredPadDrawsItsStrokesAgain) {
    TestDevice d;
    Pad pad = startPad(d);
    ASSERT_FALSE(pad.window.is_null());
    drag(d, pad, 30, 80, 200, 80);
    ASSERT_EQ(waitPicture(d, pad, [](const Picture& p) { return p.at(110, 80) == kInk; }).at(110, 80), kInk);
    uint32_t notes = d.launch("\\Windows\\notes.exe");
    json cover;
    ASSERT_TRUE(d.waitScreen([&](const json& s) {
        cover = findWindow(s, [&](const json& w) { return w["class"] == "NotesSample" && w["visible"] == true; });
        return !cover.is_null();
    }));
    // notes.exe goes: the pad's program is told what came into view again,
    // erases it and paints it (a report of drawn pixels after the close).
    auto drawn = [&](const json& s) {
        json w = findWindow(s, [&](const json& x) { return x["hwnd"] == pad.window["hwnd"]; });
        return w.is_null() || !w.contains("surface") ? 0 : w["surface"].value("drawn", 0);
    };
    int before = drawn(d.screen());
    d.post(cover["hwnd"].get<uint32_t>(), 0x0010 /* WM_CLOSE */);
    ASSERT_NE(d.waitExit(notes), -1);
    ASSERT_TRUE(d.waitScreen([&](const json& s) { return drawn(s) > before; })) << "no paint after the uncovering";
    Picture after = waitPicture(d, pad, [](const Picture& p) { return p.at(110, 80) == kInk && p.at(100, 29) == kBlack; });
    EXPECT_EQ(after.at(110, 80), kInk);
    EXPECT_EQ(after.at(110, 90), kWhite);
    EXPECT_EQ(after.at(100, 29), kBlack);
}

}  // namespace drawpad_suite
