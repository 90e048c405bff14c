// utf.h: conversions between the device's UTF-16 and the host's UTF-8.
#pragma once
#include <string>
#include <string_view>

namespace ce {

// Invalid sequences become U+FFFD; nothing throws.
std::u16string utf8ToUtf16(std::string_view s);
std::string utf16ToUtf8(std::u16string_view s);

// Whether the text holds a surrogate unit without its partner. Such a text
// has no UTF-8 form: converting it would make it U+FFFD, the same as a real
// U+FFFD, so names that hold one cannot name host files.
bool hasLoneSurrogate(std::u16string_view s);

// The UTF-8 of at most the first `maxUnits` units of s, never cutting a
// surrogate pair in two.
std::string utf16ToUtf8Cut(std::u16string_view s, size_t maxUnits);

// Length of a terminated UTF-16 string, at most `max` units.
size_t u16len(const char16_t* s, size_t max = SIZE_MAX);

}  // namespace ce
