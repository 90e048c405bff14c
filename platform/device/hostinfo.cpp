// hostinfo.cpp: reads /proc and walks folders for the device's figures.
#include "device/hostinfo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <set>
#include <utility>
#include <vector>

namespace dev {

namespace {

// /proc files report size 0, so read until EOF.
bool readProcFile(const std::string& path, std::string& out) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[4096];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return n == 0;
        }
        out.append(buf, static_cast<size_t>(n));
    }
}

std::string procPath(pid_t pid, const char* file) { return "/proc/" + std::to_string(pid) + "/" + file; }

// The number after "Label:" on the line that starts with it.
bool fieldNumber(std::string_view text, std::string_view label, uint64_t& value) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        std::string_view line = text.substr(pos, eol == std::string_view::npos ? eol : eol - pos);
        if (line.size() > label.size() && line.substr(0, label.size()) == label && line[label.size()] == ':') {
            size_t i = label.size() + 1;
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            auto res = std::from_chars(line.data() + i, line.data() + line.size(), value);
            return res.ec == std::errc() && res.ptr != line.data() + i;
        }
        if (eol == std::string_view::npos) break;
        pos = eol + 1;
    }
    return false;
}

}  // namespace

namespace hostinfo_detail {

bool privateBytesFromSmapsRollup(std::string_view text, uint64_t& bytes) {
    uint64_t clean = 0, dirty = 0;
    if (!fieldNumber(text, "Private_Clean", clean) || !fieldNumber(text, "Private_Dirty", dirty)) return false;
    bytes = (clean + dirty) * 1024;  // the figures are in kB
    return true;
}

bool privateBytesFromStatm(std::string_view text, uint64_t pageSize, uint64_t& bytes) {
    // size resident shared text lib data dt, in pages
    uint64_t fields[3];
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (auto& f : fields) {
        while (p < end && *p == ' ') ++p;
        auto res = std::from_chars(p, end, f);
        if (res.ec != std::errc() || res.ptr == p) return false;
        p = res.ptr;
    }
    uint64_t resident = fields[1], shared = fields[2];
    bytes = (resident > shared ? resident - shared : 0) * pageSize;
    return true;
}

}  // namespace hostinfo_detail

uint64_t processPrivateBytes(pid_t pid) {
    if (pid <= 0) return 0;
    std::string text;
    uint64_t bytes = 0;
    // smaps_rollup is empty for a process without memory (a zombie); fall
    // through to statm, which then reads all zeros.
    if (readProcFile(procPath(pid, "smaps_rollup"), text) && hostinfo_detail::privateBytesFromSmapsRollup(text, bytes))
        return bytes;
    if (readProcFile(procPath(pid, "statm"), text) &&
        hostinfo_detail::privateBytesFromStatm(text, static_cast<uint64_t>(sysconf(_SC_PAGESIZE)), bytes))
        return bytes;
    return 0;
}

StatmReader::StatmReader(pid_t pid) {
    if (pid > 0) fd_ = ::open(procPath(pid, "statm").c_str(), O_RDONLY | O_CLOEXEC);
}

StatmReader::~StatmReader() {
    if (fd_ >= 0) ::close(fd_);
}

StatmReader::StatmReader(StatmReader&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

uint64_t StatmReader::anonymousBytes() {
    if (fd_ < 0) return 0;
    char buf[256];
    ssize_t n;
    do n = ::pread(fd_, buf, sizeof buf - 1, 0);
    while (n < 0 && errno == EINTR);
    uint64_t bytes = 0;
    if (n <= 0 || !hostinfo_detail::privateBytesFromStatm(std::string_view(buf, size_t(n)),
                                                          static_cast<uint64_t>(sysconf(_SC_PAGESIZE)), bytes))
        return 0;
    return bytes;
}

int processThreadCount(pid_t pid) {
    if (pid <= 0) return 0;
    std::string text;
    uint64_t n = 0;
    if (!readProcFile(procPath(pid, "status"), text) || !fieldNumber(text, "Threads", n)) return 0;
    return static_cast<int>(n);
}

uint64_t folderBytes(const std::string& folder, const std::function<bool(const std::string& hostPath)>& skip) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
    uint64_t total = 0;
    std::set<std::pair<dev_t, ino_t>> linked;  // files with more than one hard link, counted once
    std::vector<std::string> pending{folder};
    while (!pending.empty()) {
        std::string dir = std::move(pending.back());
        pending.pop_back();
        DIR* d = ::opendir(dir.c_str());
        if (!d) continue;
        std::string prefix = dir;
        if (prefix.back() != '/') prefix += '/';
        while (dirent* e = ::readdir(d)) {
            std::string_view name = e->d_name;
            if (name == "." || name == "..") continue;
            std::string path = prefix + e->d_name;
            if (::fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
            if (S_ISDIR(st.st_mode)) {
                if (!skip || !skip(path)) pending.push_back(std::move(path));
            } else if (S_ISREG(st.st_mode)) {
                if (skip && skip(path)) continue;
                if (st.st_nlink > 1 && !linked.emplace(st.st_dev, st.st_ino).second) continue;
                total += static_cast<uint64_t>(st.st_size);
            }
        }
        ::closedir(d);
    }
    return total;
}

}  // namespace dev
