// registry.cpp: the probe's registry commands: values below HKEY_LOCAL_MACHINE
// written, read and deleted.
#include <windows.h>
#include <utility>
#include "probe.h"

namespace probe {
namespace {

// Sets NAME of SUBKEY below HKLM (made if missing) to SIZE bytes of that
// type: the error, and how the key was found (REG_CREATED_NEW_KEY, ...).
std::pair<LONG, DWORD> setValue(const std::string& subkey, const std::string& name, DWORD type, const void* data,
                                size_t size) {
    HKEY key;
    DWORD disp = 0;
    std::u16string sub = wide(subkey), value = wide(name);
    LONG e = RegCreateKeyExW(HKEY_LOCAL_MACHINE, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disp);
    if (e == ERROR_SUCCESS) {
        e = RegSetValueExW(key, value.c_str(), 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
        RegCloseKey(key);
    }
    return {e, disp};
}

void cmdRegSet(Line& l) {
    std::u16string text = wide(l.arg(3));
    auto [e, disp] = setValue(l.arg(1), l.arg(2), REG_SZ, text.c_str(), (text.size() + 1) * 2);
    l.r += " " + std::to_string(e) + " " + std::to_string(disp);
}

void cmdRegSetRaw(Line& l) {
    std::u16string text = wide(l.arg(4));
    auto [e, disp] = setValue(l.arg(1), l.arg(2), static_cast<DWORD>(num(l.arg(3))), text.data(), text.size() * 2);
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
