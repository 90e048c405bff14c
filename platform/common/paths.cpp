// paths.cpp: device path handling.
#include "common/paths.h"
#include <dirent.h>
#include <sys/stat.h>
#include "common/utf.h"

namespace ce {
namespace {

// The size test keeps a lone "/" whole: "/a//" becomes "/a", "//" becomes "/", and an empty string
// stays empty.
std::string trimTrailingSlashes(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Matches without recursion by remembering only the latest '*': "*ab" against "aab" first pairs
// 'a' with 'a', fails on 'b', lets the star take one character and then succeeds. Both arguments
// must cover the whole text, not just a part of it.
bool matchFrom(std::u16string_view p, std::u16string_view n) {
    size_t pi = 0, ni = 0;
    size_t starP = std::u16string_view::npos, starN = 0;
    while (ni < n.size()) {
        // Tested before the plain comparison, so a '*' in the pattern is a wildcard even where the
        // name holds a '*' too.
        if (pi < p.size() && p[pi] == u'*') {
            starP = pi++;
            starN = ni;
        } else if (pi < p.size() && (p[pi] == u'?' || foldNameChar(p[pi]) == foldNameChar(n[ni]))) {
            ++pi;
            ++ni;
        } else if (starP != std::u16string_view::npos) {
            // Let the last '*' take one more character and retry.
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == u'*') ++pi;
    // The name is used up; the pattern must be as well, apart from trailing stars, which may stand
    // for nothing.
    return pi == p.size();
}

// The entry of `dir` named `name` without regard to case, by reading the
// folder; an exact match wins.
std::optional<std::string> findOtherCase(const std::string& dir, const std::string& name) {
    DIR* d = opendir(dir.c_str());
    // A folder that cannot be opened counts as one without the entry.
    if (!d) return std::nullopt;
    std::u16string wanted = utf8ToUtf16(name);
    std::optional<std::string> found;
    while (dirent* e = readdir(d)) {
        std::string entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        if (entry == name) {
            found = entry;
            break;
        }
        // Only the first entry differing in case is kept, in the order readdir gives, while the
        // loop goes on in case an exact match follows.
        if (!found && namesEqual(utf8ToUtf16(entry), wanted)) found = entry;
    }
    closedir(d);
    return found;
}

// The entry of `dir` named `name` without regard to case, and what lstat
// says of it; an exact match wins, and is looked up directly: the folder is
// read only for another case.
std::optional<std::string> findEntry(const std::string& dir, const std::string& name, struct stat& st) {
    // Needs a non-empty `dir`, which mapDevicePath ensures by refusing an empty root.
    auto in = [&](const std::string& entry) { return dir + (dir.back() == '/' ? "" : "/") + entry; };
    // "." and ".." and a name with a '/' would make lstat look at something other than an entry of
    // `dir`. lstat does not follow a link, so the caller can see that the entry is one.
    if (name != "." && name != ".." && name.find('/') == std::string::npos && lstat(in(name).c_str(), &st) == 0)
        return name;
    auto found = findOtherCase(dir, name);
    // An entry that is gone again since the folder was read counts as missing.
    if (found && lstat(in(*found).c_str(), &st) != 0) return std::nullopt;
    return found;
}

// A reserved device name, with or without an extension ("NUL", "com1.txt").
bool isDeviceName(std::u16string_view name) {
    // The stem ends at the first dot, so "com1.tar.gz" is tested as "com1"; without a dot it is
    // the whole name.
    std::u16string_view stem = name.substr(0, name.find(u'.'));
    std::string upper;
    for (char16_t c : stem) {
        // No device name has such a character, and past this test the cast to char loses nothing.
        if (c > 0x7F) return false;
        upper += static_cast<char>(c >= u'a' && c <= u'z' ? c - 32 : c);
    }
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
    // The length test lets "COM10" through as a file name, the digit range "COM0".
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
           upper[3] <= '9';
}

}  // namespace

// Reports the first fault met from left to right. Empty names pass each check, so leading, doubled
// and trailing separators are accepted.
std::optional<std::string> devicePathFault(std::u16string_view path) {
    if (path.empty()) return "the path is empty";
    if (path.size() > kMaxDevicePath)
        return "the path is " + std::to_string(path.size()) + " characters long, over " +
               std::to_string(kMaxDevicePath);
    size_t i = 0;
    // With `<=` the name after the last separator is visited too, even when empty; then i becomes
    // size + 1 and the loop ends.
    while (i <= path.size()) {
        size_t j = i;
        while (j < path.size() && path[j] != u'\\' && path[j] != u'/') ++j;
        std::u16string_view name = path.substr(i, j - i);
        std::string shown = utf16ToUtf8(name);
        if (name == u"..") return "\"..\" is refused: a path stays inside the device's root";
        if (name.size() > kMaxDeviceName)
            return "a name is " + std::to_string(name.size()) + " characters long, over " +
                   std::to_string(kMaxDeviceName);
        for (char16_t c : name) {
            // Tested before isDeviceName, so "COM1:" is reported for its colon.
            if (c == u':') return "\"" + shown + "\" names a drive or a device: device paths have neither";
            if (c < 0x20 || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u'?' || c == u'*')
                return "\"" + shown + "\" holds a character no file name may hold";
        }
        if (isDeviceName(name)) return "\"" + shown + "\" is a device's name, not a file's";
        i = j + 1;
    }
    return std::nullopt;
}

// `\a\.\b\..\c` gives "a" and "c"; a path of separators alone gives an empty list, the root.
std::vector<std::u16string> splitDevicePath(std::u16string_view path) {
    std::vector<std::u16string> parts;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = i;
        while (j < path.size() && path[j] != u'\\' && path[j] != u'/') ++j;
        std::u16string_view part = path.substr(i, j - i);
        if (part == u"..") {
            // With nothing left to remove, ".." is dropped: `..\..\x` gives "x".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.emplace_back(part);
        }
        i = j + 1;
    }
    return parts;
}

std::optional<std::string> mapDevicePath(const std::string& hostRoot, std::u16string_view devicePath) {
    if (hostRoot.empty()) return std::nullopt;
    // The host calls take C strings and would stop at the '\0', checking another name than the one
    // returned.
    if (devicePath.find(u'\0') != std::u16string_view::npos) return std::nullopt;
    // One device name, one host name: a lone surrogate has no UTF-8 form of its own.
    if (hasLoneSurrogate(devicePath)) return std::nullopt;
    std::string path = trimTrailingSlashes(hostRoot);
    bool existing = true;  // once a name is missing, nothing below it exists
    for (const auto& part : splitDevicePath(devicePath)) {
        std::string name = utf16ToUtf8(part);
        struct stat st;
        if (existing) {
            if (auto entry = findEntry(path, name, st)) {
                // The spelling on disk replaces the caller's, as the host may tell cases apart.
                name = *entry;
                // Applies to the last name as well as to folders on the way, and wherever the link
                // points.
                if (S_ISLNK(st.st_mode)) return std::nullopt;
            } else {
                existing = false;
            }
        }
        // The path ends in '/' here only when the root is "/" itself.
        if (path.back() != '/') path += '/';
        path += name;
    }
    return path;
}

bool wildcardMatch(std::u16string_view pattern, std::u16string_view name) {
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*") {
        // "*.*" against "readme" fails here for want of a dot, then matches as "*" below.
        if (matchFrom(pattern, name)) return true;
        // The extension part may be missing altogether.
        return matchFrom(pattern.substr(0, pattern.size() - 2), name);
    }
    if (!pattern.empty() && pattern.back() == u'.') {
        std::u16string_view stem = pattern;
        while (!stem.empty() && stem.back() == u'.') stem.remove_suffix(1);
        // "*." leaves the stem "*", which alone would match "a.txt"; the dot in the name rules it
        // out. A stem with its own dot, as in "a.b.", skips this test.
        if (stem.find(u'.') == std::u16string_view::npos && name.find(u'.') != std::u16string_view::npos) return false;
        return matchFrom(stem, name);
    }
    return matchFrom(pattern, name);
}

std::u16string devicePathOfHost(const std::string& hostRoot, const std::string& hostPath) {
    std::string root = trimTrailingSlashes(hostRoot);
    std::string path = trimTrailingSlashes(hostPath);
    if (root.empty()) return {};
    if (path == root) return u"\\";
    // The closing slash ends the comparison at a name's border: root "/data/dev" does not take in
    // "/data/device/x".
    std::string prefix = root == "/" ? root : root + "/";
    if (path.compare(0, prefix.size(), prefix) != 0) return {};
    std::u16string out;
    for (const auto& part : splitDevicePath(utf8ToUtf16(path.substr(prefix.size())))) {
        out += u'\\';
        out += part;
    }
    return out.empty() ? u"\\" : out;
}

}  // namespace ce
