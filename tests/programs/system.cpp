// system.cpp: the probe's system commands: the version, the memory and storage
// figures, and wsprintfW.
#include <windows.h>
#include "probe.h"

namespace probe {
namespace {

void cmdVersion(Line& l) {
    OSVERSIONINFOW v;
    v.dwOSVersionInfoSize = sizeof v;
    GetVersionExW(&v);
    l.r += " " + std::to_string(v.dwMajorVersion) + " " + std::to_string(v.dwMinorVersion) + " " +
           std::to_string(v.dwPlatformId);
}

void cmdMemory(Line& l) {
    MEMORYSTATUS m;
    m.dwLength = sizeof m;
    GlobalMemoryStatus(&m);
    STORE_INFORMATION s{};
    GetStoreInformation(&s);
    l.r += " " + std::to_string(m.dwTotalPhys) + " " + std::to_string(m.dwAvailPhys) + " " +
           std::to_string(s.dwStoreSize) + " " + std::to_string(s.dwFreeSize);
}

void cmdWsprintf(Line& l) {
    WCHAR buf[1100];
    std::u16string fmt = wide(l.arg(1)), s = wide(l.arg(2));
    int n = wsprintfW(buf, fmt.c_str(), s.c_str(), static_cast<int>(num(l.arg(3))));
    l.r += " " + std::to_string(n) + " " + narrow(buf);
}

const Command kCommands[] = {
    {"version", cmdVersion, "version: major, minor and platform"},
    {"memory", cmdMemory, "memory: program memory total and free, store size and free"},
    {"wsprintf", cmdWsprintf, "wsprintf|FORMAT|TEXT|NUMBER: wsprintfW's count and text"},
};

}  // namespace

std::span<const Command> systemCommands() { return kCommands; }

}  // namespace probe
