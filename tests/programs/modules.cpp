// modules.cpp: the probe's module commands: libraries loaded and their exports by
// name and by ordinal, and the resources and strings of Quillet.dll.
#include <windows.h>
#include "probe.h"

namespace probe {
namespace {

void cmdLoadLibrary(Line& l) {
    std::u16string name = wide(l.arg(1));
    HMODULE h = LoadLibraryW(name.c_str());
    l.r += " " + std::to_string(h != nullptr) + " " + std::to_string(h ? 0 : GetLastError());
    if (h && !l.arg(2).empty()) {
        bool byOrdinal = l.arg(2)[0] >= '0' && l.arg(2)[0] <= '9';
        std::u16string proc = wide(l.arg(2));
        FARPROC f = byOrdinal ? GetProcAddressW(h, MAKEINTRESOURCEW(num(l.arg(2)))) : GetProcAddressW(h, proc.c_str());
        l.r += " proc " + std::to_string(f != nullptr);
    }
    if (h) FreeLibrary(h);
}

void cmdSameProc(Line& l) {
    // Whether an export found by its name is the one found by its ordinal.
    HMODULE h = LoadLibraryW(wide(l.arg(1)).c_str());
    if (!h) {
        l.r += " unloaded " + std::to_string(GetLastError());
        return;
    }
    FARPROC byName = GetProcAddressW(h, wide(l.arg(2)).c_str());
    FARPROC byOrdinal = GetProcAddressW(h, MAKEINTRESOURCEW(num(l.arg(3))));
    l.r += std::string(" ") + (byName ? "name" : "noname") + " " + (byOrdinal ? "ordinal" : "noordinal") + " " +
           (byName && byName == byOrdinal ? "same" : "different");
    FreeLibrary(h);
}

void cmdFindResource(Line& l) {
    // A resource of Quillet.dll by type number and by name or number.
    HMODULE h = LoadLibraryW(u"Quillet.dll");
    std::u16string name = wide(l.arg(2));
    LPCWSTR n = l.arg(2)[0] >= '0' && l.arg(2)[0] <= '9' ? MAKEINTRESOURCEW(num(l.arg(2))) : name.c_str();
    HRSRC res = FindResourceW(h, n, MAKEINTRESOURCEW(num(l.arg(1))));
    HGLOBAL data = res ? LoadResource(h, res) : nullptr;
    l.r += " " + std::to_string(res != nullptr) + " " + std::to_string(data != nullptr) + " " +
           std::to_string(res ? SizeofResource(h, res) : 0);
    FreeLibrary(h);
}

void cmdLoadString(Line& l) {
    WCHAR buf[80];
    HMODULE h = LoadLibraryW(u"Quillet.dll");
    int n = LoadStringW(h, static_cast<UINT>(num(l.arg(1))), buf, 80);
    l.r += " " + std::to_string(n) + " " + (n ? narrow(buf) : std::string());
    FreeLibrary(h);
}

const Command kCommands[] = {
    {"loadlibrary", cmdLoadLibrary,
     "loadlibrary|DLL[|NAME or ORDINAL]: loaded, the error, and whether the export is there"},
    {"sameproc", cmdSameProc, "sameproc|DLL|NAME|ORDINAL: whether the export by that name is the one by that ordinal"},
    {"findresource", cmdFindResource, "findresource|TYPE|NAME or ID: a resource of Quillet.dll: found, loaded, size"},
    {"loadstring", cmdLoadString, "loadstring|ID: a string of Quillet.dll"},
};

}  // namespace

std::span<const Command> modulesCommands() { return kCommands; }

}  // namespace probe
