// Win32 file functions over the device's root folder.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <windows.h>
#include "common/casefold.h"
#include "common/utf.h"
#include "runtime.h"

namespace fs = std::filesystem;

namespace {

// The runtime reads CE_DEVICE_ROOT once; give it a temporary folder unless
// the environment already names one. Each test works in its own subfolder.
struct RootSetup {
    // Stays empty unless the constructor made the folder itself, so the destructor never removes a
    // root that the environment named.
    std::string created;
    RootSetup() {
        if (std::getenv("CE_DEVICE_ROOT")) return;
        char tmpl[] = "/tmp/ce_files_root_XXXXXX";
        // mkdtemp writes the final name over the X's, which is why tmpl is a writable array and
        // not a pointer to a literal.
        if (!mkdtemp(tmpl)) return;
        created = tmpl;
        // This must happen before the first rt::deviceRoot() call. As a namespace-scope object,
        // rootSetup is built before the tests run. setenv copies the text, so the local array may
        // go out of scope afterwards.
        setenv("CE_DEVICE_ROOT", tmpl, 1);
    }
    ~RootSetup() {
        std::error_code ec;
        // The overload taking an error code is used because an exception must not leave a
        // destructor.
        if (!created.empty()) fs::remove_all(created, ec);
    }
} rootSetup;

// Builds a fresh tree for each test: six entries that searches should show and two symbolic links
// that they should not. Adding an entry here changes the expected lists and the count of six in
// the tests below.
class Files : public ::testing::Test {
protected:
    void SetUp() override {
        // With an empty root, host would become a path directly under the host's "/". The fatal
        // check leaves SetUp before anything is removed or created there.
        ASSERT_FALSE(rt::deviceRoot().empty());
        name = std::string("T_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        host = rt::deviceRoot() + "/" + name;
        // A root named by the environment can still hold this folder from an interrupted run, so
        // it is cleared first.
        fs::remove_all(host);
        fs::create_directories(host + "/Sub Folder");
        fs::create_directories(host + "/テスト");
        write("ReadMe.TXT", "hello");
        write("a.txt", "");
        write("b.dat", "12345678");
        write("Makefile", "all:");
        write("テスト/メモ.txt", "メモ");
        fs::create_symlink(host + "/a.txt", host + "/link.txt");
        // This link leads out of the device root, so a call that followed it would reach the
        // host's own folders. Clearing up is not affected, since remove_all deletes a link and not
        // its target.
        fs::create_directory_symlink("/", host + "/escape");
    }
    void TearDown() override {
        std::error_code ec;
        // Removing entries needs write and search permission on the folder that holds them. The
        // bits are added to the test folder only, not to the folders below it.
        fs::permissions(host, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(host, ec);
    }
    // Takes a host path with forward slashes whose parent folder must exist. The stream is a
    // temporary, so it is closed and the text written out before the function returns.
    void write(const std::string& rel, const std::string& text) { std::ofstream(host + "/" + rel) << text; }
    // The device path of a name inside this test's folder.
    std::u16string dev(const std::u16string& rel = u"") {
        // In the DeleteFile test, dev(u"b.dat") gives \T_DeleteFile\b.dat. An empty rel gives the
        // folder itself, without a trailing backslash.
        return u"\\" + ce::utf8ToUtf16(name) + (rel.empty() ? u"" : u"\\" + rel);
    }
    // Every name a search returns, in order.
    std::vector<std::string> search(const std::u16string& pattern, DWORD* error = nullptr) {
        std::vector<std::string> names;
        WIN32_FIND_DATAW fd;
        SetLastError(0);
        HANDLE h = FindFirstFileW(dev(pattern).c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) {
            // Written only when the search cannot start; after a successful search the caller's
            // variable keeps its old value.
            if (error) *error = GetLastError();
            return names;
        }
        // FindFirstFileW has already filled fd with the first match, so the name is stored before
        // the next one is requested.
        do names.push_back(ce::utf16ToUtf8(fd.cFileName));
        while (FindNextFileW(h, &fd));
        // FALSE from FindNextFileW can mean the end or a failure, and only the last error tells
        // them apart. It is read before FindClose, which could change it.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(h));
        return names;
    }
    // name is the test folder's name in UTF-8 and host is its full host path; SetUp fills both.
    std::string name, host;
};

TEST_F(Files, SearchReturnsEntriesInDirectoryOrderWithoutDotsAndLinks) {
    // The host's own order, minus ".", ".." and the links.
    std::vector<std::string> expected;
    // The comparison relies on the host listing an unchanged folder in the same order each time,
    // so nothing may be created or deleted between this loop and the searches.
    DIR* d = opendir(host.c_str());
    ASSERT_NE(d, nullptr);
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != ".." && n != "link.txt" && n != "escape") expected.push_back(n);
    }
    closedir(d);
    EXPECT_EQ(search(u"*.*"), expected);
    EXPECT_EQ(search(u"*"), expected);
    // Guards against both lists being equal only because both are empty or too short.
    EXPECT_EQ(expected.size(), 6u);
}

TEST_F(Files, SearchPatternsAreCaseInsensitive) {
    // Directory order is up to the host, so results with several matches are compared as sets.
    // Single matches are compared as vectors, which would also reveal a duplicate.
    auto sorted = [](std::vector<std::string> v) { return std::set<std::string>(v.begin(), v.end()); };
    EXPECT_EQ(sorted(search(u"*.TXT")), (std::set<std::string>{"ReadMe.TXT", "a.txt"}));
    EXPECT_EQ(search(u"readme.txt"), std::vector<std::string>{"ReadMe.TXT"});  // stored case comes back
    EXPECT_EQ(search(u"?.dat"), std::vector<std::string>{"b.dat"});
    EXPECT_EQ(sorted(search(u"*.")), (std::set<std::string>{"Makefile", "Sub Folder", "テスト"}));  // no extension
    EXPECT_EQ(search(u"sub*"), std::vector<std::string>{"Sub Folder"});
    // The folder part is matched without regard to case as well.
    std::u16string upper = ce::asciiUppered(u"\\" + ce::utf8ToUtf16(name) + u"\\テスト\\*.*");
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(upper.c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The folder holds one file, so the first match has to be this one, in its stored case.
    EXPECT_EQ(std::u16string(fd.cFileName), u"メモ.txt");
    FindClose(h);
}

TEST_F(Files, FindDataDescribesTheEntry) {
    fs::create_directories(host + "/ro dir");
    // The file is written before chmod takes the write permission away; afterwards an ordinary
    // user could not open it for writing.
    write("ro.txt", "r");
    chmod((host + "/ro.txt").c_str(), 0444);
    chmod((host + "/ro dir").c_str(), 0555);
    // 1970-01-01 00:00:01.0000005 is FILETIME 116444736010000005.
    struct timespec times[2] = {{1, 500}, {1, 500}};
    // Sets access and modification time alike. One second is 10,000,000 units of 100 ns and 500 ns
    // is 5 units, both added to 116444736000000000 for the start of 1970.
    utimensat(AT_FDCWD, (host + "/b.dat").c_str(), times, 0);
    // A sparse file beyond 4 GiB exercises the high size word.
    ASSERT_EQ(truncate((host + "/a.txt").c_str(), (int64_t{5} << 30) + 7), 0);

    struct Expect {
        const char16_t* name;
        DWORD attributes;
        DWORD high, low;
    } cases[] = {
        {u"ReadMe.TXT", FILE_ATTRIBUTE_NORMAL, 0, 5},
        {u"b.dat", FILE_ATTRIBUTE_NORMAL, 0, 8},
        {u"a.txt", FILE_ATTRIBUTE_NORMAL, 1, (1u << 30) + 7},
        {u"ro.txt", FILE_ATTRIBUTE_READONLY, 0, 1},
        {u"Sub Folder", FILE_ATTRIBUTE_DIRECTORY, 0, 0},
        {u"ro dir", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY, 0, 0},
    };
    for (const auto& c : cases) {
        WIN32_FIND_DATAW fd;
        // Fills the structure with a nonzero pattern, so a size or attribute field the call
        // forgets to set cannot pass as zero.
        std::memset(&fd, 0xCC, sizeof fd);
        HANDLE h = FindFirstFileW(dev(c.name).c_str(), &fd);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << ce::utf16ToUtf8(c.name);
        EXPECT_EQ(std::u16string(fd.cFileName), c.name);
        EXPECT_EQ(fd.dwFileAttributes, c.attributes) << ce::utf16ToUtf8(c.name);
        EXPECT_EQ(fd.nFileSizeHigh, c.high) << ce::utf16ToUtf8(c.name);
        EXPECT_EQ(fd.nFileSizeLow, c.low) << ce::utf16ToUtf8(c.name);
        // The search and the direct query have to report the same attributes for an entry.
        EXPECT_EQ(GetFileAttributesW(dev(c.name).c_str()), c.attributes);
        FindClose(h);
    }
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(dev(u"b.dat").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The high half is widened to 64 bits before the shift; shifting a 32-bit value by 32 would be
    // undefined.
    uint64_t t = (uint64_t{fd.ftLastWriteTime.dwHighDateTime} << 32) | fd.ftLastWriteTime.dwLowDateTime;
    EXPECT_EQ(t, 116444736010000005ull);
    FindClose(h);
}

TEST_F(Files, SearchErrors) {
    // The cases separate two errors: a missing last name gives ERROR_FILE_NOT_FOUND, while a
    // folder part that cannot be entered gives ERROR_PATH_NOT_FOUND.
    DWORD error = 0;
    EXPECT_TRUE(search(u"*.xyz", &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(search(u"link.txt", &error).empty());  // links are not listed
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(search(u"Missing\\*.*", &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(search(u"escape\\*.*", &error).empty());  // nor followed
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(search(u"b.dat\\*.*", &error).empty());  // a file is no folder
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    WIN32_FIND_DATAW fd;
    EXPECT_EQ(FindFirstFileW(nullptr, &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(Files, FindHandlesEndAndClose) {
    WIN32_FIND_DATAW fd;
    // b.dat is the only match, so the first FindNextFileW call already meets the end.
    HANDLE h = FindFirstFileW(dev(u"*.dat").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(FindNextFileW(h, &fd));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_FALSE(FindNextFileW(h, &fd));  // stays at the end
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    // A closed handle must be recognized as stale by both FindClose and FindNextFileW. No new
    // search is opened in between that could reuse its value.
    EXPECT_FALSE(FindClose(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FindNextFileW(h, &fd));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

TEST_F(Files, GetFileAttributesErrors) {
    // The root has no name of its own to look up, yet it must still be reported as a folder.
    EXPECT_EQ(GetFileAttributesW(u"\\"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesW(dev(u"テスト\\メモ.TXT").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    struct Case {
        std::u16string path;
        DWORD error;
    } cases[] = {
        {dev(u"nothing.txt"), ERROR_FILE_NOT_FOUND}, {dev(u"link.txt"), ERROR_FILE_NOT_FOUND},
        {dev(u"escape"), ERROR_FILE_NOT_FOUND},      {dev(u"no folder\\x.txt"), ERROR_PATH_NOT_FOUND},
        {dev(u"escape\\etc"), ERROR_PATH_NOT_FOUND}, {dev(u"b.dat\\x"), ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so an error left by the previous one cannot satisfy the check.
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesW(c.path.c_str()), INVALID_FILE_ATTRIBUTES) << ce::utf16ToUtf8(c.path);
        EXPECT_EQ(GetLastError(), c.error) << ce::utf16ToUtf8(c.path);
    }
}

TEST_F(Files, CreateDirectory) {
    EXPECT_TRUE(CreateDirectoryW(dev(u"新しいフォルダ").c_str(), nullptr));
    EXPECT_TRUE(fs::is_directory(host + "/新しいフォルダ"));
    EXPECT_TRUE(CreateDirectoryW(dev(u"SUB FOLDER\\Inner").c_str(), nullptr));  // parent found without regard to case
    EXPECT_TRUE(fs::is_directory(host + "/Sub Folder/Inner"));

    // A name already taken gives ERROR_ALREADY_EXISTS, whether a folder or a file holds it and
    // whatever its case. A name held by a link gives ERROR_ACCESS_DENIED instead, as the link
    // itself is not shown to the program.
    struct Case {
        std::u16string path;
        DWORD error;
    } cases[] = {
        {dev(u"sub folder"), ERROR_ALREADY_EXISTS},
        {dev(u"b.dat"), ERROR_ALREADY_EXISTS},
        {u"\\", ERROR_ALREADY_EXISTS},
        {dev(u"x\\y"), ERROR_PATH_NOT_FOUND},
        {dev(u"escape\\tmp"), ERROR_PATH_NOT_FOUND},
        {dev(u"link.txt"), ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(CreateDirectoryW(c.path.c_str(), nullptr)) << ce::utf16ToUtf8(c.path);
        EXPECT_EQ(GetLastError(), c.error) << ce::utf16ToUtf8(c.path);
    }
    // The failed call for x\y must not leave the missing parent behind.
    EXPECT_FALSE(fs::exists(host + "/x"));
}

TEST_F(Files, DeleteFile) {
    EXPECT_TRUE(DeleteFileW(dev(u"README.txt").c_str()));
    EXPECT_FALSE(fs::exists(host + "/ReadMe.TXT"));
    write("ro.txt", "r");
    // On a POSIX host, deleting depends on the folder's permissions and not the file's, so the
    // host would allow this removal. The refusal expected below has to come from the runtime.
    chmod((host + "/ro.txt").c_str(), 0444);

    struct Case {
        std::u16string path;
        DWORD error;
    } cases[] = {
        {dev(u"ReadMe.TXT"), ERROR_FILE_NOT_FOUND},  // already gone
        {dev(u"Sub Folder"), ERROR_ACCESS_DENIED},   // folders are not files
        {dev(u"ro.txt"), ERROR_ACCESS_DENIED},       // read-only
        {dev(u"link.txt"), ERROR_FILE_NOT_FOUND},    // links are invisible
        {dev(u"none\\a.txt"), ERROR_PATH_NOT_FOUND}, {u"\\", ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(DeleteFileW(c.path.c_str())) << ce::utf16ToUtf8(c.path);
        EXPECT_EQ(GetLastError(), c.error) << ce::utf16ToUtf8(c.path);
    }
    // The refused calls must leave the host unchanged. a.txt is the link's target, so its presence
    // shows that the deletion did not pass through the link.
    EXPECT_TRUE(fs::exists(host + "/ro.txt"));
    EXPECT_TRUE(fs::is_symlink(host + "/link.txt"));
    EXPECT_TRUE(fs::exists(host + "/a.txt"));
}

TEST_F(Files, NamesWithLoneSurrogatesAreInvalidNames) {
    // 0xD800 is the first half of a surrogate pair and 0xDC00 a second half; each stands alone
    // here, so neither has a valid UTF-8 form.
    std::u16string high = dev(std::u16string(1, char16_t(0xD800)) + u".txt");
    std::u16string low = dev(std::u16string(1, char16_t(0xDC00)) + u".txt");
    // Creating one must not make the other exist: each is refused before it reaches the host.
    SetLastError(0);
    EXPECT_FALSE(CreateDirectoryW(high.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(low.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    SetLastError(0);
    EXPECT_FALSE(DeleteFileW(low.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    DWORD error = 0;
    EXPECT_TRUE(search(std::u16string(1, char16_t(0xDFFF)) + u"*", &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_NAME));
    // These bytes are U+FFFD in UTF-8, the usual replacement character. If lone halves were
    // converted to it, high and low would both name this one host file.
    EXPECT_FALSE(fs::exists(host + "/\xEF\xBF\xBD.txt"));
}

}  // namespace
