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
    EXPECT_EQ(ce::utf8ToUtf16("a\xFF" "b"), std::u16string(u"a\uFFFDb"));
    EXPECT_EQ(ce::utf8ToUtf16("\xE3\x81"), std::u16string(u"\uFFFD"));        // cut short
    EXPECT_EQ(ce::utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");  // lone surrogate
}
