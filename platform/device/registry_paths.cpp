// registry_paths.cpp: registry values named by their key's path, as the
// automation interface reads and writes them; and string values in and out
// of their data.
#include <cstring>
#include "common/utf.h"
#include "device/registry.h"

namespace dev {

std::vector<uint8_t> Registry::stringData(std::u16string_view s) {
    std::vector<uint8_t> data((s.size() + 1) * 2, 0);
    std::memcpy(data.data(), s.data(), s.size() * 2);
    return data;
}

std::u16string Registry::stringOf(const std::vector<uint8_t>& data) {
    std::u16string s(data.size() / 2, u'\0');
    std::memcpy(s.data(), data.data(), s.size() * 2);
    while (!s.empty() && s.back() == 0) s.pop_back();
    return s;
}

uint32_t Registry::setStringAt(std::u16string_view path, std::u16string_view name, std::u16string_view value) {
    int64_t key = -1;
    if (uint32_t e = resolvePath(path, true, key)) return e;
    return setValue(key, name, REG_SZ, stringData(value));
}

Answer<RegistryValue> Registry::getAt(std::u16string_view path, std::u16string_view name) {
    int64_t key = -1;
    uint32_t e = resolvePath(path, false, key);
    if (e) return refused("no such key", e);
    uint32_t type = 0;
    std::vector<uint8_t> data;
    e = queryValue(key, name, type, data);
    if (e) return refused("no such value", e);
    RegistryValue v;
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        v.value = ce::utf16ToUtf8(stringOf(data));
    } else if (type == REG_DWORD && data.size() == 4) {
        uint32_t n;
        std::memcpy(&n, data.data(), 4);
        v.value = n;
    } else {
        v.value = std::vector<uint32_t>(data.begin(), data.end());
    }
    v.type = type == REG_SZ          ? "sz"
             : type == REG_EXPAND_SZ ? "expand_sz"
             : type == REG_DWORD     ? "dword"
                                     : "binary";
    return v;
}

Answer<Done> Registry::setAt(std::u16string_view path, std::u16string_view name, uint32_t type,
                             const std::vector<uint8_t>& data) {
    int64_t key = -1;
    uint32_t e = resolvePath(path, true, key);
    if (e) return refused("cannot create the key", e);
    e = setValue(key, name, type, data);
    if (e) return refused("cannot write the value", e);
    return Done{};
}

Answer<Done> Registry::deleteAt(std::u16string_view path, const std::optional<std::u16string>& name) {
    int64_t key = -1;
    uint32_t e = resolvePath(path, false, key);
    if (e) return refused("no such key", e);
    e = name ? deleteValue(key, *name) : deleteKey(key, u"");
    if (e) return refused("cannot delete", e);
    return Done{};
}

}  // namespace dev
