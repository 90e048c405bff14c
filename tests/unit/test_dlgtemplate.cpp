// Dialog templates as windres compiles them (DIALOG and DIALOGEX), and
// hand-built ones for what windres does not produce.
#include <gtest/gtest.h>
#include <windows.h>
#include <vector>
#include "byte_builder.h"
#include "sample_res.h"
#include "common/dlgtemplate.h"
#include "common/resources.h"
#include "common/utf.h"

namespace {

using testbytes::Bytes;
using testbytes::put16;
using testbytes::put32;
using testbytes::putStr;

// Fills with zeros up to the next multiple of 4, counted from the start of the buffer, and adds
// nothing when already there. Each item of a template starts on such a boundary, so this is called
// before every item: a header of 42 bytes grows to 44.
void pad4(Bytes& b) {
    while (b.size() % 4) b.push_back(0);
}

// Lets the expectations be plain UTF-8 literals, which also print readably when a comparison
// fails.
std::string u8(const std::u16string& s) { return ce::utf16ToUtf8(s); }

// googletest makes a new fixture for each test, so each one parses the compiled resources afresh;
// when that fails in SetUp, the test body is not run.
class SampleDialogs : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(index.parse(kSampleRes, sizeof kSampleRes)); }
    // A missing dialog is recorded as a failure and comes back as empty bytes, since ASSERT macros
    // cannot be used in a function that returns a value. Callers must therefore stop on empty data
    // themselves.
    Bytes bytesOf(const ce::ResId& name) {
        const ce::ResourceEntry* e = index.find(ce::ResId::fromInt(ce::kRtDialog), name);
        EXPECT_NE(e, nullptr);
        return e ? Bytes(e->data, e->data + e->size) : Bytes{};
    }
    ce::ResourceIndex index;
};

// What one control should parse to. titleIsId chooses which title member is compared: titleId when
// true, title when false.
struct ItemExpect {
    const char* className;
    int32_t id;
    uint32_t styleBits;  // bits that must be set
    int16_t x, y, cx, cy;
    bool titleIsId;
    uint16_t titleId;
    const char* title;
};

TEST_F(SampleDialogs, ClassicTemplate) {
    Bytes data = bytesOf(ce::ResId::fromInt(200));
    ce::DialogTemplate t;
    ASSERT_TRUE(ce::parseDialogTemplate(data.data(), data.size(), t));
    EXPECT_FALSE(t.extended);
    EXPECT_EQ(t.style, static_cast<uint32_t>(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU));
    EXPECT_EQ(t.exStyle, 0u);
    EXPECT_EQ(t.x, 10);
    EXPECT_EQ(t.y, 20);
    EXPECT_EQ(t.cx, 150);
    EXPECT_EQ(t.cy, 80);
    // A template without a menu or a class of its own reports the integer id 0 for it, not an
    // empty name.
    EXPECT_TRUE(t.menu.isInt && t.menu.id == 0);
    EXPECT_TRUE(t.windowClass.isInt && t.windowClass.id == 0);
    EXPECT_EQ(u8(t.title), "タスク マネージャ");
    EXPECT_EQ(t.pointSize, 9);
    EXPECT_EQ(u8(t.faceName), "ＭＳ Ｐゴシック");

    // In the order of the template, as items are compared by index. The ids of the classic form
    // are 16 bits wide, so the statics' 0xFFFF must arrive as 65535 and not as -1.
    const ItemExpect items[] = {
        {"STATIC", 0xFFFF, SS_ICON | WS_CHILD | WS_VISIBLE, 7, 7, 0, 0, true, 101, ""},  // windres drops an ICON's size
        {"STATIC", 0xFFFF, WS_CHILD | WS_VISIBLE | WS_GROUP, 35, 10, 40, 8, false, 0, "名前:"},
        {"EDIT", 1002, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 80, 8, 60, 12, false, 0, ""},
        {"LISTBOX", 1003, WS_VSCROLL | WS_BORDER, 7, 30, 60, 40, false, 0, ""},
        {"COMBOBOX", 1004, 0x0003, 80, 30, 60, 50, false, 0, ""},
        {"SCROLLBAR", 1005, WS_CHILD, 80, 45, 60, 10, false, 0, ""},
        {"BUTTON", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 40, 62, 50, 14, false, 0, "OK"},
        {"BUTTON", IDCANCEL, WS_TABSTOP, 95, 62, 50, 14, false, 0, "キャンセル"},
    };
    // Has to stop the test on a mismatch: the loop runs over the parsed items and would index past
    // the end of the expected ones.
    ASSERT_EQ(t.items.size(), std::size(items));
    for (size_t i = 0; i < t.items.size(); ++i) {
        SCOPED_TRACE(i);
        const ce::DialogItem& it = t.items[i];
        const ItemExpect& e = items[i];
        EXPECT_EQ(u8(it.className), e.className);
        EXPECT_EQ(it.id, e.id);
        // Only the listed bits are checked, so further style bits in an item pass unnoticed.
        EXPECT_EQ(it.style & e.styleBits, e.styleBits);
        EXPECT_EQ(it.x, e.x);
        EXPECT_EQ(it.y, e.y);
        EXPECT_EQ(it.cx, e.cx);
        EXPECT_EQ(it.cy, e.cy);
        EXPECT_EQ(it.title.isInt, e.titleIsId);
        if (e.titleIsId)
            EXPECT_EQ(it.title.id, e.titleId);
        else
            EXPECT_EQ(u8(it.title.name), e.title);
        EXPECT_TRUE(it.creationData.empty());
    }
    // BS_PUSHBUTTON is 0, so the check for set bits in the loop cannot tell it from
    // BS_DEFPUSHBUTTON; the type bits are compared whole here.
    EXPECT_EQ(t.items[7].style & BS_TYPEMASK, static_cast<uint32_t>(BS_PUSHBUTTON));
}

TEST_F(SampleDialogs, ExtendedTemplate) {
    Bytes data = bytesOf(ce::ResId::fromName(u"Tasks"));
    ce::DialogTemplate t;
    ASSERT_TRUE(ce::parseDialogTemplate(data.data(), data.size(), t));
    EXPECT_TRUE(t.extended);
    EXPECT_EQ(t.style, static_cast<uint32_t>(DS_SETFONT | WS_POPUP | WS_CAPTION));
    EXPECT_EQ(t.exStyle, static_cast<uint32_t>(WS_EX_CAPTIONOKBTN));
    EXPECT_EQ(t.cx, 160);
    EXPECT_EQ(t.cy, 120);
    EXPECT_TRUE(t.menu.isInt);
    EXPECT_EQ(t.menu.id, 300);
    EXPECT_FALSE(t.windowClass.isInt);
    EXPECT_TRUE(t.windowClass.matches(ce::ResId::fromName(u"TaskDlg")));
    EXPECT_EQ(u8(t.title), "プロセス一覧");
    EXPECT_EQ(t.pointSize, 9);
    // Weight, italic and charset are stored only in the extended form; the classic one has just a
    // point size and a face name.
    EXPECT_EQ(t.weight, 700);
    EXPECT_TRUE(t.italic);
    EXPECT_EQ(t.charset, 0x80);
    EXPECT_EQ(u8(t.faceName), "Tahoma");

    ASSERT_EQ(t.items.size(), 2u);
    const ce::DialogItem& list = t.items[0];
    EXPECT_TRUE(ce::ResId::fromName(list.className).matches(ce::ResId::fromName(u"SysListView32")));
    EXPECT_EQ(list.id, 1001);
    EXPECT_EQ(list.style & (0x0001 | WS_BORDER | WS_TABSTOP), static_cast<uint32_t>(0x0001 | WS_BORDER | WS_TABSTOP));
    EXPECT_EQ(list.exStyle, static_cast<uint32_t>(WS_EX_CLIENTEDGE));
    EXPECT_EQ(list.x, 4);
    EXPECT_EQ(list.cx, 152);
    EXPECT_EQ(list.cy, 90);
    EXPECT_EQ(u8(list.title.name), "");

    const ce::DialogItem& button = t.items[1];
    EXPECT_EQ(button.id, 70000);  // ids are 32-bit in the extended form
    EXPECT_EQ(u8(button.title.name), "終了");
    EXPECT_EQ(button.creationData, (Bytes{1, 0, 2, 0}));
}

// Cuts both forms at every length from 0 to one byte short of the whole. This asks that even the
// last byte be needed, so the data may not end in padding that the parser could do without.
TEST_F(SampleDialogs, EveryTruncationIsRefused) {
    // The name is in capitals here and in mixed case in the test above, so the lookup has to
    // ignore case.
    for (const ce::ResId& name : {ce::ResId::fromInt(200), ce::ResId::fromName(u"TASKS")}) {
        Bytes full = bytesOf(name);
        // With empty data the loop below would run no times and the test would pass without
        // checking anything.
        ASSERT_FALSE(full.empty());
        for (size_t n = 0; n < full.size(); ++n) {
            Bytes part(full.begin(), full.begin() + n);
            ce::DialogTemplate t;
            EXPECT_FALSE(ce::parseDialogTemplate(part.data(), part.size(), t)) << n;
        }
    }
}

TEST(DialogTemplate, HandBuiltClassicWithoutFontAndWithNamedMenu) {
    // No DS_SETFONT: no font fields. Menu and class by name, an item with
    // creation data and a class given as a string.
    Bytes b;
    put32(b, WS_POPUP);
    put32(b, 0);
    // The item count, at bytes 8 and 9; the forged copies below overwrite it there, so nothing may
    // be put in front of it without moving those offsets.
    put16(b, 2);
    for (int16_t v : {1, 2, 3, 4}) put16(b, static_cast<uint16_t>(v));
    putStr(b, u"MainMenu");
    // A first word of 0xFFFF says that a 16-bit number follows instead of a string.
    put16(b, 0xFFFF);
    put16(b, 0x8002);  // a class atom for the dialog itself
    put16(b, 0);       // no title
    pad4(b);
    put32(b, WS_CHILD);
    put32(b, 0);
    // Coordinates are signed: -5 is written as 0xFFFB and must be read back as -5.
    for (int16_t v : {-5, 6, 7, 8}) put16(b, static_cast<uint16_t>(v));
    put16(b, 42);
    putStr(b, u"MyControl");
    putStr(b, u"text");
    // The length counts the data bytes alone. The three bytes end at offset 97 and the padding
    // takes the next item to 100; neither the length nor the padding may show up in creationData.
    put16(b, 3);
    b.insert(b.end(), {0xAA, 0xBB, 0xCC});
    pad4(b);
    put32(b, WS_CHILD);
    put32(b, 0);
    for (int i = 0; i < 4; ++i) put16(b, 0);
    put16(b, 7);
    // The predefined class 0x0080, which the parser must turn into the name BUTTON, so that
    // callers see a string whichever way the class was stored.
    put16(b, 0xFFFF);
    put16(b, 0x0080);
    put16(b, 0);  // empty title
    put16(b, 0);

    ce::DialogTemplate t;
    ASSERT_TRUE(ce::parseDialogTemplate(b.data(), b.size(), t));
    EXPECT_EQ(t.pointSize, 0);
    EXPECT_TRUE(t.faceName.empty());
    EXPECT_FALSE(t.menu.isInt);
    EXPECT_EQ(t.menu.name, u"MainMenu");
    EXPECT_TRUE(t.windowClass.isInt);
    EXPECT_EQ(t.windowClass.id, 0x8002);
    EXPECT_TRUE(t.title.empty());
    ASSERT_EQ(t.items.size(), 2u);
    EXPECT_EQ(t.items[0].x, -5);
    EXPECT_EQ(t.items[0].id, 42);
    EXPECT_EQ(t.items[0].className, u"MyControl");
    EXPECT_EQ(t.items[0].title.name, u"text");
    EXPECT_EQ(t.items[0].creationData, (Bytes{0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(t.items[1].className, u"BUTTON");
    // An empty title is still a string, not the id 0, unlike an absent menu or class in the
    // header.
    EXPECT_FALSE(t.items[1].title.isInt);
    EXPECT_EQ(t.items[1].title.name, u"");

    // An atom outside the predefined classes names nothing.
    Bytes bad = b;
    // The buffer ends in three words: the class atom, the empty title and the zero creation data
    // length. The atom is thus 6 bytes from the end, at 120 of 126, and the assertion below
    // catches a change of layout before the wrong byte is patched.
    size_t atom = bad.size() - 6;
    ASSERT_EQ(bad[atom], 0x80);
    bad[atom] = 0x99;
    EXPECT_FALSE(ce::parseDialogTemplate(bad.data(), bad.size(), t));

    // An item count the data cannot hold.
    Bytes forged = b;
    forged[8] = 0xFF;
    forged[9] = 0xFF;
    EXPECT_FALSE(ce::parseDialogTemplate(forged.data(), forged.size(), t));
    // The closest forged count: one more than the two items present, so both parse and the third
    // would have to start at 128, past the end at 126.
    forged[8] = 3;
    forged[9] = 0;
    EXPECT_FALSE(ce::parseDialogTemplate(forged.data(), forged.size(), t));

    EXPECT_FALSE(ce::parseDialogTemplate(nullptr, 0, t));
}

}  // namespace
