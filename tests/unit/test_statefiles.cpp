// What the state folder's checks read: config.json's fields and types, and
// the registry's salvage of a damaged hive (what it saves, what it counts
// lost, keys whose parent was lost).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <sqlite3.h>

#include "common/utf.h"
#include "device/registry.h"
#include "device/statedir.h"

namespace {

using dev::DeviceConfig;
using dev::Registry;

// Each row is one text given to parseDeviceConfig, together with a piece of the message it must be
// refused with. Both ends of the ranges are tried: 2048, 120, 0 and 99 are accepted, while 119,
// 2049 and -1 are refused.
TEST(DeviceConfigFile, EveryFieldIsCheckedForItsTypeAndRange) {
    struct Case {
        const char* text;
        const char* wrong;  // nullptr: accepted
    };
    // Among the refused rows, a 0xff byte can't occur in UTF-8, so that text fails as JSON before
    // its profile is looked at. 1e30 is whole but too big for a 64-bit integer, and
    // 18446744073709551615 is the largest unsigned 64-bit value. "HPC" shows that profile names
    // are matched by case.
    const Case cases[] = {
        {R"({"profile":"hpc"})", nullptr},
        {R"({"profile":"ppc","width":2048,"height":120,"os_major":0,"os_minor":99})", nullptr},
        {"", "is not valid JSON"},
        {R"({"profile":"hpc")", "is not valid JSON"},
        {"{\"profile\":\"h\xffpc\"}", "is not valid JSON"},
        {R"(["profile","hpc"])", "is not a JSON object"},
        {R"("hpc")", "is not a JSON object"},
        {R"({})", "names no \"profile\""},
        {R"({"width":640})", "names no \"profile\""},
        {R"({"profile":5})", "\"profile\" that is not a string"},
        {R"({"profile":null})", "\"profile\" that is not a string"},
        {R"({"profile":"HPC"})", "unknown profile \"HPC\""},
        {R"({"profile":"hpc","width":"wide"})", "\"width\" that is not a whole number from 120 to 2048"},
        {R"({"profile":"hpc","width":640.5})", "\"width\" that is not a whole number"},
        {R"({"profile":"hpc","width":true})", "\"width\" that is not a whole number"},
        {R"({"profile":"hpc","height":119})", "\"height\" that is not a whole number from 120 to 2048"},
        {R"({"profile":"hpc","height":2049})", "\"height\" that is not a whole number"},
        {R"({"profile":"hpc","width":1e30})", "\"width\" that is not a whole number"},
        {R"({"profile":"hpc","width":18446744073709551615})", "\"width\" that is not a whole number"},
        {R"({"profile":"hpc","os_major":-1})", "\"os_major\" that is not a whole number from 0 to 99"},
        {R"({"profile":"hpc","os_minor":[1]})", "\"os_minor\" that is not a whole number"},
        {R"({"profile":"hpc","colour":"blue"})", "\"colour\" that no device has"},
    };
    for (const Case& c : cases) {
        // Puts the row's text into every failure reported in this pass, since all rows share the
        // same checks.
        SCOPED_TRACE(c.text);
        DeviceConfig config;
        std::string wrong;
        bool ok = dev::parseDeviceConfig(c.text, config, wrong);
        EXPECT_EQ(ok, c.wrong == nullptr) << wrong;
        // The message is searched for the piece, not compared whole, so a row may stop early, as
        // those ending at "whole number" do.
        if (c.wrong) {
            EXPECT_NE(wrong.find(c.wrong), std::string::npos) << wrong;
        }
    }
}

// Only some fields are set here, so the round trip also covers absent ones: an unset height must
// come back unset, not as a zero or a default.
TEST(DeviceConfigFile, WhatIsWrittenReadsBackTheSame) {
    DeviceConfig c;
    c.profile = "pspc";
    c.width = 320;
    c.osMinor = 11;
    DeviceConfig back;
    std::string wrong;
    ASSERT_TRUE(dev::parseDeviceConfig(dev::deviceConfigText(c), back, wrong)) << wrong;
    EXPECT_EQ(back, c);
    EXPECT_FALSE(back.height.has_value());
}

// Reads in binary, so that an offset found in the returned string is the same offset in the file.
// A file that can't be opened gives an empty string.
std::string salvageBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A hive with one key `Parent` early in the keys table and its child made
// last, many keys between them (so that they sit on different pages), and
// values on both and on the keys between.
class HiveSalvage : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "salvage-XXXXXX").string();
        // mkdtemp replaces the X's in tmpl itself, so dir may be taken only after it has
        // succeeded.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        Registry r;
        std::string error;
        ASSERT_TRUE(r.open(dir + "/damaged.db", error)) << error;
        // Declared after r and so destroyed before it. Both are gone when SetUp returns, which
        // leaves the file to the test without a Registry of SetUp's still on it.
        Registry::Batch batch(r);
        ASSERT_EQ(r.setStringAt(u"HKLM\\Parent-of-the-lost-child", u"Own", u"parent's value"), 0u);
        // 300 fillers with two values each, plus the parent and child with one each, make the 302
        // keys and 602 values that the tests count on.
        for (int i = 0; i < kFillers; ++i) {
            std::u16string key = ce::utf8ToUtf16("HKCU\\Filler-key-with-a-long-name-" + std::to_string(i));
            ASSERT_EQ(r.setStringAt(key, u"First", u"one"), 0u);
            ASSERT_EQ(r.setStringAt(key, u"Second", u"two"), 0u);
        }
        ASSERT_EQ(r.setStringAt(u"HKLM\\Parent-of-the-lost-child\\Child", u"Mine", u"child's value"), 0u);
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failure there instead of throwing, so a failed
        // cleanup doesn't fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Garbles the page that holds `text`.
    void garblePageWith(const std::string& text) {
        std::string path = dir + "/damaged.db", bytes = salvageBytes(path);
        // The SQLite header keeps the page size in bytes 16 and 17, high byte first: 0x10 0x00
        // gives 4096. The casts keep a byte of 0x80 or more from turning negative where char is
        // signed.
        size_t pageSize = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
        size_t at = bytes.find(text);
        ASSERT_NE(at, std::string::npos) << text;
        // Pages are counted from 0 here: with 4096-byte pages, an offset of 12388 is on page 3.
        size_t page = at / pageSize;
        // Page 0 holds the database header. Garbling it would damage the whole file and not just
        // some rows.
        ASSERT_GT(page, 0u);
        // The fixed seed gives the same garbage on every run, so a failure can be repeated.
        std::mt19937 rng(11);
        for (size_t i = 0; i < pageSize; ++i) bytes[page * pageSize + i] = static_cast<char>(rng());
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the caller opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::optional<std::u16string> value(Registry& r, std::u16string_view path, std::u16string_view name) {
        int64_t key = -1;
        uint32_t type = 0;
        std::vector<uint8_t> data;
        // A missing key and a missing value both come back as nullopt; tests that must tell them
        // apart look at the salvage counts too. queryValue runs only once the path has resolved,
        // so the initial -1 is never used as a key.
        if (r.resolvePath(path, false, key) != 0 || r.queryValue(key, name, type, data) != 0) return std::nullopt;
        return Registry::stringOf(data);
    }

    static constexpr int kFillers = 300;
    std::string dir;
};

TEST_F(HiveSalvage, AHiveThatReadsWholeIsCopiedWithNothingLost) {
    Registry::Salvage s;
    std::string error;
    ASSERT_TRUE(Registry::salvage(dir + "/damaged.db", dir + "/new.db", s, error)) << error;
    // The root keys are not in this count: 2 + 300 = 302 covers only the keys made in SetUp.
    EXPECT_EQ(s.keysSaved, 2u + kFillers);
    EXPECT_EQ(s.valuesSaved, 2u + 2 * kFillers);
    EXPECT_EQ(s.keysLost, 0u);
    EXPECT_EQ(s.valuesLost, 0u);
    Registry r;
    ASSERT_TRUE(r.open(dir + "/new.db", error, false)) << error;
    EXPECT_EQ(value(r, u"HKLM\\Parent-of-the-lost-child\\Child", u"Mine"), u"child's value");
    // Enumeration keeps its order.
    int64_t key = -1;
    ASSERT_EQ(r.resolvePath(u"HKCU\\Filler-key-with-a-long-name-7", false, key), 0u);
    std::u16string name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    ASSERT_EQ(r.enumValue(key, 0, name, type, data), 0u);
    EXPECT_EQ(name, u"First");
    ASSERT_EQ(r.enumValue(key, 1, name, type, data), 0u);
    EXPECT_EQ(name, u"Second");
    // A key made after the repair gets an id no earlier key had.
    int64_t made = -1;
    bool created = false;
    ASSERT_EQ(r.createKey(r.rootKey(HKEY_CURRENT_USER_NUMBER), u"After", made, created), 0u);
    // Four roots, two named keys and 300 fillers take up 306 ids, so the new key's must be above
    // 306.
    EXPECT_GT(made, 4 + 2 + kFillers);
}

TEST_F(HiveSalvage, AKeyWhoseParentIsLostIsLostWithItsValues) {
    // The page of the keys table that holds the parent's row: the child (on
    // a later page) no longer has a place in the tree.
    garblePageWith("Parent-of-the-lost-child");
    Registry::Salvage s;
    std::string error;
    ASSERT_TRUE(Registry::salvage(dir + "/damaged.db", dir + "/new.db", s, error)) << error;
    // A lower bound, because other keys may have their rows on the garbled page and be lost as
    // well.
    EXPECT_GE(s.keysLost, 2u) << "the parent and its child";
    // Saved and lost must add up to what SetUp made, so no row may drop out uncounted, however
    // many the garbled page held.
    EXPECT_EQ(s.keysSaved + s.keysLost, 2u + kFillers);
    EXPECT_EQ(s.valuesSaved + s.valuesLost, 2u + 2 * kFillers);
    Registry r;
    ASSERT_TRUE(r.open(dir + "/new.db", error, false)) << error;
    EXPECT_EQ(value(r, u"HKLM\\Parent-of-the-lost-child\\Child", u"Mine"), std::nullopt);
    EXPECT_EQ(value(r, u"HKLM\\Parent-of-the-lost-child", u"Own"), std::nullopt);
    // What hangs on keys that were read is all there.
    int saved = 0;
    for (int i = 0; i < kFillers; ++i)
        saved += value(r, ce::utf8ToUtf16("HKCU\\Filler-key-with-a-long-name-" + std::to_string(i)), u"Second")
                     .has_value();
    // The parent and child are both gone, so the keys saved can only be fillers, and each of them
    // must still have its second value.
    EXPECT_EQ(uint64_t(saved), s.keysSaved);
    // Keeps the equality above from passing on an almost empty result: more than 150 of the 300
    // fillers must survive.
    EXPECT_GT(saved, kFillers / 2);
}

TEST_F(HiveSalvage, ABytesChangeInsideAValueIsSeenAndThatValueAloneLost) {
    // The same length, so that the file's pages stay whole: only the row's
    // checksum tells.
    std::string path = dir + "/damaged.db", bytes = salvageBytes(path);
    std::u16string text = u"child's value";
    // Value data is looked for as the raw bytes of its UTF-16 units, two for each of the 13
    // characters.
    std::string utf16(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    size_t at = bytes.find(utf16);
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'C';
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    Registry r;
    std::string error;
    EXPECT_FALSE(r.open(path, error, false));
    EXPECT_NE(error.find("0 keys and 1 values do not match their checksums"), std::string::npos) << error;
    Registry::Salvage s;
    ASSERT_TRUE(Registry::salvage(path, dir + "/new.db", s, error)) << error;
    EXPECT_EQ(s.valuesLost, 1u);
    EXPECT_EQ(s.keysLost, 0u);
    // The same Registry whose open just failed is used again, so a failed open must leave it able
    // to open another file.
    ASSERT_TRUE(r.open(dir + "/new.db", error, false)) << error;
    EXPECT_EQ(value(r, u"HKLM\\Parent-of-the-lost-child\\Child", u"Mine"), std::nullopt);
    EXPECT_EQ(value(r, u"HKLM\\Parent-of-the-lost-child", u"Own"), u"parent's value");
}

// A class is checked like the rest of its key: one whose bytes changed is
// seen, and the salvage keeps its key without it and the other classes.
TEST_F(HiveSalvage, AClassWhoseBytesChangedIsSeenAndLeftBehind) {
    std::string path = dir + "/damaged.db", error;
    {
        // The block closes the hive before its bytes are read below, so the file then holds both
        // new keys.
        Registry r;
        ASSERT_TRUE(r.open(path, error)) << error;
        int64_t key = -1;
        bool created = false;
        ASSERT_EQ(r.createKey(r.rootKey(HKEY_LOCAL_MACHINE_NUMBER), u"Garbled", key, created, u"class-to-garble"), 0u);
        ASSERT_EQ(r.createKey(r.rootKey(HKEY_LOCAL_MACHINE_NUMBER), u"Sound", key, created, u"class-kept"), 0u);
    }
    std::string bytes = salvageBytes(path);
    // Unlike the value text in the test above, a class is found in the file as single-byte text,
    // so no UTF-16 pattern is needed.
    size_t at = bytes.find("class-to-garble");
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'C';
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    Registry r;
    EXPECT_FALSE(r.open(path, error, false));
    // A changed class counts against its key, hence 1 key and 0 values. The salvage still reports
    // no key lost, since only the class is dropped.
    EXPECT_NE(error.find("1 keys and 0 values do not match their checksums"), std::string::npos) << error;
    Registry::Salvage s;
    ASSERT_TRUE(Registry::salvage(path, dir + "/new.db", s, error)) << error;
    EXPECT_EQ(s.keysLost, 0u);
    EXPECT_EQ(s.valuesLost, 0u);
    ASSERT_TRUE(r.open(dir + "/new.db", error, false)) << error;
    // The garbled key must still open, with an empty class. The sound one shows that the others
    // keep theirs.
    for (auto [name, cls] : {std::pair{u"Garbled", u""}, std::pair{u"Sound", u"class-kept"}}) {
        int64_t key = -1;
        Registry::KeyInfo info;
        ASSERT_EQ(r.openKey(r.rootKey(HKEY_LOCAL_MACHINE_NUMBER), name, key), 0u);
        ASSERT_EQ(r.queryInfoKey(key, info), 0u);
        EXPECT_EQ(info.className, cls);
    }
}

TEST_F(HiveSalvage, AHiveWithoutChecksumsIsGivenThemWhenItOpens) {
    // A hive as the device made them before rows had checksums.
    std::string path = dir + "/old.db";
    // Made through SQLite directly, so that the tables have exactly the columns written here and
    // none for checksums.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const char* old =
        "CREATE TABLE reg_keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER, name TEXT NOT NULL,"
        "  folded TEXT NOT NULL);"
        "CREATE UNIQUE INDEX reg_keys_child ON reg_keys(parent, folded);"
        "CREATE TABLE reg_values(key INTEGER NOT NULL, name TEXT NOT NULL, folded TEXT NOT NULL,"
        "  type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, folded));"
        "INSERT INTO reg_keys VALUES (1, NULL, 'HKEY_CLASSES_ROOT', 'HKEY_CLASSES_ROOT'),"
        "  (2, NULL, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER'), (3, NULL, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE'),"
        "  (4, NULL, 'HKEY_USERS', 'HKEY_USERS'), (5, 3, 'Old', 'OLD');"
        "INSERT INTO reg_values VALUES (5, 'Kept', 'KEPT', 4, x'2a000000');";
    ASSERT_EQ(sqlite3_exec(db, old, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    std::string error;
    {
        Registry r;
        ASSERT_TRUE(r.open(path, error, false)) << error;
        int64_t key = -1;
        uint32_t type = 0;
        std::vector<uint8_t> data;
        ASSERT_EQ(r.resolvePath(u"HKLM\\Old", false, key), 0u);
        // Asked for in lower case though stored as 'Kept': names are matched without regard to
        // case. The blob 2a000000 is 42 with its low byte first.
        ASSERT_EQ(r.queryValue(key, u"kept", type, data), 0u);
        EXPECT_EQ(data, (std::vector<uint8_t>{42, 0, 0, 0}));
    }
    // Opened again, its rows are checked against the checksums they were given.
    std::string bytes = salvageBytes(path);
    // The length is given because the pattern contains zero bytes; without it the string would end
    // after the first byte.
    size_t at = bytes.find(std::string("\x2a\0\0\0", 4));
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 43;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    Registry r;
    // This can fail only if the first open stored the checksums in the file. Had they been worked
    // out anew at each open, the changed 43 would have passed.
    EXPECT_FALSE(r.open(path, error, false));
    EXPECT_NE(error.find("1 values do not match their checksums"), std::string::npos) << error;
}

TEST_F(HiveSalvage, AFileThatIsNoDatabaseSavesNothing) {
    std::ofstream(dir + "/damaged.db", std::ios::binary | std::ios::trunc) << std::string(10000, 'x');
    Registry::Salvage s;
    std::string error;
    // Salvage succeeds even with nothing to save: the counts stay zero, and the new file is still
    // a hive that opens.
    ASSERT_TRUE(Registry::salvage(dir + "/damaged.db", dir + "/new.db", s, error)) << error;
    EXPECT_EQ(s.keysSaved + s.valuesSaved, 0u);
    Registry r;
    EXPECT_TRUE(r.open(dir + "/new.db", error, false)) << error;
    EXPECT_EQ(salvageBytes(dir + "/damaged.db"), std::string(10000, 'x')) << "only read";
}

}  // namespace
