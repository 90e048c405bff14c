// files.cpp: the Win32 file functions over the device's root folder.
//
// Device paths are mapped into rt::deviceRoot() with ce::mapDevicePath.
// Symbolic links are invisible: searches skip them and a path through one is
// refused, so a program cannot leave the root. Where the host and Win32
// differ, Win32 wins: a file without the owner's write bit is read-only and
// cannot be deleted, and DeleteFileW does not remove folders.
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "common/paths.h"
#include "common/utf.h"
#include "handles.h"
#include "runtime.h"

namespace {

struct FindObject : rt::KernelObject {
    std::vector<WIN32_FIND_DATAW> results;
    size_t next = 0;
};

// Sharing between handles, in this program and in every other: each open
// handle holds shared locks of the host's open-file-description kind on a
// few bytes far beyond any data, one for being open, one for each access it
// has and one for each it denies the others (no FILE_SHARE_READ, no
// FILE_SHARE_WRITE). A new handle looks for the locks its own access and
// share mode conflict with, under an exclusive flock that makes the check
// and the taking one step. The kernel drops the locks with the descriptor,
// so a program that ends or crashes leaves nothing held.
enum ShareByte : off_t { kOpen, kReads, kWrites, kDeniesRead, kDeniesWrite };
constexpr off_t kShareBase = off_t(1) << 62;

struct flock shareLock(ShareByte b, short type) {
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = kShareBase + b;
    l.l_len = 1;
    return l;
}

// Whether another handle holds the byte: the lock an exclusive one would meet.
bool shareHeld(int fd, ShareByte b) {
    struct flock l = shareLock(b, F_WRLCK);
    return fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
}

void shareTake(int fd, ShareByte b) {
    struct flock l = shareLock(b, F_RDLCK);
    fcntl(fd, F_OFD_SETLK, &l);
}

// A descriptor (read-only, whatever the handle's access) that holds the
// handle's share locks; -1 with ERROR_SHARING_VIOLATION set when another
// handle's conflicts. A file that cannot be opened for this is not shared.
int takeShare(const std::string& host, bool reads, bool writes, DWORD share, bool& refused) {
    refused = false;
    int fd = open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    refused = (reads && shareHeld(fd, kDeniesRead)) || (writes && shareHeld(fd, kDeniesWrite)) ||
              (!(share & FILE_SHARE_READ) && shareHeld(fd, kReads)) ||
              (!(share & FILE_SHARE_WRITE) && shareHeld(fd, kWrites));
    if (!refused) {
        shareTake(fd, kOpen);
        if (reads) shareTake(fd, kReads);
        if (writes) shareTake(fd, kWrites);
        if (!(share & FILE_SHARE_READ)) shareTake(fd, kDeniesRead);
        if (!(share & FILE_SHARE_WRITE)) shareTake(fd, kDeniesWrite);
    }
    flock(fd, LOCK_UN);
    if (refused) {
        close(fd);
        SetLastError(ERROR_SHARING_VIOLATION);
        return -1;
    }
    return fd;
}

// Whether any handle has the file open (which keeps it from being deleted).
bool openAnywhere(const std::string& host) {
    int fd = open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool held = shareHeld(fd, kOpen);
    close(fd);
    return held;
}

// An open file: the host descriptor, what the handle may do with it, and
// the descriptor that holds its share locks.
struct FileObject : rt::KernelObject {
    int fd = -1, shareFd = -1;
    bool read = false, write = false;
    ~FileObject() override {
        if (fd >= 0) close(fd);
        if (shareFd >= 0) close(shareFd);
    }
};

FILETIME fileTimeOf(const struct timespec& ts) {
    // 100 ns intervals since 1601-01-01.
    constexpr int64_t kEpochDelta = 11644473600LL;
    int64_t t = (static_cast<int64_t>(ts.tv_sec) + kEpochDelta) * 10000000LL + ts.tv_nsec / 100;
    if (t < 0) t = 0;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(t) & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(t) >> 32);
    return ft;
}

DWORD attributesOf(const struct stat& st) {
    DWORD a = 0;
    if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

void fill(WIN32_FIND_DATAW& fd, const struct stat& st, const std::u16string& name) {
    fd = WIN32_FIND_DATAW{};
    fd.dwFileAttributes = attributesOf(st);
    FILETIME mtime = fileTimeOf(st.st_mtim);
    fd.ftCreationTime = mtime;
    fd.ftLastAccessTime = mtime;
    fd.ftLastWriteTime = mtime;
    if (S_ISREG(st.st_mode)) {
        uint64_t size = static_cast<uint64_t>(st.st_size);
        fd.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        fd.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    }
    name.copy(fd.cFileName, MAX_PATH - 1);
}

DWORD errorOf(int err, DWORD notFound) {
    switch (err) {
    case ENOENT: return notFound;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    case ENOSPC: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_ACCESS_DENIED;
    }
}

std::u16string joinParts(const std::vector<std::u16string>& parts, size_t count) {
    std::u16string s;
    for (size_t i = 0; i < count; ++i) {
        s += u'\\';
        s += parts[i];
    }
    return s;
}

// A device path resolved for an operation on its last name.
struct Resolved {
    std::string host;  // empty when refused
    bool isRoot = false;
    bool refused = false;  // the last name is a link (or unusable)
};

// False (with the error set) when the folder holding the last name is
// missing or refused.
bool resolve(LPCWSTR path, Resolved& r) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (ce::hasLoneSurrogate(path)) {
        SetLastError(ERROR_INVALID_NAME);  // no host name could stand for it alone
        return false;
    }
    const std::string& root = rt::deviceRoot();
    auto parts = ce::splitDevicePath(path);
    if (root.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (parts.empty()) {
        r.isRoot = true;
        r.host = root;
        return true;
    }
    auto parent = ce::mapDevicePath(root, joinParts(parts, parts.size() - 1));
    struct stat st;
    if (!parent || stat(parent->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    auto full = ce::mapDevicePath(root, joinParts(parts, parts.size()));
    if (!full)
        r.refused = true;
    else
        r.host = *full;
    return true;
}

// The device path resolved and looked at (a link is not followed); false
// with the error set when it cannot be, or there is nothing there.
bool statPath(LPCWSTR path, Resolved& r, struct stat& st) {
    if (!resolve(path, r)) return false;
    if (r.refused || lstat(r.host.c_str(), &st) != 0) {
        SetLastError(r.refused ? ERROR_FILE_NOT_FOUND : errorOf(errno, ERROR_FILE_NOT_FOUND));
        return false;
    }
    return true;
}

// The open file behind a handle that may write; null with the error set
// (no such file handle, or one that only reads).
FileObject* writableFile(HANDLE h) {
    auto* file = rt::lookupHandleAs<FileObject>(h);
    if (!file || !file->write) {
        SetLastError(file ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return file;
}

}  // namespace

extern "C" {

HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
    if (!lpFileName || !lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string request(lpFileName);
    if (ce::hasLoneSurrogate(request)) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    size_t sep = request.find_last_of(u"\\/");
    std::u16string folder = sep == std::u16string::npos ? std::u16string() : request.substr(0, sep);
    std::u16string pattern = sep == std::u16string::npos ? request : request.substr(sep + 1);

    const std::string& root = rt::deviceRoot();
    auto dir = root.empty() ? std::nullopt : ce::mapDevicePath(root, folder);
    if (!dir) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DIR* d = opendir(dir->c_str());
    if (!d) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    auto find = std::make_unique<FindObject>();
    if (!pattern.empty()) {
        while (dirent* e = readdir(d)) {
            std::string hostName = e->d_name;
            if (hostName == "." || hostName == "..") continue;
            std::u16string name = ce::utf8ToUtf16(hostName);
            if (name.size() >= MAX_PATH || !ce::wildcardMatch(pattern, name)) continue;
            struct stat st;  // looked up in the open folder, not along the whole path
            if (fstatat(dirfd(d), hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;  // links, devices, sockets
            WIN32_FIND_DATAW fd;
            fill(fd, st, name);
            find->results.push_back(fd);
        }
    }
    closedir(d);
    if (find->results.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *lpFindFileData = find->results[0];
    find->next = 1;
    return rt::allocHandle(std::move(find));
}

BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
    auto* find = rt::lookupHandleAs<FindObject>(hFindFile);
    if (!find) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (find->next >= find->results.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *lpFindFileData = find->results[find->next++];
    return TRUE;
}

BOOL WINAPI FindClose(HANDLE hFindFile) {
    // Only search handles: a process handle is not closed this way.
    if (!rt::lookupHandleAs<FindObject>(hFindFile) || !rt::releaseHandle(hFindFile)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
    Resolved r;
    struct stat st;
    if (!statPath(lpFileName, r, st)) return INVALID_FILE_ATTRIBUTES;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    return attributesOf(st);
}

BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) {
    Resolved r;
    if (!resolve(lpPathName, r)) return FALSE;
    if (r.isRoot) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (r.refused) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (mkdir(r.host.c_str(), 0777) != 0) {
        SetLastError(errorOf(errno, ERROR_PATH_NOT_FOUND));
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
    Resolved r;
    struct stat st;
    if (!statPath(lpFileName, r, st)) return FALSE;
    if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) {
        SetLastError(ERROR_ACCESS_DENIED);  // folders and read-only files
        return FALSE;
    }
    if (openAnywhere(r.host)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (unlink(r.host.c_str()) != 0) {
        SetLastError(errorOf(errno, ERROR_FILE_NOT_FOUND));
        return FALSE;
    }
    return TRUE;
}

// Files of the device's root; a link is never followed. The share mode holds
// across handles and programs (above); a file is truncated only once its
// sharing has let the handle in.
HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                          DWORD dwCreationDisposition, DWORD, HANDLE) {
    int flags;
    switch (dwCreationDisposition) {
    case CREATE_NEW: flags = O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags = O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: flags = 0; break;
    case OPEN_ALWAYS: flags = O_CREAT; break;
    case TRUNCATE_EXISTING: flags = O_TRUNC; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }
    bool reads = (dwDesiredAccess & GENERIC_READ) != 0, writes = (dwDesiredAccess & GENERIC_WRITE) != 0;
    if ((flags & O_TRUNC) && !writes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    Resolved r;
    if (!resolve(lpFileName, r)) return INVALID_HANDLE_VALUE;
    if (r.isRoot || r.refused) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    bool existed = lstat(r.host.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    flags |= (reads && writes) ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    bool truncate = (flags & O_TRUNC) != 0;
    int fd = open(r.host.c_str(), (flags & ~O_TRUNC) | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : errorOf(errno, ERROR_FILE_NOT_FOUND));
        return INVALID_HANDLE_VALUE;
    }
    bool refused = false;
    int shareFd = takeShare(r.host, reads, writes, dwShareMode, refused);
    if (refused) {
        close(fd);
        return INVALID_HANDLE_VALUE;
    }
    if (truncate && ftruncate(fd, 0) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        close(fd);
        if (shareFd >= 0) close(shareFd);
        return INVALID_HANDLE_VALUE;
    }
    auto file = std::make_unique<FileObject>();
    file->fd = fd;
    file->shareFd = shareFd;
    file->read = reads;
    file->write = writes;
    // CREATE_ALWAYS and OPEN_ALWAYS on a file that was there say so.
    SetLastError(existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS)
                     ? ERROR_ALREADY_EXISTS
                     : 0);
    return rt::allocHandle(std::move(file));
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED) {
    auto* file = rt::lookupHandleAs<FileObject>(hFile);
    if (!file || !file->read) {
        SetLastError(file ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    DWORD done = 0;
    while (done < nNumberOfBytesToRead) {
        ssize_t n = read(file->fd, static_cast<char*>(lpBuffer) + done, nNumberOfBytesToRead - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (n == 0) break;
        done += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
    return TRUE;
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED) {
    FileObject* file = writableFile(hFile);
    if (!file) return FALSE;
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
    DWORD done = 0;
    while (done < nNumberOfBytesToWrite) {
        ssize_t n = write(file->fd, static_cast<const char*>(lpBuffer) + done, nNumberOfBytesToWrite - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
            if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
            return FALSE;
        }
        done += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
    return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    auto* file = rt::lookupHandleAs<FileObject>(hFile);
    struct stat st;
    if (!file || fstat(file->fd, &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    uint64_t size = static_cast<uint64_t>(st.st_size);
    if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(0);
    return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

// The new place's low 32 bits; with a high half, 64-bit places.
DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
    auto* file = rt::lookupHandleAs<FileObject>(hFile);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    int64_t distance = lpDistanceToMoveHigh
                           ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh))
                                                   << 32) |
                                                  static_cast<uint32_t>(lDistanceToMove))
                           : static_cast<int64_t>(lDistanceToMove);
    int whence = dwMoveMethod == FILE_BEGIN ? SEEK_SET : dwMoveMethod == FILE_CURRENT ? SEEK_CUR
                 : dwMoveMethod == FILE_END ? SEEK_END : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    off_t from = whence == SEEK_SET ? 0 : lseek(file->fd, 0, whence);
    if (from < 0 || static_cast<int64_t>(from) + distance < 0) {
        SetLastError(from < 0 ? ERROR_INVALID_HANDLE : ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    off_t at = lseek(file->fd, static_cast<off_t>(from + distance), SEEK_SET);
    if (at < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(static_cast<uint64_t>(at) >> 32);
    SetLastError(0);
    return static_cast<DWORD>(static_cast<uint64_t>(at) & 0xFFFFFFFFu);
}

// The file ends at the handle's place.
BOOL WINAPI SetEndOfFile(HANDLE hFile) {
    FileObject* file = writableFile(hFile);
    if (!file) return FALSE;
    off_t at = lseek(file->fd, 0, SEEK_CUR);
    if (at < 0 || ftruncate(file->fd, at) != 0) {
        SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
    FileObject* file = writableFile(hFile);
    if (!file) return FALSE;
    if (fsync(file->fd) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName) {
    Resolved r;
    struct stat st;
    if (!statPath(lpPathName, r, st)) return FALSE;
    if (r.isRoot) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    if (rmdir(r.host.c_str()) != 0) {
        SetLastError(errno == ENOTEMPTY || errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

// A file or a folder to a new name; never over one that is there, nor a
// file that is open.
BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
    Resolved from, to;
    struct stat st;
    if (!statPath(lpExistingFileName, from, st)) return FALSE;
    if (from.isRoot) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!resolve(lpNewFileName, to)) return FALSE;
    struct stat there;
    if (to.isRoot || to.refused || lstat(to.host.c_str(), &there) == 0) {
        SetLastError(to.refused ? ERROR_ACCESS_DENIED : ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (S_ISREG(st.st_mode) && openAnywhere(from.host)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (rename(from.host.c_str(), to.host.c_str()) != 0) {
        SetLastError(errorOf(errno, ERROR_PATH_NOT_FOUND));
        return FALSE;
    }
    return TRUE;
}

// Through two handles, so that both files' sharing holds: the copy reads
// beside other readers and lets nobody in while it writes.
BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
    HANDLE in = CreateFileW(lpExistingFileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) return FALSE;
    HANDLE out = CreateFileW(lpNewFileName, GENERIC_WRITE, 0, nullptr, bFailIfExists ? CREATE_NEW : CREATE_ALWAYS, 0,
                             nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        CloseHandle(in);
        SetLastError(error);
        return FALSE;
    }
    char buffer[64 * 1024];
    DWORD got = 0, put = 0;
    BOOL ok = TRUE;
    while (ok && (ok = ReadFile(in, buffer, sizeof buffer, &got, nullptr)) && got > 0)
        ok = WriteFile(out, buffer, got, &put, nullptr);
    DWORD error = ok ? 0 : GetLastError();
    CloseHandle(out);
    CloseHandle(in);
    SetLastError(error);
    return ok;
}

// FILE_ATTRIBUTE_READONLY is the owner's write bit; the others are kept as
// they are.
BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
    Resolved r;
    struct stat st;
    if (!statPath(lpFileName, r, st)) return FALSE;
    if (r.isRoot) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    mode_t mode = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? (st.st_mode & ~S_IWUSR) : (st.st_mode | S_IWUSR);
    if (chmod(r.host.c_str(), mode & 07777) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

}  // extern "C"
