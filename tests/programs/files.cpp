// files.cpp: the probe's file commands: searches and attributes of device paths.
#include <windows.h>
#include "probe.h"

namespace probe {
namespace {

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

const Command kCommands[] = {
    {"findfiles", cmdFindFiles, "findfiles|PATTERN: the names found (folders with /), or none ERROR"},
    {"attributes", cmdAttributes, "attributes|PATH: GetFileAttributesW"},
};

}  // namespace

std::span<const Command> filesCommands() { return kCommands; }

}  // namespace probe
