// files.cpp: the probe's file commands: searches and attributes of device
// paths, and files held open and deleted.
#include <windows.h>
#include "probe.h"

namespace probe {
namespace {

// FindFirstFileW already fills fd with the first match, so the loop reports a name before it asks
// for the next one; a plain while loop would lose that first name. With no search handle there is
// nothing to close, and the error code is reported instead.
void cmdFindFiles(Line& l) {
    std::u16string pattern = wide(l.arg(1));
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(pattern.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) {
        l.r += " none " + std::to_string(GetLastError());
    } else {
        do l.r += " " + narrow(fd.cFileName) + ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? "/" : "");
        while (FindNextFileW(h, &fd));
        FindClose(h);
    }
}

void cmdAttributes(Line& l) {
    std::u16string path = wide(l.arg(1));
    l.r += " " + hex(GetFileAttributesW(path.c_str()));
}

// arg 2: "r", "w" or "rw"; arg 3: the share mode's letters "r" and "w", or "-".
// The handle stays open until "close".
void cmdOpen(Line& l) {
    std::u16string path = wide(l.arg(1));
    std::string access = l.arg(2), share = l.arg(3);
    // Each letter adds its own bit: "rw" gives GENERIC_READ | GENERIC_WRITE. A share of "-"
    // matches neither letter and leaves 0, which refuses further opens until the handle is closed.
    DWORD a = (access.find('r') != std::string::npos ? GENERIC_READ : 0) |
              (access.find('w') != std::string::npos ? GENERIC_WRITE : 0);
    DWORD s = (share.find('r') != std::string::npos ? FILE_SHARE_READ : 0) |
              (share.find('w') != std::string::npos ? FILE_SHARE_WRITE : 0);
    // OPEN_ALWAYS creates a missing file, so a path that does not exist is not by itself an error
    // here. Nothing in the probe's file commands remembers the handle: the answer is the caller's
    // only way to pass it to "close".
    HANDLE h = CreateFileW(path.c_str(), a, s, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        l.r += " error " + std::to_string(GetLastError());
    else
        l.r += " " + hex(h);
}

void cmdClose(Line& l) { l.r += " " + std::to_string(CloseHandle(reinterpret_cast<HANDLE>(num(l.arg(1))))); }

void cmdDelete(Line& l) {
    std::u16string path = wide(l.arg(1));
    BOOL ok = DeleteFileW(path.c_str());
    l.r += ok ? " 1" : " error " + std::to_string(GetLastError());
}

const Command kCommands[] = {
    {"findfiles", cmdFindFiles, "findfiles|PATTERN: the names found (folders with /), or none ERROR"},
    {"attributes", cmdAttributes, "attributes|PATH: GetFileAttributesW"},
    {"open", cmdOpen, "open|PATH|ACCESS|SHARE: CreateFileW (OPEN_ALWAYS) kept open; the handle or error N"},
    {"close", cmdClose, "close|HANDLE: CloseHandle"},
    {"delete", cmdDelete, "delete|PATH: DeleteFileW; 1 or error N"},
};

}  // namespace

std::span<const Command> filesCommands() { return kCommands; }

}  // namespace probe
