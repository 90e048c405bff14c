// The registry hive: keys, values, case rules, errors, and that writes
// survive reopening and a killed process.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "common/utf.h"
#include "device/registry.h"

namespace {

using dev::Registry;

// Copies the characters alone, with no terminator: bytesOf("named") is 5 bytes. Values stored as
// REG_SZ through it show that the hive keeps data as given.
std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }
// Lays the number out low byte first by shifting, so the result does not depend on the host's byte
// order: dword(42) is {42, 0, 0, 0} and dword(300) is {44, 1, 0, 0}.
std::vector<uint8_t> dword(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// mkdtemp overwrites the XXXXXX in place, which is why it gets the string's own writable buffer.
// Failure comes back as an empty string, so callers must check for that before building paths from
// it. The caller also has to remove the directory.
std::string makeTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "regtest-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return {};
    return tmpl;
}

// Gives each test a fresh directory with an open, empty hive in it, so absolute counts such as
// "one subkey under HKLM" hold whatever other tests did.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir();
        // A fatal failure here keeps the test body from running, but TearDown still runs.
        ASSERT_FALSE(dir.empty());
        path = dir + "/registry.db";
        std::string error;
        ASSERT_TRUE(reg.open(path, error)) << error;
        hklm = reg.rootKey(HKEY_LOCAL_MACHINE_NUMBER);
    }
    void TearDown() override {
        // Closed before the directory goes, so the file is not removed under an open hive. Some
        // tests have already closed reg by now, so close() has to accept a second call.
        reg.close();
        std::error_code ec;
        // The error_code overload reports failure without throwing, so a failed cleanup does not
        // fail the test.
        std::filesystem::remove_all(dir, ec);
    }

    // Uses EXPECT because the ASSERT macros return without a value and so do not compile in a
    // function that returns one. It drops `created`, so a caller cannot tell a new key from one
    // that was there.
    int64_t create(int64_t parent, std::u16string_view sub) {
        int64_t k = -1;
        bool created = false;
        EXPECT_EQ(reg.createKey(parent, sub, k, created), ERROR_SUCCESS) << ce::utf16ToUtf8(sub);
        return k;
    }
    // Counts direct children only: after A\B\C is made under HKLM, HKLM has one subkey and not
    // three.
    uint32_t subKeyCount(int64_t key) {
        Registry::KeyInfo info;
        EXPECT_EQ(reg.queryInfoKey(key, info), ERROR_SUCCESS);
        return info.subKeys;
    }

    // The path is kept so that a test can open the same file again through another Registry.
    std::string dir, path;
    Registry reg;
    int64_t hklm = -1;
};

TEST_F(RegistryTest, FourRootsWithDistinctIdsAndNoOthers) {
    const uint32_t roots[] = {HKEY_CLASSES_ROOT_NUMBER, HKEY_CURRENT_USER_NUMBER, HKEY_LOCAL_MACHINE_NUMBER,
                              HKEY_USERS_NUMBER};
    // A set drops duplicates, so a size of 4 below proves that no two roots share an id.
    std::set<int64_t> ids;
    for (uint32_t h : roots) {
        int64_t id = reg.rootKey(h);
        // -1 is the answer for a handle that is not a root, so a real id must be 0 or more.
        ASSERT_GE(id, 0) << std::hex << h;
        EXPECT_TRUE(reg.keyExists(id));
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 4u);
    for (uint32_t h : {0u, 0x7FFFFFFFu, 0x80000004u, 0x80000005u, 0xFFFFFFFFu}) EXPECT_EQ(reg.rootKey(h), -1) << h;

    // Keys under different roots are separate.
    int64_t a = create(reg.rootKey(HKEY_CURRENT_USER_NUMBER), u"Same");
    int64_t b = create(hklm, u"Same");
    EXPECT_NE(a, b);
}

TEST_F(RegistryTest, KeyNamesIgnoreCaseAndKeepTheFirstSpelling) {
    int64_t k = -1;
    bool created = false;
    ASSERT_EQ(reg.createKey(hklm, u"Software\\Korvo", k, created), ERROR_SUCCESS);
    EXPECT_TRUE(created);

    int64_t again = -1;
    // `created` is still true from the first call, so the check below also proves that createKey
    // writes false when the key exists.
    ASSERT_EQ(reg.createKey(hklm, u"SOFTWARE\\korvo", again, created), ERROR_SUCCESS);
    EXPECT_FALSE(created);
    EXPECT_EQ(again, k);

    int64_t opened = -1;
    ASSERT_EQ(reg.openKey(hklm, u"software\\KORVO", opened), ERROR_SUCCESS);
    EXPECT_EQ(opened, k);

    std::u16string name;
    // Enumeration gives back the stored spelling. The later create with SOFTWARE must neither
    // rename the key nor add a second one beside it.
    ASSERT_EQ(reg.enumKey(hklm, 0, name), ERROR_SUCCESS);
    EXPECT_EQ(name, u"Software");
    EXPECT_EQ(subKeyCount(hklm), 1u);
}

TEST_F(RegistryTest, CaseFoldingCoversLettersBeyondAscii) {
    // `stored` is created and `lookedUp` is then opened; `same` says whether the two must meet in
    // one key.
    struct Case {
        std::u16string stored, lookedUp;
        bool same;
    } cases[] = {
        {u"\u00C4rger", u"\u00E4RGER", true},                                                      // Ä / ä
        {u"\u041F\u0440\u0438\u0432\u0435\u0442", u"\u043F\u0420\u0418\u0412\u0415\u0422", true},  // Cyrillic
        {u"\u0391\u03B2\u03B3", u"\u03B1\u0392\u0393", true},                                      // Greek
        {u"\uFF26\uFF55\uFF4C\uFF4C", u"\uFF46\uFF35\uFF2C\uFF2C", true},                          // full-width Latin
        {u"\u0141\u00F3d\u017A", u"\u0142\u00D3D\u0179", true},  // Latin Extended-A: Ł/ł, Ź/ź
        {u"\u30BF", u"\uFF80", false},                           // katakana and half-width katakana differ
        {u"abc", u"abd", false},
    };
    // All rows share one parent and the keys stay in place. A row with same == false therefore
    // works only while no earlier row stored a name that folds to its `lookedUp`.
    for (const auto& c : cases) {
        int64_t k = create(hklm, c.stored);
        int64_t found = -1;
        uint32_t r = reg.openKey(hklm, c.lookedUp, found);
        if (c.same) {
            EXPECT_EQ(r, ERROR_SUCCESS) << ce::utf16ToUtf8(c.lookedUp);
            EXPECT_EQ(found, k) << ce::utf16ToUtf8(c.lookedUp);
        } else {
            EXPECT_EQ(r, ERROR_FILE_NOT_FOUND) << ce::utf16ToUtf8(c.lookedUp);
        }
    }
    // The capital of U+00FF lies outside Latin-1, at U+0178. Taking off 0x20, as works for most
    // letters of that block, would give U+00DF, a different letter.
    EXPECT_EQ(dev::foldRegName(u"a\u00FFz"), u"A\u0178Z");
    // These two signs lie 0x20 apart (0xF7 and 0xD7), just like a small letter and its capital, so
    // a plain range rule would merge them.
    EXPECT_EQ(dev::foldRegName(u"\u00F7\u00D7"), u"\u00F7\u00D7");  // ÷ and × are not letters
}

TEST_F(RegistryTest, NestedPathsCreateEachLevel) {
    int64_t c = -1;
    bool created = false;
    // One call makes three keys. The steps below then walk down one level at a time and must
    // arrive at the same id, so a long path and a chain of single opens are interchangeable.
    ASSERT_EQ(reg.createKey(hklm, u"A\\B\\C", c, created), ERROR_SUCCESS);
    EXPECT_TRUE(created);

    int64_t a = -1, b = -1, viaB = -1;
    ASSERT_EQ(reg.openKey(hklm, u"A", a), ERROR_SUCCESS);
    ASSERT_EQ(reg.openKey(a, u"B", b), ERROR_SUCCESS);
    ASSERT_EQ(reg.openKey(b, u"C", viaB), ERROR_SUCCESS);
    EXPECT_EQ(viaB, c);
    EXPECT_EQ(subKeyCount(hklm), 1u);
    EXPECT_EQ(subKeyCount(a), 1u);

    // Only the last level decides `created`.
    int64_t d = -1;
    // A and B are found under their other spelling and only D is new, yet `created` is true. The
    // next call ends on the existing B, so it reports false.
    ASSERT_EQ(reg.createKey(hklm, u"a\\b\\D", d, created), ERROR_SUCCESS);
    EXPECT_TRUE(created);
    ASSERT_EQ(reg.createKey(hklm, u"A\\B", d, created), ERROR_SUCCESS);
    EXPECT_FALSE(created);
    EXPECT_EQ(d, b);

    // A trailing separator names the same key; an empty path is the parent.
    int64_t k = -1;
    ASSERT_EQ(reg.openKey(hklm, u"A\\B\\", k), ERROR_SUCCESS);
    EXPECT_EQ(k, b);
    ASSERT_EQ(reg.createKey(b, u"", k, created), ERROR_SUCCESS);
    EXPECT_EQ(k, b);
    EXPECT_FALSE(created);
    ASSERT_EQ(reg.openKey(b, u"", k), ERROR_SUCCESS);
    EXPECT_EQ(k, b);

    // A gap in the middle fails the whole path; openKey does not fill in levels as createKey does.
    EXPECT_EQ(reg.openKey(hklm, u"A\\Missing\\C", k), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, MalformedKeyPathsAreRejectedWithoutCreatingAnything) {
    // The longest accepted name and the shortest refused one, so the limit is pinned from both
    // sides.
    const std::u16string longest(dev::kMaxRegNameLength, u'k');
    const std::u16string tooLong(dev::kMaxRegNameLength + 1, u'k');
    // One trailing separator is accepted elsewhere, but a leading or doubled one is not, nor is a
    // separator alone. The last entry passes its length, 3, because otherwise the string would end
    // at the embedded null and become the valid path "A".
    const std::u16string bad[] = {
        u"\\A",
        u"A\\\\B",
        u"\\",
        u"\\\\",
        tooLong,
        u"A\\" + tooLong,
        u"A\\" + tooLong + u"\\C",
        std::u16string(u"A\0B", 3),
    };
    for (const auto& p : bad) {
        int64_t k = -1;
        bool created = false;
        EXPECT_EQ(reg.createKey(hklm, p, k, created), ERROR_INVALID_PARAMETER) << ce::utf16ToUtf8(p);
        // None of these keys exist, so getting ERROR_INVALID_PARAMETER and not
        // ERROR_FILE_NOT_FOUND shows that a malformed path is reported ahead of a missing key.
        EXPECT_EQ(reg.openKey(hklm, p, k), ERROR_INVALID_PARAMETER) << ce::utf16ToUtf8(p);
        EXPECT_EQ(reg.deleteKey(hklm, p), ERROR_INVALID_PARAMETER) << ce::utf16ToUtf8(p);
    }
    EXPECT_EQ(subKeyCount(hklm), 0u);  // no level of "A\<too long>" was made

    int64_t k = -1;
    bool created = false;
    // The length limit holds for each level and not for the whole path: this path is twice the
    // limit plus one separator and still passes.
    EXPECT_EQ(reg.createKey(hklm, longest + u"\\" + longest, k, created), ERROR_SUCCESS);
    EXPECT_TRUE(created);
}

TEST_F(RegistryTest, ValuesRoundTripWithTypeAndIgnoreNameCase) {
    int64_t k = create(hklm, u"Values");
    // Zero bytes at the start, in the middle and at the end would expose code that treats the data
    // as a terminated string.
    const std::vector<uint8_t> binary = {0, 1, 0, 255, 0};
    ASSERT_EQ(reg.setValue(k, u"Count", REG_DWORD, dword(42)), ERROR_SUCCESS);
    ASSERT_EQ(reg.setValue(k, u"Blob", REG_BINARY, binary), ERROR_SUCCESS);
    // A value with no data still exists: the query below must succeed with zero bytes, not report
    // a missing value.
    ASSERT_EQ(reg.setValue(k, u"Empty", REG_BINARY, {}), ERROR_SUCCESS);

    uint32_t type = 0;
    std::vector<uint8_t> data;
    ASSERT_EQ(reg.queryValue(k, u"COUNT", type, data), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(data, dword(42));
    ASSERT_EQ(reg.queryValue(k, u"blob", type, data), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(data, binary);
    // Filled beforehand so that the empty check proves queryValue clears what the caller's vector
    // held.
    data = {9};
    ASSERT_EQ(reg.queryValue(k, u"empty", type, data), ERROR_SUCCESS);
    EXPECT_TRUE(data.empty());

    // Overwriting under another spelling replaces type and data, keeps one
    // value with its first spelling and its place (by name: Blob, Count,
    // Empty).
    ASSERT_EQ(reg.setValue(k, u"count", REG_SZ, (std::vector<uint8_t>{'x', 0})), ERROR_SUCCESS);
    ASSERT_EQ(reg.queryValue(k, u"Count", type, data), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(data, (std::vector<uint8_t>{'x', 0}));
    std::u16string name;
    // In name order Count is at index 1, between Blob and Empty. Index 3 below is the first past
    // the end, which shows that the overwrite added no fourth value.
    ASSERT_EQ(reg.enumValue(k, 1, name, type, data), ERROR_SUCCESS);
    EXPECT_EQ(name, u"Count");
    EXPECT_EQ(reg.enumValue(k, 3, name, type, data), ERROR_NO_MORE_ITEMS);

    // The same name under another key is another value.
    int64_t other = create(hklm, u"Other");
    EXPECT_EQ(reg.queryValue(other, u"Count", type, data), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, DefaultValueIsItsOwnValue) {
    int64_t k = create(hklm, u"Defaults");
    uint32_t type = 0;
    std::vector<uint8_t> data;
    // A new key has no default value until one is set; the query reports it missing and does not
    // return empty data.
    EXPECT_EQ(reg.queryValue(k, u"", type, data), ERROR_FILE_NOT_FOUND);
    // "Default" is an ordinary name. Setting it must not make the unnamed value appear, and
    // deleting the unnamed one at the end must not take it away.
    ASSERT_EQ(reg.setValue(k, u"Default", REG_SZ, bytesOf("named")), ERROR_SUCCESS);
    EXPECT_EQ(reg.queryValue(k, u"", type, data), ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(reg.setValue(k, u"", REG_SZ, bytesOf("default")), ERROR_SUCCESS);
    ASSERT_EQ(reg.queryValue(k, u"", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, bytesOf("default"));
    ASSERT_EQ(reg.queryValue(k, u"Default", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, bytesOf("named"));

    ASSERT_EQ(reg.deleteValue(k, u""), ERROR_SUCCESS);
    EXPECT_EQ(reg.queryValue(k, u"", type, data), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg.queryValue(k, u"Default", type, data), ERROR_SUCCESS);
}

TEST_F(RegistryTest, ValueSizeAndNameLimits) {
    int64_t k = create(hklm, u"Limits");
    std::vector<uint8_t> big(dev::kMaxRegValueBytes);
    // Since 7 is odd, i * 7 runs through all 256 byte values before it repeats, so lost or shifted
    // bytes show up as a mismatch. For example, byte 37 is 259 - 256 = 3.
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7);
    ASSERT_EQ(reg.setValue(k, u"Big", REG_BINARY, big), ERROR_SUCCESS);
    uint32_t type = 0;
    std::vector<uint8_t> data;
    ASSERT_EQ(reg.queryValue(k, u"Big", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, big);

    // A rejected write leaves the old data alone.
    EXPECT_EQ(reg.setValue(k, u"Big", REG_BINARY, std::vector<uint8_t>(dev::kMaxRegValueBytes + 1)),
              ERROR_INVALID_PARAMETER);
    ASSERT_EQ(reg.queryValue(k, u"Big", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, big);

    const std::u16string longest(dev::kMaxRegNameLength, u'v');
    const std::u16string tooLong(dev::kMaxRegNameLength + 1, u'v');
    EXPECT_EQ(reg.setValue(k, longest, REG_DWORD, dword(1)), ERROR_SUCCESS);
    EXPECT_EQ(reg.setValue(k, tooLong, REG_DWORD, dword(1)), ERROR_INVALID_PARAMETER);
    // A name that could not have been stored is an invalid parameter, not a missing value, so the
    // length check applies to reads too.
    EXPECT_EQ(reg.queryValue(k, tooLong, type, data), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(reg.setValue(k, std::u16string(u"a\0b", 3), REG_DWORD, dword(1)), ERROR_INVALID_PARAMETER);

    // Value names may hold a backslash: they are not paths.
    ASSERT_EQ(reg.setValue(k, u"C:\\Path", REG_SZ, bytesOf("p")), ERROR_SUCCESS);
    // Folding applies to the letters on both sides of the backslash, which itself is kept as part
    // of the name.
    EXPECT_EQ(reg.queryValue(k, u"c:\\path", type, data), ERROR_SUCCESS);
}

TEST_F(RegistryTest, MissingValuesAndKeysAreFileNotFound) {
    int64_t k = create(hklm, u"Here");
    uint32_t type = 0;
    std::vector<uint8_t> data;
    EXPECT_EQ(reg.queryValue(k, u"Nope", type, data), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg.deleteValue(k, u"Nope"), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(reg.setValue(k, u"Gone", REG_DWORD, dword(1)), ERROR_SUCCESS);
    ASSERT_EQ(reg.deleteValue(k, u"GONE"), ERROR_SUCCESS);
    EXPECT_EQ(reg.queryValue(k, u"Gone", type, data), ERROR_FILE_NOT_FOUND);
    // Deleting twice is an error the second time, not a silent success.
    EXPECT_EQ(reg.deleteValue(k, u"Gone"), ERROR_FILE_NOT_FOUND);

    int64_t missing = -1;
    EXPECT_EQ(reg.openKey(hklm, u"Nowhere", missing), ERROR_FILE_NOT_FOUND);
    // A failed open leaves the caller's id as it was, here the initial -1.
    EXPECT_EQ(missing, -1);
    EXPECT_EQ(reg.deleteKey(hklm, u"Nowhere"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(subKeyCount(hklm), 1u);  // openKey made nothing
}

TEST_F(RegistryTest, DeleteKeyRemovesTheWholeSubtreeAndNothingElse) {
    int64_t a = create(hklm, u"A");
    int64_t b = create(a, u"B");
    int64_t c = create(b, u"C");
    // AB starts with the name of the key to be deleted, and X\A ends with it. A deletion that
    // matched by text prefix or by last name alone would wrongly take one of them.
    int64_t sibling = create(hklm, u"AB");
    int64_t elsewhere = create(hklm, u"X\\A");
    for (int64_t k : {a, b, c, sibling, elsewhere})
        ASSERT_EQ(reg.setValue(k, u"v", REG_DWORD, dword(7)), ERROR_SUCCESS);

    ASSERT_EQ(reg.deleteKey(hklm, u"a"), ERROR_SUCCESS);

    // The ids outlive their keys. Every call made through one must say ERROR_KEY_DELETED, even
    // those with an empty path that would otherwise just name the key itself, so a holder can tell
    // a dead key from a missing name.
    for (int64_t k : {a, b, c}) {
        EXPECT_FALSE(reg.keyExists(k));
        uint32_t type = 0;
        std::vector<uint8_t> data;
        int64_t out = -1;
        bool created = false;
        std::u16string name;
        Registry::KeyInfo info;
        EXPECT_EQ(reg.queryValue(k, u"v", type, data), ERROR_KEY_DELETED);
        EXPECT_EQ(reg.setValue(k, u"v", REG_DWORD, dword(1)), ERROR_KEY_DELETED);
        EXPECT_EQ(reg.deleteValue(k, u"v"), ERROR_KEY_DELETED);
        EXPECT_EQ(reg.createKey(k, u"New", out, created), ERROR_KEY_DELETED);
        EXPECT_EQ(reg.createKey(k, u"", out, created), ERROR_KEY_DELETED);
        EXPECT_EQ(reg.openKey(k, u"", out), ERROR_KEY_DELETED);
        EXPECT_EQ(reg.deleteKey(k, u""), ERROR_KEY_DELETED);
        EXPECT_EQ(reg.enumKey(k, 0, name), ERROR_KEY_DELETED);
        EXPECT_EQ(reg.enumValue(k, 0, name, type, data), ERROR_KEY_DELETED);
        EXPECT_EQ(reg.queryInfoKey(k, info), ERROR_KEY_DELETED);
    }
    for (int64_t k : {sibling, elsewhere}) {
        uint32_t type = 0;
        std::vector<uint8_t> data;
        EXPECT_EQ(reg.queryValue(k, u"v", type, data), ERROR_SUCCESS);
    }
    // AB and X are left.
    EXPECT_EQ(subKeyCount(hklm), 2u);

    // Recreated, it is a new, empty key with a new id.
    int64_t a2 = create(hklm, u"A");
    // If an id were reused, someone still holding the old A would silently read and write the new
    // key.
    EXPECT_NE(a2, a);
    EXPECT_NE(a2, b);
    EXPECT_NE(a2, c);
    EXPECT_EQ(subKeyCount(a2), 0u);
    Registry::KeyInfo info;
    ASSERT_EQ(reg.queryInfoKey(a2, info), ERROR_SUCCESS);
    EXPECT_EQ(info.values, 0u);
}

TEST_F(RegistryTest, DeleteKeyWithEmptyPathDeletesTheKeyButNeverARoot) {
    int64_t k = create(hklm, u"Doomed\\Child");
    int64_t doomed = -1;
    ASSERT_EQ(reg.openKey(hklm, u"Doomed", doomed), ERROR_SUCCESS);
    // An empty path means the key behind the id, so no parent id is needed. Its child goes with
    // it, though it is not named.
    ASSERT_EQ(reg.deleteKey(doomed, u""), ERROR_SUCCESS);
    EXPECT_FALSE(reg.keyExists(doomed));
    EXPECT_FALSE(reg.keyExists(k));

    for (uint32_t h :
         {HKEY_CLASSES_ROOT_NUMBER, HKEY_CURRENT_USER_NUMBER, HKEY_LOCAL_MACHINE_NUMBER, HKEY_USERS_NUMBER}) {
        int64_t root = reg.rootKey(h);
        // Gives the root something to lose: the count of 1 below shows that the refused delete did
        // not strip the children before failing.
        create(root, u"Keep");
        EXPECT_EQ(reg.deleteKey(root, u""), ERROR_INVALID_PARAMETER);
        EXPECT_TRUE(reg.keyExists(root));
        EXPECT_EQ(subKeyCount(root), 1u);
    }
}

TEST_F(RegistryTest, EnumerationAndInfoCountUtf16Units) {
    int64_t k = create(hklm, u"Enum");
    create(k, u"First");
    create(k, u"\U0001F600x");  // a surrogate pair: 3 UTF-16 units, 5 UTF-8 bytes
    create(k, u"Third");
    create(k, u"sec");
    ASSERT_EQ(reg.setValue(k, u"\u8A2D\u5B9A", REG_BINARY, std::vector<uint8_t>(10)),
              ERROR_SUCCESS);  // 2 units, 6 bytes
    ASSERT_EQ(reg.setValue(k, u"b", REG_BINARY, std::vector<uint8_t>(300)), ERROR_SUCCESS);

    std::vector<std::u16string> names;
    std::u16string name;
    // The loop stops on any result other than success, so the check after it is what confirms that
    // the list really ended and did not break off on an error.
    for (uint32_t i = 0; reg.enumKey(k, i, name) == ERROR_SUCCESS; ++i) names.push_back(name);
    // By name, ignoring case, whatever the order they were made in.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"First", u"sec", u"Third", u"\U0001F600x"}));
    EXPECT_EQ(reg.enumKey(k, 4, name), ERROR_NO_MORE_ITEMS);

    Registry::KeyInfo info;
    ASSERT_EQ(reg.queryInfoKey(k, info), ERROR_SUCCESS);
    EXPECT_EQ(info.subKeys, 4u);
    // The limit comes from the longest name in UTF-16 units. The emoji name has only 3 here, but
    // its 5 UTF-8 bytes tie with "First", so this line alone cannot tell units from bytes.
    EXPECT_EQ(info.maxSubKeyLen, 5u);  // "First"/"Third"
    EXPECT_EQ(info.values, 2u);
    // Here the two measures differ: the two-character name is 2 units but 6 bytes.
    EXPECT_EQ(info.maxValueNameLen, 2u);
    // Value data is measured in bytes, so this is the larger of 10 and 300.
    EXPECT_EQ(info.maxValueLen, 300u);

    // Three surrogate pairs settle the unit for key names: 6 UTF-16 units, against 3 code points
    // and 12 UTF-8 bytes.
    int64_t e = create(k, u"\U0001F600\U0001F600\U0001F600");
    ASSERT_EQ(reg.queryInfoKey(k, info), ERROR_SUCCESS);
    EXPECT_EQ(info.maxSubKeyLen, 6u);
    ASSERT_EQ(reg.queryInfoKey(e, info), ERROR_SUCCESS);
    EXPECT_EQ(info.subKeys, 0u);
    EXPECT_EQ(info.values, 0u);
}

// A key keeps the class it was made with: a later create of the same key
// leaves it, enumeration and the key's information tell it, and it goes
// with the key.
TEST_F(RegistryTest, KeysKeepTheClassTheyWereMadeWith) {
    int64_t k = create(hklm, u"Classes");
    int64_t a = -1, again = -1, b = -1;
    bool created = false;
    // The class goes to the last level only; A, made on the way, gets none.
    ASSERT_EQ(reg.createKey(k, u"A\\Deep", a, created, u"Deepest"), ERROR_SUCCESS);
    // The key exists, so the class "Other" is ignored and the call still succeeds.
    ASSERT_EQ(reg.createKey(k, u"A\\Deep", again, created, u"Other"), ERROR_SUCCESS);
    EXPECT_FALSE(created);
    ASSERT_EQ(reg.createKey(k, u"B", b, created, u"\U0001F600"), ERROR_SUCCESS);  // 2 UTF-16 units
    create(k, u"C");

    // Starts with text in it so that the empty answer for A proves enumKey overwrites the string.
    std::u16string name, cls = u"stale";
    ASSERT_EQ(reg.enumKey(k, 0, name, &cls), ERROR_SUCCESS);
    EXPECT_EQ(name, u"A");
    EXPECT_EQ(cls, u"");  // A itself was made on the way, with no class
    ASSERT_EQ(reg.enumKey(k, 1, name, &cls), ERROR_SUCCESS);
    EXPECT_EQ(cls, u"\U0001F600");
    Registry::KeyInfo info;
    ASSERT_EQ(reg.queryInfoKey(again, info), ERROR_SUCCESS);
    EXPECT_EQ(info.className, u"Deepest");
    ASSERT_EQ(reg.queryInfoKey(k, info), ERROR_SUCCESS);
    EXPECT_EQ(info.className, u"");
    // Only direct children count: B's class has 2 units, A and C have none. "Deepest" has 7 but
    // belongs to a grandchild.
    EXPECT_EQ(info.maxClassLen, 2u);

    // Deleted with its key (and the key's parent): made again, it has none.
    ASSERT_EQ(reg.deleteKey(k, u"A"), ERROR_SUCCESS);
    ASSERT_EQ(reg.createKey(k, u"A\\Deep", a, created), ERROR_SUCCESS);
    ASSERT_EQ(reg.queryInfoKey(a, info), ERROR_SUCCESS);
    EXPECT_EQ(info.className, u"");

    reg.close();
    std::string error;
    ASSERT_TRUE(reg.open(path, error)) << error;
    // Uses the id from before the reopen directly, so this also checks that b still names the same
    // key.
    ASSERT_EQ(reg.queryInfoKey(b, info), ERROR_SUCCESS);
    EXPECT_EQ(info.className, u"\U0001F600");
}

TEST_F(RegistryTest, ResolvePathAcceptsShortAndLongRootNames) {
    struct Case {
        std::u16string root;
        uint32_t hkey;
    } roots[] = {
        {u"HKLM", HKEY_LOCAL_MACHINE_NUMBER}, {u"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE_NUMBER},
        {u"hkcu", HKEY_CURRENT_USER_NUMBER},  {u"HKEY_CURRENT_USER", HKEY_CURRENT_USER_NUMBER},
        {u"HKCR", HKEY_CLASSES_ROOT_NUMBER},  {u"hkey_classes_root", HKEY_CLASSES_ROOT_NUMBER},
        {u"HKU", HKEY_USERS_NUMBER},          {u"HKEY_USERS", HKEY_USERS_NUMBER},
    };
    for (const auto& r : roots) {
        int64_t k = -1;
        // `create` is false here, so the root keys must already be there in a freshly opened hive.
        ASSERT_EQ(reg.resolvePath(r.root, false, k), ERROR_SUCCESS) << ce::utf16ToUtf8(r.root);
        EXPECT_EQ(k, reg.rootKey(r.hkey));
        ASSERT_EQ(reg.resolvePath(r.root + u"\\", false, k), ERROR_SUCCESS);
        EXPECT_EQ(k, reg.rootKey(r.hkey));
    }

    int64_t k = -1;
    EXPECT_EQ(reg.resolvePath(u"HKLM\\Platform", false, k), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(reg.resolvePath(u"HKLM\\Platform\\Display", true, k), ERROR_SUCCESS);
    int64_t viaLong = -1, direct = -1;
    ASSERT_EQ(reg.resolvePath(u"hkey_local_machine\\PLATFORM\\display", false, viaLong), ERROR_SUCCESS);
    ASSERT_EQ(reg.openKey(hklm, u"Platform\\Display", direct), ERROR_SUCCESS);
    EXPECT_EQ(viaLong, k);
    EXPECT_EQ(direct, k);
    // Platform was made under HKLM only, so the root name must really select the tree.
    EXPECT_EQ(reg.resolvePath(u"HKCU\\Platform", false, k), ERROR_FILE_NOT_FOUND);

    // `create` is true, so a missing key cannot be the cause of the failure. HKLMX shows that a
    // root name must match whole and not just by its start.
    for (std::u16string_view bad : {u"", u"HKXX\\Platform", u"HKLMX", u"\\HKLM", u"HKLM\\\\Platform", u"Platform"})
        EXPECT_EQ(reg.resolvePath(bad, true, k), ERROR_INVALID_PARAMETER) << ce::utf16ToUtf8(bad);
}

TEST_F(RegistryTest, WritesSurviveReopening) {
    int64_t k = create(hklm, u"Persist\\Me");
    ASSERT_EQ(reg.setValue(k, u"Name", REG_SZ, bytesOf("\xE3\x82\xBF")), ERROR_SUCCESS);
    ASSERT_EQ(reg.setValue(k, u"", REG_DWORD, dword(5)), ERROR_SUCCESS);
    // The id is kept past the deletion for the checks at the end.
    int64_t gone = create(hklm, u"Gone");
    ASSERT_EQ(reg.deleteKey(hklm, u"Gone"), ERROR_SUCCESS);
    // Closed first, so that what the second Registry sees has to come from the file.
    reg.close();

    Registry again;
    std::string error;
    ASSERT_TRUE(again.open(path, error)) << error;
    int64_t k2 = -1;
    // hklm was obtained from the first Registry; root ids must be the same in each opening of the
    // file.
    ASSERT_EQ(again.openKey(hklm, u"PERSIST\\me", k2), ERROR_SUCCESS);
    EXPECT_EQ(k2, k);  // ids stay valid across restarts
    uint32_t type = 0;
    std::vector<uint8_t> data;
    ASSERT_EQ(again.queryValue(k2, u"name", type, data), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(data, bytesOf("\xE3\x82\xBF"));
    ASSERT_EQ(again.queryValue(k2, u"", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, dword(5));
    std::u16string name;
    // Gone sorts before Persist, so it would take index 0 if its deletion had been lost.
    ASSERT_EQ(again.enumKey(hklm, 0, name), ERROR_SUCCESS);
    EXPECT_EQ(name, u"Persist");

    // A deleted key's id is not handed out again, even after a restart.
    EXPECT_EQ(again.openKey(gone, u"", k2), ERROR_KEY_DELETED);
    int64_t fresh = -1;
    bool created = false;
    // Gone was the last key made before the restart. A scheme that took the highest remaining id
    // plus one could hand its id out again here.
    ASSERT_EQ(again.createKey(hklm, u"Fresh", fresh, created), ERROR_SUCCESS);
    EXPECT_NE(fresh, gone);
}

TEST_F(RegistryTest, ABatchCommitsItsCallsTogetherAndKeepsThem) {
    // A second connection to the same file, opened before the batch starts, serves as the outside
    // observer.
    Registry other;
    std::string error;
    ASSERT_TRUE(other.open(path, error)) << error;
    int64_t k = -1;
    {
        // The batch lasts as long as this object. No call here commits it: leaving the block does,
        // which is why the writes are checked from outside only after the brace.
        Registry::Batch batch(reg);
        ASSERT_EQ(reg.resolvePath(u"HKLM\\Seeded\\Deep", true, k), ERROR_SUCCESS);
        ASSERT_EQ(reg.setValue(k, u"One", REG_DWORD, dword(1)), ERROR_SUCCESS);
        // A refused call inside the batch fails alone.
        EXPECT_EQ(reg.setValue(k, std::u16string(300, u'x'), REG_DWORD, dword(2)), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(reg.deleteValue(k, u"Missing"), ERROR_FILE_NOT_FOUND);
        // Must still land after the two refused calls, so a failed call neither ends the batch nor
        // undoes it.
        ASSERT_EQ(reg.setValue(k, u"Two", REG_DWORD, dword(2)), ERROR_SUCCESS);
        // Inside the batch its own calls see what it wrote; others do not yet.
        uint32_t type = 0;
        std::vector<uint8_t> data;
        EXPECT_EQ(reg.queryValue(k, u"One", type, data), ERROR_SUCCESS);
        int64_t seen = -1;
        // The observer is not held up by the open batch: it gets the state from before it, where
        // Seeded does not exist.
        EXPECT_EQ(other.resolvePath(u"HKLM\\Seeded", false, seen), ERROR_FILE_NOT_FOUND);
    }
    int64_t seen = -1;
    ASSERT_EQ(other.resolvePath(u"HKLM\\Seeded\\Deep", false, seen), ERROR_SUCCESS);
    EXPECT_EQ(seen, k);
    // Both connections are closed so that the last part reads only what reached the file.
    other.close();
    reg.close();

    Registry again;
    ASSERT_TRUE(again.open(path, error)) << error;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    ASSERT_EQ(again.queryValue(k, u"One", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, dword(1));
    ASSERT_EQ(again.queryValue(k, u"Two", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, dword(2));
    Registry::KeyInfo info;
    ASSERT_EQ(again.queryInfoKey(k, info), ERROR_SUCCESS);
    // One and Two only; the refused write left nothing behind.
    EXPECT_EQ(info.values, 2u);
}

TEST_F(RegistryTest, UnopenedOrUnopenableRegistryFailsWithCantOpen) {
    Registry closed;
    int64_t k = -1;
    bool created = false;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    std::u16string name;
    Registry::KeyInfo info;
    // The id itself is not checked. Whatever it is, the calls below must report the closed hive
    // and not a problem with the key.
    int64_t root = closed.rootKey(HKEY_LOCAL_MACHINE_NUMBER);
    EXPECT_EQ(closed.createKey(root, u"A", k, created), ERROR_CANTOPEN);
    EXPECT_EQ(closed.openKey(root, u"", k), ERROR_CANTOPEN);
    EXPECT_EQ(closed.deleteKey(root, u"A"), ERROR_CANTOPEN);
    EXPECT_EQ(closed.setValue(root, u"v", REG_DWORD, dword(1)), ERROR_CANTOPEN);
    EXPECT_EQ(closed.queryValue(root, u"v", type, data), ERROR_CANTOPEN);
    EXPECT_EQ(closed.deleteValue(root, u"v"), ERROR_CANTOPEN);
    EXPECT_EQ(closed.enumKey(root, 0, name), ERROR_CANTOPEN);
    EXPECT_EQ(closed.enumValue(root, 0, name, type, data), ERROR_CANTOPEN);
    EXPECT_EQ(closed.queryInfoKey(root, info), ERROR_CANTOPEN);
    EXPECT_EQ(closed.resolvePath(u"HKLM\\A", true, k), ERROR_CANTOPEN);
    // keyExists has no error code to return, so a closed hive looks the same as a missing key.
    EXPECT_FALSE(closed.keyExists(root));

    std::string error;
    // open() does not make missing parent folders.
    EXPECT_FALSE(closed.open(dir + "/no/such/folder/registry.db", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(closed.isOpen());

    const std::string junk = dir + "/junk.db";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before open() reads it.
    std::ofstream(junk) << std::string(8192, 'j');
    // Still holds the message of the failed open above; without clearing it the check for a new
    // message would prove nothing.
    error.clear();
    EXPECT_FALSE(closed.open(junk, error));
    EXPECT_FALSE(error.empty());
    // After a failed open the object answers as if it had never been opened.
    EXPECT_EQ(closed.setValue(root, u"v", REG_DWORD, dword(1)), ERROR_CANTOPEN);
}

TEST_F(RegistryTest, TwoConnectionsToOneFileWaitForEachOther) {
    // Like two processes sharing the hive: the busy timeout, not an error,
    // settles who writes first.
    int64_t k = create(hklm, u"Shared");
    Registry second;
    std::string error;
    ASSERT_TRUE(second.open(path, error)) << error;
    constexpr int kPerWriter = 40;
    // Each thread counts in its own element and the totals are read only after both joins, so no
    // lock is needed.
    uint32_t failures[2] = {0, 0};
    auto writer = [&](Registry& r, int which) {
        for (int i = 0; i < kPerWriter; ++i) {
            // The writer's number is part of the name, as in w0-0 and w1-39, so no write replaces
            // another and the final count must be 2 * 40 = 80.
            std::u16string name = ce::utf8ToUtf16("w" + std::to_string(which) + "-" + std::to_string(i));
            if (r.setValue(k, name, REG_DWORD, dword(i)) != ERROR_SUCCESS) ++failures[which];
        }
    };
    // std::ref is needed because std::thread copies its arguments, and both writers must work on
    // the Registry objects of this test.
    std::thread t1(writer, std::ref(reg), 0);
    std::thread t2(writer, std::ref(second), 1);
    t1.join();
    t2.join();
    EXPECT_EQ(failures[0], 0u);
    EXPECT_EQ(failures[1], 0u);
    Registry::KeyInfo info;
    // Asked through the second connection, which must also see the 40 values written through the
    // first.
    ASSERT_EQ(second.queryInfoKey(k, info), ERROR_SUCCESS);
    EXPECT_EQ(info.values, 2u * kPerWriter);
}

// A child process writes and kills itself with SIGKILL the moment the last
// setValue returns; whatever returned must be in the file.
TEST(RegistryDurability, WritesSurviveSigkillRightAfterReturning) {
    // Does without the fixture so that the parent has no hive open when it forks; the child opens
    // its own.
    std::string dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/registry.db";
    constexpr int kValues = 25;

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20);  // never outlive a stuck test
        Registry r;
        std::string error;
        // The child is a copy of the test runner, so it must leave through _exit: returning would
        // let it carry on with the runner's work. Each step has its own code, which the parent
        // prints if the child exits normally.
        if (!r.open(path, error)) _exit(10);
        int64_t k = -1;
        bool created = false;
        if (r.createKey(r.rootKey(HKEY_CURRENT_USER_NUMBER), u"Crash\\Test", k, created) != 0) _exit(11);
        for (int i = 0; i < kValues; ++i) {
            if (r.setValue(k, ce::utf8ToUtf16("v" + std::to_string(i)), REG_DWORD, dword(i * 3)) != 0) _exit(12);
        }
        // SIGKILL cannot be caught, so neither close() nor a destructor gets to finish pending
        // work. The exit below is reached only if the signal could not be raised.
        raise(SIGKILL);
        _exit(13);
    }

    int status = 0;
    pid_t done = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // With WNOHANG, waitpid gives 0 while the child runs, so the loop polls every 10 ms. The 30
    // seconds exceed the child's own 20-second alarm, so a stuck child normally ends by itself
    // first.
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Still 0 means the deadline passed. The blocking wait after the kill collects the child so
    // that it does not stay behind as a zombie.
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the writer did not finish in time";
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
    // The alarm also ends the child by a signal, so the signal must be checked: only SIGKILL means
    // that all the writes had returned.
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    Registry r;
    std::string error;
    ASSERT_TRUE(r.open(path, error)) << error;
    int64_t k = -1;
    // `create` is false, so the key can come only from what the child wrote.
    ASSERT_EQ(r.resolvePath(u"HKCU\\Crash\\Test", false, k), ERROR_SUCCESS);
    for (int i = 0; i < kValues; ++i) {
        uint32_t type = 0;
        std::vector<uint8_t> data;
        ASSERT_EQ(r.queryValue(k, ce::utf8ToUtf16("v" + std::to_string(i)), type, data), ERROR_SUCCESS) << i;
        EXPECT_EQ(type, REG_DWORD);
        // Each value holds three times its index, so v24 must be 72 and a value stored under the
        // wrong name is noticed.
        EXPECT_EQ(data, dword(i * 3));
    }
    r.close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
