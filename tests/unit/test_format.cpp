// wsprintfW / wvsprintfW: conversions, flags, the cut at 1023 units (a
// 1024-unit buffer with its terminator).
#include <gtest/gtest.h>
#include <windows.h>
#include <cstdarg>
#include <string>
#include <vector>
#include "common/utf.h"

namespace {

constexpr size_t kGuard = 16;

// Formats into a buffer with a guard zone after the 1024 units wsprintf may
// use, checks the return value against the stored text and that the guard is
// untouched.
std::u16string F(const char16_t* fmt, ...) {
    std::vector<WCHAR> buf(1024 + kGuard, u'#');
    va_list ap;
    va_start(ap, fmt);
    int n = wvsprintfW(buf.data(), fmt, ap);
    va_end(ap);
    std::u16string text(buf.data());
    EXPECT_EQ(n, static_cast<int>(text.size())) << ce::utf16ToUtf8(fmt);
    for (size_t i = 1024; i < buf.size(); ++i) EXPECT_EQ(buf[i], u'#') << "guard overwritten";
    return text;
}

struct Case {
    std::u16string got;
    const char16_t* want;
    int line;
};
#define CASE(want, ...) \
    Case { F(__VA_ARGS__), want, __LINE__ }

void check(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(ce::utf16ToUtf8(c.got), ce::utf16ToUtf8(c.want)) << "case at line " << c.line;
    }
}

}  // namespace

TEST(Format, IntegerConversions) {
    check({
        CASE(u"42", u"%d", 42),
        CASE(u"-42", u"%i", -42),
        CASE(u"-2147483648", u"%d", INT32_MIN),
        CASE(u"4294967295", u"%u", -1),
        CASE(u"ffffffff", u"%x", -1),
        CASE(u"DEADBEEF", u"%X", 0xDEADBEEFu),
        CASE(u"-7 4294967289 fffffff9", u"%ld %lu %lx", LONG{-7}, LONG{-7}, LONG{-7}),  // LONG is 32-bit
        CASE(u"-1 65535", u"%hd %hu", 0xFFFF, -1),
        CASE(u"-9223372036854775808", u"%I64d", INT64_MIN),
        CASE(u"18446744073709551615", u"%I64u", UINT64_MAX),
        CASE(u"123456789abcdef0", u"%I64x", 0x123456789ABCDEF0ull),
        CASE(u"1 2", u"%I32d %d", 1, 2),
        CASE(u"100000000 7", u"%Ix %d", uint64_t{1} << 32, 7),
        CASE(u"5000000000", u"%lld", 5000000000ll),
        CASE(u"0", u"%d", 0),
        CASE(u"0", u"%x", 0),
    });
}

TEST(Format, FlagsWidthAndPrecisionOnNumbers) {
    check({
        CASE(u"0000BEEF", u"%08X", 0xBEEF),
        CASE(u"42   |", u"%-5d|", 42),
        CASE(u"   42|", u"%5d|", 42),
        CASE(u"-0042", u"%05d", -42),
        CASE(u"  -42", u"%5d", -42),
        CASE(u"-42  |", u"%-05d|", -42),  // '-' wins over '0'
        CASE(u"  007", u"%5.3d", 7),
        CASE(u"-007", u"%.3d", -7),
        CASE(u"12345", u"%.3d", 12345),  // precision never truncates numbers
        CASE(u"12345", u"%3d", 12345),   // nor does width
        CASE(u"0", u"%.0d", 0),          // precision 0 means 1
        CASE(u"5", u"%.d", 5),
        CASE(u"0x1f 0X1F", u"%#x %#X", 0x1F, 0x1F),
        CASE(u"0", u"%#x", 0),
        CASE(u"0x001f", u"%#06x", 0x1F),
        CASE(u"  0x1f", u"%#6x", 0x1F),
        CASE(u"0x1f  |", u"%-#6x|", 0x1F),
        CASE(u"00000000DEADBEEF", u"%p", reinterpret_cast<void*>(uintptr_t{0xDEADBEEF})),
    });
}

TEST(Format, StringsAndCharacters) {
    const char16_t* proc = u"タスク.exe";
    check({
        CASE(u"タスク.exe を強制終了します.", u"%s を強制終了します.", proc),
        CASE(u"メモ帳を\n起動できませんでした (-5)", u"%sを\n起動できませんでした (%d)", u"メモ帳", -5),
        CASE(u"wide narrow wide", u"%s %S %ls", u"wide", "narrow", u"wide"),
        CASE(u"日本語 日本語", u"%hs %S", "日本語", "日本語"),  // narrow strings are UTF-8
        CASE(u"(null) (null)", u"%s %S", static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr)),
        CASE(u"(nu", u"%.3s", static_cast<const char16_t*>(nullptr)),
        CASE(u"タス", u"%.2s", proc),
        CASE(u"", u"%.0s", u"abc"),
        CASE(u"   ab|ab   |", u"%5s|%-5s|", u"ab", u"ab"),
        CASE(u"   ab", u"%05s", u"ab"),  // zero padding is for numbers
        CASE(u"    a|", u"%5.1s|", u"abc"),
        CASE(u"A あ B C", u"%c %c %C %hc", u'A', u'あ', 'B', 'C'),
        CASE(u"x  |", u"%-3c|", u'x'),
        CASE(u"[]", u"[%c]", 0),  // a zero character is skipped
        CASE(u"[]", u"[%hc]", 0),
        CASE(u"ab", u"%lc%wc", u'a', u'b'),
    });
}

TEST(Format, PercentAndCharactersWithoutMeaning) {
    check({
        CASE(u"50 %", u"%d %%", 50),
        CASE(u"100", u"100%"),        // a lone '%' at the end is dropped
        CASE(u"*d 7", u"%*d %d", 7),  // '*' is no field: copied, no argument taken
        CASE(u"f q 3", u"%f %q %d", 3),
        CASE(u"o", u"%o"),
        CASE(u"plain text, no conversions", u"plain text, no conversions"),
        CASE(u"", u""),
    });
}

TEST(Format, OutputStopsAt1023Units) {
    std::u16string longText(2000, u'字');
    std::u16string got = F(u"%s", longText.c_str());
    EXPECT_EQ(got, longText.substr(0, 1023));

    // The cut also applies to literal text, padding and numbers split at the edge.
    std::u16string prefix(1019, u'a');
    got = F((prefix + u"%d").c_str(), 123456789);
    EXPECT_EQ(got, prefix + u"1234");
    got = F(u"%2000d", 1);
    EXPECT_EQ(got, std::u16string(1023, u' '));
    got = F(u"%-2000d", 1);
    EXPECT_EQ(got, u"1" + std::u16string(1022, u' '));

    // Exactly 1023 is kept whole; 1024 loses its last unit to the terminator.
    std::u16string exact(1023, u'x');
    EXPECT_EQ(F(exact.c_str()), exact);
    EXPECT_EQ(F((exact + u"y").c_str()), exact);
}

TEST(Format, WsprintfMatchesWvsprintfAndHandlesNull) {
    WCHAR buf[1024];
    EXPECT_EQ(wsprintfW(buf, u"%s=%d", u"値", 10), 4);
    EXPECT_EQ(std::u16string(buf), u"値=10");
    EXPECT_EQ(wsprintfW(nullptr, u"%d", 1), 0);
    buf[0] = u'#';
    EXPECT_EQ(wsprintfW(buf, nullptr), 0);
    EXPECT_EQ(buf[0], 0);
}
