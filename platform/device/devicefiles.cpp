// devicefiles.cpp: files put on the device and taken off it from outside.
#include "device/devicefiles.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <winerror.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include "common/casefold.h"
#include "common/paths.h"
#include "common/utf.h"

namespace dev {
namespace {

// The time is given in UTC, so the text doesn't depend on the host's time zone: 0 gives
// "1970-01-01T00:00:00Z". gmtime_r fills the caller's tm, so threads share no buffer.
std::string utcText(time_t t) {
    struct tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

std::string sizeText(uint64_t bytes) { return std::to_string(bytes) + " bytes"; }

std::string tooLarge(uint64_t bytes) {
    return "the file is " + sizeText(bytes) + ", over the bound of " + sizeText(kMaxFileBytes);
}

// Whether the device runs the file: its programs and libraries need the
// host's execute permission.
bool isModule(std::string_view host) {
    // Without a '/' in it, rfind gives npos, and npos + 1 wraps to 0: the whole string is then the
    // name.
    std::u16string name = ce::utf8ToUtf16(host.substr(host.rfind('/') + 1));
    return ce::wildcardMatch(u"*.exe", name) || ce::wildcardMatch(u"*.dll", name);
}

// Runs a read or write call over the whole of n bytes at p, again after a
// signal or a short count: the bytes done (fewer at the end of a file or on
// an error, errno telling which).
template <class Io, class Byte>
size_t whole(Io io, int fd, Byte* p, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t got = io(fd, p + done, n - done);
        // A signal that came before any byte moved leaves the count as it was, so the same call is
        // made again.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        // A short count moves the start on: of 10 bytes, a first call that does 6 leaves p + 6 and
        // 4 for the next.
        done += static_cast<size_t>(got);
    }
    return done;
}

// Owns one descriptor and closes it on every way out of a function, early refusals included. It
// can't be copied, as two owners would close the same number twice. A failed open's -1 may be held
// and is not closed.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

// Maps a device path to its host path for the four operations below, which pass its refusal on
// unchanged. The path's form is checked before it is mapped, so a malformed name and a link on the
// way get different errors.
Answer<std::string> hostPathFromOutside(const std::string& root, std::u16string_view path) {
    if (auto fault = ce::devicePathFault(path)) return refused(*fault, ERROR_INVALID_NAME);
    auto host = ce::mapDevicePath(root, path);
    if (!host) return refused("the path leads through a symbolic link, out of the device's root", ERROR_ACCESS_DENIED);
    return *host;
}

Answer<FolderListing> listFolder(const std::string& root, std::u16string_view path) {
    Answer<std::string> host = hostPathFromOutside(root, path);
    if (auto* no = std::get_if<Refusal>(&host)) return *no;
    const std::string& dir = std::get<std::string>(host);
    struct stat st{};
    // lstat looks at the name itself, so a link to a folder is refused here as not being one.
    if (lstat(dir.c_str(), &st) != 0) return refused("no such folder", ERROR_PATH_NOT_FOUND);
    if (!S_ISDIR(st.st_mode)) return refused("a file, not a folder", ERROR_DIRECTORY);
    DIR* d = opendir(dir.c_str());
    if (!d) return refused(std::string("cannot read the folder: ") + std::strerror(errno), ERROR_ACCESS_DENIED);
    FolderListing listing;
    listing.path = ce::utf16ToUtf8(ce::devicePathOfHost(root, dir));
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat es{};
        // What the device cannot reach (a symbolic link, a socket) is not shown.
        if (fstatat(dirfd(d), e->d_name, &es, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(es.st_mode) && !S_ISREG(es.st_mode)) continue;
        bool folder = S_ISDIR(es.st_mode);
        listing.entries.push_back(
            FileEntry{name, folder, folder ? 0 : static_cast<uint64_t>(es.st_size), utcText(es.st_mtime)});
    }
    closedir(d);
    // Names are compared by their folded UTF-16 units. Two host names that fold alike count as
    // equal, and std::sort leaves their order open.
    auto folded = [](const std::string& name) {
        std::u16string s = ce::utf8ToUtf16(name);
        for (char16_t& c : s) c = ce::foldNameChar(c);
        return s;
    };
    std::sort(listing.entries.begin(), listing.entries.end(), [&](const FileEntry& a, const FileEntry& b) {
        if (a.folder != b.folder) return a.folder;
        return folded(a.name) < folded(b.name);
    });
    return listing;
}

// Opens first and checks afterwards, on the descriptor, so the type and size belong to the very
// file that is read. O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO,
// which is then refused as not a regular file.
Answer<std::string> readDeviceFile(const std::string& root, std::u16string_view path) {
    Answer<std::string> host = hostPathFromOutside(root, path);
    if (auto* no = std::get_if<Refusal>(&host)) return *no;
    // O_NOFOLLOW: a link planted after the path was mapped is not followed either.
    Fd fd(::open(std::get<std::string>(host).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    // ELOOP is what open gives for a link in the last place under O_NOFOLLOW.
    if (fd.get() < 0)
        return errno == ELOOP ? refused("the file is a symbolic link, out of the device's root", ERROR_ACCESS_DENIED)
                              : refused("no such file", ERROR_FILE_NOT_FOUND);
    struct stat st{};
    if (fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode)) return refused("a folder, not a file", ERROR_ACCESS_DENIED);
    if (!S_ISREG(st.st_mode)) return refused("not a file", ERROR_ACCESS_DENIED);
    // Checked before the buffer is made, so the bound also limits the memory one read takes.
    if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) return refused(tooLarge(st.st_size), ERROR_FILE_TOO_LARGE);
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    bytes.resize(whole(::read, fd.get(), bytes.data(), bytes.size()));  // a file that shrank while it was read
    return bytes;
}

// Writes a temporary file beside the target and renames it into place: a reader finds the old
// contents or the new, not a part, and a failed write leaves the old file as it was.
Answer<FileStored> writeDeviceFile(const std::string& root, std::u16string_view path, std::string_view bytes) {
    if (bytes.size() > kMaxFileBytes) return refused(tooLarge(bytes.size()), ERROR_FILE_TOO_LARGE);
    Answer<std::string> mapped = hostPathFromOutside(root, path);
    if (auto* no = std::get_if<Refusal>(&mapped)) return *no;
    const std::string& host = std::get<std::string>(mapped);
    // The root's own parent lies outside the device, and the temporary file would be made there:
    // for a root "/s/root", dir would be "/s".
    if (host == root) return refused("the root is a folder, not a file", ERROR_ACCESS_DENIED);
    std::string dir = host.substr(0, host.rfind('/'));
    struct stat st{};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return refused("no such folder", ERROR_PATH_NOT_FOUND);
    // A failing lstat is no error here: the name is new, and the rename creates it.
    if (lstat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return refused("a folder, not a file", ERROR_ACCESS_DENIED);
    // In the target's own folder, since rename can't cross file systems. mkostemp replaces the X's
    // in place, so temp then holds the real name for the rename and the unlink.
    std::string temp = dir + "/.push-XXXXXX";
    Fd fd(mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) return refused(std::string("cannot write: ") + std::strerror(errno), ERROR_ACCESS_DENIED);
    // A write that returns 0 sets no errno; cleared first, it stays 0 and the short write is
    // reported as EIO, not as some earlier call's error.
    errno = 0;
    int error = whole(::write, fd.get(), bytes.data(), bytes.size()) == bytes.size() ? 0 : (errno ? errno : EIO);
    // mkostemp makes the file 0600. The mode is set before the rename, so the file has it from the
    // moment it appears under its name, and fchmod ignores the umask.
    if (!error && fchmod(fd.get(), isModule(host) ? 0755 : 0644) != 0) error = errno;
    // rename replaces the name itself: a link planted at it meanwhile is replaced, not followed.
    if (!error && ::rename(temp.c_str(), host.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(temp.c_str());
        return refused(std::string("cannot write: ") + std::strerror(error),
                       error == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
    }
    return FileStored{ce::utf16ToUtf8(ce::devicePathOfHost(root, host)), bytes.size()};
}

// Removes a file or an empty folder; nothing is removed recursively.
Answer<Done> removeDeviceFile(const std::string& root, std::u16string_view path) {
    Answer<std::string> mapped = hostPathFromOutside(root, path);
    if (auto* no = std::get_if<Refusal>(&mapped)) return *no;
    const std::string& host = std::get<std::string>(mapped);
    if (host == root) return refused("the root cannot be removed", ERROR_ACCESS_DENIED);
    struct stat st{};
    if (lstat(host.c_str(), &st) != 0) return refused("no such file or folder", ERROR_FILE_NOT_FOUND);
    if (S_ISDIR(st.st_mode)) {
        if (::rmdir(host.c_str()) == 0) return Done{};
        // POSIX lets rmdir report a folder with entries by either error.
        return errno == ENOTEMPTY || errno == EEXIST ? refused("the folder is not empty", ERROR_DIR_NOT_EMPTY)
                                                     : refused(std::string("cannot remove: ") + std::strerror(errno),
                                                               ERROR_ACCESS_DENIED);
    }
    // unlink would take a link or a socket too, so anything but a regular file is turned away
    // first.
    if (!S_ISREG(st.st_mode)) return refused("not a file", ERROR_ACCESS_DENIED);
    if (::unlink(host.c_str()) != 0)
        return refused(std::string("cannot remove: ") + std::strerror(errno), ERROR_ACCESS_DENIED);
    return Done{};
}

}  // namespace dev
