// Rows of a list or tree, reported in the control's client area, moved to
// where the control is on the screen.
#include <gtest/gtest.h>
#include <climits>
#include <nlohmann/json.hpp>
#include "device/controljson.h"

namespace {

using nlohmann::json;

// The offsets are added to every edge: left and right take dx, top and bottom take dy, so {0, 18,
// 100, 36} moved by 715, 40 becomes {715, 58, 815, 76}. A sum past either end of int stops at that
// end instead of wrapping, while the edges that still fit move as usual. A rectangle that is not
// four integers in int range is dropped whole, never kept half moved.
TEST(ControlRows, MovedToTheScreenSaturatingAtTheEndsOfTheRange) {
    struct Case {
        const char* what;
        json rect;  // as the program reported it
        int dx, dy;
        json want;  // null: the row loses its rectangle
    };
    const Case cases[] = {
        {"moved by the client origin", json::array({0, 18, 100, 36}), 715, 40, json::array({715, 58, 815, 76})},
        {"the largest rectangle a program can report", json::array({INT_MAX - 5, 0, INT_MAX, INT_MAX}), 715, 40,
         json::array({INT_MAX, 40, INT_MAX, INT_MAX})},
        {"the smallest, moved up and left", json::array({INT_MIN, INT_MIN, 0, 0}), -20, -30,
         json::array({INT_MIN, INT_MIN, -20, -30})},
        {"a value past 32 bits", json::array({0, 0, 4294967296LL, 10}), 1, 1, nullptr},
        {"a huge unsigned value", json::array({0, 0, 18446744073709551615ULL, 10}), 1, 1, nullptr},
        {"not numbers", json::array({"0", 0, 10, 10}), 1, 1, nullptr},
        {"three numbers", json::array({0, 0, 10}), 1, 1, nullptr},
        {"a fraction", json::array({0.5, 0, 10, 10}), 1, 1, nullptr},
    };
    for (const Case& c : cases) {
        // Built anew for each case, because moveRows edits the state in place and takes the
        // clientRects flag out.
        json state = {{"clientRects", true}, {"items", json::array({{{"text", "row"}, {"rect", c.rect}}})}};
        dev::moveRows(state, c.dx, c.dy);
        EXPECT_FALSE(state.contains("clientRects")) << c.what;
        const json& item = state["items"][0];
        EXPECT_EQ(item["text"], "row") << c.what;
        // A refused rectangle costs the row only its rect key; the row itself and its text have to
        // stay.
        if (c.want.is_null())
            EXPECT_FALSE(item.contains("rect")) << c.what << ": " << item.dump();
        else
            EXPECT_EQ(item["rect"], c.want) << c.what;
    }
}

TEST(ControlRows, ItemsWithoutRectanglesAndOtherShapesAreLeftAlone) {
    json state = {{"clientRects", true}, {"items", json::array({json::object({{"text", "hidden row"}}), 5, "x"})}};
    json want = state;
    // The flag is the one permitted difference, so the row without a rect, the number and the
    // string must all come through unchanged.
    want.erase("clientRects");
    dev::moveRows(state, 10, 10);
    EXPECT_EQ(state, want);

    // Here items is a string, not an array: there is nothing to walk, yet the flag must still go.
    json notRows = {{"clientRects", true}, {"items", "none"}};
    dev::moveRows(notRows, 10, 10);
    EXPECT_EQ(notRows, json({{"items", "none"}}));
}

}  // namespace
