// text.cpp: the runtime's text helpers: strings from the program, copies
// into its bounded buffers, and widths in the system font's face.
#include <algorithm>
#include <cstring>
#include "common/utf.h"
#include "gditext.h"
#include "runtime.h"

namespace rt {

std::u16string fromW(LPCWSTR s) {
    if (!s) return {};
    return std::u16string(s, ce::u16len(s, proto::kMaxString));
}

size_t copyText(const std::u16string& s, LPWSTR buf, int max) {
    if (!buf || max <= 0) return 0;
    size_t n = std::min(s.size(), size_t(max - 1));
    std::memcpy(buf, s.data(), n * 2);
    buf[n] = 0;
    return n;
}

int charWidth(char16_t c) {
    auto face = fontFace(nullptr);
    return face ? face->advance(c) : 0;
}

int textWidth(const std::u16string& s, bool skipMnemonic) {
    auto face = fontFace(nullptr);
    if (!face) return 0;
    if (!skipMnemonic) return gdi::fonts::textWidth(*face, s);
    std::u16string shown;
    for (char16_t c : s)
        if (c != u'&') shown += c;
    return gdi::fonts::textWidth(*face, shown);
}

}  // namespace rt
