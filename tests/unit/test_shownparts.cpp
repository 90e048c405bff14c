// What of each program window shows on the screen: the window tree's
// shownClientParts, from which the device tells programs what came into
// view. Windows above cover those beneath; hidden windows cover nothing;
// the shell's windows cover but are not reported; each part is in its
// window's client coordinates.
#include <gtest/gtest.h>
#include <winuser.rh>
#include "device/wintree.h"

namespace shownparts_suite {

constexpr uint32_t kProgram = 10, kOther = 11;

// A tree whose journal records go nowhere.
struct Tree : dev::WindowTree {
    Tree() : dev::WindowTree({[](const char*, const dev::Window&) {}}) {}
};

// A frameless popup (its client area is the whole window), shown.
uint32_t popup(dev::WindowTree& t, uint32_t pid, int x, int y, int w, int h, bool shown = true) {
    proto::CreateWindowReq r;
    r.className = u"Pane";
    r.style = WS_POPUP;
    r.x = x;
    r.y = y;
    r.width = w;
    r.height = h;
    uint32_t error = 0;
    uint32_t hwnd = t.create(pid, r, error);
    EXPECT_NE(hwnd, 0u) << error;
    bool was = false;
    if (shown) t.show(hwnd, SW_SHOWNOACTIVATE, was);
    return hwnd;
}

TEST(ShownParts, WindowsAboveCoverThoseBeneathInClientCoordinates) {
    Tree t;
    uint32_t low = popup(t, kProgram, 0, 0, 100, 100);
    uint32_t high = popup(t, kOther, 50, 40, 100, 100);  // made later: above
    uint32_t hidden = popup(t, kOther, 0, 0, 30, 30, false);
    uint32_t shell = popup(t, dev::kShellPid, 0, 0, 240, 10);
    t.raise(shell);

    auto parts = t.shownClientParts();
    EXPECT_EQ(parts.count(hidden), 0u);
    EXPECT_EQ(parts.count(shell), 0u);
    ASSERT_EQ(parts.count(low), 1u);
    ASSERT_EQ(parts.count(high), 1u);
    gdi::Region wantLow(gdi::Rect{0, 10, 100, 100});
    wantLow.subtract(gdi::Rect{50, 40, 100, 100});
    EXPECT_EQ(parts.at(low), wantLow);
    EXPECT_EQ(parts.at(high), gdi::Region(gdi::Rect{0, 0, 100, 100}));

    // Moved away, the window above uncovers what it covered.
    proto::SetPosReq move;
    move.hwnd = high;
    move.x = 120;
    move.y = 40;
    move.flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    t.setPos(move);
    gdi::Region fresh = t.shownClientParts().at(low);
    fresh.subtract(parts.at(low));
    EXPECT_EQ(fresh, gdi::Region(gdi::Rect{50, 40, 100, 100}));
}

TEST(ShownParts, AWindowCoveredWholeOrOffTheTreeIsNotListed) {
    Tree t;
    uint32_t low = popup(t, kProgram, 10, 10, 20, 20);
    popup(t, kOther, 0, 0, 100, 100);
    EXPECT_EQ(t.shownClientParts().count(low), 0u);
    t.destroy({low});
    EXPECT_EQ(t.shownClientParts().count(low), 0u);
}

}  // namespace shownparts_suite
