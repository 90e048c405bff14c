// casefold.h: case folding of names. Names on the device (files, classes,
// resources, registry keys, menu mnemonics, key texts) compare without
// regard to case; these are the folds they share.
#pragma once
#include <string>
#include <string_view>

namespace ce {

// ASCII letters only; every other character stays as it is. For char and
// char16_t alike.
template <class C>
constexpr C asciiUpper(C c) {
    return (c >= C('a') && c <= C('z')) ? static_cast<C>(c - 0x20) : c;
}
template <class C>
constexpr C asciiLower(C c) {
    return (c >= C('A') && c <= C('Z')) ? static_cast<C>(c + 0x20) : c;
}

// The string with its ASCII letters folded.
template <class S>
S asciiUppered(S s) {
    for (auto& c : s) c = asciiUpper(c);
    return s;
}
template <class S>
S asciiLowered(S s) {
    for (auto& c : s) c = asciiLower(c);
    return s;
}

// Equal but for the case of ASCII letters.
template <class C>
constexpr bool asciiEqualNoCaseOf(std::basic_string_view<C> a, std::basic_string_view<C> b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
    return true;
}
constexpr bool asciiEqualNoCase(std::string_view a, std::string_view b) { return asciiEqualNoCaseOf(a, b); }
constexpr bool asciiEqualNoCase(std::u16string_view a, std::u16string_view b) { return asciiEqualNoCaseOf(a, b); }

// The fold of device file names and of lstrcmpi: ASCII, Latin-1 capitals
// (but the multiplication sign) and full-width Latin capitals to lower case.
constexpr char16_t foldNameChar(char16_t c) {
    if (c < 0x80) return asciiLower(c);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
    if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char16_t>(c + 0x20);
    return c;
}

// Equal under foldNameChar.
constexpr bool namesEqual(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldNameChar(a[i]) != foldNameChar(b[i])) return false;
    return true;
}

// The registry's fold of key and value names, wider than the file names':
// ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic and full-width Latin
// small letters to capitals. Names are stored folded: this must not change.
constexpr char16_t foldRegistryChar(char16_t c) {
    if (c < 0x80) return asciiUpper(c);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char16_t(c - 0x20);
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A: upper/lower pairs, except a few letters without one.
        bool oddLower = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
        bool evenLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (c == 0x130 || c == 0x131) return c;
        if ((oddLower && (c & 1)) || (evenLower && !(c & 1))) return char16_t(c - 1);
        return c;
    }
    if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? char16_t(0x3A3) : char16_t(c - 0x20);
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return char16_t(c - 0x25);
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return char16_t(c - 0x3F);
    if (c >= 0x430 && c <= 0x44F) return char16_t(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return char16_t(c - 0x50);
    if (c >= 0xFF41 && c <= 0xFF5A) return char16_t(c - 0x20);
    return c;
}

}  // namespace ce
