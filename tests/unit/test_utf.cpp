// UTF-8 <-> UTF-16 conversion, including the characters the device's texts use.
#include <gtest/gtest.h>
#include "common/utf.h"

TEST(Utf, RoundTripsJapaneseAndSupplementaryCharacters) {
    const std::string cases[] = {"", "abc", "タルヴィナ", "ﾌﾟﾛｾｽ情報", "警　告", "\xF0\x9F\x98\x80 face"};
    for (const auto& s : cases) {
        EXPECT_EQ(ce::utf16ToUtf8(ce::utf8ToUtf16(s)), s) << s;
    }
    EXPECT_EQ(ce::utf8ToUtf16("\xF0\x9F\x98\x80").size(), 2u);  // a surrogate pair
    EXPECT_EQ(ce::utf8ToUtf16("ﾀ"), std::u16string(u"\uFF80"));
}

TEST(Utf, InvalidInputBecomesReplacementCharacters) {
    EXPECT_EQ(ce::utf8ToUtf16("a\xFF"
                              "b"),
              std::u16string(u"a\uFFFDb"));
    EXPECT_EQ(ce::utf8ToUtf16("\xE3\x81"), std::u16string(u"\uFFFD"));         // cut short
    EXPECT_EQ(ce::utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");  // lone surrogate
}

TEST(Utf, CutTextKeepsSurrogatePairsWhole) {
    const std::u16string text = u"ab\U0001F600c";  // a, b, a surrogate pair, c
    struct Case {
        size_t max;
        const char* want;
    } cases[] = {
        {0, ""},
        {2, "ab"},
        {3, "ab"},  // the pair's first half alone is left out
        {4, "ab\xF0\x9F\x98\x80"},
        {5,
         "ab\xF0\x9F\x98\x80"
         "c"},
        {100,
         "ab\xF0\x9F\x98\x80"
         "c"},
    };
    for (const Case& c : cases) EXPECT_EQ(ce::utf16ToUtf8Cut(text, c.max), c.want) << c.max;
}
