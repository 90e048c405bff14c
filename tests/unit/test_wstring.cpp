// UTF-16 string routines: the C names for char16_t and the lstr* family.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <string>
#include "common/utf.h"

namespace {
int sgn(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
}  // namespace

TEST(WString, LengthCopyAndConcatenate) {
    EXPECT_EQ(wcslen(u""), 0u);
    EXPECT_EQ(wcslen(u"タスク"), 3u);
    WCHAR buf[32];
    EXPECT_EQ(wcscpy(buf, u"\\Windows"), buf);
    EXPECT_EQ(wcscat(buf, u"\\ファイル"), buf);
    EXPECT_EQ(std::u16string(buf), u"\\Windows\\ファイル");
}

TEST(WString, WcsncpyPadsShortSourcesAndDoesNotTerminateLongOnes) {
    WCHAR buf[6];
    std::fill(std::begin(buf), std::end(buf), u'#');
    wcsncpy(buf, u"ab", 5);
    EXPECT_EQ(std::u16string(buf, 6), std::u16string(u"ab\0\0\0#", 6));
    std::fill(std::begin(buf), std::end(buf), u'#');
    wcsncpy(buf, u"abcdefgh", 3);
    EXPECT_EQ(std::u16string(buf, 6), u"abc###");
}

TEST(WString, CLibraryComparisonsOrderByCodeUnit) {
    struct Case {
        const char16_t *a, *b;
        int cmp, icmp;
    } cases[] = {
        {u"abc", u"abc", 0, 0},
        {u"abc", u"abd", -1, -1},
        {u"ab", u"abc", -1, -1},
        {u"abc", u"ab", 1, 1},
        {u"", u"", 0, 0},
        {u"ABC", u"abc", -1, 0},
        {u"Explorer.EXE", u"explorer.exe", -1, 0},
        {u"ÀÉÎ", u"àéî", -1, 0},        // Latin-1
        {u"ＡＢＣ", u"ａｂｃ", -1, 0},  // full width
        {u"×", u"÷", -1, -1},           // not letters: no folding
        {u"a", u"\u3042", -1, -1},      // ASCII before kana
        {u"\u30BF", u"\u30BFa", -1, -1},
        {u"[", u"a", -1, -1},  // folds to lower case: '[' < 'a'
        {u"[", u"A", 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ce::utf16ToUtf8(c.a) + " / " + ce::utf16ToUtf8(c.b));
        EXPECT_EQ(sgn(wcscmp(c.a, c.b)), c.cmp);
        EXPECT_EQ(sgn(_wcsicmp(c.a, c.b)), c.icmp);
    }
}

// lstrcmpW and lstrcmpiW sort as CompareString's word sort: punctuation,
// then digits, then letters alphabetically whatever their case, and case
// (lower first) only where nothing else differs; hyphens weigh nothing.
TEST(WString, LstrcmpSortsAsWords) {
    struct Case {
        const char16_t *a, *b;
        int cmp, icmp;
    } cases[] = {
        {u"abc", u"abc", 0, 0},
        {u"abc", u"abd", -1, -1},
        {u"ab", u"abc", -1, -1},
        {u"", u"", 0, 0},
        {u"a", u"B", -1, -1},  // not by code unit, where 'B' < 'a'
        {u"Zebra", u"apple", 1, 1},
        {u"a", u"A", -1, 0},  // lower case first
        {u"ABC", u"abc", 1, 0},
        {u"Explorer.EXE", u"explorer.exe", 1, 0},
        {u"hello", u"Hello", -1, 0},
        {u"aB", u"Ab", -1, 0},         // the first difference in case decides
        {u"ÀÉÎ", u"àéî", 1, 0},        // Latin-1
        {u"ＡＢＣ", u"ａｂｃ", 1, 0},  // full width
        {u"1", u"a", -1, -1},          // digits before letters
        {u"10", u"9", -1, -1},
        {u"[", u"A", -1, -1},  // punctuation before letters
        {u"_a", u"a", -1, -1},
        {u"a", u"\u3042", -1, -1},  // Latin before kana
        {u"\u30BF", u"\u30BFa", -1, -1},
        {u"co-op", u"coop", 1, 1},  // the hyphen weighs only at the end
        {u"co-op", u"cop", -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ce::utf16ToUtf8(c.a) + " / " + ce::utf16ToUtf8(c.b));
        EXPECT_EQ(lstrcmpW(c.a, c.b), c.cmp);
        EXPECT_EQ(lstrcmpiW(c.a, c.b), c.icmp);
        EXPECT_EQ(lstrcmpW(c.b, c.a), -c.cmp);
        EXPECT_EQ(lstrcmpiW(c.b, c.a), -c.icmp);
    }
}

// Kana sort by their reading in the syllabary's order, whatever their form
// (hiragana, katakana, half-width) or voicing; where the readings are the
// same, voicing (plain, voiced, semi-voiced) decides, then the form
// (half-width, katakana, hiragana; small before large). Case plays no part.
TEST(WString, LstrcmpSortsKanaByReading) {
    struct Case {
        const char16_t *a, *b;
        int cmp;
    } cases[] = {
        {u"ﾊﾞﾅﾅ", u"ぶどう", -1},                      // ha before fu, whatever the form or voicing
        {u"が", u"き", -1},                            // ka before ki
        {u"ガ", u"かb", -1},                           // the reading decides before the voicing
        {u"か", u"が", -1},                            // plain before voiced
        {u"ば", u"ぱ", -1},                            // voiced before semi-voiced
        {u"が", u"カ", 1},                             // voicing before form
        {u"ｶ", u"カ", -1},                             // half-width, katakana, hiragana
        {u"カ", u"か", -1},       {u"ぁ", u"あ", -1},  // small before large
        {u"っ", u"つ", -1},       {u"ゔ", u"う", 1},
        {u"ﾊﾞ", u"は", 1},                             // the half-width voicing mark is a character of its own
        {u"ﾞ", u"あ", -1},        {u"ん", u"亜", -1},  // kana before kanji
        {u"アイ", u"あい", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ce::utf16ToUtf8(c.a) + " / " + ce::utf16ToUtf8(c.b));
        EXPECT_EQ(lstrcmpW(c.a, c.b), c.cmp);
        EXPECT_EQ(lstrcmpiW(c.a, c.b), c.cmp);
        EXPECT_EQ(lstrcmpW(c.b, c.a), -c.cmp);
    }
}

TEST(WString, WcsncmpStopsAfterNUnits) {
    EXPECT_EQ(wcsncmp(u"abcX", u"abcY", 3), 0);
    EXPECT_LT(wcsncmp(u"abcX", u"abcY", 4), 0);
    EXPECT_EQ(wcsncmp(u"ab", u"ab", 10), 0);  // stops at the terminator
    EXPECT_GT(wcsncmp(u"abc", u"ab", 10), 0);
    EXPECT_EQ(wcsncmp(u"x", u"y", 0), 0);
}

TEST(WString, SearchFunctions) {
    const WCHAR* s = u"\\Windows\\ファイル.txt";
    EXPECT_EQ(wcschr(s, u'\\'), s);
    EXPECT_EQ(wcsrchr(s, u'\\'), s + 8);
    EXPECT_EQ(wcschr(s, u'ル'), s + 12);
    EXPECT_EQ(wcschr(s, u'?'), nullptr);
    EXPECT_EQ(wcsrchr(s, u'?'), nullptr);
    // Searching for the terminator finds it: callers take the length that way.
    EXPECT_EQ(wcschr(s, 0), s + wcslen(s));
    EXPECT_EQ(wcsrchr(s, 0), s + wcslen(s));
    EXPECT_EQ(wcsstr(s, u".txt"), s + 13);
    EXPECT_EQ(wcsstr(s, u"ファイル"), s + 9);
    EXPECT_EQ(wcsstr(s, u""), s);
    EXPECT_EQ(wcsstr(s, u".txtx"), nullptr);
    EXPECT_EQ(wcsstr(u"aab", u"ab"), static_cast<const WCHAR*>(u"aab") + 1);  // restarts after a partial match

    WCHAR buf[] = u"a/b/c";
    WCHAR* p = wcsrchr(buf, u'/');  // the non-const overloads give writable pointers
    ASSERT_NE(p, nullptr);
    *p = 0;
    EXPECT_EQ(std::u16string(buf), u"a/b");
    EXPECT_EQ(wcschr(buf, u'/'), buf + 1);
    EXPECT_EQ(wcsstr(buf, u"b"), buf + 2);
}

TEST(WString, LstrcpynCopiesAtMostMaxMinusOneAndTerminates) {
    struct Case {
        int max;
        std::u16string expected;
    } cases[] = {
        {1, u""}, {2, u"a"}, {4, u"abc"}, {5, u"abcd"}, {6, u"abcd"}, {100, u"abcd"},
    };
    for (const auto& c : cases) {
        WCHAR buf[8];
        std::fill(std::begin(buf), std::end(buf), u'#');
        EXPECT_EQ(lstrcpynW(buf, u"abcd", c.max), buf);
        EXPECT_EQ(std::u16string(buf), c.expected) << c.max;
        // Nothing beyond the terminator is touched.
        for (size_t i = c.expected.size() + 1; i < 8; ++i) EXPECT_EQ(buf[i], u'#') << c.max;
    }
    WCHAR buf[2] = {u'#', u'#'};
    EXPECT_EQ(lstrcpynW(buf, u"abc", 0), buf);
    EXPECT_EQ(buf[0], u'#');  // zero length: nothing written
}

TEST(WString, LstrFunctionsToleratingNull) {
    EXPECT_EQ(lstrlenW(nullptr), 0);
    EXPECT_EQ(lstrlenW(u"起動"), 2);
    EXPECT_EQ(lstrcmpW(nullptr, nullptr), 0);
    EXPECT_EQ(lstrcmpW(nullptr, u""), -1);
    EXPECT_EQ(lstrcmpiW(u"", nullptr), 1);
    WCHAR buf[16] = u"x";
    EXPECT_EQ(lstrcpyW(buf, nullptr), nullptr);
    EXPECT_EQ(lstrcpyW(nullptr, u"a"), nullptr);
    EXPECT_EQ(lstrcatW(buf, nullptr), nullptr);
    EXPECT_EQ(lstrcpynW(nullptr, u"a", 4), nullptr);
    EXPECT_EQ(std::u16string(buf), u"x");
    EXPECT_EQ(lstrcpyW(buf, u"終了"), buf);
    EXPECT_EQ(lstrcatW(buf, u"します"), buf);
    EXPECT_EQ(std::u16string(buf), u"終了します");
}
