// GDI on the device: which pixels the fills, frames, edges and raster
// operations set (each case against a small picture derived by hand), a
// window DC's pixels, and the rules of GDI's objects. Shapes and blits are
// also compared with Wine's byte for byte by the conformance suite.
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include "harness.h"

using namespace devtest;

namespace gdi_suite {

namespace {

// The pictures' letters for the colours they show.
const std::map<std::string, char> kLegend = {
    {"ffffff", '.'}, {"000000", 'K'}, {"ff0000", 'R'}, {"0000ff", 'B'}, {"ff00ff", 'M'},
    {"808080", 'g'}, {"c0c0c0", 'l'}, {"00ffff", 'C'}, {"ffff00", 'Y'},
};

// The canvas as a picture, one string a row.
std::vector<std::string> picture(const std::string& rowsResult) {
    std::istringstream in(rowsResult);
    std::string word;
    in >> word;  // "rows"
    std::vector<std::string> out;
    while (in >> word) {
        std::string row;
        std::istringstream cells(word);
        std::string cell;
        while (std::getline(cells, cell, ',')) {
            auto it = kLegend.find(cell);
            row += it == kLegend.end() ? '?' : it->second;
        }
        out.push_back(row);
    }
    return out;
}

struct Case {
    const char* name;
    std::vector<std::string> commands;  // after "canvas|6|5"
    std::vector<std::string> picture;
};

const Case kCases[] = {
    {"FillRect leaves out the right column and the bottom row",
     {"fill|1|1|4|3|ff0000"},
     {"......", ".RRR..", ".RRR..", "......", "......"}},
    {"FillRect of a rectangle given right to left fills nothing", {"fill|4|3|1|1|ff0000"},
     {"......", "......", "......", "......", "......"}},
    {"FrameRect draws the border inside the rectangle", {"frame|1|1|5|4|ff0000"},
     {"......", ".RRRR.", ".R..R.", ".RRRR.", "......"}},
    {"InvertRect inverts every bit", {"fill|0|0|6|5|ff0000", "invert|0|0|2|2"},
     {"CCRRRR", "CCRRRR", "RRRRRR", "RRRRRR", "RRRRRR"}},
    {"PatBlt PATINVERT XORs the brush", {"fill|0|0|3|5|ff0000", "brush|0000ff", "patblt|1|1|4|2|5A0049"},
     {"RRR...", "RMMYY.", "RMMYY.", "RRR...", "RRR..."}},
    {"PatBlt DSTINVERT ignores the brush", {"brush|0000ff", "patblt|0|0|1|1|550009"},
     {"K.....", "......", "......", "......", "......"}},
    {"the clip: a rectangle with a hole", {"clip|1|1|5|4", "exclude|2|2|4|3", "fill|0|0|6|5|ff0000"},
     {"......", ".RRRR.", ".R..R.", ".RRRR.", "......"}},
    {"the viewport origin moves what is drawn", {"origin|2|1", "fill|0|0|2|2|ff0000", "pixel|3|3|0000ff"},
     {"......", "..RR..", "..RR..", "......", ".....B"}},
    {"FillRect takes no binary raster operation", {"rop2|6", "fill|0|0|2|1|ff0000"},
     {"RR....", "......", "......", "......", "......"}},
    {"DrawEdge sunken: shadow outside, dark inside, light on the bottom and right",
     {"edge|0|0|6|5|10|15"},
     {"ggggg.", "gKKKl.", "gK..l.", "gllll.", "......"}},
    {"DrawEdge with BF_MIDDLE fills the inside with the face", {"edge|0|0|6|5|10|2063"},
     {"ggggg.", "gKKKl.", "gKlll.", "gllll.", "......"}},
};

}  // namespace

TEST(Gdi, FillsFramesAndEdgesSetTheirPixels) {
    TestDevice d;
    Probe p = d.launchProbe("canvas");
    for (const Case& c : kCases) {
        std::vector<std::string> lines{"canvas|6|5"};
        lines.insert(lines.end(), c.commands.begin(), c.commands.end());
        lines.push_back("rows");
        auto r = d.script(p, lines);
        ASSERT_EQ(r.size(), lines.size()) << c.name;
        EXPECT_EQ(r[0], "canvas ok") << c.name;
        for (size_t i = 1; i + 1 < r.size(); ++i) EXPECT_NE(r[i].find(' '), std::string::npos) << c.name << ": " << r[i];
        EXPECT_EQ(picture(r.back()), c.picture) << c.name << ": " << ::testing::PrintToString(r);
    }
}

TEST(Gdi, DrawEdgeAdjustsTheRectangleItWasGiven) {
    TestDevice d;
    Probe p = d.launchProbe("edges");
    auto r = d.script(p, {"canvas|6|5", "edge|0|0|6|5|10|15", "edge|0|0|6|5|10|8207", "edge|0|0|6|5|4|8203"});
    EXPECT_EQ(r[1], "edge 1 0 0 6 5");
    // BF_ADJUST: two rings in from every side, then from the left, top and bottom only.
    EXPECT_EQ(r[2], "edge 1 2 2 4 3");
    EXPECT_EQ(r[3], "edge 1 1 1 6 4");
}

TEST(Gdi, AFocusRectangleDrawnTwiceIsGone) {
    TestDevice d;
    Probe p = d.launchProbe("focus");
    auto r = d.script(p, {"canvas|6|5", "focus|0|0|6|5", "rows", "focus|0|0|6|5", "rows"});
    std::vector<std::string> once = picture(r[2]);
    ASSERT_EQ(once.size(), 5u);
    // Every other pixel of the border, none inside.
    EXPECT_EQ(once[0], "K.K.K.");
    EXPECT_EQ(once[2].substr(1, 4), "....");
    EXPECT_EQ(picture(r[4]), (std::vector<std::string>{"......", "......", "......", "......", "......"}));
}

TEST(Gdi, SixteenBitPixelsKeepFiveBitsAChannel) {
    TestDevice d;
    Probe p = d.launchProbe("sixteen");
    // 12 34 56 keeps 00010, 00110, 01010: read back widened by their top bits.
    auto r = d.script(p, {"canvas|2|1|16", "fill|0|0|1|1|123456", "pixel|1|0|ff0000", "rows"});
    EXPECT_EQ(r[3], "rows 103152,ff0000");
    EXPECT_EQ(r[2], "pixel ff0000");
}

TEST(Gdi, AWindowDcDrawsIntoTheWindowsPixels) {
    TestDevice d;
    Probe p = d.launchProbe("windc");
    auto r = d.script(p, {"windc|00ff00"});
    // FillRect and ReleaseDC succeed; another DC reads the pixel back; outside
    // the client area there is none; a DC released twice is refused; a
    // window that does not exist has no DC.
    EXPECT_EQ(r[0], "windc 1 1 00ff00 1 1 0 1 1400");
}

TEST(Gdi, ObjectsFollowGdisRules) {
    TestDevice d;
    Probe p = d.launchProbe("objects");
    auto r = d.script(p, {"objects"});
    std::istringstream in(r[0]);
    std::string word;
    in >> word;
    std::vector<long long> got;
    long long v;
    while (in >> v) got.push_back(v);
    const std::vector<long long> expected = {
        1, 1, 0, 7, 1, 1, 0, 0,  // a bitmap: one DC at a time, kept while selected, then deleted once
        1, 3, 10,                // a window DC takes no bitmap; the two kinds of DC
        1, 2, 0, 1, 1, 0, 1,     // SaveDC, a selected pen kept, RestoreDC to level 1, then nothing left
        0, 1, 2, 1,              // a pen as a region, a forged handle, a region selected as the clip
        1, 0, 1,                 // DeleteDC once, not twice
    };
    EXPECT_EQ(got, expected) << r[0];
}

}  // namespace gdi_suite
