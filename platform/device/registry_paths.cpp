// registry_paths.cpp: registry values named by their key's path, as the
// automation interface reads and writes them; and string values in and out
// of their data.
#include <cstdio>
#include <cstring>
#include "common/utf.h"
#include "device/registry.h"

namespace dev {
namespace {

// A value's data as reg get gives it: a text, a number or its bytes.
RegistryData dataOf(uint32_t type, const std::vector<uint8_t>& data) {
    // Trailing zeros are gone once stringOf returns, so a stored terminator never shows up in the
    // text.
    if (type == REG_SZ || type == REG_EXPAND_SZ) return ce::utf16ToUtf8(Registry::stringOf(data));
    // A REG_DWORD of another length falls through to the byte list, so the copy below never reads
    // past the end of the data.
    if (type == REG_DWORD && data.size() == 4) {
        uint32_t n;
        std::memcpy(&n, data.data(), 4);
        return n;
    }
    // The bytes are widened one by one, not packed: 01 ff becomes the two numbers 1 and 255.
    return std::vector<uint32_t>(data.begin(), data.end());
}

// A type's name as regedit shows it.
std::string typeName(uint32_t type) {
    // The index is the type's number, from REG_NONE at 0 to REG_QWORD at 11, so the order of the
    // entries must not change.
    static const char* const kNames[] = {"REG_NONE",
                                         "REG_SZ",
                                         "REG_EXPAND_SZ",
                                         "REG_BINARY",
                                         "REG_DWORD",
                                         "REG_DWORD_BIG_ENDIAN",
                                         "REG_LINK",
                                         "REG_MULTI_SZ",
                                         "REG_RESOURCE_LIST",
                                         "REG_FULL_RESOURCE_DESCRIPTOR",
                                         "REG_RESOURCE_REQUIREMENTS_LIST",
                                         "REG_QWORD"};
    if (type < std::size(kNames)) return kNames[type];
    // A type past the table is shown as its number, 12 as "0xc"; the longest, "0xffffffff", takes
    // 11 bytes with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", type);
    return text;
}

// A value's data as regedit shows it: a string as it is, a DWORD as
// "0x0000002a (42)", a QWORD likewise, a REG_MULTI_SZ's strings separated by
// spaces, anything else as its bytes in hex.
std::string shownData(uint32_t type, const std::vector<uint8_t>& data) {
    // The longest text written here is a QWORD's: 18 characters of hex, up to 20 decimal digits
    // and the punctuation, 42 bytes with the terminator.
    char text[64];
    if (type == REG_SZ || type == REG_EXPAND_SZ) return ce::utf16ToUtf8(Registry::stringOf(data));
    if (type == REG_DWORD && data.size() == 4) {
        uint32_t n;
        std::memcpy(&n, data.data(), 4);
        std::snprintf(text, sizeof text, "0x%08x (%u)", n, n);
        return text;
    }
    if (type == 11 && data.size() == 8) {  // REG_QWORD
        unsigned long long n;
        std::memcpy(&n, data.data(), 8);
        std::snprintf(text, sizeof text, "0x%016llx (%llu)", n, n);
        return text;
    }
    if (type == REG_MULTI_SZ) {
        // The zeros that end the list are already dropped by stringOf, so only those between
        // strings turn into spaces: a, 0, b, 0, 0 is shown as "a b".
        std::u16string all = Registry::stringOf(data), shown;
        for (char16_t c : all) shown += c ? c : u' ';
        return ce::utf16ToUtf8(shown);
    }
    if (data.empty()) return "(zero-length binary value)";
    std::string hex;
    for (uint8_t b : data) {
        // The space goes in front of each byte but the first, so 0a ff gives "0a ff" with nothing
        // trailing.
        std::snprintf(text, sizeof text, "%s%02x", hex.empty() ? "" : " ", b);
        hex += text;
    }
    return hex;
}

}  // namespace

std::vector<uint8_t> Registry::stringData(std::u16string_view s) {
    // One unit more than the text, all zero, so the terminator is in place before the copy: "ab"
    // gives 6 bytes and an empty string gives 2.
    std::vector<uint8_t> data((s.size() + 1) * 2, 0);
    std::memcpy(data.data(), s.data(), s.size() * 2);
    return data;
}

std::u16string Registry::stringOf(const std::vector<uint8_t>& data) {
    // Rounds down to whole UTF-16 units: 5 bytes give 2 units and the odd byte is ignored. The
    // copy below takes its length from the string, not from the data, so that it stays within the
    // string.
    std::u16string s(data.size() / 2, u'\0');
    std::memcpy(s.data(), data.data(), s.size() * 2);
    while (!s.empty() && s.back() == 0) s.pop_back();
    // Zeros inside the text are kept; shownData relies on them to find where the strings of a
    // REG_MULTI_SZ part.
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
    v.value = dataOf(type, data);
    // Types without a label of their own, REG_QWORD and REG_MULTI_SZ among them, are all called
    // "binary", which matches the byte list dataOf gives for them.
    v.type = type == REG_SZ          ? "sz"
             : type == REG_EXPAND_SZ ? "expand_sz"
             : type == REG_DWORD     ? "dword"
                                     : "binary";
    return v;
}

Answer<RegistryListing> Registry::listAt(std::u16string_view path) {
    int64_t key = -1;
    if (uint32_t e = resolvePath(path, false, key)) return refused("no such key", e);
    RegistryListing listing;
    listing.path = ce::utf16ToUtf8(path);
    std::u16string name;
    for (uint32_t i = 0; enumKey(key, i, name) == 0; ++i) listing.keys.push_back(ce::utf16ToUtf8(name));
    uint32_t type = 0;
    std::vector<uint8_t> data;
    // Each value goes out in two forms: text for display from shownData, and typed data from
    // dataOf, the same as getAt returns.
    for (uint32_t i = 0; enumValue(key, i, name, type, data) == 0; ++i)
        listing.values.push_back(RegistryEntry{ce::utf16ToUtf8(name), typeName(type), shownData(type, data),
                                               dataOf(type, data)});
    return listing;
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
    // Only an absent name deletes the key itself, which the empty subkey stands for. A name that
    // is present but empty still goes to deleteValue.
    e = name ? deleteValue(key, *name) : deleteKey(key, u"");
    if (e) return refused("cannot delete", e);
    return Done{};
}

}  // namespace dev
