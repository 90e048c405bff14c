// format.cpp: wsprintfW / wvsprintfW.
//
// Form of a conversion: %[-][#][0][width][.precision][size]type, where size
// is h, l, w, ll, I, I32 or I64. What this implementation chose where the
// documented behaviour leaves room:
//  - '*' is not a width or precision here (wsprintf has no such field): like
//    any character without meaning it is copied, so "%*d" gives "*d" and
//    consumes no argument. The same holds for every unknown type character
//    (e.g. "%q" -> "q", "%f" -> "f": there is no floating point); the width
//    is not applied to it. A '%' ending the format is dropped.
//  - '-' wins over '0'; '0' pads numbers only, strings and characters are
//    padded with blanks. With '0' the padding goes between sign/prefix and
//    digits.
//  - '#' adds 0x / 0X to non-zero hexadecimal values (as C does).
//  - Character conversions whose value is zero output nothing.
//  - Narrow strings (%S, %hs) and characters (%C, %hc) are UTF-8, the host
//    programs' narrow encoding. String precision counts UTF-16 units of the
//    output.
//  - %p prints the pointer as 16 upper-case hexadecimal digits.
//  - %I and %Ix/%Id are pointer-sized (64-bit), %I32 is 32-bit; %ll is taken
//    as 64-bit too, so a program written for another printf still reads the
//    right argument.
//  - The buffer holds at most 1024 units with the terminator: the output
//    stops at 1023 units, and the count is the units stored.
#include <windows.h>
#include <string>
#include "common/utf.h"

namespace {

constexpr size_t kMaxOutput = 1023;
constexpr int kMaxField = 4096;  // width/precision beyond this are clamped

struct Out {
    WCHAR* buf;
    size_t n = 0;
    bool full() const { return n >= kMaxOutput; }
    void put(char16_t c) {
        if (n < kMaxOutput) buf[n++] = c;
    }
    void put(char16_t c, int count) {
        for (int i = 0; i < count && !full(); ++i) put(c);
    }
    void put(const char16_t* s, size_t len) {
        for (size_t i = 0; i < len && !full(); ++i) put(s[i]);
    }
};

struct Field {
    bool left = false, alt = false, zero = false;
    int width = 0;
    int precision = -1;  // -1: none
};

// Blank padding around an already converted piece of text.
void emitPadded(Out& out, const Field& field, const char16_t* s, size_t len) {
    int pad = field.width > static_cast<int>(len) ? field.width - static_cast<int>(len) : 0;
    if (!field.left) out.put(u' ', pad);
    out.put(s, len);
    if (field.left) out.put(u' ', pad);
}

void emitString(Out& out, const Field& field, const char16_t* s, size_t len) {
    if (field.precision >= 0 && len > static_cast<size_t>(field.precision)) len = static_cast<size_t>(field.precision);
    emitPadded(out, field, s, len);
}

void emitNumber(Out& out, const Field& field, uint64_t magnitude, bool negative, int base, bool upper) {
    char16_t digits[32];
    int nd = 0;
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    do {
        digits[nd++] = static_cast<char16_t>(set[magnitude % base]);
        magnitude /= base;
    } while (magnitude);
    int precision = field.precision <= 0 ? 1 : field.precision;
    int zeros = precision > nd ? precision - nd : 0;

    char16_t prefix[2];
    int np = 0;
    if (negative) prefix[np++] = u'-';
    if (base == 16 && field.alt && !(nd == 1 && digits[0] == u'0')) {
        prefix[np++] = u'0';
        prefix[np++] = upper ? u'X' : u'x';
    }
    int body = np + zeros + nd;
    int pad = field.width > body ? field.width - body : 0;
    if (field.zero && !field.left) {
        zeros += pad;
        pad = 0;
    }
    if (!field.left) out.put(u' ', pad);
    out.put(prefix, np);
    out.put(u'0', zeros);
    while (nd > 0 && !out.full()) out.put(digits[--nd]);
    if (field.left) out.put(u' ', pad);
}

int readNumber(const WCHAR*& p) {
    int v = 0;
    while (*p >= u'0' && *p <= u'9') {
        if (v < kMaxField) v = v * 10 + (*p - u'0');
        ++p;
    }
    return v > kMaxField ? kMaxField : v;
}

enum class Size { Default, Short, Long, Wide64, Ptr };

// One conversion: its field, its size and its type character.
struct Spec {
    Field field;
    Size size = Size::Default;
    bool narrow = false, wide = false;  // h, l or w: for characters and strings
    WCHAR type = 0;
};

// The arguments, read in order (a struct, so that the list passes to each
// conversion by reference wherever va_list is an array).
struct Args {
    va_list ap;
};

void readFlags(const WCHAR*& p, Field& field) {
    for (;; ++p) {
        if (*p == u'-')
            field.left = true;
        else if (*p == u'#')
            field.alt = true;
        else if (*p == u'0')
            field.zero = true;
        else
            return;
    }
}

void readSize(const WCHAR*& p, Spec& spec) {
    if (*p == u'h') {
        spec.size = Size::Short;
        spec.narrow = true;
        ++p;
    } else if (*p == u'l' || *p == u'w') {
        spec.size = Size::Long;
        spec.wide = true;
        ++p;
        if (p[-1] == u'l' && *p == u'l') {
            spec.size = Size::Wide64;
            ++p;
        }
    } else if (*p == u'I') {
        if (p[1] == u'6' && p[2] == u'4') {
            spec.size = Size::Wide64;
            p += 3;
        } else if (p[1] == u'3' && p[2] == u'2') {
            spec.size = Size::Long;
            p += 3;
        } else {
            spec.size = Size::Ptr;
            ++p;
        }
    }
}

// Reads a conversion after its '%'; false when the format ends inside it.
bool readSpec(const WCHAR*& p, Spec& spec) {
    readFlags(p, spec.field);
    spec.field.width = readNumber(p);
    if (*p == u'.') {
        ++p;
        spec.field.precision = readNumber(p);
    }
    readSize(p, spec);
    spec.type = *p;
    if (spec.type == 0) return false;  // '%' (and perhaps flags) at the end of the format
    ++p;
    return true;
}

// An integer conversion's argument as its size reads it, widened to 64 bits
// (with its sign for a signed conversion).
uint64_t integerArg(const Spec& spec, Args& args, bool isSigned) {
    if (spec.size == Size::Wide64 || spec.size == Size::Ptr) return va_arg(args.ap, uint64_t);
    unsigned v = va_arg(args.ap, unsigned);
    if (spec.size == Size::Short)
        return isSigned ? static_cast<uint64_t>(static_cast<int16_t>(v)) : static_cast<uint16_t>(v);
    return isSigned ? static_cast<uint64_t>(static_cast<int32_t>(v)) : static_cast<uint32_t>(v);
}

void convertSigned(Out& out, const Spec& spec, Args& args) {
    int64_t v = static_cast<int64_t>(integerArg(spec, args, true));
    uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    emitNumber(out, spec.field, mag, v < 0, 10, false);
}

void convertUnsigned(Out& out, const Spec& spec, Args& args) {
    uint64_t v = integerArg(spec, args, false);
    emitNumber(out, spec.field, v, false, spec.type == u'u' ? 10 : 16, spec.type == u'X');
}

void convertPointer(Out& out, const Spec& spec, Args& args) {
    Field pf = spec.field;
    pf.precision = 16;
    pf.alt = false;
    emitNumber(out, pf, reinterpret_cast<uintptr_t>(va_arg(args.ap, void*)), false, 16, true);
}

void convertChar(Out& out, const Spec& spec, Args& args) {
    // %c is a WCHAR, %C a CHAR; h and l/w force narrow and wide.
    bool isNarrow = spec.narrow || (spec.type == u'C' && !spec.wide);
    int v = va_arg(args.ap, int);
    char16_t c;
    if (isNarrow) {
        char ch = static_cast<char>(v);
        std::u16string u = ce::utf8ToUtf16(std::string_view(&ch, 1));
        c = (ch == 0 || u.empty()) ? 0 : u[0];
    } else {
        c = static_cast<char16_t>(v);
    }
    if (c != 0) emitPadded(out, spec.field, &c, 1);
}

void convertString(Out& out, const Spec& spec, Args& args) {
    // %s is a WCHAR string, %S a CHAR one; h and l/w force narrow and wide.
    bool isNarrow = spec.narrow || (spec.type == u'S' && !spec.wide);
    if (isNarrow) {
        const char* s = va_arg(args.ap, const char*);
        std::u16string u = s ? ce::utf8ToUtf16(s) : std::u16string(u"(null)");
        emitString(out, spec.field, u.data(), u.size());
        return;
    }
    const WCHAR* s = va_arg(args.ap, const WCHAR*);
    if (!s) s = u"(null)";
    // Only as much of the string as can matter is read: past kMaxField
    // units neither padding nor output change.
    size_t limit = spec.field.precision >= 0 ? static_cast<size_t>(spec.field.precision) : kMaxField + 1;
    emitString(out, spec.field, s, ce::u16len(s, limit));
}

void convert(Out& out, const Spec& spec, Args& args) {
    switch (spec.type) {
    case u'd':
    case u'i': convertSigned(out, spec, args); break;
    case u'u':
    case u'x':
    case u'X': convertUnsigned(out, spec, args); break;
    case u'p': convertPointer(out, spec, args); break;
    case u'c':
    case u'C': convertChar(out, spec, args); break;
    case u's':
    case u'S': convertString(out, spec, args); break;
    default: out.put(spec.type); break;
    }
}

}  // namespace

extern "C" {

int WINAPI wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list ap) {
    if (!lpOut) return 0;
    Out out{lpOut};
    if (!lpFmt) {
        lpOut[0] = 0;
        return 0;
    }
    Args args;
    va_copy(args.ap, ap);
    const WCHAR* p = lpFmt;
    while (*p && !out.full()) {
        if (*p != u'%') {
            out.put(*p++);
            continue;
        }
        ++p;
        Spec spec;
        if (!readSpec(p, spec)) break;
        convert(out, spec, args);
    }
    va_end(args.ap);
    lpOut[out.n] = 0;
    return static_cast<int>(out.n);
}

int WINAPIV wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...) {
    va_list ap;
    va_start(ap, lpFmt);
    int n = wvsprintfW(lpOut, lpFmt, ap);
    va_end(ap);
    return n;
}

}  // extern "C"
