// text.cpp: the runtime's text helpers: strings from the program, copies
// into its bounded buffers, and widths in the screen's face.
#include <algorithm>
#include <cstring>
#include "common/utf.h"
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
    bool half = c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F);
    return half ? ce::metrics::kHalfWidthChar : ce::metrics::kFullWidthChar;
}

int textWidth(const std::u16string& s, bool skipMnemonic) {
    int w = 0;
    for (char16_t c : s)
        if (!skipMnemonic || c != u'&') w += charWidth(c);
    return w;
}

}  // namespace rt
