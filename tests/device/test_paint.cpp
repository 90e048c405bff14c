// Painting: what a window's update region holds, when WM_PAINT and
// WM_ERASEBKGND come and what BeginPaint answers (fErase, rcPaint), after
// invalidation, validation, scrolling, and when another program's window
// uncovers it.
#include <gtest/gtest.h>
#include <winuser.rh>
#include "harness.h"
#include "sequences.h"

using namespace devtest;

namespace paint_suite {

struct Case {
    std::string line;
    std::string result;
    Sequence want;
};

// Runs the cases as one script's lines, each line's result and messages
// compared with its own.
void runCases(TestDevice& d, const Probe& p, std::span<const Case> cases) {
    std::vector<std::string> lines;
    for (const Case& k : cases) lines.push_back(k.line);
    auto steps = d.steps(p, lines);
    ASSERT_EQ(steps.size(), cases.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(cases[i].line);
        EXPECT_EQ(steps[i].result, cases[i].result);
        EXPECT_MESSAGES(steps[i].messages, cases[i].want);
    }
}

// The PAINT lines the probe logged from log index `from`.
std::vector<std::string> paints(TestDevice& d, const std::string& name, size_t from) {
    std::vector<std::string> out;
    auto log = d.log(name);
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].rfind("PAINT ", 0) == 0) out.push_back(log[i]);
    return out;
}

// The probe's window leaves WM_PAINT to DefWindowProcW: it is painted once
// the queue is empty (pump), with its background erased when an
// invalidation asked; DefWindowProcW validates, so nothing comes again.
// UpdateWindow sends WM_PAINT at once; a validated window gets none.
constexpr Msg kUpdateNow[] = {kPaintSent};

TEST(Paint, InvalidationValidationAndWmPaintInOrder) {
    TestDevice d;
    Probe p = d.launchProbe("painter");
    d.script(p, {"pump"});  // its first paint, when it was shown
    const Case cases[] = {
        {"invalidate|10|20|30|40|1", "invalidate 1", SEQUENCE(kNothing)},
        {"updaterect|0", "updaterect 1 10 20 30 40", SEQUENCE(kNothing)},
        {"pump", "pump 1", SEQUENCE(kPaintedByDefault)},
        {"pump", "pump 0", SEQUENCE(kNothing)},
        {"updaterect|0", "updaterect 0 0 0 0 0", SEQUENCE(kNothing)},
        {"invalidate|0|0|50|50|1", "invalidate 1", SEQUENCE(kNothing)},
        {"validate|0|0|50|25", "validate 1", SEQUENCE(kNothing)},
        {"updaterect|0", "updaterect 1 0 25 50 50", SEQUENCE(kNothing)},
        {"validate|-", "validate 1", SEQUENCE(kNothing)},
        {"pump", "pump 0", SEQUENCE(kNothing)},
        {"invalidate|5|5|15|15|0", "invalidate 1", SEQUENCE(kNothing)},
        {"updatewindow", "updatewindow 1", SEQUENCE(kUpdateNow)},
        {"pump", "pump 0", SEQUENCE(kNothing)},
        {"updatewindow", "updatewindow 1", SEQUENCE(kNothing)},
    };
    runCases(d, p, cases);
}

// The window paints itself: BeginPaint's rcPaint is the bounds of what was
// invalidated since the last paint, and fErase says that erasing was asked
// for and not done (the probe's class has no brush, so DefWindowProcW's
// WM_ERASEBKGND erases nothing).
constexpr Msg kPaintedErasing[] = {kPaint, kErase};
constexpr Msg kPainted[] = {kPaint};

TEST(Paint, BeginPaintAnswersFEraseAndRcPaint) {
    TestDevice d;
    Probe p = d.launchProbe("self");
    d.script(p, {"paintmode|log", "validate|-"});
    json w = windowByTitle(d.screen(), "self");
    auto c = w["client"].get<std::vector<int>>();
    int cx = c[2] - c[0], cy = c[3] - c[1];
    std::string strip = std::to_string(cy - 10);
    std::string stripRect = "0 " + strip + " " + std::to_string(cx) + " " + std::to_string(cy);
    size_t from = d.log("self").size();
    const Case cases[] = {
        {"invalidate|10|20|30|40|1", "invalidate 1", SEQUENCE(kNothing)},
        {"invalidate|50|60|70|80|0", "invalidate 1", SEQUENCE(kNothing)},
        {"pump", "pump 1", SEQUENCE(kPaintedErasing)},
        {"invalidate|0|0|10|10|0", "invalidate 1", SEQUENCE(kNothing)},
        {"pump", "pump 1", SEQUENCE(kPainted)},
        // Scrolled up by 10: the strip at the bottom is what the pixels left.
        {"scroll|0|-10|6", "scroll 2 " + stripRect, SEQUENCE(kNothing)},
        {"pump", "pump 1", SEQUENCE(kPaintedErasing)},
        // Beyond the client area: nothing to paint.
        {"invalidate|-50|-50|-1|-1|1", "invalidate 1", SEQUENCE(kNothing)},
        {"pump", "pump 0", SEQUENCE(kNothing)},
    };
    runCases(d, p, cases);
    std::vector<std::string> want = {"PAINT 1 10 20 70 80", "PAINT 0 0 0 10 10", "PAINT 1 " + stripRect};
    EXPECT_EQ(paints(d, "self", from), want);
}

// WM_PAINT comes after posted messages and before WM_TIMER.
constexpr Msg kPaintBeforeTimer[] = {
    {WM_USER + 1, posted | wparam, 0},
    kPaint,
    {WM_TIMER, posted | wparam, 5},
    {WM_TIMER, posted | wparam | optional, 5},
};

TEST(Paint, WmPaintComesAfterPostedMessagesAndBeforeTimers) {
    TestDevice d;
    Probe p = d.launchProbe("order");
    d.script(p, {"paintmode|log", "pump"});
    auto steps = d.steps(p, {"settimer|5|20", "sleep|80", "invalidate|-|0", "post|" + hex(p.hwnd) + "|0x401|0|0",
                             "pump", "killtimer|5"});
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[0].result, "settimer 5");
    EXPECT_MESSAGES(steps[4].messages, kPaintBeforeTimer);
}

// Another program's window that moves away, is hidden or ends uncovers
// the window beneath, as does bringing that one forward: the device says
// which part, and it is painted, erased, in its own client coordinates.
TEST(Paint, AWindowUncoveredByAnotherProgramIsPainted) {
    TestDevice d;
    Probe below = d.launchProbe("below");
    d.script(below, {"paintmode|log", "pump"});
    json w = windowByTitle(d.screen(), "below");
    auto c = w["client"].get<std::vector<int>>();
    Probe above = d.launchProbe("above");
    ASSERT_EQ(d.script(above, {"move|20|40|100|80"})[0], "move 1");
    auto uncovered = [&](int l, int t, int r, int b) {
        return "PAINT 1 " + std::to_string(l - c[0]) + " " + std::to_string(t - c[1]) + " " + std::to_string(r - c[0]) +
               " " + std::to_string(b - c[1]);
    };

    // The move uncovered the rest of it: it hears so before the move is
    // answered, but paints when it next reads its queue, which may be
    // later. A script in it now comes behind that news and pumps the
    // paint, so it cannot fall among the paints counted below.
    d.script(below, {"pump"});
    size_t from = d.log("below").size();
    ASSERT_EQ(d.script(above, {"show|0"})[0], "show 1");
    d.waitLog("below", "PAINT", from);
    EXPECT_EQ(paints(d, "below", from), std::vector<std::string>{uncovered(20, 40, 120, 120)});

    // Shown again over it, then moved partly away: only what it left.
    d.script(above, {"show|5"});
    from = d.log("below").size();
    ASSERT_EQ(d.script(above, {"move|70|40|100|80"})[0], "move 1");
    d.waitLog("below", "PAINT", from);
    EXPECT_EQ(paints(d, "below", from), std::vector<std::string>{uncovered(20, 40, 70, 120)});

    // Brought forward from beneath it (by another program): the part that
    // was covered comes into view.
    from = d.log("below").size();
    ASSERT_EQ(d.script(above, {"foreground|" + hex(below.hwnd)})[0], "foreground 1");
    d.waitLog("below", "PAINT", from);
    EXPECT_EQ(paints(d, "below", from), std::vector<std::string>{uncovered(70, 40, 170, 120)});
    d.script(above, {"foreground|" + hex(above.hwnd)});

    // A program that ends uncovers what its window covered.
    from = d.log("below").size();
    d.post(above.hwnd, WM_CLOSE);
    d.waitExit(above.pid);
    d.waitLog("below", "PAINT", from);
    EXPECT_EQ(paints(d, "below", from), std::vector<std::string>{uncovered(70, 40, 170, 120)});
}

}  // namespace paint_suite
