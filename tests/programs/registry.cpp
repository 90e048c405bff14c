// registry.cpp: the probe's registry commands: values below HKEY_LOCAL_MACHINE
// written, read and deleted.
#include <windows.h>
#include "probe.h"

namespace probe {
namespace {

void cmdRegSet(Line& l) {
    HKEY key;
    DWORD disp = 0;
    std::u16string sub = wide(l.arg(1)), name = wide(l.arg(2)), value = wide(l.arg(3));
    LONG e = RegCreateKeyExW(HKEY_LOCAL_MACHINE, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disp);
    if (e == ERROR_SUCCESS) {
        e = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * 2));
        RegCloseKey(key);
    }
    l.r += " " + std::to_string(e) + " " + std::to_string(disp);
}

void cmdRegSetRaw(Line& l) {
    HKEY key;
    DWORD disp = 0;
    std::u16string sub = wide(l.arg(1)), name = wide(l.arg(2)), value = wide(l.arg(4));
    LONG e = RegCreateKeyExW(HKEY_LOCAL_MACHINE, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disp);
    if (e == ERROR_SUCCESS) {
        e = RegSetValueExW(key, name.c_str(), 0, static_cast<DWORD>(num(l.arg(3))),
                           reinterpret_cast<const BYTE*>(value.data()), static_cast<DWORD>(value.size() * 2));
        RegCloseKey(key);
    }
    l.r += " " + std::to_string(e);
}

void cmdRegGet(Line& l) {
    HKEY key;
    std::u16string sub = wide(l.arg(1)), name = wide(l.arg(2));
    LONG e = RegOpenKeyExW(HKEY_LOCAL_MACHINE, sub.c_str(), 0, KEY_ALL_ACCESS, &key);
    WCHAR buf[128] = {};
    DWORD size = sizeof buf, type = 0;
    if (e == ERROR_SUCCESS) {
        e = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size);
        RegCloseKey(key);
    }
    l.r += " " + std::to_string(e) + (e == ERROR_SUCCESS ? " " + narrow(buf) : std::string());
}

void cmdRegDelete(Line& l) {
    HKEY key;
    std::u16string sub = wide(l.arg(1)), name = wide(l.arg(2));
    LONG e = RegOpenKeyExW(HKEY_LOCAL_MACHINE, sub.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (e == ERROR_SUCCESS) {
        e = RegDeleteValueW(key, name.c_str());
        RegCloseKey(key);
    }
    l.r += " " + std::to_string(e);
}

const Command kCommands[] = {
    {"regset", cmdRegSet, "regset|SUBKEY|NAME|TEXT: a REG_SZ value below HKLM; the error and the disposition"},
    {"regsetraw", cmdRegSetRaw, "regsetraw|SUBKEY|NAME|TYPE|TEXT: TEXT's UTF-16 code units without a terminator"},
    {"regget", cmdRegGet, "regget|SUBKEY|NAME: the error and the text"},
    {"regdelete", cmdRegDelete, "regdelete|SUBKEY|NAME: RegDeleteValueW's error"},
};

}  // namespace

std::span<const Command> registryCommands() { return kCommands; }

}  // namespace probe
