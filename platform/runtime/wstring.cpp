// wstring.cpp: the C library's wide-string routines for UTF-16 (WCHAR is
// char16_t here, so the host's wchar_t versions do not apply) and the lstr*
// family with their Win32 behaviour.
//
// The C library's comparisons are ordinal on UTF-16 code units; the
// case-insensitive ones fold ASCII, Latin-1 and full-width Latin letters to
// lower case first (the device's name fold). lstrcmpW and lstrcmpiW compare
// as CompareString does with its word sort: see compareWords.
#include <windows.h>
#include <optional>
#include "common/casefold.h"

namespace {

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int compareOrdinal(const WCHAR* a, const WCHAR* b, size_t n, bool ignoreCase) {
    for (size_t i = 0; i < n; ++i) {
        char16_t ca = a[i], cb = b[i];
        if (ignoreCase) {
            ca = ce::foldNameChar(ca);
            cb = ce::foldNameChar(cb);
        }
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
    return 0;
}

// What one character weighs in the word sort: its class (punctuation and
// symbols, then digits, then Latin letters, then the rest), its place within
// the class with case folded away, and what tells apart characters of one
// place: whether it is an upper-case letter; for kana, its voicing and its
// form.
struct Weight {
    int cls;
    char16_t key;
    bool upper = false;
    int voicing = 0;  // kana: 0 plain, 1 voiced (が), 2 semi-voiced (ぱ)
    int form = 0;     // kana: half-width katakana, katakana, hiragana; each small before large
};

// Half-width katakana U+FF66..U+FF9D as their full-width letters.
constexpr char16_t kHalfWidthKana[] =
    u"ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン";
static_assert(sizeof kHalfWidthKana / sizeof kHalfWidthKana[0] == 0xFF9D - 0xFF66 + 2);

// Kana weigh by their reading, in the order of the syllabary: hiragana,
// katakana and half-width katakana of one sound alike, a voiced or small
// one as the plain one; then voicing, then the form (half-width, katakana,
// hiragana; small before large), as the Japanese sort orders them. The
// voicing marks alone (゛, ﾞ) weigh below every kana.
std::optional<Weight> kanaWeight(char16_t c) {
    int form = 4;  // hiragana, large
    if (c >= 0xFF66 && c <= 0xFF9D) {
        c = kHalfWidthKana[c - 0xFF66];
        form = 0;
    } else if (c == 0xFF9E || c == 0xFF9F || (c >= 0x3099 && c <= 0x309C)) {
        return Weight{3, 0x3040};
    } else if (c >= 0x30A1 && c <= 0x30F6) {
        form = 2;
    } else if (c < 0x3041 || c > 0x3096) {
        return std::nullopt;
    }
    if (c >= 0x30A1 && c <= 0x30F6) c = static_cast<char16_t>(c - 0x60);  // katakana as hiragana
    int voicing = 0;
    bool small = false;
    if (c == 0x3094) {  // ゔ
        c = 0x3046, voicing = 1;
    } else if (c >= 0x304B && c <= 0x3062) {  // か..ぢ: each plain sound and its voiced one
        voicing = (c - 0x304B) % 2, c = static_cast<char16_t>(c - voicing);
    } else if (c >= 0x3064 && c <= 0x3069) {  // つ..ど
        voicing = (c - 0x3064) % 2, c = static_cast<char16_t>(c - voicing);
    } else if (c >= 0x306F && c <= 0x307D) {  // は..ぽ: plain, voiced, semi-voiced
        voicing = (c - 0x306F) % 3, c = static_cast<char16_t>(c - voicing);
    } else if (c == 0x3063 || c == 0x308E || (c >= 0x3041 && c <= 0x3049 && c % 2) ||
               (c >= 0x3083 && c <= 0x3087 && c % 2)) {  // っ, ゎ, ぁぃぅぇぉ, ゃゅょ
        c = static_cast<char16_t>(c + 1), small = true;
    } else if (c == 0x3095 || c == 0x3096) {  // ゕ, ゖ
        c = c == 0x3095 ? char16_t(0x304B) : char16_t(0x3051), small = true;
    }
    return Weight{3, c, false, voicing, form + (small ? 0 : 1)};
}

Weight weightOf(char16_t c) {
    if (c >= u'0' && c <= u'9') return {1, c};
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return {2, ce::asciiLower(c), c <= u'Z'};
    if (c < 0x80) return {0, c};
    if (auto kana = kanaWeight(c)) return *kana;
    char16_t folded = ce::foldNameChar(c);
    return {3, folded, folded != c};
}

// Hyphens and apostrophes weigh nothing in a word sort ("co-op" sorts
// beside "coop").
bool ignoredInWords(char16_t c) { return c == u'-' || c == u'\''; }

// CompareString's word sort, for the scripts device programs compare: the
// characters' classes and folded letters (kana by reading) first; then,
// when those are equal, the kana's voicing and form, then case (lower case
// first) unless ignoreCase; then the number of hyphens and apostrophes and,
// last, the code units, so that only equal strings (or, ignoring case,
// strings that differ only in case) compare equal.
int compareWords(const WCHAR* a, const WCHAR* b, bool ignoreCase) {
    size_t i = 0, j = 0;
    int caseOrder = 0, voicingOrder = 0, formOrder = 0;
    for (;;) {
        while (a[i] && ignoredInWords(a[i])) ++i;
        while (b[j] && ignoredInWords(b[j])) ++j;
        if (!a[i] || !b[j]) break;
        Weight wa = weightOf(a[i]), wb = weightOf(b[j]);
        if (wa.cls != wb.cls) return wa.cls < wb.cls ? -1 : 1;
        if (wa.key != wb.key) return wa.key < wb.key ? -1 : 1;
        if (!caseOrder && wa.upper != wb.upper) caseOrder = wa.upper ? 1 : -1;
        if (!voicingOrder && wa.voicing != wb.voicing) voicingOrder = wa.voicing < wb.voicing ? -1 : 1;
        if (!formOrder && wa.form != wb.form) formOrder = wa.form < wb.form ? -1 : 1;
        ++i, ++j;
    }
    while (a[i] && ignoredInWords(a[i])) ++i;
    while (b[j] && ignoredInWords(b[j])) ++j;
    if (a[i] || b[j]) return a[i] ? 1 : -1;
    if (voicingOrder) return voicingOrder;
    if (formOrder) return formOrder;
    if (caseOrder && !ignoreCase) return caseOrder;
    // Equal words: the one with fewer hyphens and apostrophes first.
    auto ignored = [](const WCHAR* s) {
        size_t n = 0;
        for (; *s; ++s) n += ignoredInWords(*s);
        return n;
    };
    size_t ia = ignored(a), ib = ignored(b);
    if (ia != ib) return ia < ib ? -1 : 1;
    return sign(compareOrdinal(a, b, SIZE_MAX, ignoreCase));
}

}  // namespace

size_t wcslen(const WCHAR* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

WCHAR* wcscpy(WCHAR* dst, const WCHAR* src) {
    WCHAR* d = dst;
    while ((*d++ = *src++) != 0) {
    }
    return dst;
}

// As in C: copies at most n units and pads with zeros up to n; the result is
// not terminated when src has n or more units.
WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t n) {
    size_t i = 0;
    for (; i < n && src[i]; ++i) dst[i] = src[i];
    for (; i < n; ++i) dst[i] = 0;
    return dst;
}

WCHAR* wcscat(WCHAR* dst, const WCHAR* src) {
    wcscpy(dst + wcslen(dst), src);
    return dst;
}

int wcscmp(const WCHAR* a, const WCHAR* b) { return compareOrdinal(a, b, SIZE_MAX, false); }

int wcsncmp(const WCHAR* a, const WCHAR* b, size_t n) { return compareOrdinal(a, b, n, false); }

int _wcsicmp(const WCHAR* a, const WCHAR* b) { return compareOrdinal(a, b, SIZE_MAX, true); }

// Searching for 0 finds the terminator, as in C.
const WCHAR* wcschr(const WCHAR* s, WCHAR c) {
    for (;; ++s) {
        if (*s == c) return s;
        if (*s == 0) return nullptr;
    }
}

WCHAR* wcschr(WCHAR* s, WCHAR c) { return const_cast<WCHAR*>(wcschr(static_cast<const WCHAR*>(s), c)); }

const WCHAR* wcsrchr(const WCHAR* s, WCHAR c) {
    const WCHAR* found = nullptr;
    for (;; ++s) {
        if (*s == c) found = s;
        if (*s == 0) return found;
    }
}

WCHAR* wcsrchr(WCHAR* s, WCHAR c) { return const_cast<WCHAR*>(wcsrchr(static_cast<const WCHAR*>(s), c)); }

const WCHAR* wcsstr(const WCHAR* s, const WCHAR* sub) {
    if (*sub == 0) return s;
    for (; *s; ++s) {
        size_t i = 0;
        while (sub[i] && s[i] == sub[i]) ++i;
        if (sub[i] == 0) return s;
    }
    return nullptr;
}

WCHAR* wcsstr(WCHAR* s, const WCHAR* sub) { return const_cast<WCHAR*>(wcsstr(static_cast<const WCHAR*>(s), sub)); }

// The lstr* functions tolerate null pointers as their Win32 counterparts do:
// a null string sorts before every other string (the empty one included),
// has length 0, and copying to or from null fails with a null result.
extern "C" {

int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b) {
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    return compareWords(a, b, false);
}

int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b) {
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    return compareWords(a, b, true);
}

int WINAPI lstrlenW(LPCWSTR s) {
    if (!s) return 0;
    size_t n = wcslen(s);
    return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

LPWSTR WINAPI lstrcpyW(LPWSTR dst, LPCWSTR src) {
    if (!dst || !src) return nullptr;
    return wcscpy(dst, src);
}

// Copies at most iMaxLength - 1 units and always terminates; with
// iMaxLength <= 0 nothing is written.
LPWSTR WINAPI lstrcpynW(LPWSTR dst, LPCWSTR src, int iMaxLength) {
    if (!dst || !src) return nullptr;
    if (iMaxLength <= 0) return dst;
    int i = 0;
    for (; i < iMaxLength - 1 && src[i]; ++i) dst[i] = src[i];
    dst[i] = 0;
    return dst;
}

LPWSTR WINAPI lstrcatW(LPWSTR dst, LPCWSTR src) {
    if (!dst || !src) return nullptr;
    return wcscat(dst, src);
}

}  // extern "C"
