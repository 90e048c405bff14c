// registry_paths.cpp: registry values named by their key's path, as the
// automation interface reads and writes them, typed for JSON; and string
// values in and out of their data.
#include <cstring>
#include "common/utf.h"
#include "device/numbers.h"
#include "device/registry.h"

namespace dev {

using nlohmann::json;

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

json Registry::getAt(std::u16string_view path, std::u16string_view name) {
    int64_t key = -1;
    uint32_t e = resolvePath(path, false, key);
    if (e) return {{"error", "no such key"}, {"code", e}};
    uint32_t type = 0;
    std::vector<uint8_t> data;
    e = queryValue(key, name, type, data);
    if (e) return {{"error", "no such value"}, {"code", e}};
    json value;
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        value = ce::utf16ToUtf8(stringOf(data));
    } else if (type == REG_DWORD && data.size() == 4) {
        uint32_t v;
        std::memcpy(&v, data.data(), 4);
        value = v;
    } else {
        value = json::array();
        for (uint8_t b : data) value.push_back(b);
    }
    const char* typeName = type == REG_SZ          ? "sz"
                           : type == REG_EXPAND_SZ ? "expand_sz"
                           : type == REG_DWORD     ? "dword"
                                                   : "binary";
    return {{"type", typeName}, {"value", value}};
}

// The value is checked and its data made before the key is created, so that
// a refused value leaves no key behind.
json Registry::setAt(std::u16string_view path, std::u16string_view name, const json& value, const std::string& type) {
    std::vector<uint8_t> data;
    uint32_t t = REG_SZ;
    if (type == "dword") {
        t = REG_DWORD;
        auto number = wholeNumber<uint32_t>(value);
        if (!number)
            return {{"error", "a dword value must be a whole number from 0 to 4294967295 (0xFFFFFFFF), not " +
                                  value.dump().substr(0, 40)}};
        uint32_t v = *number;
        data.resize(4);
        std::memcpy(data.data(), &v, 4);
    } else if (type == "sz" || type.empty()) {
        if (!value.is_string()) return {{"error", "a string value must be a string"}};
        data = stringData(ce::utf8ToUtf16(value.get<std::string>()));
    } else {
        return {{"error", "type must be sz or dword"}};
    }
    int64_t key = -1;
    uint32_t e = resolvePath(path, true, key);
    if (e) return {{"error", "cannot create the key"}, {"code", e}};
    e = setValue(key, name, t, data);
    if (e) return {{"error", "cannot write the value"}, {"code", e}};
    return {{"ok", true}};
}

json Registry::deleteAt(std::u16string_view path, const std::optional<std::u16string>& name) {
    int64_t key = -1;
    uint32_t e = resolvePath(path, false, key);
    if (e) return {{"error", "no such key"}, {"code", e}};
    e = name ? deleteValue(key, *name) : deleteKey(key, u"");
    if (e) return {{"error", "cannot delete"}, {"code", e}};
    return {{"ok", true}};
}

}  // namespace dev
