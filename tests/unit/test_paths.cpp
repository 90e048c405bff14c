// Device paths: splitting, mapping into the host root, wildcards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include "common/paths.h"
#include "common/utf.h"

namespace fs = std::filesystem;

namespace {

// Brackets keep the borders between parts visible, so "[a b]" and "[a][b]" differ; an empty list
// gives an empty string.
std::string join(const std::vector<std::u16string>& parts) {
    std::string s;
    for (const auto& p : parts) s += "[" + ce::utf16ToUtf8(p) + "]";
    return s;
}

// A temporary host folder standing for the device's root.
class HostRoot : public ::testing::Test {
protected:
    // Builds the tree anew for each test, with names in mixed case, one link that leaves the root
    // and one that stays within it.
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/ce_paths_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        // The outside folder is a sibling whose path begins with the root's own path. A check that
        // merely compared string prefixes would take it for a folder inside the root.
        outside = root + "_outside";
        fs::create_directories(outside);
        fs::create_directories(root + "/Windows/Fonts");
        fs::create_directories(root + "/マイ ドキュメント");
        std::ofstream(root + "/Windows/Readme.TXT") << "x";
        std::ofstream(outside + "/secret.txt") << "s";
        fs::create_directory_symlink(outside, root + "/Escape");
        // This link's target lies inside the root, yet the tests expect it to be refused as well:
        // a link is not followed wherever it leads.
        fs::create_symlink(root + "/Windows/Readme.TXT", root + "/Windows/link.txt");
    }
    void TearDown() override {
        // remove_all deletes the Escape link itself and does not follow it, so the outside folder
        // needs its own removal.
        fs::remove_all(root);
        fs::remove_all(outside);
    }
    std::optional<std::string> map(const char16_t* p) { return ce::mapDevicePath(root, p); }
    std::string root, outside;
};

// A ".." drops the part before it, or nothing when none is left. For \a\..\..\b, a is taken and
// dropped, the second ".." finds nothing, and b remains.
TEST(Paths, SplitDropsEmptyAndDotPartsAndStopsAtTheRoot) {
    struct Case {
        const char16_t* path;
        const char* parts;
    } cases[] = {
        {u"", ""},
        {u"\\", ""},
        {u"\\Windows\\Fonts", "[Windows][Fonts]"},
        {u"/Windows/Fonts/", "[Windows][Fonts]"},
        {u"Windows\\\\/Fonts", "[Windows][Fonts]"},
        {u"\\.\\a\\.\\b", "[a][b]"},
        {u"\\a\\b\\..\\c", "[a][c]"},
        {u"\\..\\..\\a", "[a]"},
        {u"\\a\\..\\..\\b", "[b]"},
        {u"\\a\\..", ""},
        {u"\\...\\a", "[...][a]"},  // only "." and ".." are special
        {u"\\マイ ドキュメント\\メモ.txt", "[マイ ドキュメント][メモ.txt]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(join(ce::splitDevicePath(c.path)), c.parts) << ce::utf16ToUtf8(c.path);
    }
}

TEST(Paths, WildcardMatching) {
    struct Case {
        const char16_t* pattern;
        const char16_t* name;
        bool match;
    } cases[] = {
        {u"*.*", u"readme.txt", true},
        {u"*.*", u"README", true},  // Win32: "*.*" also matches names without a dot
        {u"*.*", u".profile", true},
        {u"*", u"a.b.c", true},
        {u"*.txt", u"Readme.TXT", true},
        {u"*.txt", u"readme.txt.bak", false},
        {u"*.txt", u"txt", false},
        {u"a*.*", u"abc", true},
        {u"a*.*", u"bcd", false},
        {u"*.", u"Makefile", true},  // "*." : no extension
        {u"*.", u"notes.txt", false},
        {u"a?c", u"abc", true},
        {u"a?c", u"ac", false},
        {u"a?c", u"abbc", false},
        {u"???", u"タスク", true},
        {u"*ク", u"タスク", true},
        {u"*a*b*", u"xxaxxbxx", true},
        {u"*a*b*", u"xxbxxaxx", false},
        {u"*ab", u"aab", true},             // the '*' must back off
        {u"ＡＢＣ*", u"ａｂｃd", true},     // full-width letters fold
        {u"\u00C9*", u"\u00E9cole", true},  // Latin-1 letters fold
        {u"\u00C9*", u"ecole", false},      // but keep their accents
        {u"exact.exe", u"EXACT.EXE", true},
        {u"exact.exe", u"exact.ex", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ce::wildcardMatch(c.pattern, c.name), c.match)
            << ce::utf16ToUtf8(c.pattern) << " ~ " << ce::utf16ToUtf8(c.name);
    }
}

// The way back from host to device. An empty result means outside the root, while the root itself
// is "\", so callers can tell the two apart. The test creates none of these folders; the answers
// follow from the text of the paths.
TEST(Paths, DevicePathOfHost) {
    struct Case {
        const char* root;
        const char* host;
        const char16_t* device;
    } cases[] = {
        {"/r/dev", "/r/dev", u"\\"},
        {"/r/dev/", "/r/dev", u"\\"},
        {"/r/dev", "/r/dev/", u"\\"},
        {"/r/dev", "/r/dev/Windows/タスク.exe", u"\\Windows\\タスク.exe"},
        {"/r/dev", "/r/dev//a///b", u"\\a\\b"},
        {"/r/dev", "/r/device/a", u""},  // a sibling sharing the prefix is outside
        {"/r/dev", "/r", u""},
        {"/r/dev", "relative/a", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ce::utf16ToUtf8(ce::devicePathOfHost(c.root, c.host)), ce::utf16ToUtf8(c.device))
            << c.root << " " << c.host;
    }
}

// Parts that exist take the spelling found on disk, and parts that don't keep the caller's. So
// \windows\New File.TXT becomes /Windows/New File.TXT.
TEST_F(HostRoot, MapsExistingNamesWithoutRegardToCase) {
    EXPECT_EQ(map(u"\\"), root);
    EXPECT_EQ(map(u""), root);
    EXPECT_EQ(map(u"\\WINDOWS\\fonts"), root + "/Windows/Fonts");
    EXPECT_EQ(map(u"/windows/readme.txt"), root + "/Windows/Readme.TXT");
    EXPECT_EQ(map(u"\\マイ ドキュメント"), root + "/マイ ドキュメント");
    // A slash at the end of the root must not be doubled in the result.
    EXPECT_EQ(ce::mapDevicePath(root + "/", u"\\Windows"), root + "/Windows");
    // Names that do not exist yet are kept as given, below an existing folder too.
    EXPECT_EQ(map(u"\\windows\\New File.TXT"), root + "/Windows/New File.TXT");
    // Mapping does not require any of the parts to exist; even the first folder is missing here.
    EXPECT_EQ(map(u"\\NewDir\\Sub\\x"), root + "/NewDir/Sub/x");
}

TEST_F(HostRoot, PrefersTheExactName) {
    // A second file that differs from Readme.TXT in case alone, so a search without regard to case
    // has two candidates.
    std::ofstream(root + "/Windows/README.TXT") << "y";
    EXPECT_EQ(map(u"\\Windows\\README.TXT"), root + "/Windows/README.TXT");
    EXPECT_EQ(map(u"\\Windows\\Readme.TXT"), root + "/Windows/Readme.TXT");
    auto other = map(u"\\Windows\\readme.txt");
    ASSERT_TRUE(other);
    // Neither file has this exact spelling, so the test accepts either one and leaves the choice
    // open.
    EXPECT_TRUE(*other == root + "/Windows/README.TXT" || *other == root + "/Windows/Readme.TXT") << *other;
}

TEST_F(HostRoot, NothingOutsideTheRootIsReachable) {
    EXPECT_FALSE(map(u"\\Escape"));
    // secret.txt does exist behind the link. Missing names are mapped rather than refused, so this
    // refusal must come from the link, found here under another case.
    EXPECT_FALSE(map(u"\\escape\\secret.txt"));
    EXPECT_FALSE(map(u"\\Windows\\LINK.txt"));
    EXPECT_EQ(map(u"\\..\\..\\etc\\passwd"), root + "/etc/passwd");  // ".." stops at the root
    // The length keeps the NUL in the string: 8 characters of \Windows, the NUL, \x, and the
    // literal's closing NUL make 12. Without it the string would end at \Windows and be accepted.
    EXPECT_FALSE(ce::mapDevicePath(root, std::u16string(u"\\Windows\0\\x", 12)));
    // With an empty root the result would be a path from the host's own root, so it is refused.
    EXPECT_FALSE(ce::mapDevicePath("", u"\\Windows"));
}

TEST_F(HostRoot, NamesWithLoneSurrogatesAreRefusedSoEveryHostFileHasOneDeviceName) {
    // Both lone surrogates (and a real U+FFFD) would all become "\xEF\xBF\xBD" in UTF-8.
    for (std::u16string name : {std::u16string(u"\\My Documents\\") + char16_t(0xD800) + u".txt",
                                std::u16string(u"\\My Documents\\") + char16_t(0xDC00) + u".txt",
                                std::u16string(u"\\") + char16_t(0xDC00) + char16_t(0xD800) + u"\\x",  // reversed pair
                                std::u16string(u"\\a") + char16_t(0xD83D)})                            // cut at the end
        EXPECT_FALSE(ce::mapDevicePath(root, name)) << ce::utf16ToUtf8(name);
    // A whole pair and U+FFFD itself are ordinary names, each with its own host name.
    auto pair = map(u"\\\U0001F600.txt"), replacement = map(u"\\\uFFFD.txt");
    // Stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(pair && replacement);
    // The two UTF-16 halves become one four-byte UTF-8 sequence, not two three-byte ones.
    EXPECT_EQ(*pair, root + "/\xF0\x9F\x98\x80.txt");
    EXPECT_EQ(*replacement, root + "/\xEF\xBF\xBD.txt");
}

}  // namespace

namespace {

// Paths from outside: what is refused, and what is an ordinary name.
TEST(DevicePathFault, RefusesClimbingDrivesDevicesBadCharactersAndLengths) {
    struct Case {
        std::u16string path;
        const char* why;  // a part of the refusal; nullptr: taken
    };
    // The long rows separate the two limits. 255 n's after a backslash pass. 256 n's make a path
    // of 257, within 259, so the name is at fault. 260 backslashes hold no name, so the path's
    // length is at fault. Unlike splitting, which resolves "..", this check refuses it.
    const Case cases[] = {
        {u"\\My Documents\\a.txt", nullptr},
        {u"/Windows/Korvo.exe", nullptr},
        {u"\\.\\x", nullptr},
        {u"\\My Documents\\...", nullptr},        // three dots are a name, not a climb
        {u"\\console.txt", nullptr},              // only the device names themselves
        {u"\\COM10", nullptr},
        {u"\\\u30c7\u30fc\u30bf", nullptr},
        {std::u16string(u"\\") + std::u16string(255, u'n'), nullptr},
        {u"", "empty"},
        {u"..", "\"..\" is refused"},
        {u"\\a\\..\\b", "\"..\" is refused"},
        {u"/a/../../etc", "\"..\" is refused"},
        {u"C:\\x", "names a drive or a device"},
        {u"\\COM1:", "names a drive or a device"},
        {u"\\aux", "a device's name"},
        {u"\\x\\Lpt1.log", "a device's name"},
        {u"\\nul.", "a device's name"},
        {u"\\a|b", "no file name may hold"},
        {u"\\tab\there", "no file name may hold"},
        {std::u16string(u"\\") + std::u16string(256, u'n'), "a name is 256 characters long, over 255"},
        {std::u16string(260, u'\\'), "the path is 260 characters long, over 259"},
    };
    for (const Case& c : cases) {
        auto fault = ce::devicePathFault(c.path);
        if (!c.why) {
            EXPECT_FALSE(fault) << ce::utf16ToUtf8(c.path) << ": " << fault.value_or("");
        } else {
            ASSERT_TRUE(fault) << ce::utf16ToUtf8(c.path);
            // Looks for a part of the message, so the words around it may change without breaking
            // the row.
            EXPECT_NE(fault->find(c.why), std::string::npos) << *fault;
        }
    }
}

}  // namespace
