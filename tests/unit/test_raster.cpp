// Which pixels the shapes set. Every expected picture is what Windows
// draws for the same call (as Wine, an independent Win32, draws it into a
// DIB section): '#' the pen, 'o' the brush, '-' a dash's gap in the
// background colour, '.' untouched. A picture's last row and column show
// the pixels a shape leaves out.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "gdi/raster.h"

namespace {

using gdi::Point;
using gdi::Rect;
using gdi::Region;
using namespace gdi::raster;

using Picture = std::vector<std::string>;

// Draws spans into a picture the size of `like`; a pixel outside it is a
// fault of its own.
void draw(Picture& pic, const Spans& spans, char c) {
    // A span covers x0 up to but not including x1, so {0, 2, 5} sets pixels 2, 3 and 4 of row 0.
    for (const Span& s : spans)
        for (int x = s.x0; x < s.x1; ++x) {
            // The width is taken from the first row, so a picture needs at least one row, and its
            // rows must be equally long.
            const bool inside = s.y >= 0 && s.y < static_cast<int>(pic.size()) && x >= 0 &&
                                x < static_cast<int>(pic[0].size());
            EXPECT_TRUE(inside) << "pixel (" << x << ", " << s.y << ") outside the picture";
            // The check above records a stray pixel and carries on; this guard then keeps it from
            // being written beyond the strings.
            if (inside) pic[static_cast<size_t>(s.y)][static_cast<size_t>(x)] = c;
        }
}

// The canvas takes its size from the expected picture, so a table row decides how much room its
// shape gets. An empty picture would make at(0) throw.
Picture blank(const Picture& like) { return Picture(like.size(), std::string(like.at(0).size(), '.')); }

// Spans as the header promises them: rows in order, each run non-empty, runs
// in a row left to right with no pixel in two of them.
void expectWellFormed(const Spans& spans, const std::string& what) {
    // Callers rely on this for pens that combine with what is already there: a pixel found in two
    // spans would be painted twice.
    for (size_t i = 0; i < spans.size(); ++i) {
        EXPECT_LT(spans[i].x0, spans[i].x1) << what << ": empty span";
        // The first span has nothing before it, and i - 1 would wrap round to a huge index.
        if (i == 0) continue;
        const Span& p = spans[i - 1];
        const Span& s = spans[i];
        // Runs in one row may touch but not overlap: after {0, 0, 4}, a span {0, 4, 6} passes and
        // {0, 3, 6} fails. A later row may start at any x.
        EXPECT_TRUE(p.y < s.y || (p.y == s.y && p.x1 <= s.x0)) << what << ": span " << i << " out of order or overlapping";
    }
}

// The newline in front puts the first row at the left margin of a failure message, so the rows of
// the two pictures line up.
std::string show(const Picture& p) {
    std::string out = "\n";
    for (const std::string& row : p) out += row + "\n";
    return out;
}

// The points are joined in the order given, and no line is added back to the first. A closed
// figure has to repeat its first point at the end, as one row does.
struct LineCase {
    const char* what;
    std::vector<Point> pts;
    Picture want;
};

// Worked through for {0, 0} to {4, 2}: at x = 0, 1, 2, 3 the line lies at y = 0, 0.5, 1, 1.5, and
// the halves go up, which gives rows 0, 0, 1, 1; x = 4 is the last point and stays out. Drawn the
// other way, the same rounding holds but (0, 0) is left out instead, so the two pictures differ at
// their ends. The line of no length has a 1 x 1 picture, so any pixel at (2, 2) would be reported
// as outside.
const LineCase kLines[] = {
    {"a shallow line: the last point is left out", {{0, 0}, {3, 1}},
     {"##..",
      "..#.",
      "...."}},
    {"half-way between two rows: the upper one", {{0, 0}, {4, 2}},
     {"##...",
      "..##.",
      "....."}},
    {"drawn the other way, half-way still goes up", {{4, 2}, {0, 0}},
     {".#....",
      "..##..",
      "....#.",
      "......"}},
    {"rising, half-way goes up", {{0, 2}, {4, 0}},
     {"...#.",
      ".##..",
      "#....",
      "....."}},
    {"a steep line, half-way: the left column", {{0, 0}, {1, 6}},
     {"#..",
      "#..",
      "#..",
      "#..",
      ".#.",
      ".#.",
      "..."}},
    {"steep and reversed, half-way: the left column", {{1, 6}, {0, 0}},
     {"...",
      "#..",
      "#..",
      "#..",
      ".#.",
      ".#.",
      ".#.",
      "..."}},
    {"steep, falling to the left", {{3, 0}, {0, 8}},
     {"...#.",
      "...#.",
      "..#..",
      "..#..",
      ".#...",
      ".#...",
      ".#...",
      "#....",
      "....."}},
    {"a long shallow line with one tie", {{0, 0}, {8, 3}},
     {"##.......",
      "..###....",
      ".....##..",
      ".......#.",
      "........."}},
    {"a line of no length draws nothing", {{2, 2}, {2, 2}},
     {"."}},
    {"a closed polyline: the shared corners once, the start drawn", {{0, 0}, {6, 0}, {6, 4}, {0, 4}, {0, 0}},
     {"#######.",
      "#.....#.",
      "#.....#.",
      "#.....#.",
      "#######.",
      "........"}},
    {"a polyline turning back", {{0, 0}, {5, 2}, {0, 4}},
     {"##.....",
      "..##...",
      "....##.",
      "..##...",
      ".#.....",
      "......."}},
};

// Runs the table with the default arguments, that is without a dash style or a list for gaps. The
// order of the spans is checked apart from the picture, because a pixel set twice looks the same
// there as one set once.
TEST(RasterThinLine, SetsWhatWindowsSets) {
    for (const LineCase& c : kLines) {
        const Spans spans = thinPolyline(c.pts.data(), c.pts.size());
        expectWellFormed(spans, c.what);
        Picture got = blank(c.want);
        draw(got, spans, '#');
        EXPECT_EQ(show(got), show(c.want)) << c.what;
    }
}

// As for the plain lines, with a dash style added. The picture shows both results of one call: '#'
// for the spans returned and '-' for those put in the gap list.
struct DashCase {
    const char* what;
    Dash dash;
    std::vector<Point> pts;
    Picture want;
};

// The counting goes on from one segment to the next. In the first corner row, the 10 pixels of the
// top segment and the 8 that start at the corner make 18 on, so the gap fills rows 8 to 13 and the
// next dash starts at row 14. On the slope from {0, 0} to {40, 10} the count follows x: 0 to 17
// are on and 18 to 23 off, whatever row they fall in.
const DashCase kDashes[] = {
    {"a dash: 18 on, 6 off, the gap in the background colour", Dash::Dash, {{0, 0}, {40, 0}},
     {"##################------################.",
      "........................................."}},
    {"a dot: 3 on, 3 off", Dash::Dot, {{0, 0}, {20, 0}},
     {"###---###---###---##.",
      "....................."}},
    {"the pattern runs on across a corner", Dash::Dash, {{0, 0}, {10, 0}, {10, 20}},
     {"###########.",
      "..........#.",
      "..........#.",
      "..........#.",
      "..........#.",
      "..........#.",
      "..........#.",
      "..........#.",
      "..........-.",
      "..........-.",
      "..........-.",
      "..........-.",
      "..........-.",
      "..........-.",
      "..........#.",
      "..........#.",
      "..........#.",
      "..........#.",
      "..........#.",
      "..........#.",
      "............"}},
    {"dots across a corner", Dash::Dot, {{0, 0}, {5, 0}, {5, 6}},
     {"###---.",
      ".....#.",
      ".....#.",
      ".....#.",
      ".....-.",
      ".....-.",
      "......."}},
    {"dashes count pixels along the longer axis", Dash::Dash, {{0, 0}, {40, 10}},
     {"###......................................",
      "...####..................................",
      ".......####..............................",
      "...........####..........................",
      "...............###-......................",
      "...................----..................",
      ".......................-###..............",
      "...........................####..........",
      "...............................####......",
      "...................................####..",
      ".......................................#.",
      "........................................."}},
};

TEST(RasterThinLine, DashesAndTheirGaps) {
    for (const DashCase& c : kDashes) {
        Spans gaps;
        const Spans on = thinPolyline(c.pts.data(), c.pts.size(), c.dash, &gaps);
        expectWellFormed(on, c.what);
        expectWellFormed(gaps, c.what);
        Picture got = blank(c.want);
        // Gaps are drawn first, so a pixel found in both lists would show as '#' and hide the
        // mistake. The intersection below is what catches it.
        draw(got, gaps, '-');
        draw(got, on, '#');
        EXPECT_EQ(show(got), show(c.want)) << c.what;
        // A dashed line covers the solid line's pixels exactly, dashes and
        // gaps apart.
        Region all = toRegion(on);
        // Together the two lists must give the solid line: a pixel missing from both, or one
        // beyond the line, makes the regions differ.
        all.unite(toRegion(gaps));
        EXPECT_EQ(all, toRegion(thinPolyline(c.pts.data(), c.pts.size()))) << c.what;
        Region both = toRegion(on);
        both.intersect(toRegion(gaps));
        EXPECT_TRUE(both.empty()) << c.what;
    }
}

TEST(RasterThinLine, SolidLineHasNoGaps) {
    const Point pts[] = {{0, 0}, {9, 4}};
    // The list starts with a span in it on purpose: a solid line has to empty it, not just add
    // nothing, or a caller that reuses the list would paint old gaps.
    Spans gaps{{0, 0, 1}};
    thinPolyline(pts, 2, Dash::Solid, &gaps);
    EXPECT_TRUE(gaps.empty());
}

TEST(RasterThinLine, CrossingPolylineSetsEachPixelOnce) {
    // An X drawn as one polyline: the crossing pixel belongs to both strokes
    // but appears in one span only, so an XOR pen does not erase it.
    const Point pts[] = {{0, 0}, {6, 6}, {6, 0}, {0, 6}};
    // No picture here, since it could not show a pixel set twice. The check for overlapping runs
    // does the work.
    const Spans spans = thinPolyline(pts, 4);
    expectWellFormed(spans, "X");
    // The first and third strokes meet at (3, 3). The pixel must be there once, and not have been
    // cancelled out by its second visit.
    EXPECT_TRUE(toRegion(spans).contains(3, 3));
}

// With closed set, the last point is joined to the first without being repeated in the list. That
// differs from the thin lines, where the list itself has to come back to its start.
struct WideCase {
    const char* what;
    int width;
    bool closed;
    std::vector<Point> pts;
    Picture want;
};

// An odd width reaches equally far both ways, and an even one reaches a pixel further up and left.
// Width 4 at (3, 3) covers columns 1 to 4, so the line to (15, 3) runs from 1 to 16. Width 8 at
// (10, 10) covers 6 to 13. Unlike a thin line, the last point is drawn with the pen's full
// footprint, and two equal points still leave one footprint instead of nothing.
const WideCase kWide[] = {
    {"width 3: round ends one pixel beyond the points", 3, false, {{2, 2}, {12, 2}},
     {"...............",
      "..###########..",
      ".#############.",
      "..###########..",
      "..............."}},
    {"width 4: the extra row and column go up and left", 4, false, {{3, 3}, {15, 3}},
     {"..................",
      "..##############..",
      ".################.",
      ".################.",
      "..##############..",
      ".................."}},
    {"a single point: the pen's round footprint", 3, false, {{4, 4}, {4, 4}},
     {".......",
      ".......",
      ".......",
      "....#..",
      "...###.",
      "....#..",
      "......."}},
    {"width 5 footprint", 5, false, {{6, 6}, {6, 6}},
     {"..........",
      "..........",
      "..........",
      "..........",
      ".....###..",
      "....#####.",
      "....#####.",
      "....#####.",
      ".....###..",
      ".........."}},
    {"width 8 footprint", 8, false, {{10, 10}, {10, 10}},
     {"...............",
      "...............",
      "...............",
      "...............",
      "...............",
      "...............",
      "........####...",
      ".......######..",
      "......########.",
      "......########.",
      "......########.",
      "......########.",
      ".......######..",
      "........####...",
      "..............."}},
    {"a corner joined round", 3, false, {{2, 2}, {10, 2}, {10, 10}},
     {".............",
      "..#########..",
      ".###########.",
      "..##########.",
      ".........###.",
      ".........###.",
      ".........###.",
      ".........###.",
      ".........###.",
      ".........###.",
      ".........###.",
      "..........#..",
      "............."}},
    {"width 6 with a corner", 6, false, {{5, 5}, {20, 5}, {20, 15}},
     {"........................",
      "........................",
      "....#################...",
      "...###################..",
      "..#####################.",
      "..#####################.",
      "...####################.",
      "....###################.",
      ".................######.",
      ".................######.",
      ".................######.",
      ".................######.",
      ".................######.",
      ".................######.",
      ".................######.",
      ".................######.",
      "..................####..",
      "...................##...",
      "........................"}},
    {"a slanted line of width 5", 5, false, {{4, 4}, {20, 10}},
     {"........................",
      "........................",
      "...#####................",
      "..#########.............",
      "..###########...........",
      "..##############........",
      "...################.....",
      "......###############...",
      ".........#############..",
      "...........############.",
      "..............#########.",
      ".................######.",
      "...................###..",
      "........................"}},
    {"a vertical line of width 4", 4, false, {{3, 3}, {3, 15}},
     {"......",
      "..##..",
      ".####.",
      ".####.",
      ".####.",
      ".####.",
      ".####.",
      ".####.",
      ".####.",
      ".####.",
      ".####.",
      ".####.",
      ".####.",
      ".####.",
      ".####.",
      ".####.",
      "..##..",
      "......"}},
    {"closed: the last point joined to the first", 3, true, {{2, 2}, {12, 2}, {12, 10}},
     {"...............",
      "..###########..",
      ".#############.",
      ".#############.",
      "...#####...###.",
      "....######.###.",
      ".....#########.",
      "......########.",
      "........######.",
      ".........#####.",
      "..........####.",
      "............#..",
      "..............."}},
};

TEST(RasterWideLine, RoundEndsAndJoins) {
    for (const WideCase& c : kWide) {
        const Spans spans = widePolyline(c.pts.data(), c.pts.size(), c.width, c.closed);
        // Segments and round joins cover one another near the corners, so they must have been
        // merged into single runs before they are returned.
        expectWellFormed(spans, c.what);
        Picture got = blank(c.want);
        draw(got, spans, '#');
        EXPECT_EQ(show(got), show(c.want)) << c.what;
    }
}

TEST(RasterWideLine, DirectionDoesNotMatter) {
    // Two shallow lines leaning opposite ways, a steep one and one at exactly 45 degrees, so that
    // both choices of the longer axis and the tie between them are covered.
    const std::vector<std::vector<Point>> lines = {{{4, 4}, {20, 10}}, {{20, 4}, {4, 10}}, {{4, 4}, {10, 20}}, {{5, 5}, {25, 25}}};
    // Even widths are the harder ones: their extra row and column must stay up and left on the
    // screen and not change sides when the line is drawn backwards.
    for (int width : {2, 3, 4, 5, 6})
        for (std::vector<Point> l : lines) {
            const Spans there = widePolyline(l.data(), 2, width, false);
            // l is the loop's own copy, so the swap does not disturb the lines used for the next
            // width.
            std::swap(l[0], l[1]);
            // Compares the spans themselves. This can hold for wide lines because both ends are
            // drawn; a thin line leaves out its last point and so depends on direction.
            EXPECT_EQ(there, widePolyline(l.data(), 2, width, false)) << "width " << width;
        }
}

// winding false fills where an odd number of edges has been crossed; true fills where the turns
// around a pixel do not add up to zero. The last point is joined to the first, so the triangles
// list three points.
struct PolygonCase {
    const char* what;
    bool winding;
    std::vector<Point> pts;
    Picture want;
};

// A row is filled from its left edge up to but not including its right edge. In the triangle
// pointing right, the edge lies at x = 2y: row 0 is empty, row 1 holds pixels 0 and 1, and row 4
// holds eight. In the one pointing up, row 1 runs from 3.5 to 4.5, so just pixel 4 is in. For the
// nested squares under winding, the inner one that goes down first runs against the outer one, and
// 1 - 1 = 0 leaves a hole; the one that goes right first adds up to 2 and is filled.
const PolygonCase kPolygons[] = {
    {"a rectangle: the right and bottom edges out", false, {{0, 0}, {6, 0}, {6, 4}, {0, 4}},
     {"oooooo.",
      "oooooo.",
      "oooooo.",
      "oooooo.",
      "......."}},
    {"a triangle pointing right: the apex row empty", false, {{0, 0}, {8, 4}, {0, 8}},
     {".........",
      "oo.......",
      "oooo.....",
      "oooooo...",
      "oooooooo.",
      "oooooo...",
      "oooo.....",
      "oo.......",
      "........."}},
    {"a triangle pointing up: edge pixels by their left side", false, {{4, 0}, {8, 8}, {0, 8}},
     {".........",
      "....o....",
      "...oo....",
      "...ooo...",
      "..oooo...",
      "..ooooo..",
      ".oooooo..",
      ".ooooooo.",
      "........."}},
    {"slanted edges: a pixel is in when it lies right of the left edge", false, {{0, 0}, {10, 3}, {3, 10}},
     {"...........",
      ".ooo.......",
      ".oooooo....",
      ".ooooooooo.",
      "..ooooooo..",
      "..oooooo...",
      "..ooooo....",
      "...ooo.....",
      "...oo......",
      "...o.......",
      "..........."}},
    {"a star, alternate: the middle is out", false, {{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}},
     {".....................",
      "..........o..........",
      "..........o..........",
      "..........o..........",
      ".........ooo.........",
      ".........ooo.........",
      ".........ooo.........",
      "oooooooo.....ooooooo.",
      "..oooooo.....oooooo..",
      "...ooooo.....ooooo...",
      "....ooo......oooo....",
      ".....oo.......oo.....",
      ".....................",
      ".......o.....o.......",
      "......ooo...ooo......",
      "......oooo.oooo......",
      "......ooo...ooo......",
      ".....ooo.....ooo.....",
      ".....oo.......oo.....",
      ".....o.........o.....",
      "....................."}},
    {"the same star, winding: the middle is in", true, {{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}},
     {".....................",
      "..........o..........",
      "..........o..........",
      "..........o..........",
      ".........ooo.........",
      ".........ooo.........",
      ".........ooo.........",
      "oooooooooooooooooooo.",
      "..ooooooooooooooooo..",
      "...ooooooooooooooo...",
      "....ooooooooooooo....",
      ".....ooooooooooo.....",
      ".......ooooooo.......",
      ".......ooooooo.......",
      "......ooooooooo......",
      "......ooooooooo......",
      "......ooo...ooo......",
      ".....ooo.....ooo.....",
      ".....oo.......oo.....",
      ".....o.........o.....",
      "....................."}},
    {"a square in a square, alternate: a hole", false, {{0, 0}, {12, 0}, {12, 12}, {0, 12}, {0, 0}, {3, 3}, {3, 9}, {9, 9}, {9, 3}, {3, 3}},
     {"oooooooooooo.",
      "oooooooooooo.",
      "oooooooooooo.",
      "ooo......ooo.",
      "ooo......ooo.",
      "ooo......ooo.",
      "ooo......ooo.",
      "ooo......ooo.",
      "ooo......ooo.",
      "oooooooooooo.",
      "oooooooooooo.",
      "oooooooooooo.",
      "............."}},
    {"the inner square the same way round, winding: still a hole", true, {{0, 0}, {12, 0}, {12, 12}, {0, 12}, {0, 0}, {3, 3}, {3, 9}, {9, 9}, {9, 3}, {3, 3}},
     {"oooooooooooo.",
      "oooooooooooo.",
      "oooooooooooo.",
      "ooo......ooo.",
      "ooo......ooo.",
      "ooo......ooo.",
      "ooo......ooo.",
      "ooo......ooo.",
      "ooo......ooo.",
      "oooooooooooo.",
      "oooooooooooo.",
      "oooooooooooo.",
      "............."}},
    {"the inner square the other way round, winding: no hole", true, {{0, 0}, {12, 0}, {12, 12}, {0, 12}, {0, 0}, {3, 3}, {9, 3}, {9, 9}, {3, 9}, {3, 3}},
     {"oooooooooooo.",
      "oooooooooooo.",
      "oooooooooooo.",
      "oooooooooooo.",
      "oooooooooooo.",
      "oooooooooooo.",
      "oooooooooooo.",
      "oooooooooooo.",
      "oooooooooooo.",
      "oooooooooooo.",
      "oooooooooooo.",
      "oooooooooooo.",
      "............."}},
    {"a triangle", false, {{1, 1}, {9, 1}, {5, 9}},
     {"..........",
      ".oooooooo.",
      "..ooooooo.",
      "..oooooo..",
      "...ooooo..",
      "...oooo...",
      "....ooo...",
      "....oo....",
      ".....o....",
      ".........."}},
};

// The same star and the same nested squares appear under both modes, so a mode that was ignored or
// swapped would fail one row of the pair.
TEST(RasterPolygon, FillsByTheMode) {
    for (const PolygonCase& c : kPolygons) {
        const Spans spans = polygonFill(c.pts.data(), c.pts.size(), c.winding);
        expectWellFormed(spans, c.what);
        Picture got = blank(c.want);
        draw(got, spans, 'o');
        EXPECT_EQ(show(got), show(c.want)) << c.what;
    }
}

TEST(RasterPolygon, TooFewPointsFillNothing) {
    // Two points enclose no area. The second call passes a count of 0 with a valid pointer, so it
    // tests the count and not a null list.
    const Point pts[] = {{0, 0}, {5, 5}};
    EXPECT_TRUE(polygonFill(pts, 2, false).empty());
    EXPECT_TRUE(polygonFill(pts, 0, true).empty());
}

// Holds the finished shape and not the arguments, so rectangles, ellipses and round rectangles
// with different parameters can share one table and one loop.
struct ShapeCase {
    const char* what;
    Shape shape;
    Picture want;
};

TEST(RasterShape, PenAndInside) {
    // The table is local, so the shapes are computed when the test runs. For the bounds {1, 1, 6,
    // 5}, the pen takes columns 1 to 5 and rows 1 to 4, and the inside columns 2 to 4 and rows 2
    // to 3. With pen 0 a rectangle fills one column and one row less than its bounds, columns 1 to
    // 4 and rows 1 to 3, while ellipses and round rectangles fill the outline's pixels as well.
    // Width 2 adds a pixel up and left of the outline, so the same left edge at 1 starts at 0.
    const ShapeCase cases[] = {
    {"the pen inside the bounds, right and bottom edges out", rectangle({1, 1, 6, 5}, 1),
     {".......",
      ".#####.",
      ".#ooo#.",
      ".#ooo#.",
      ".#####.",
      "......."}},
    {"corners given the other way round", rectangle({6, 5, 1, 1}, 1),
     {".......",
      ".#####.",
      ".#ooo#.",
      ".#ooo#.",
      ".#####.",
      "......."}},
    {"no pen: the fill leaves out the right and bottom pixels too", rectangle({1, 1, 6, 5}, 0),
     {"......",
      ".oooo.",
      ".oooo.",
      ".oooo.",
      "......"}},
    {"a 2 x 2 rectangle is all pen", rectangle({1, 1, 3, 3}, 1),
     {"....",
      ".##.",
      ".##.",
      "...."}},
    {"width 2: the pen centred on the one-pixel outline, up and left", rectangle({1, 1, 10, 8}, 2),
     {"##########.",
      "##########.",
      "##oooooo##.",
      "##oooooo##.",
      "##oooooo##.",
      "##oooooo##.",
      "##########.",
      "##########.",
      "..........."}},
    {"width 3: round corners outside the bounds", rectangle({1, 1, 10, 8}, 3),
     {".#########..",
      "###########.",
      "###########.",
      "###ooooo###.",
      "###ooooo###.",
      "###ooooo###.",
      "###########.",
      "###########.",
      ".#########..",
      "............"}},
    {"width 3 on a small rectangle: no inside", rectangle({1, 1, 4, 4}, 3),
     {".###..",
      "#####.",
      "#####.",
      "#####.",
      ".###..",
      "......"}},
    {"one pixel wide: a line", rectangle({1, 1, 2, 4}, 1),
     {"...",
      ".#.",
      ".#.",
      ".#.",
      "..."}},
    {"an 8 x 6 ellipse", ellipse({0, 0, 8, 6}, 1),
     {"..####...",
      ".#oooo#..",
      "#oooooo#.",
      "#oooooo#.",
      ".#oooo#..",
      "..####...",
      "........."}},
    {"no pen: the outline's pixels filled too", ellipse({0, 0, 8, 6}, 0),
     {"..oooo...",
      ".oooooo..",
      "oooooooo.",
      "oooooooo.",
      ".oooooo..",
      "..oooo...",
      "........."}},
    {"a 10 x 10 circle", ellipse({0, 0, 10, 10}, 1),
     {"...####....",
      "..#oooo#...",
      ".#oooooo#..",
      "#oooooooo#.",
      "#oooooooo#.",
      "#oooooooo#.",
      "#oooooooo#.",
      ".#oooooo#..",
      "..#oooo#...",
      "...####....",
      "..........."}},
    {"an 11 x 11 circle", ellipse({0, 0, 11, 11}, 1),
     {"...#####....",
      "..#ooooo#...",
      ".#ooooooo#..",
      "#ooooooooo#.",
      "#ooooooooo#.",
      "#ooooooooo#.",
      "#ooooooooo#.",
      "#ooooooooo#.",
      ".#ooooooo#..",
      "..#ooooo#...",
      "...#####....",
      "............"}},
    {"a 5 x 5 circle", ellipse({0, 0, 5, 5}, 1),
     {".###..",
      "#ooo#.",
      "#ooo#.",
      "#ooo#.",
      ".###..",
      "......"}},
    {"a 3 x 3 circle is a plus", ellipse({0, 0, 3, 3}, 1),
     {".#..",
      "#o#.",
      ".#..",
      "...."}},
    {"a 2 x 2 circle is a square", ellipse({0, 0, 2, 2}, 1),
     {"##.",
      "##.",
      "..."}},
    {"one pixel wide: a line", ellipse({0, 0, 1, 8}, 1),
     {"#.",
      "#.",
      "#.",
      "#.",
      "#.",
      "#.",
      "#.",
      "#.",
      ".."}},
    {"a flat ellipse: two outline pixels on its middle rows", ellipse({0, 0, 9, 4}, 1),
     {"..#####...",
      "##ooooo##.",
      "##ooooo##.",
      "..#####...",
      ".........."}},
    {"a 4 x 4 circle", ellipse({0, 0, 4, 4}, 1),
     {".##..",
      "#oo#.",
      "#oo#.",
      ".##..",
      "....."}},
    {"a 30 x 30 circle", ellipse({0, 0, 30, 30}, 1),
     {"...........########............",
      ".........##oooooooo##..........",
      ".......##oooooooooooo##........",
      "......#oooooooooooooooo#.......",
      ".....#oooooooooooooooooo#......",
      "....#oooooooooooooooooooo#.....",
      "...#oooooooooooooooooooooo#....",
      "..#oooooooooooooooooooooooo#...",
      "..#oooooooooooooooooooooooo#...",
      ".#oooooooooooooooooooooooooo#..",
      ".#oooooooooooooooooooooooooo#..",
      "#oooooooooooooooooooooooooooo#.",
      "#oooooooooooooooooooooooooooo#.",
      "#oooooooooooooooooooooooooooo#.",
      "#oooooooooooooooooooooooooooo#.",
      "#oooooooooooooooooooooooooooo#.",
      "#oooooooooooooooooooooooooooo#.",
      "#oooooooooooooooooooooooooooo#.",
      "#oooooooooooooooooooooooooooo#.",
      ".#oooooooooooooooooooooooooo#..",
      ".#oooooooooooooooooooooooooo#..",
      "..#oooooooooooooooooooooooo#...",
      "..#oooooooooooooooooooooooo#...",
      "...#oooooooooooooooooooooo#....",
      "....#oooooooooooooooooooo#.....",
      ".....#oooooooooooooooooo#......",
      "......#oooooooooooooooo#.......",
      ".......##oooooooooooo##........",
      ".........##oooooooo##..........",
      "...........########............",
      "..............................."}},
    {"a 10 x 10 circle without a pen", ellipse({0, 0, 10, 10}, 0),
     {"...oooo....",
      "..oooooo...",
      ".oooooooo..",
      "oooooooooo.",
      "oooooooooo.",
      "oooooooooo.",
      "oooooooooo.",
      ".oooooooo..",
      "..oooooo...",
      "...oooo....",
      "..........."}},
    {"a 7 x 7 circle without a pen", ellipse({0, 0, 7, 7}, 0),
     {"..ooo...",
      ".ooooo..",
      "ooooooo.",
      "ooooooo.",
      "ooooooo.",
      ".ooooo..",
      "..ooo...",
      "........"}},
    {"an 8 x 8 circle without a pen: rows near 45 degrees", ellipse({0, 0, 8, 8}, 0),
     {"..oooo...",
      ".oooooo..",
      "oooooooo.",
      "oooooooo.",
      "oooooooo.",
      "oooooooo.",
      ".oooooo..",
      "..oooo...",
      "........."}},
    {"6 x 6 corners", roundRect({0, 0, 16, 12}, 6, 6, 1),
     {"..############...",
      ".#oooooooooooo#..",
      "#oooooooooooooo#.",
      "#oooooooooooooo#.",
      "#oooooooooooooo#.",
      "#oooooooooooooo#.",
      "#oooooooooooooo#.",
      "#oooooooooooooo#.",
      "#oooooooooooooo#.",
      "#oooooooooooooo#.",
      ".#oooooooooooo#..",
      "..############...",
      "................."}},
    {"6 x 6 corners without a pen", roundRect({0, 0, 16, 12}, 6, 6, 0),
     {"..oooooooooooo...",
      ".oooooooooooooo..",
      "oooooooooooooooo.",
      "oooooooooooooooo.",
      "oooooooooooooooo.",
      "oooooooooooooooo.",
      "oooooooooooooooo.",
      "oooooooooooooooo.",
      "oooooooooooooooo.",
      "oooooooooooooooo.",
      ".oooooooooooooo..",
      "..oooooooooooo...",
      "................."}},
    {"9 x 7 corners", roundRect({0, 0, 24, 18}, 9, 7, 1),
     {"..####################...",
      ".#oooooooooooooooooooo#..",
      "#oooooooooooooooooooooo#.",
      "#oooooooooooooooooooooo#.",
      "#oooooooooooooooooooooo#.",
      "#oooooooooooooooooooooo#.",
      "#oooooooooooooooooooooo#.",
      "#oooooooooooooooooooooo#.",
      "#oooooooooooooooooooooo#.",
      "#oooooooooooooooooooooo#.",
      "#oooooooooooooooooooooo#.",
      "#oooooooooooooooooooooo#.",
      "#oooooooooooooooooooooo#.",
      "#oooooooooooooooooooooo#.",
      "#oooooooooooooooooooooo#.",
      "#oooooooooooooooooooooo#.",
      ".#oooooooooooooooooooo#..",
      "..####################...",
      "........................."}},
    {"no corners: a rectangle", roundRect({0, 0, 12, 10}, 0, 0, 1),
     {"############.",
      "#oooooooooo#.",
      "#oooooooooo#.",
      "#oooooooooo#.",
      "#oooooooooo#.",
      "#oooooooooo#.",
      "#oooooooooo#.",
      "#oooooooooo#.",
      "#oooooooooo#.",
      "############.",
      "............."}},
    {"2 x 2 corners: square", roundRect({0, 0, 12, 10}, 2, 2, 1),
     {"############.",
      "#oooooooooo#.",
      "#oooooooooo#.",
      "#oooooooooo#.",
      "#oooooooooo#.",
      "#oooooooooo#.",
      "#oooooooooo#.",
      "#oooooooooo#.",
      "#oooooooooo#.",
      "############.",
      "............."}},
    };
    for (const ShapeCase& c : cases) {
        expectWellFormed(c.shape.outline, c.what);
        expectWellFormed(c.shape.interior, c.what);
        // The two parts must be disjoint, since they are painted with different tools and a shared
        // pixel would get both. The picture cannot show this, because '#' is drawn over 'o'.
        Region both = toRegion(c.shape.outline);
        both.intersect(toRegion(c.shape.interior));
        EXPECT_TRUE(both.empty()) << c.what << ": a pixel both pen and inside";
        Picture got = blank(c.want);
        // Both parts go into one picture, so a pixel that neither of them covers stays '.' and
        // shows up as a hole between pen and inside.
        draw(got, c.shape.interior, 'o');
        draw(got, c.shape.outline, '#');
        EXPECT_EQ(show(got), show(c.want)) << c.what;
    }
}

TEST(RasterShape, EmptyBoundsDrawNothing) {
    // One rectangle has no width and the other no height, so a test of just one side would let the
    // other through.
    for (const Rect& r : {Rect{3, 3, 3, 9}, Rect{3, 3, 9, 3}}) {
        // Pen 3 matters most here: a wide pen run along an outline of no size would still leave
        // its round footprint, yet nothing may be drawn. Pen 0 covers the path that has no outline
        // at all.
        for (int pen : {0, 1, 3}) {
            for (const Shape& s : {rectangle(r, pen), ellipse(r, pen), roundRect(r, 4, 4, pen)}) {
                EXPECT_TRUE(s.outline.empty());
                EXPECT_TRUE(s.interior.empty());
            }
        }
    }
}

TEST(RasterRegion, SpansRoundTrip) {
    // Placed away from the origin and with different sides, 38 by 22, so that mixed-up axes or a
    // lost offset would change the spans.
    const Shape e = ellipse({2, 3, 40, 25}, 1);
    // The outline has two separate runs in many rows and the interior has one, and the empty list
    // must come back empty.
    for (const Spans& spans : {e.outline, e.interior, Spans{}}) {
        const Region r = toRegion(spans);
        // Equality holds because these spans are in order with no two touching in a row; touching
        // runs would come back as one, as the next test shows.
        EXPECT_EQ(fromRegion(r), spans);
        // The region holds exactly the spans' pixels.
        int count = 0;
        for (const Span& s : spans) count += s.x1 - s.x0;
        int inRegion = 0;
        // Adding up areas counts pixels correctly only while the region's rectangles do not
        // overlap, so the comparison below checks that as well.
        for (const Rect& rc : r.rects()) inRegion += rc.width() * rc.height();
        EXPECT_EQ(inRegion, count);
    }
}

// A region may hold rectangles several rows high, while spans are one row each, so the bands have
// to be cut into rows and then joined sideways.
TEST(RasterRegion, FromRegionMergesBandsIntoRows) {
    Region r({0, 0, 4, 2});
    r.unite(Rect{4, 1, 6, 3});
    // Row 0 has just the first rectangle, 0 to 4. In row 1 both are present and touch at x = 4, so
    // they become one run from 0 to 6. Row 2 has just the second, 4 to 6.
    const Spans want = {{0, 0, 4}, {1, 0, 6}, {2, 4, 6}};
    EXPECT_EQ(fromRegion(r), want);
}

}  // namespace
