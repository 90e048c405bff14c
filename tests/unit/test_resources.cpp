// The .res reader: records, language choice, string tables, icon groups.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "byte_builder.h"
#include "sample_res.h"
#include "common/resources.h"
#include "common/utf.h"

namespace {

using testbytes::Bytes;
using testbytes::put16;
using testbytes::put32;
using testbytes::putStr;

// Writes a type or name field in its two forms: an integer id is the marker 0xFFFF followed by the
// value, and a name is its UTF-16 units closed by a zero unit. The marker is what lets a reader
// tell the two apart.
void putId(Bytes& b, const ce::ResId& id) {
    if (id.isInt) {
        put16(b, 0xFFFF);
        put16(b, id.id);
    } else {
        for (char16_t c : id.name) put16(b, c);
        put16(b, 0);
    }
}
// Pads by the buffer's own length, so the result is aligned in the file only if the buffer starts
// at a multiple of 4 there.
void pad4(Bytes& b) {
    while (b.size() % 4) b.push_back(0);
}

// One .res record, laid out as windres writes it.
void addRecord(Bytes& res, const ce::ResId& type, const ce::ResId& name, uint16_t lang, const Bytes& data) {
    // Built apart from res because its length has to be written before it. It lands 8 bytes into a
    // record that itself starts aligned, so padding inside it matches padding in the file.
    Bytes header;
    putId(header, type);
    putId(header, name);
    pad4(header);
    put32(header, 0);       // data version
    put16(header, 0x1030);  // memory flags
    put16(header, lang);
    put32(header, 0);  // version
    put32(header, 0);  // characteristics
    put32(res, static_cast<uint32_t>(data.size()));
    // The header size counts the two size fields themselves, hence the 8. With two integer ids the
    // rest is 4 + 4 + 16 = 24 bytes, giving 32.
    put32(res, static_cast<uint32_t>(header.size() + 8));
    res.insert(res.end(), header.begin(), header.end());
    res.insert(res.end(), data.begin(), data.end());
    pad4(res);
}

// The all-zero record that opens a .res file. It takes exactly 32 bytes, so the next record starts
// at offset 32, which the tests that patch single bytes rely on.
Bytes emptyRes() {
    Bytes res;
    addRecord(res, ce::ResId::fromInt(0), ce::ResId::fromInt(0), 0, {});
    return res;
}

// An RT_STRING block from up to 16 strings.
Bytes stringBlock(const std::vector<std::u16string>& strings) {
    Bytes b;
    // A block always has 16 slots, each a length in UTF-16 units and then the text with no
    // terminator. Missing strings become a zero length, and anything past the sixteenth is
    // dropped.
    for (size_t i = 0; i < 16; ++i) {
        const std::u16string s = i < strings.size() ? strings[i] : u"";
        put16(b, static_cast<uint16_t>(s.size()));
        for (char16_t c : s) put16(b, c);
    }
    return b;
}

ce::ResId I(uint16_t v) { return ce::ResId::fromInt(v); }
ce::ResId N(const char16_t* s) { return ce::ResId::fromName(s); }

// Uses the entry's size, since resource data need not end in a zero. A null entry becomes a
// visible marker, so a failed lookup shows up as a mismatch instead of a crash.
std::string text(const ce::ResourceEntry* e) {
    return e ? std::string(reinterpret_cast<const char*>(e->data), e->size) : "<none>";
}

class SampleRes : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running on an index that did not parse.
    void SetUp() override { ASSERT_TRUE(index.parse(kSampleRes, sizeof kSampleRes)); }
    ce::ResourceIndex index;
};

// A pointer value that fits in 16 bits is an integer id, null included. A string of # and decimal
// digits is one too, but only up to 65535: "#65536" and "#12a" stay names with the # kept.
TEST(ResId, FromPointerFollowsTheIntResourceRule) {
    struct Case {
        const char16_t* p;
        bool isInt;
        uint16_t id;
        const char16_t* name;
    } cases[] = {
        {MAKEINTRESOURCEW(5), true, 5, u""},
        {MAKEINTRESOURCEW(0xFFFF), true, 0xFFFF, u""},
        {nullptr, true, 0, u""},
        {u"#123", true, 123, u""},
        {u"#65535", true, 65535, u""},
        {u"#65536", false, 0, u"#65536"},
        {u"#12a", false, 0, u"#12a"},
        {u"#", false, 0, u"#"},
        {u"TaskDlg", false, 0, u"TaskDlg"},
    };
    for (const auto& c : cases) {
        ce::ResId r = ce::resIdFromPointer(c.p);
        EXPECT_EQ(r.isInt, c.isInt);
        if (c.isInt)
            EXPECT_EQ(r.id, c.id);
        else
            EXPECT_EQ(r.name, c.name);
    }
}

TEST(ResId, NamesMatchWithoutRegardToAsciiCase) {
    EXPECT_TRUE(N(u"TaskDlg").matches(N(u"TASKDLG")));
    EXPECT_FALSE(N(u"TaskDlg").matches(N(u"TaskDl")));
    EXPECT_FALSE(N(u"ＡＢ").matches(N(u"ａｂ")));  // only ASCII folds
    EXPECT_TRUE(I(7).matches(I(7)));
    EXPECT_FALSE(I(7).matches(I(8)));
    // An integer id and a name are different kinds and do not match each other.
    EXPECT_FALSE(I(0).matches(N(u"")));
}

TEST_F(SampleRes, IndexesEveryRecordButTheLeadingEmptyOne) {
    int dialogs = 0, icons = 0;
    for (const auto& e : index.entries()) {
        EXPECT_FALSE(e.type.isInt && e.type.id == 0);
        // Entries point into the buffer given to parse, not at copies, so that buffer has to
        // outlive the index.
        EXPECT_GE(e.data, kSampleRes);
        EXPECT_LE(e.data + e.size, kSampleRes + sizeof kSampleRes);
        if (e.type.isInt && e.type.id == ce::kRtDialog) ++dialogs;
        if (e.type.isInt && e.type.id == ce::kRtIcon) ++icons;
    }
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(icons, 3);
    const ce::ResourceEntry* menu = index.find(I(ce::kRtMenu), I(300));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->language, 0x0411);
    EXPECT_NE(index.find(I(ce::kRtDialog), N(u"tasks")), nullptr);  // windres stores the name upper-case
    EXPECT_EQ(index.find(I(ce::kRtDialog), N(u"task")), nullptr);
    EXPECT_EQ(index.find(I(ce::kRtDialog), I(201)), nullptr);
}

TEST_F(SampleRes, LanguageChoice) {
    // RAW exists in English and neutral: neutral wins without a Japanese one.
    EXPECT_EQ(text(index.find(I(ce::kRtRcData), N(u"RAW"))), "neutral");
    // With a language given, the match on it is exact while the name still ignores case. The next
    // check shows there is no fallback: a missing language gives null even though other versions
    // exist.
    EXPECT_EQ(text(index.find(I(ce::kRtRcData), N(u"raw"), 0x0409)), "abc");
    EXPECT_EQ(index.find(I(ce::kRtRcData), N(u"RAW"), 0x0411), nullptr);
}

// String id n sits in block n / 16 + 1, slot n % 16. Ids 15 and 16 straddle a boundary: the last
// slot of block 1 and the first of block 2.
TEST_F(SampleRes, LoadStringPrefersJapanese) {
    struct Case {
        uint32_t id;
        const char16_t* text;
    } cases[] = {
        {1, u"最初の文字列"},
        {15, u"ブロック1の最後"},
        {16, u"ブロック2の最初"},
        {100, u"%sを\n起動できませんでした (%d)"},
    };
    for (const auto& c : cases) {
        std::u16string s;
        EXPECT_TRUE(index.loadString(c.id, s)) << c.id;
        // Compared as UTF-8 so that a failure prints readable text.
        EXPECT_EQ(ce::utf16ToUtf8(s), ce::utf16ToUtf8(c.text)) << c.id;
    }
    // Filled beforehand to show that a failed load clears the output and does not leave the old
    // text in it.
    std::u16string s = u"left over";
    EXPECT_FALSE(index.loadString(2, s));  // empty slot of an existing block
    EXPECT_TRUE(s.empty());
    EXPECT_FALSE(index.loadString(5000, s));  // no such block
    EXPECT_FALSE(index.loadString(0x10000, s));
}

TEST_F(SampleRes, FindIconPicksTheExactOrNearestSize) {
    // The group offers 16x16 (icon 1), 32x32 (icon 2) and 48x48 (icon 3).
    struct Case {
        int cx, cy;
        uint16_t icon;
    } cases[] = {
        {16, 16, 1},   {32, 32, 2}, {48, 48, 3}, {0, 0, 2},  // default size
        {20, 20, 1},                                         // nearest
        {24, 24, 2},                                         // as near to 16 as to 32: the larger
        {200, 200, 3}, {1, 1, 1},   {16, 48, 3},             // every size is 32 away: the largest wins
    };
    // Distance is the width difference plus the height difference. For 20x20 that is 8 to the
    // 16x16 icon and 24 to the 32x32 one. For 16x48 it is 0 + 32, 16 + 16 and 32 + 0, a three-way
    // tie.
    for (const auto& c : cases) {
        const ce::ResourceEntry* e = index.findIcon(I(101), c.cx, c.cy);
        ASSERT_NE(e, nullptr) << c.cx << "x" << c.cy;
        EXPECT_TRUE(e->type.matches(I(ce::kRtIcon)));
        EXPECT_EQ(e->name.id, c.icon) << c.cx << "x" << c.cy;
    }
    EXPECT_EQ(index.findIcon(I(102), 32, 32), nullptr);
    EXPECT_EQ(index.findIcon(N(u"APP"), 32, 32), nullptr);
}

TEST(ResourceIndex, IconDirectoryEdgeCases) {
    // Width and height 0 mean 256; an entry whose image is missing is skipped;
    // a count larger than the directory reads only the entries present.
    Bytes dir;
    put16(dir, 0);
    put16(dir, 1);
    put16(dir, 5);  // claims five entries
    // Appends one 14-byte directory entry: four single bytes, planes, bit depth, a 4-byte image
    // size and the icon's id. Four of them after the 6-byte header make 62 bytes, so the claimed
    // fifth would start right at the end.
    auto entry = [&](uint8_t w, uint8_t h, uint16_t bits, uint16_t id) {
        dir.push_back(w);
        dir.push_back(h);
        dir.push_back(0);
        dir.push_back(0);
        put16(dir, 1);
        put16(dir, bits);
        put32(dir, 4);
        put16(dir, id);
    };
    entry(0, 0, 32, 10);    // 256x256
    entry(64, 64, 32, 11);  // no such image
    entry(32, 32, 4, 12);
    entry(32, 32, 32, 13);  // same size, deeper colour
    Bytes res = emptyRes();
    addRecord(res, I(ce::kRtGroupIcon), I(1), 0x0411, dir);
    for (uint16_t id : {10, 12, 13}) addRecord(res, I(ce::kRtIcon), I(id), 0x0411, {1, 2, 3, 4});
    ce::ResourceIndex index;
    ASSERT_TRUE(index.parse(res.data(), res.size()));
    // Captures index by reference, so it also serves after the second parse below. It returns 0
    // for no icon, an id no record here uses.
    auto pick = [&](int cx, int cy) {
        const ce::ResourceEntry* e = index.findIcon(I(1), cx, cy);
        return e ? e->name.id : 0;
    };
    EXPECT_EQ(pick(256, 256), 10);
    EXPECT_EQ(pick(200, 200), 10);
    // Icon 11 would fit exactly but has no image. Of the rest, 32x32 is 64 away and 256x256 is 384
    // away; between the two 32x32 entries the deeper one wins.
    EXPECT_EQ(pick(64, 64), 13);
    EXPECT_EQ(pick(32, 32), 13);

    // A directory of the wrong kind (cursors) or cut short gives nothing.
    Bytes cursor = dir;
    // Offset 2 is the low byte of the directory's type field, where 1 means icons and 2 cursors.
    cursor[2] = 2;
    Bytes res2 = emptyRes();
    addRecord(res2, I(ce::kRtGroupIcon), I(1), 0, cursor);
    // Four bytes end before the count field, so not even the directory header is complete.
    addRecord(res2, I(ce::kRtGroupIcon), I(2), 0, Bytes(dir.begin(), dir.begin() + 4));
    // The image for entry 13 is present, so a null result comes from the directory and not from a
    // missing icon.
    addRecord(res2, I(ce::kRtIcon), I(13), 0, {1});
    // Parsing again must drop the earlier entries. If the first file's group 1 were still found,
    // the next check would get 13.
    ASSERT_TRUE(index.parse(res2.data(), res2.size()));
    EXPECT_EQ(pick(32, 32), 0);
    EXPECT_EQ(index.findIcon(I(2), 32, 32), nullptr);
}

TEST(ResourceIndex, StringBlocksAreBoundsChecked) {
    Bytes block = stringBlock({u"", u"ok"});
    Bytes res = emptyRes();
    addRecord(res, I(ce::kRtString), I(1), 0, block);
    Bytes lying = stringBlock({u"abc"});
    // Raises the low byte of the first length from 3 to 200 units, while the whole block is only
    // 38 bytes long.
    lying[0] = 200;  // first string claims more than the block holds
    addRecord(res, I(ce::kRtString), I(2), 0, lying);
    // The cut leaves the lengths of slots 0 and 1 and a single byte of text, so id 33 claims two
    // units that are not there.
    addRecord(res, I(ce::kRtString), I(3), 0, Bytes(block.begin(), block.begin() + 5));  // cut short
    ce::ResourceIndex index;
    ASSERT_TRUE(index.parse(res.data(), res.size()));
    std::u16string s;
    EXPECT_TRUE(index.loadString(1, s));
    EXPECT_EQ(s, u"ok");
    EXPECT_FALSE(index.loadString(0, s));
    EXPECT_FALSE(index.loadString(16, s));
    // Slot 17 comes after the overlong string, so it cannot be reached by stepping over the
    // lengths.
    EXPECT_FALSE(index.loadString(17, s));
    EXPECT_FALSE(index.loadString(33, s));
}

TEST(ResourceIndex, LanguagePreferenceOrder) {
    // All records share one type and name, leaving language and file order as the only things to
    // choose by.
    auto build = [](const std::vector<uint16_t>& langs) {
        Bytes res = emptyRes();
        for (uint16_t l : langs) addRecord(res, I(ce::kRtRcData), I(1), l, {1});
        return res;
    };
    // The low 10 bits of a language id are the primary language: 0x0811 and 0x0411 both give 0x11,
    // Japanese, which is why 0x0811 beats neutral.
    struct Case {
        std::vector<uint16_t> langs;
        uint16_t chosen;
    } cases[] = {
        {{0x0409, 0x0000, 0x0411}, 0x0411},
        {{0x0409, 0x0811, 0x0000}, 0x0811},  // another Japanese before neutral
        {{0x0409, 0x0000}, 0x0000},
        {{0x0409, 0x0407}, 0x0409},  // else the first
    };
    for (const auto& c : cases) {
        Bytes res = build(c.langs);
        ce::ResourceIndex index;
        ASSERT_TRUE(index.parse(res.data(), res.size()));
        const ce::ResourceEntry* e = index.find(I(ce::kRtRcData), I(1));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->language, c.chosen);
    }
}

TEST(ResourceIndex, MalformedInputIsRefused) {
    ce::ResourceIndex index;
    // Empty input is a valid file without resources, not an error.
    EXPECT_TRUE(index.parse(nullptr, 0));
    EXPECT_TRUE(index.entries().empty());

    Bytes good = emptyRes();
    // The second record has a 40-byte header: 4 for the type, 10 for the name, 2 of padding, 16 of
    // fixed fields and 8 for the sizes. Its data size is at offset 32 and its header size at 36.
    addRecord(good, I(ce::kRtRcData), N(u"DATA"), 0, {1, 2, 3, 4, 5});

    Bytes bigData = good;
    bigData[32] = 0xF0;  // second record's data size beyond the file
    Bytes smallHeader = good;
    smallHeader[36] = 8;  // header size too small for the fields
    Bytes hugeHeader = good;
    // The top byte of the little-endian header size, making it 0x7F000028.
    hugeHeader[39] = 0x7F;
    Bytes garbage = good;
    // Three bytes are too few for another pair of sizes. The valid record before them must not
    // survive in the index either.
    garbage.insert(garbage.end(), {1, 2, 3});
    Bytes unterminated = emptyRes();
    put32(unterminated, 0);
    put32(unterminated, 40);
    // Sixteen units fill the 32 bytes left of the 40-byte header, so a scan for the terminator has
    // to stop at the header's end.
    for (int i = 0; i < 16; ++i) put16(unterminated, u'A');  // a name with no end inside the header
    for (const Bytes* b : {&bigData, &smallHeader, &hugeHeader, &garbage, &unterminated}) {
        EXPECT_FALSE(index.parse(b->data(), b->size()));
        EXPECT_TRUE(index.entries().empty());
    }
    // The same index recovers after the refusals. The single entry is the data record, as the
    // leading empty one is not listed.
    ASSERT_TRUE(index.parse(good.data(), good.size()));
    EXPECT_EQ(index.entries().size(), 1u);
}

TEST(ResourceIndex, EveryTruncationStaysInBounds) {
    // Cut the real file anywhere: either refused, or every entry lies inside
    // the part that was kept (a cut between records is a shorter, valid file).
    std::vector<uint8_t> copy(kSampleRes, kSampleRes + sizeof kSampleRes);
    for (size_t n = 0; n < copy.size(); ++n) {
        std::vector<uint8_t> part(copy.begin(), copy.begin() + n);  // exact-size heap block
        ce::ResourceIndex index;
        if (!index.parse(part.data(), part.size())) {
            EXPECT_TRUE(index.entries().empty());
            continue;
        }
        for (const auto& e : index.entries()) {
            EXPECT_GE(e.data, part.data());
            EXPECT_LE(e.data + e.size, part.data() + part.size()) << n;
        }
        std::u16string s;
        // The results are ignored because a cut file may or may not still hold these. The calls
        // are here to run the string and icon readers over whatever was kept.
        index.loadString(100, s);
        index.findIcon(I(101), 32, 32);
    }
}

}  // namespace
