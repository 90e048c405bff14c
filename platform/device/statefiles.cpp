// statefiles.cpp: the kinds of the state folder's paths, its small files
// and the registry's seed.
#include "device/statefiles.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <winreg.rh>
#include "common/utf.h"

namespace fs = std::filesystem;

namespace dev {

// Classifies paths, reads small files, syncs a folder and defines the registry values a new device
// starts with. seedValues is the one list used both to write those values and to judge an existing
// hive: hiveHoldsSeed asks only for a string Name under Platform, while hiveHoldsOnlySeed walks
// the hive and compares what it finds with the whole list. Both read that name through
// platformName. Nothing is remembered between calls, and a failed folder sync is not reported.
PathKind kindOf(const std::string& path, uint64_t* size) {
    struct stat st;
    // Only ENOENT counts as Missing. A lookup that is denied, or a path that runs through a plain
    // file, gives Other, so it is not taken for a free name. A link whose target is gone is
    // Missing.
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? PathKind::Missing : PathKind::Other;
    // Left untouched when stat fails, so a caller gives its variable a value first.
    if (size) *size = S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
    if (S_ISREG(st.st_mode)) return PathKind::File;
    if (S_ISDIR(st.st_mode)) return PathKind::Folder;
    return PathKind::Other;
}

const char* kindName(PathKind kind) {
    switch (kind) {
        case PathKind::Missing: return "missing";
        case PathKind::File: return "a file";
        case PathKind::Folder: return "a folder";
        case PathKind::Other: break;
    }
    return "neither a file nor a folder (or cannot be read)";
}

// On false, `text` may be unchanged or hold the part read so far; use it only on true.
bool readWholeFile(const std::string& path, size_t limit, std::string& text) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    text.clear();
    char buf[8192];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // The limit is inclusive: with 65536, a file of exactly that size passes and one more byte
        // fails.
        if (text.size() + size_t(n) > limit) {
            ok = false;
            break;
        }
        text.append(buf, size_t(n));
    }
    ::close(fd);
    return ok;
}

// Makes a single read, so a longer file is cut at `limit` without any sign of it, and a failure
// looks the same as an empty file.
std::string readSmallFile(const std::string& path, size_t limit) {
    std::string text;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    text.resize(limit);
    ssize_t n = ::read(fd, text.data(), limit);
    ::close(fd);
    text.resize(n > 0 ? size_t(n) : 0);
    return text;
}

void syncFolderOf(const std::string& path) {
    std::string dir = fs::path(path).parent_path().string();
    // A bare file name has an empty parent path, which means the current folder.
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::vector<SeedValue> seedValues(const Profile& profile) {
    return {
        {u"HKLM\\Platform", u"Name", profile.platformName},
        {u"HKLM\\init", u"Launch50", u"hello.exe"},
        {u"HKLM\\init", u"Launch51", u"notes.exe"},
        {u"HKLM\\init", u"Launch52", u"drawpad.exe"},
        {u"HKLM\\init", u"Launch60", u"Korvo.exe"},
        {u"HKLM\\init", u"Launch70", u"picker.exe"},
    };
}

namespace {

bool platformName(Registry& registry, std::u16string& name) {
    int64_t key = -1;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (registry.resolvePath(u"HKLM\\Platform", false, key) != 0 || registry.queryValue(key, u"Name", type, data) != 0 ||
        type != REG_SZ)
        return false;
    name = Registry::stringOf(data);
    return true;
}

}  // namespace

bool hiveHoldsSeed(Registry& registry) {
    std::u16string name;
    return platformName(registry, name);
}

bool hiveHoldsOnlySeed(Registry& registry, const Profile& profile, std::string& other) {
    // Every key and value below the roots, by path; a seed is a few of them,
    // so the walk stops well before a real device's registry is read whole.
    constexpr size_t kEnough = 64;
    struct Entry {
        std::u16string path, name;
        uint32_t type;
        std::vector<uint8_t> data;
    };
    std::vector<Entry> values;
    std::vector<std::u16string> keys;
    std::vector<std::pair<int64_t, std::u16string>> todo;
    // Values outside HKLM get the path "other", which matches no seed key, so one of them is
    // enough to fail the comparison.
    for (uint32_t root : {HKEY_CLASSES_ROOT_NUMBER, HKEY_CURRENT_USER_NUMBER, HKEY_LOCAL_MACHINE_NUMBER,
                          HKEY_USERS_NUMBER})
        todo.emplace_back(registry.rootKey(root), root == HKEY_LOCAL_MACHINE_NUMBER ? u"HKLM" : u"other");
    bool complete = true;
    while (!todo.empty() && complete) {
        auto [key, path] = todo.back();
        todo.pop_back();
        for (uint32_t i = 0; complete; ++i) {
            Entry e{path, {}, 0, {}};
            if (registry.enumValue(key, i, e.name, e.type, e.data) != 0) break;
            values.push_back(std::move(e));
            complete = values.size() < kEnough;
        }
        for (uint32_t i = 0; complete; ++i) {
            std::u16string name;
            int64_t child = -1;
            if (registry.enumKey(key, i, name) != 0 || registry.openKey(key, name, child) != 0) break;
            // Folded here because the check below compares keys directly; the path kept for the
            // walk stays unfolded and is folded when values are compared.
            keys.push_back(foldRegName(path + u"\\" + name));
            todo.emplace_back(child, path + u"\\" + name);
            complete = keys.size() < kEnough;
        }
    }
    std::vector<SeedValue> seed = seedValues(profile);
    // An empty hive passes, and so does one with as many values as the seed; keys without any
    // value do not. Reaching kEnough fails whatever was found.
    bool onlySeed = complete && (values.empty() ? keys.empty() : values.size() == seed.size());
    for (const Entry& e : values) {
        bool match = false;
        for (const SeedValue& s : seed)
            match = match || (foldRegName(e.path) == foldRegName(s.key) && foldRegName(e.name) == foldRegName(s.name) &&
                              e.type == REG_SZ && e.data == Registry::stringData(s.value));
        onlySeed = onlySeed && match;
    }
    // Catches an extra key that holds no values, which the comparison of values cannot see.
    for (const std::u16string& k : keys)
        onlySeed = onlySeed && (k == foldRegName(u"HKLM\\Platform") || k == foldRegName(u"HKLM\\init"));
    if (onlySeed) return true;
    std::u16string name;
    other = platformName(registry, name) ? " (its HKEY_LOCAL_MACHINE\\Platform Name is \"" + ce::utf16ToUtf8(name) + "\")"
                                         : "";
    return false;
}

}  // namespace dev
