// gditext.cpp: GDI's text: fonts, their metrics, extents, and text drawn
// into a DC (ExtTextOutW, DrawTextW). Glyphs come from the face as coverage
// masks and are blended in the text colour; backgrounds are filled in the
// background colour where the mode is OPAQUE.
#include <algorithm>
#include <cstring>
#include <utility>
#include "gdi/textlayout.h"
#include "gditext.h"
#include "runtime.h"

namespace rt {
namespace {

// Turns LOGFONTW descriptions into font objects that hold a matched face, then measures and draws
// UTF-16 text with those faces. The measuring and drawing calls resolve the HDC, take the face of
// the DC's font or the system font's, and place the code units by their advances; ExtTextOutW adds
// them up itself, while DrawTextW leaves the lines to gdi::text::layout. Both end in drawRun,
// which passes fills and glyph masks to the DC after cutting them to the call's own clip
// rectangle. Font, colours, alignment and background mode live in the DC's TextAttrs, so what the
// Set calls store governs later drawing.
std::u16string faceName(const LOGFONTW& lf) {
    // The bound matters as well as the terminator: a name that fills the whole array has no zero
    // to stop at.
    size_t n = 0;
    while (n < LF_FACESIZE && lf.lfFaceName[n]) ++n;
    return std::u16string(lf.lfFaceName, n);
}

gdi::fonts::Request requestOf(const LOGFONTW& lf) {
    gdi::fonts::Request r;
    r.face = faceName(lf);
    // The sign is passed on as it is, since in a LOGFONT a negative height means the em height and
    // a positive one the cell height.
    r.height = lf.lfHeight;
    r.weight = lf.lfWeight;
    r.italic = lf.lfItalic != 0;
    r.underline = lf.lfUnderline != 0;
    r.strikeout = lf.lfStrikeOut != 0;
    r.antialiased = lf.lfQuality == ANTIALIASED_QUALITY || lf.lfQuality == CLEARTYPE_QUALITY;
    return r;
}

// A rectangle to clip to, or none.
struct Clip {
    bool on = false;
    RECT r{};
};

// Takes the rectangle by value, so cutting it down leaves the caller's copy alone. An empty
// intersection draws nothing.
void fillClipped(DeviceContext* dc, RECT r, const Clip& clip, COLORREF color) {
    if (clip.on) {
        r.left = std::max(r.left, clip.r.left);
        r.top = std::max(r.top, clip.r.top);
        r.right = std::min(r.right, clip.r.right);
        r.bottom = std::min(r.bottom, clip.r.bottom);
    }
    if (r.right > r.left && r.bottom > r.top) dcFillRect(dc, r, color);
}

void blendGlyph(DeviceContext* dc, int x, int y, const gdi::fonts::Glyph& g, const Clip& clip, COLORREF color) {
    int x0 = x, y0 = y, x1 = x + g.width, y1 = y + g.height;
    if (clip.on) {
        x0 = std::max(x0, static_cast<int>(clip.r.left));
        y0 = std::max(y0, static_cast<int>(clip.r.top));
        x1 = std::min(x1, static_cast<int>(clip.r.right));
        y1 = std::min(y1, static_cast<int>(clip.r.bottom));
    }
    if (x1 <= x0 || y1 <= y0) return;
    // The mask is stored row by row, g.width bytes each, so a cut on the left or top moves the
    // start while the stride stays g.width. With x = 10, a width of 8, and a clip starting at 13
    // and two rows down, the first byte is 2 * 8 + 3 = 19.
    const uint8_t* first = g.coverage.data() + static_cast<size_t>(y0 - y) * g.width + static_cast<size_t>(x0 - x);
    dcBlendMask(dc, x0, y0, first, x1 - x0, y1 - y0, g.width, color);
}

// Joins a surrogate pair that starts at i: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A
// high unit with no low unit after it, or at the end of the text, comes back unchanged.
char32_t codePointAt(const WCHAR* s, size_t n, size_t i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
        c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
    return c;
}
bool isLowSurrogate(WCHAR c) { return c >= 0xDC00 && c < 0xE000; }

// Each code unit's advance: a pair's whole width on its first unit.
std::vector<int> advances(const gdi::fonts::Face& face, const WCHAR* s, size_t n) {
    // Low units keep the 0 set here unless they come first in the text. drawRun skips glyphs by
    // the same test, so the two must change together or widths and drawing drift apart.
    std::vector<int> out(n, 0);
    for (size_t i = 0; i < n; ++i)
        if (!isLowSurrogate(s[i]) || i == 0) out[i] = face.advance(codePointAt(s, n, i));
    return out;
}

// A run of text with its top left at (left, top): the cells' background
// when the mode is OPAQUE, the glyphs, the font's underline and strikeout,
// and the lines under the characters `underlined` names.
struct Run {
    const WCHAR* text = nullptr;
    size_t length = 0;
    // Must hold `length` entries; drawRun reads one for each glyph it draws.
    const int* x = nullptr;  // each unit's left from `left`
    int width = 0;
    std::vector<int> underlined;
};

// Paints back to front: cell background, glyphs, then lines, so that an opaque background can't
// cover the text. `left` and `top` are the cell's corner, with alignment already applied by the
// caller.
void drawRun(DeviceContext* dc, const gdi::fonts::Face& face, int left, int top, const Run& run, const Clip& clip) {
    const TextAttrs& ta = textAttrs(dc);
    const gdi::fonts::Metrics& m = face.metrics();
    if (ta.bkMode == OPAQUE) fillClipped(dc, RECT{left, top, left + run.width, top + m.height}, clip, ta.bkColor);
    int baseline = top + m.ascent;
    for (size_t i = 0; i < run.length; ++i) {
        if (isLowSurrogate(run.text[i]) && i > 0) continue;
        char32_t c = codePointAt(run.text, run.length, i);
        // Tabs and line ends show no glyph, but the space they take is already in run.x and
        // run.width.
        if (c == u'\t' || c == u'\n' || c == u'\r') continue;
        const gdi::fonts::Glyph& g = face.glyph(c);
        if (!g.coverage.empty()) blendGlyph(dc, left + run.x[i] + g.left, baseline + g.top, g, clip, ta.textColor);
    }
    auto line = [&](int x0, int x1, int y, int size) {
        fillClipped(dc, RECT{x0, y, x1, y + size}, clip, ta.textColor);
    };
    if (m.underline) line(left, left + run.width, top + m.underlineTop, m.underlineSize);
    if (m.strikeout) line(left, left + run.width, top + m.strikeoutTop, m.strikeoutSize);
    for (int i : run.underlined) {
        size_t k = static_cast<size_t>(i);
        // A character's line ends where the next unit begins; the last one has no next unit and
        // ends at the run's width.
        int x1 = k + 1 < run.length ? run.x[k + 1] : run.width;
        line(left + run.x[k], left + x1, top + m.underlineTop, 1);
    }
}

DeviceContext* needDc(HDC hdc) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc) setError(ERROR_INVALID_HANDLE);
    return dc;
}

// One of the DC's text attributes, or `invalid` for a handle that is no DC;
// swapAttr sets it and answers the old value.
template <class T>
T readAttr(HDC hdc, T TextAttrs::*field, T invalid) {
    DeviceContext* dc = needDc(hdc);
    return dc ? textAttrs(dc).*field : invalid;
}
template <class T>
T swapAttr(HDC hdc, T TextAttrs::*field, T value, T invalid) {
    DeviceContext* dc = needDc(hdc);
    return dc ? std::exchange(textAttrs(dc).*field, value) : invalid;
}

// Returns shared ownership: callers keep the pointer in a local so that the Metrics reference they
// take from the face stays valid until they finish.
std::shared_ptr<const gdi::fonts::Face> dcFace(DeviceContext* dc) {
    auto face = fontFace(textAttrs(dc).font);
    if (!face) setError(ERROR_INVALID_HANDLE);
    return face;
}

}  // namespace

// The face is looked up once, at creation, and may be null; fontFace then falls back to the system
// font's.
FontObject::FontObject(const LOGFONTW& lf) : GdiObject(GdiKind::Font), logfont(lf) {
    face = gdi::fonts::face(requestOf(lf));
}

// A null `out` asks for the size needed. Otherwise at most cb bytes are copied, so a short buffer
// gets the leading part of the LOGFONTW, and a cb of zero or less gets nothing.
int FontObject::describe(int cb, void* out) const {
    if (!out) return static_cast<int>(sizeof logfont);
    int n = std::min(cb, static_cast<int>(sizeof logfont));
    if (n <= 0) return 0;
    std::memcpy(out, &logfont, static_cast<size_t>(n));
    return n;
}

LOGFONTW systemLogFont() {
    LOGFONTW lf{};
    lf.lfHeight = -12;  // 9 points at 96 dots an inch
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    static constexpr char16_t kFace[] = u"ＭＳ Ｐゴシック";
    // sizeof counts the terminating zero, so it is copied too.
    std::memcpy(lf.lfFaceName, kFace, sizeof kFace);
    return lf;
}

std::shared_ptr<const gdi::fonts::Face> fontFace(HFONT font) {
    if (auto* f = gdiObjectAs<FontObject>(font); f && f->face) return f->face;
    // Looked up on first use and kept for the life of the process, including a null result.
    static const std::shared_ptr<const gdi::fonts::Face> system = gdi::fonts::face(requestOf(systemLogFont()));
    return system;
}

ce::metrics::DialogBaseUnits fontBaseUnits(HFONT font) {
    auto face = fontFace(font);
    if (!face) return {4, 8};  // no face installed at all: a pixel a unit
    gdi::fonts::BaseUnits b = gdi::fonts::baseUnits(*face);
    return {b.cx, b.cy};
}

ce::metrics::DialogBaseUnits systemBaseUnits() { return fontBaseUnits(nullptr); }

std::unique_ptr<GdiObject> makeStockFont(int index) {
    if (index != SYSTEM_FONT) return nullptr;
    auto font = std::make_unique<FontObject>(systemLogFont());
    font->stock = true;
    return font;
}

}  // namespace rt

using namespace rt;

extern "C" {

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf) {
    if (!lplf) {
        setError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return static_cast<HFONT>(addGdiObject(std::make_unique<FontObject>(*lplf)));
}

BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW tm) {
    DeviceContext* dc = needDc(hdc);
    if (!dc || !tm) return FALSE;
    auto face = dcFace(dc);
    if (!face) return FALSE;
    const gdi::fonts::Metrics& m = face->metrics();
    *tm = TEXTMETRICW{};
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.internalLeading;
    tm->tmExternalLeading = m.externalLeading;
    tm->tmAveCharWidth = m.aveCharWidth;
    tm->tmMaxCharWidth = m.maxCharWidth;
    tm->tmWeight = m.weight;
    tm->tmOverhang = m.overhang;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = m.italic ? 255 : 0;
    tm->tmUnderlined = m.underline ? 255 : 0;
    tm->tmStruckOut = m.strikeout ? 255 : 0;
    // TMPF_FIXED_PITCH reads backwards in Win32: the bit set means variable pitch, so it is added
    // when the face is not fixed.
    tm->tmPitchAndFamily = static_cast<BYTE>(TMPF_TRUETYPE | TMPF_VECTOR | (m.fixedPitch ? 0 : TMPF_FIXED_PITCH));
    auto* font = gdiObjectAs<FontObject>(textAttrs(dc).font);
    tm->tmCharSet = font ? font->logfont.lfCharSet : SHIFTJIS_CHARSET;
    return TRUE;
}

int WINAPI GetTextFaceW(HDC hdc, int nCount, LPWSTR lpFaceName) {
    DeviceContext* dc = needDc(hdc);
    if (!dc) return 0;
    auto* font = gdiObjectAs<FontObject>(textAttrs(dc).font);
    // Answers the name the font was asked for by, not that of the face matched to it.
    std::u16string name = faceName(font ? font->logfont : systemLogFont());
    // A null buffer asks for the length needed, terminator included.
    if (!lpFaceName) return static_cast<int>(name.size() + 1);
    if (nCount <= 0) return 0;
    return static_cast<int>(copyText(name, lpFaceName, nCount) + 1);
}

BOOL WINAPI GetTextExtentExPointW(HDC hdc, LPCWSTR s, int n, int maxExtent, LPINT fit, LPINT dx, LPSIZE size) {
    DeviceContext* dc = needDc(hdc);
    if (!dc) return FALSE;
    if (n < 0 || (n > 0 && !s) || !size) {
        setError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto face = dcFace(dc);
    if (!face) return FALSE;
    std::vector<int> adv = advances(*face, s, static_cast<size_t>(n));
    int x = 0, fitting = 0;
    for (int i = 0; i < n; ++i) {
        x += adv[static_cast<size_t>(i)];
        if (dx) dx[i] = x;
        // `fitting == i` holds only while every earlier unit fitted, so the count is that of an
        // unbroken prefix. With advances 5, 5, 5 and a maxExtent of 12, x runs 5, 10, 15 and the
        // count stops at 2. A low surrogate adds 0 and so fits exactly when its high unit does.
        if (x <= maxExtent && fitting == i) fitting = i + 1;
    }
    if (fit) *fit = fitting;
    size->cx = x;
    size->cy = face->metrics().height;
    return TRUE;
}

BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR s, int n, LPSIZE size) {
    // The 0 limit has no effect, because no `fit` is asked for.
    return GetTextExtentExPointW(hdc, s, n, 0, nullptr, nullptr, size);
}

BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR s, UINT n, const INT* dx) {
    DeviceContext* dc = needDc(hdc);
    if (!dc) return FALSE;
    if (n > 0 && !s) {
        setError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto face = dcFace(dc);
    if (!face) return FALSE;
    TextAttrs& ta = textAttrs(dc);
    const gdi::fonts::Metrics& m = face->metrics();
    // Caller-given spacing replaces the face's advances altogether, and needs n entries. The run's
    // width, and with it alignment and background, then follows that spacing.
    std::vector<int> adv = dx ? std::vector<int>(dx, dx + n) : advances(*face, s, n);
    std::vector<int> xs(n);
    int width = 0;
    for (UINT i = 0; i < n; ++i) {
        xs[i] = width;
        width += adv[i];
    }
    POINT& cp = currentPosition(dc);
    // With TA_UPDATECP the x and y arguments are ignored and the DC's current position is the
    // reference point.
    if (ta.align & TA_UPDATECP) x = cp.x, y = cp.y;
    int left = x;
    // TA_CENTER's bits include TA_RIGHT's, so the masked value must be compared whole rather than
    // bit by bit. For x = 100 and a width of 30, right alignment starts at 70 and centre at 85.
    switch (ta.align & TA_CENTER) {
    case TA_RIGHT: left = x - width; break;
    case TA_CENTER: left = x - width / 2; break;
    default: break;
    }
    int top = y;
    switch (ta.align & TA_BASELINE) {
    case TA_BASELINE: top = y - m.ascent; break;
    case TA_BOTTOM: top = y - m.height; break;
    default: break;
    }
    if (ta.align & TA_UPDATECP) {
        // The next call carries on from this text: from x = 100 with a width of 30, left alignment
        // moves to 130 and right alignment to 70. Centred text leaves the position alone, and cp.y
        // doesn't change.
        switch (ta.align & TA_CENTER) {
        case TA_RIGHT: cp.x = x - width; break;
        case TA_CENTER: break;
        default: cp.x = x + width; break;
        }
    }
    Clip clip;
    if (rect && (options & ETO_CLIPPED)) clip = Clip{true, *rect};
    // Filled before the run so that it lies under the text. It needs only ETO_OPAQUE, whatever the
    // background mode; drawRun fills the text's own cells separately.
    if (rect && (options & ETO_OPAQUE)) fillClipped(dc, *rect, Clip{}, ta.bkColor);
    Run run{s, n, xs.data(), width, {}};
    drawRun(dc, *face, left, top, run, clip);
    return TRUE;
}

int WINAPI DrawTextW(HDC hdc, LPCWSTR s, int n, LPRECT rect, UINT format) {
    DeviceContext* dc = needDc(hdc);
    if (!dc) return 0;
    if (!rect || !s) {
        setError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto face = dcFace(dc);
    if (!face) return 0;
    if (n < 0) n = lstrlenW(s);
    // With DT_TABSTOP the second byte is the tab's width in characters.
    int tabChars = 8;
    if (format & DT_TABSTOP) {
        // For format 0x0480 the tab is 4 characters wide. The byte is then cleared because its
        // bits double as flags: the same 0x0400 would otherwise be read as DT_CALCRECT.
        tabChars = static_cast<int>((format >> 8) & 0xFF);
        format &= ~0xFF00u;
    }
    gdi::text::LayoutOptions o;
    o.width = rect->right - rect->left;
    o.singleLine = format & DT_SINGLELINE;
    o.wordBreak = format & DT_WORDBREAK;
    o.expandTabs = format & DT_EXPANDTABS;
    o.noPrefix = format & DT_NOPREFIX;
    o.endEllipsis = format & DT_END_ELLIPSIS;
    o.tabChars = tabChars;
    auto lines = gdi::text::layout(*face, std::u16string_view(s, static_cast<size_t>(n)), o);
    const gdi::fonts::Metrics& m = face->metrics();
    int lineHeight = m.height + ((format & DT_EXTERNALLEADING) ? m.externalLeading : 0);
    int textHeight = lineHeight * static_cast<int>(lines.size());
    // Measures without drawing: left and top stay, right and bottom are fitted to the text. The
    // width that came in has already served as the layout's width.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const auto& l : lines) widest = std::max(widest, l.width);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }
    // The vertical flags count only with DT_SINGLELINE; other text starts at the top. A 15-pixel
    // line centred in a height of 20 starts (20 - 15 + 1) / 2 = 3 pixels down.
    int y = rect->top;
    // A centred line's odd pixel goes above it, as Win32 places it.
    if (o.singleLine && (format & DT_VCENTER))
        y = rect->top + (rect->bottom - rect->top - lineHeight + 1) / 2;
    else if (o.singleLine && (format & DT_BOTTOM))
        y = rect->bottom - lineHeight;
    Clip clip;
    if (!(format & DT_NOCLIP)) clip = Clip{true, *rect};
    int drawnTop = y;
    for (const auto& l : lines) {
        int x = rect->left;
        // A line wider than the rectangle makes the difference negative and starts left of it; the
        // clip then cuts the overhang unless DT_NOCLIP is given.
        if (format & DT_CENTER)
            x += (o.width - l.width) / 2;
        else if (format & DT_RIGHT)
            x += o.width - l.width;
        Run run{l.text.data(), l.text.size(), l.x.data(), l.width, l.prefixed};
        drawRun(dc, *face, x, y, run, clip);
        y += lineHeight;
    }
    // The result runs from the rectangle's top to the text's bottom, so the 3-pixel offset and
    // 15-pixel line above give 18.
    if (o.singleLine && (format & (DT_VCENTER | DT_BOTTOM))) return drawnTop - rect->top + textHeight;
    return textHeight;
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF c) { return swapAttr(hdc, &TextAttrs::textColor, c, CLR_INVALID); }
COLORREF WINAPI GetTextColor(HDC hdc) { return readAttr(hdc, &TextAttrs::textColor, CLR_INVALID); }
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF c) { return swapAttr(hdc, &TextAttrs::bkColor, c, CLR_INVALID); }
COLORREF WINAPI GetBkColor(HDC hdc) { return readAttr(hdc, &TextAttrs::bkColor, CLR_INVALID); }
UINT WINAPI SetTextAlign(HDC hdc, UINT align) { return swapAttr(hdc, &TextAttrs::align, align, UINT(GDI_ERROR)); }
UINT WINAPI GetTextAlign(HDC hdc) { return readAttr(hdc, &TextAttrs::align, UINT(GDI_ERROR)); }
int WINAPI GetBkMode(HDC hdc) { return readAttr(hdc, &TextAttrs::bkMode, 0); }

int WINAPI SetBkMode(HDC hdc, int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE) {
        setError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // 0 can stand for failure because neither valid mode has that value.
    return swapAttr(hdc, &TextAttrs::bkMode, mode, 0);
}

}  // extern "C"
