// test_textlayout.cpp: DrawText's lines. Courier New's stand-in is monospaced
// (8 pixels a character at 10 points), which makes the figures easy to check
// by hand; the proportional figures are Wine's for the same face.
#include <gtest/gtest.h>
#include "gdi/textlayout.h"

namespace textlayout_suite {

using gdi::text::LayoutOptions;
using gdi::text::Line;

const gdi::fonts::Face& courier() {
    static auto f = gdi::fonts::face({u"Courier New", -13});
    return *f;
}
const gdi::fonts::Face& pgothic() {
    static auto f = gdi::fonts::face({u"ＭＳ Ｐゴシック", -12});
    return *f;
}

std::vector<std::u16string> texts(const std::vector<Line>& lines) {
    std::vector<std::u16string> out;
    for (const Line& l : lines) out.push_back(l.text);
    return out;
}

TEST(TextLayout, WordsBreakWithTheSpacesAfterThem) {
    ASSERT_EQ(courier().advance(U'a'), 8);
    LayoutOptions o;
    o.wordBreak = true;
    o.width = 60;
    // "one two " is 64 pixels: the space after "two" does not fit either.
    auto lines = gdi::text::layout(courier(), u"one two three four five six", o);
    EXPECT_EQ(texts(lines), (std::vector<std::u16string>{u"one ", u"two ", u"three ", u"four ", u"five ", u"six"}));
    EXPECT_EQ(lines[2].width, 48);
    EXPECT_EQ(lines[5].width, 24);
    o.width = 64;
    EXPECT_EQ(texts(gdi::text::layout(courier(), u"one two three", o)),
              (std::vector<std::u16string>{u"one two ", u"three"}));
    // A word wider than the line keeps a line of its own, whole.
    o.width = 40;
    lines = gdi::text::layout(courier(), u"ab abcdefghij cd", o);
    EXPECT_EQ(texts(lines), (std::vector<std::u16string>{u"ab ", u"abcdefghij ", u"cd"}));
    EXPECT_EQ(lines[1].width, 88);
    // Wine's figure for the proportional face: three lines, the widest 57.
    o.width = 60;
    lines = gdi::text::layout(pgothic(), u"one two three four five six", o);
    ASSERT_EQ(lines.size(), 3u);
    int widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    EXPECT_EQ(widest, 57);
}

TEST(TextLayout, LineEndsAndSingleLine) {
    LayoutOptions o;
    EXPECT_EQ(texts(gdi::text::layout(courier(), u"a\nb\r\nc\rd", o)),
              (std::vector<std::u16string>{u"a", u"b", u"c", u"d"}));
    EXPECT_EQ(texts(gdi::text::layout(courier(), u"a\n\nb", o)), (std::vector<std::u16string>{u"a", u"", u"b"}));
    EXPECT_EQ(gdi::text::layout(courier(), u"", o).size(), 1u);
    o.singleLine = true;
    auto lines = gdi::text::layout(courier(), u"a\nb", o);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, u"a\nb");
}

TEST(TextLayout, PrefixesUnderlineAndTakeNoRoom) {
    LayoutOptions o;
    auto lines = gdi::text::layout(courier(), u"&File && E&xit&", o);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, u"File & Exit");
    EXPECT_EQ(lines[0].prefixed, (std::vector<int>{0, 8}));
    EXPECT_EQ(lines[0].width, 11 * 8);
    o.noPrefix = true;
    lines = gdi::text::layout(courier(), u"&File", o);
    EXPECT_EQ(lines[0].text, u"&File");
    EXPECT_TRUE(lines[0].prefixed.empty());
    // Wine: "&File" is 20 pixels in the 9-point face, 28 without prefixes.
    EXPECT_EQ(gdi::text::layout(pgothic(), u"&File", o)[0].width, 28);
    o.noPrefix = false;
    EXPECT_EQ(gdi::text::layout(pgothic(), u"&File", o)[0].width, 20);
}

TEST(TextLayout, TabsStopEveryEightAverageCharacters) {
    LayoutOptions o;
    o.expandTabs = true;
    auto lines = gdi::text::layout(courier(), u"a\tb\tc", o);
    // Stops every 64 pixels: b at 64, c at 128.
    EXPECT_EQ(lines[0].x, (std::vector<int>{0, 8, 64, 72, 128}));
    EXPECT_EQ(lines[0].width, 136);
    o.tabChars = 2;
    EXPECT_EQ(gdi::text::layout(courier(), u"abc\td", o)[0].x[4], 32);
    // Wine: "a\tb" is 55 pixels in the 9-point face.
    o.tabChars = 8;
    EXPECT_EQ(gdi::text::layout(pgothic(), u"a\tb", o)[0].width, 55);
}

TEST(TextLayout, EndEllipsisKeepsWhatFitsBeforeTheDots) {
    LayoutOptions o;
    o.singleLine = true;
    o.endEllipsis = true;
    o.width = 60;  // 4 characters and "..." make 56
    auto lines = gdi::text::layout(courier(), u"Hello, World", o);
    EXPECT_EQ(lines[0].text, u"Hell...");
    EXPECT_EQ(lines[0].width, 56);
    EXPECT_EQ(gdi::text::layout(courier(), u"Hello", o)[0].text, u"Hello");  // fits: untouched
    o.width = 10;
    EXPECT_EQ(gdi::text::layout(courier(), u"Hello", o)[0].text, u"...");
}

}  // namespace textlayout_suite
