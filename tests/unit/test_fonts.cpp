// test_fonts.cpp: faces matched and measured as Win32 measures them. The
// figures are those Wine gives for the same faces (tests/conformance/text.cpp
// writes them on both systems).
#include <gtest/gtest.h>
#include "gdi/fonts.h"

namespace fonts_suite {

using gdi::fonts::Request;

std::shared_ptr<const gdi::fonts::Face> open(std::u16string face, int height, int weight = 400) {
    auto f = gdi::fonts::face(Request{face, height, weight});
    EXPECT_TRUE(f) << "no face for the request";
    return f;
}

TEST(Fonts, StandInsAreDeclaredFacesOthersGoToFontconfig) {
    EXPECT_EQ(gdi::fonts::matchFamily(u"ＭＳ Ｐゴシック"), "IPAPGothic");
    EXPECT_EQ(gdi::fonts::matchFamily(u"ＭＳ ゴシック"), "IPAGothic");
    EXPECT_EQ(gdi::fonts::matchFamily(u"courier new"), "Liberation Mono");
    EXPECT_EQ(gdi::fonts::matchFamily(u"Times New Roman"), "Liberation Serif");
    EXPECT_EQ(gdi::fonts::matchFamily(u"DejaVu Sans Mono"), "DejaVu Sans Mono");
    // The opened face must be the one matchFamily names, not merely some face that loads.
    EXPECT_EQ(open(u"ＭＳ Ｐゴシック", -12)->familyName(), u"IPAPGothic");
    EXPECT_EQ(open(u"Courier New", -13)->familyName(), u"Liberation Mono");
    // A face nobody has still gives one (fontconfig's nearest).
    EXPECT_TRUE(open(u"No Such Face At All", -12));
}

struct MetricsCase {
    const char16_t* face;
    int height, weight;
    int tmHeight, ascent, descent, internal, external, aveChar, maxChar;
};

TEST(Fonts, MetricsAsWin32ComputesThem) {
    // Height is ascent plus descent in each row, as in 11+2=13. With height -12 the characters get
    // 12 pixels and the internal leading of 1 comes on top, giving 13; with +12 the cell itself is
    // 12, so the characters shrink to 11.
    const MetricsCase cases[] = {
        {u"ＭＳ Ｐゴシック", -12, 400, 13, 11, 2, 1, 0, 6, 17},
        {u"ＭＳ Ｐゴシック", 12, 400, 12, 10, 2, 1, 0, 5, 16},  // cell height
        {u"ＭＳ Ｐゴシック", -16, 400, 17, 14, 3, 1, 0, 7, 23},
        {u"ＭＳ Ｐゴシック", -12, 700, 13, 11, 2, 1, 0, 7, 18},  // synthetic bold: one wider
        {u"ＭＳ ゴシック", -12, 400, 13, 11, 2, 1, 0, 6, 17},
        {u"Courier New", -13, 400, 15, 11, 4, 2, 0, 8, 8},
        {u"Times New Roman", -16, 400, 17, 14, 3, 2, 1, 9, 19},
    };
    for (const MetricsCase& c : cases) {
        auto f = open(c.face, c.height, c.weight);
        const auto& m = f->metrics();
        // Names the case in any failure below, since the table's rows all run through the same
        // checks.
        SCOPED_TRACE(testing::Message() << "height " << c.height << " weight " << c.weight << " "
                                        << gdi::fonts::matchFamily(c.face));
        EXPECT_EQ(m.height, c.tmHeight);
        EXPECT_EQ(m.ascent, c.ascent);
        EXPECT_EQ(m.descent, c.descent);
        EXPECT_EQ(m.internalLeading, c.internal);
        EXPECT_EQ(m.externalLeading, c.external);
        EXPECT_EQ(m.aveCharWidth, c.aveChar);
        EXPECT_EQ(m.maxCharWidth, c.maxChar);
        EXPECT_EQ(m.weight, c.weight);
    }
}

struct ExtentCase {
    const char16_t* face;
    int height, weight;
    const char16_t* text;
    int width;
};

TEST(Fonts, ExtentsAreTheSumOfHintedAdvances) {
    // Widths add up per character: "iiii" is 4x3=12 and "WWWW" 4x11=44. Bold adds one pixel to
    // each of the 12 characters of "Hello, World", 67+12=79. In the fixed-pitch face, four
    // full-width characters of 12 and three half-width ones of 6 make 66.
    const ExtentCase cases[] = {
        {u"ＭＳ Ｐゴシック", -12, 400, u"A", 8},
        {u"ＭＳ Ｐゴシック", -12, 400, u"Hello, World", 67},
        {u"ＭＳ Ｐゴシック", -12, 400, u"iiii", 12},
        {u"ＭＳ Ｐゴシック", -12, 400, u"WWWW", 44},
        {u"ＭＳ Ｐゴシック", -12, 400, u"残り実行ﾒﾓﾘ", 63},
        {u"ＭＳ Ｐゴシック", -12, 400, u"システム情報", 68},
        {u"ＭＳ Ｐゴシック", -12, 400, u"1234567890", 80},
        {u"ＭＳ Ｐゴシック", -12, 700, u"Hello, World", 79},
        {u"ＭＳ Ｐゴシック", -16, 400, u"システム情報", 89},
        {u"ＭＳ ゴシック", -12, 400, u"Hello, World", 72},
        {u"ＭＳ ゴシック", -12, 400, u"残り実行ﾒﾓﾘ", 66},
        {u"Courier New", -13, 400, u"Hello, World", 96},
        {u"Times New Roman", -16, 400, u"Hello, World", 83},
        {u"ＭＳ Ｐゴシック", -12, 400, u"", 0},
    };
    for (const ExtentCase& c : cases) {
        auto f = open(c.face, c.height, c.weight);
        EXPECT_EQ(gdi::fonts::textWidth(*f, c.text), c.width)
            << gdi::fonts::matchFamily(c.face) << " " << c.height << " weight " << c.weight;
    }
}

TEST(Fonts, DialogBaseUnitsFromTheLatinLetters) {
    // Wine's dialogs with FONT 9, "ＭＳ Ｐゴシック" map 4 x 8 units to 7 x 13.
    auto base = gdi::fonts::baseUnits(*open(u"ＭＳ Ｐゴシック", -12));
    // This is not the average width from the metrics, which is 6 for the same face. The height
    // does equal the metrics' 13.
    EXPECT_EQ(base.cx, 7);
    EXPECT_EQ(base.cy, 13);
    base = gdi::fonts::baseUnits(*open(u"ＭＳ Ｐゴシック", -11));
    EXPECT_EQ(base.cx, 7);
    // One size down, the height shrinks while the rounded width stays at 7.
    EXPECT_EQ(base.cy, 12);
}

TEST(Fonts, GlyphsAreCoverageMasksOnTheBaseline) {
    auto f = open(u"ＭＳ Ｐゴシック", -12);
    const auto& l = f->glyph(U'l');
    ASSERT_GT(l.width, 0);
    ASSERT_GT(l.height, 0);
    // One byte per pixel, with no padding at the row ends.
    EXPECT_EQ(l.coverage.size(), size_t(l.width) * size_t(l.height));
    // An "l" stands on the baseline and rises most of the ascent.
    EXPECT_LE(l.top + l.height, 1);
    // top is negative above the baseline, so -top is the rise. With an ascent of 11 the letter
    // must reach at least 8 pixels up.
    EXPECT_GE(-l.top, f->metrics().ascent - 3);
    uint8_t darkest = 0;
    for (uint8_t c : l.coverage) darkest = std::max(darkest, c);
    EXPECT_GE(darkest, 200);
    // A space has an advance and no pixels; the same glyph comes back cached.
    const auto& space = f->glyph(U' ');
    EXPECT_GT(space.advance, 0);
    EXPECT_TRUE(space.coverage.empty() || *std::max_element(space.coverage.begin(), space.coverage.end()) == 0);
    // Comparing addresses after another glyph was loaded also shows that cached glyphs do not
    // move, so a held reference stays good while the face lives.
    EXPECT_EQ(&f->glyph(U'l'), &l);
    // Without smoothing a pixel is in or out; antialiased, the edges are grey.
    auto levels = [](const gdi::fonts::Glyph& g) {
        // Counts the pixels that are neither empty nor fully covered.
        int grey = 0;
        for (uint8_t c : g.coverage) grey += c != 0 && c != 255;
        return grey;
    };
    EXPECT_EQ(levels(f->glyph(U'o')), 0);
    Request smooth{u"ＭＳ Ｐゴシック", -12};
    smooth.antialiased = true;
    EXPECT_GT(levels(gdi::fonts::face(smooth)->glyph(U'o')), 4);
    // Synthetic bold covers more than the regular weight.
    auto bold = open(u"ＭＳ Ｐゴシック", -12, 700);
    auto ink = [](const gdi::fonts::Glyph& g) {
        long sum = 0;
        for (uint8_t c : g.coverage) sum += c;
        return sum;
    };
    // Asks for more than a quarter of extra ink, so a stray pixel cannot pass for bold.
    EXPECT_GT(ink(bold->glyph(U'H')), ink(f->glyph(U'H')) * 5 / 4);
}

TEST(Fonts, SameRequestSameFace) {
    // Both temporary pointers live until the comparison is done, so equal addresses mean one
    // shared face and unequal ones cannot come from reused memory.
    EXPECT_EQ(open(u"ＭＳ Ｐゴシック", -12).get(), open(u"ＭＳ Ｐゴシック", -12).get());
    EXPECT_NE(open(u"ＭＳ Ｐゴシック", -12).get(), open(u"ＭＳ Ｐゴシック", -13).get());
}

}  // namespace fonts_suite
