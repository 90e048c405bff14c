// Case folds of names: the ASCII folds stop exactly at the letters, and the
// name fold adds the Latin-1 and full-width capitals but nothing around them.
#include <gtest/gtest.h>
#include <string>
#include "common/casefold.h"

namespace {

TEST(CaseFold, AsciiFoldsTouchOnlyTheLetters) {
    struct Case {
        char16_t c, upper, lower;
    };
    const Case cases[] = {
        {u'@', u'@', u'@'}, {u'A', u'A', u'a'}, {u'Z', u'Z', u'z'}, {u'[', u'[', u'['},
        {u'`', u'`', u'`'}, {u'a', u'A', u'a'}, {u'z', u'Z', u'z'}, {u'{', u'{', u'{'},
        {u'0', u'0', u'0'}, {0xC0, 0xC0, 0xC0}, {0xE0, 0xE0, 0xE0}, {0xFF21, 0xFF21, 0xFF21},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.c));
        EXPECT_EQ(ce::asciiUpper(k.c), k.upper);
        EXPECT_EQ(ce::asciiLower(k.c), k.lower);
        if (k.c < 0x80) {
            EXPECT_EQ(ce::asciiUpper(static_cast<char>(k.c)), static_cast<char>(k.upper));
            EXPECT_EQ(ce::asciiLower(static_cast<char>(k.c)), static_cast<char>(k.lower));
        }
    }
    // Bytes of UTF-8 sequences (negative chars) pass through.
    EXPECT_EQ(ce::asciiUpper('\xC3'), '\xC3');
    EXPECT_EQ(ce::asciiLowered(std::string("Ab\xC3\x89z")), "ab\xC3\x89z");
}

TEST(CaseFold, NameFoldCoversLatin1AndFullWidthCapitalsOnly) {
    struct Case {
        char16_t c, folded;
    };
    const Case cases[] = {
        {u'A', u'a'},     {u'[', u'['},     {0xBF, 0xBF},     {0xC0, 0xE0},      // À
        {0xD6, 0xF6},     {0xD7, 0xD7},     {0xD8, 0xF8},     {0xDE, 0xFE},      // × stays, Þ
        {0xDF, 0xDF},     {0xE0, 0xE0},     {0xFF20, 0xFF20}, {0xFF21, 0xFF41},  // ß, ＠, Ａ
        {0xFF3A, 0xFF5A}, {0xFF3B, 0xFF3B}, {0x0100, 0x0100}, {0x0391, 0x0391},  // Ｚ, ［, Ā, Α
    };
    for (const Case& k : cases) EXPECT_EQ(ce::foldNameChar(k.c), k.folded) << static_cast<int>(k.c);
}

TEST(CaseFold, EqualityWithoutRegardToCase) {
    EXPECT_TRUE(ce::namesEqual(u"ReadMe.TXT", u"readme.txt"));
    EXPECT_TRUE(ce::namesEqual(u"\u00C9t\u00E9", u"\u00E9T\u00C9"));
    EXPECT_TRUE(ce::namesEqual(u"\uFF21\uFF42", u"\uFF41\uFF22"));
    EXPECT_FALSE(ce::namesEqual(u"abc", u"abcd"));
    EXPECT_FALSE(ce::namesEqual(u"a[", u"A{"));
    EXPECT_TRUE(ce::asciiEqualNoCase(u"Dialog", u"DIALOG"));
    EXPECT_FALSE(ce::asciiEqualNoCase(u"\u00C9", u"\u00E9"));  // ASCII only
    EXPECT_FALSE(ce::asciiEqualNoCase("prog.ex", "PROG.EXE"));
    EXPECT_TRUE(ce::asciiEqualNoCase("prog.EXE", "PROG.exe"));
}

}  // namespace
