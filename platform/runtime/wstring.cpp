// wstring.cpp: the C library's wide-string routines for UTF-16 (WCHAR is
// char16_t here, so the host's wchar_t versions do not apply) and the lstr*
// family with their Win32 behaviour.
//
// The C library's comparisons are ordinal on UTF-16 code units; the
// case-insensitive ones fold ASCII, Latin-1 and full-width Latin letters to
// lower case first (the device's name fold). lstrcmpW and lstrcmpiW compare
// as CompareString does with its word sort: see compareWords.
#include <windows.h>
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
// the class with case folded away, and whether it is an upper-case letter.
struct Weight {
    int cls;
    char16_t key;
    bool upper;
};

Weight weightOf(char16_t c) {
    if (c >= u'0' && c <= u'9') return {1, c, false};
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return {2, ce::asciiLower(c), c <= u'Z'};
    if (c < 0x80) return {0, c, false};
    char16_t folded = ce::foldNameChar(c);
    return {3, folded, folded != c};
}

// Hyphens and apostrophes weigh nothing in a word sort ("co-op" sorts
// beside "coop").
bool ignoredInWords(char16_t c) { return c == u'-' || c == u'\''; }

// CompareString's word sort, for the scripts device programs compare: the
// characters' classes and folded letters first; then, when those are equal,
// case (lower case first) unless ignoreCase; then the number of hyphens and
// apostrophes and, last, the code units, so that only equal strings (or,
// ignoring case, strings that differ only in case) compare equal.
int compareWords(const WCHAR* a, const WCHAR* b, bool ignoreCase) {
    size_t i = 0, j = 0;
    int caseOrder = 0;
    for (;;) {
        while (a[i] && ignoredInWords(a[i])) ++i;
        while (b[j] && ignoredInWords(b[j])) ++j;
        if (!a[i] || !b[j]) break;
        Weight wa = weightOf(a[i]), wb = weightOf(b[j]);
        if (wa.cls != wb.cls) return wa.cls < wb.cls ? -1 : 1;
        if (wa.key != wb.key) return wa.key < wb.key ? -1 : 1;
        if (!caseOrder && wa.upper != wb.upper) caseOrder = wa.upper ? 1 : -1;
        ++i, ++j;
    }
    while (a[i] && ignoredInWords(a[i])) ++i;
    while (b[j] && ignoredInWords(b[j])) ++j;
    if (a[i] || b[j]) return a[i] ? 1 : -1;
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
