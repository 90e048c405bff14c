// gdiobjects.cpp: the GDI's object table and its objects' common calls
// (GetStockObject, DeleteObject, GetObjectW, GetObjectType), pens, brushes,
// the system colours, and the pixel formats the objects draw in.
#include <cstring>
#include <map>
#include "gdi_objects.h"
#include "runtime.h"

namespace rt {

namespace {
// Owns each GDI object, keyed by the number its handle carries. Erasing an entry destroys the
// object, so a pointer got from gdiObject is good only until its handle is dropped.
std::map<uintptr_t, std::unique_ptr<GdiObject>> gGdiObjects;
// GDI handles count up from here in steps of 4, apart from USER's.
uintptr_t gGdiNext = 0x30000;

// Shared by the describe methods. A null `out` asks for the size, whatever `cb` says. Otherwise a
// short buffer gets the leading `cb` bytes and that count is the answer; a zero or negative `cb`
// writes nothing and answers 0.
int copyOut(int cb, void* out, const void* what, int size) {
    if (!out) return size;
    int n = cb < size ? cb : size;
    if (n <= 0) return 0;
    std::memcpy(out, what, static_cast<size_t>(n));
    return n;
}

// The distance of a channel's lowest bit from bit 0. The zero test is needed because __builtin_ctz
// is undefined for 0. Together with maskBits this describes a mask whose set bits are contiguous:
// 0xF800 gives shift 11 and 5 bits.
int maskShift(uint32_t m) { return m ? __builtin_ctz(m) : 0; }
int maskBits(uint32_t m) { return m ? __builtin_popcount(m) : 0; }

// Fits an 8-bit intensity to the mask's width, dropping low bits rather than rounding, then moves
// it into place. With mask 0xF800, 200 becomes 200 >> 3 = 25, and 25 << 11 = 0xC800. An empty mask
// contributes nothing, so the channels can simply be ORed together.
uint32_t packChannel(uint32_t c8, uint32_t mask) {
    int bits = maskBits(mask);
    if (bits == 0) return 0;
    uint32_t v = bits >= 8 ? c8 << (bits - 8) : c8 >> (8 - bits);
    return (v << maskShift(mask)) & mask;
}

// The way back from packChannel, to 8 bits. A channel wider than 8 bits keeps its high ones, an
// absent one reads as 0.
uint32_t unpackChannel(uint32_t raw, uint32_t mask) {
    int bits = maskBits(mask);
    if (bits == 0) return 0;
    uint32_t v = (raw & mask) >> maskShift(mask);
    if (bits >= 8) return v >> (bits - 8);
    // Widen by repeating the high bits, so that full intensity stays full.
    uint32_t out = 0;
    // Each round places a copy of the value further down until bit 0 is covered; the last copy may
    // hang over the end and is shifted right instead. For 5 bits, 25 gives 25 << 3 = 200, then pos
    // is -2 and 25 >> 2 = 6 fills the rest: 206. Likewise 31 gives 248 | 7 = 255.
    for (int pos = 8; pos > 0;) {
        pos -= bits;
        out |= pos >= 0 ? v << pos : v >> -pos;
    }
    return out & 0xFF;
}
}  // namespace

// Takes ownership and answers the new handle. The counter moves before use, so the first handle is
// 0x30004, and it does not go back when objects are dropped: a deleted object's handle does not
// come to mean a later object.
HGDIOBJ addGdiObject(std::unique_ptr<GdiObject> object) {
    gGdiNext += 4;
    uintptr_t h = gGdiNext;
    gGdiObjects[h] = std::move(object);
    return reinterpret_cast<HGDIOBJ>(h);
}

// Null for a handle that is not in the table, the null handle included, so callers test the result
// instead of checking the handle first.
GdiObject* gdiObject(HGDIOBJ h) {
    auto it = gGdiObjects.find(reinterpret_cast<uintptr_t>(h));
    return it == gGdiObjects.end() ? nullptr : it->second.get();
}

// Erases without looking at `stock` or `selected`; DeleteObject makes those checks before it calls
// this. A handle that is not in the table is ignored.
void dropGdiObject(HGDIOBJ h) { gGdiObjects.erase(reinterpret_cast<uintptr_t>(h)); }

// ---- surfaces ---------------------------------------------------------------------

uint32_t Surface::get(int x, int y) const {
    // The stride is signed, so in a bottom-up bitmap a larger y moves back through memory. Neither
    // coordinate is checked: the caller must keep x and y inside the surface.
    const uint8_t* row = row0 + y * stride;
    switch (bpp) {
    // The leftmost pixel is a byte's highest bit: x = 10 reads byte 1, shifted right by 7 - 2 = 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 8: return row[x];
    case 16: {
        uint16_t v;
        // Copied rather than read through a cast pointer, which would need an aligned address and
        // break the aliasing rules. The value keeps the machine's byte order, as in put.
        std::memcpy(&v, row + 2 * x, 2);
        return v;
    }
    default: {
        uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        return v;
    }
    }
}

// The counterpart of get, with the same preconditions. Bits of `raw` above the pixel's depth are
// dropped.
void Surface::put(int x, int y, uint32_t raw) {
    uint8_t* row = row0 + y * stride;
    switch (bpp) {
    case 1: {
        uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        // Eight pixels share the byte, so the other seven bits must be carried over. For x = 10
        // the bit is 0x80 >> 2 = 0x20 in byte 1.
        row[x >> 3] = static_cast<uint8_t>((raw & 1) ? row[x >> 3] | bit : row[x >> 3] & ~bit);
        break;
    }
    case 8: row[x] = static_cast<uint8_t>(raw); break;
    case 16: {
        uint16_t v = static_cast<uint16_t>(raw);
        std::memcpy(row + 2 * x, &v, 2);
        break;
    }
    default: std::memcpy(row + 4 * x, &raw, 4); break;
    }
}

uint32_t Surface::rawOf(COLORREF c) const {
    uint32_t r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    // Direct formats need no search: each channel is packed under its own mask. Bits outside the
    // three masks come out as 0.
    if (bpp == 16 || bpp == 32) return packChannel(r, masks[0]) | packChannel(g, masks[1]) | packChannel(b, masks[2]);
    // Through the palette: the nearest entry, the first of equals.
    uint32_t best = 0;
    // -1 marks that no entry has been measured yet, so the first one is taken whatever its
    // distance. With an empty palette the loop does not run and the answer is index 0.
    long bestDistance = -1;
    for (size_t i = 0; i < palette.size(); ++i) {
        // Both sides are made signed before subtracting, as `r` is unsigned and a darker entry
        // would otherwise wrap round. The squared sum is at most 3 * 255 * 255 = 195075, which
        // fits a 32-bit long.
        long dr = static_cast<long>(GetRValue(palette[i])) - static_cast<long>(r);
        long dg = static_cast<long>(GetGValue(palette[i])) - static_cast<long>(g);
        long db = static_cast<long>(GetBValue(palette[i])) - static_cast<long>(b);
        long d = dr * dr + dg * dg + db * db;
        // The strict comparison is what keeps the first of equally near entries.
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<uint32_t>(i);
        }
    }
    return best;
}

COLORREF Surface::colorOf(uint32_t raw) const {
    if (bpp == 16 || bpp == 32)
        return RGB(unpackChannel(raw, masks[0]), unpackChannel(raw, masks[1]), unpackChannel(raw, masks[2]));
    // An index past the end of the palette reads as black instead of reaching outside the vector.
    return raw < palette.size() ? palette[raw] : 0;
}

// True when a raw value means the same in both surfaces, so that pixels could be copied without
// going through colours. Only what gives the values meaning is compared: masks for 16 and 32 bits,
// otherwise the palette and whether it is a DIB's colour table. Size and stride play no part.
bool Surface::sameFormat(const Surface& o) const {
    if (bpp != o.bpp) return false;
    if (bpp == 16 || bpp == 32) return std::memcmp(masks, o.masks, sizeof masks) == 0;
    return palette == o.palette && colorTable == o.colorTable;
}

// Judged by the number of rectangles the region is stored as: none, one, or more.
int regionComplexity(const gdi::Region& r) {
    if (r.empty()) return NULLREGION;
    return r.rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// ---- objects -----------------------------------------------------------------------

int Pen::describe(int cb, void* out) const { return copyOut(cb, out, &log, sizeof log); }

int Brush::describe(int cb, void* out) const {
    LOGBRUSH lb{};
    lb.lbStyle = style;
    // Only a solid brush reports its colour; other styles report 0. The hatch field stays 0 from
    // the initialiser.
    lb.lbColor = style == BS_SOLID ? color : 0;
    return copyOut(cb, out, &lb, sizeof lb);
}

namespace {

// Does not check the style; CreatePen does so for programs. A negative width is taken as 0. LOGPEN
// keeps the width in a POINT, of which only x is used.
HGDIOBJ makePen(UINT style, int width, COLORREF color) {
    auto pen = std::make_unique<Pen>();
    pen->log.lopnStyle = style;
    pen->log.lopnWidth = POINT{width < 0 ? 0 : width, 0};
    pen->log.lopnColor = color;
    return addGdiObject(std::move(pen));
}

HGDIOBJ makeSolidBrush(COLORREF color, UINT style = BS_SOLID) {
    auto b = std::make_unique<Brush>();
    b->style = style;
    b->color = color;
    return addGdiObject(std::move(b));
}

// Stock objects by index, made on first request, so that repeated requests answer the same handle.
std::map<int, HGDIOBJ> gStock;

HGDIOBJ makeStock(int index) {
    switch (index) {
    case WHITE_BRUSH: return makeSolidBrush(RGB(255, 255, 255));
    case LTGRAY_BRUSH: return makeSolidBrush(RGB(192, 192, 192));
    case GRAY_BRUSH: return makeSolidBrush(RGB(128, 128, 128));
    case DKGRAY_BRUSH: return makeSolidBrush(RGB(64, 64, 64));
    case BLACK_BRUSH: return makeSolidBrush(RGB(0, 0, 0));
    // The null brush is an ordinary Brush object told apart by its style; its colour is not used
    // by describe.
    case NULL_BRUSH: return makeSolidBrush(0, BS_NULL);
    case WHITE_PEN: return makePen(PS_SOLID, 0, RGB(255, 255, 255));
    case BLACK_PEN: return makePen(PS_SOLID, 0, RGB(0, 0, 0));
    case NULL_PEN: return makePen(PS_NULL, 0, 0);
    case SYSTEM_FONT: {
        auto font = makeStockFont(index);
        // The font can be missing, and then nothing enters the table: the null answer passes up
        // through stockObject to GetStockObject, which sets the error.
        return font ? addGdiObject(std::move(font)) : nullptr;
    }
    default: return nullptr;
    }
}

// Windows CE's default system colours, by COLOR_* index.
constexpr COLORREF kSysColors[] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),        // COLOR_3DDKSHADOW
    RGB(192, 192, 192),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(192, 192, 192),  // COLOR_STATIC
    RGB(0, 0, 0),        // COLOR_STATICTEXT
    RGB(0, 0, 128),      // COLOR_GRADIENTACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_GRADIENTINACTIVECAPTION
};
// Taken from the table, so the range checks follow when colours are added. Entries are found by
// position and must stay in COLOR_* order.
constexpr int kSysColorCount = static_cast<int>(sizeof kSysColors / sizeof kSysColors[0]);
std::map<int, HBRUSH> gSysColorBrushes;

// Programs may pass a colour index with or without the flag bit; clearing it makes both forms name
// the same table entry.
int sysColorIndex(int n) { return n & ~SYS_COLOR_INDEX_FLAG; }

}  // namespace

HGDIOBJ stockObject(int index) {
    auto it = gStock.find(index);
    if (it != gStock.end()) return it->second;
    HGDIOBJ h = makeStock(index);
    // A failure is not remembered in gStock, so the next request for that index tries again.
    if (!h) return nullptr;
    gdiObject(h)->stock = true;
    gStock[index] = h;
    return h;
}

}  // namespace rt

using namespace rt;

extern "C" {

HGDIOBJ WINAPI GetStockObject(int fnObject) {
    HGDIOBJ h = stockObject(fnObject);
    if (!h) setError(ERROR_INVALID_PARAMETER);
    return h;
}

// Refuses device contexts, which are closed by calls of their own. The stock test comes before the
// selection test, so deleting a stock object reports success even while a DC holds it.
BOOL WINAPI DeleteObject(HGDIOBJ h) {
    GdiObject* o = gdiObject(h);
    if (!o || o->kind == GdiKind::Dc) {
        setError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (o->stock) return TRUE;  // stock objects are never deleted
    if (o->selected > 0) {
        // Still selected into a DC: the object stays.
        setError(ERROR_BUSY);
        return FALSE;
    }
    dropGdiObject(h);
    return TRUE;
}

int WINAPI GetObjectW(HGDIOBJ h, int cb, LPVOID out) {
    GdiObject* o = gdiObject(h);
    if (!o) {
        setError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return o->describe(cb, out);
}

DWORD WINAPI GetObjectType(HGDIOBJ h) {
    GdiObject* o = gdiObject(h);
    if (!o) {
        setError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (o->kind) {
    case GdiKind::Pen: return OBJ_PEN;
    case GdiKind::Brush: return OBJ_BRUSH;
    case GdiKind::Bitmap: return OBJ_BITMAP;
    case GdiKind::Region: return OBJ_REGION;
    case GdiKind::Font: return OBJ_FONT;
    // The kind has already settled the type, so a static cast is enough. The DC itself knows
    // whether it draws into memory or a window.
    case GdiKind::Dc: return static_cast<DeviceContext*>(o)->memory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
    // Any other style fails instead of falling back to a solid line.
    if (style != PS_SOLID && style != PS_DASH && style != PS_NULL) {
        setError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return static_cast<HPEN>(makePen(static_cast<UINT>(style), width, color));
}

HPEN WINAPI CreatePenIndirect(const LOGPEN* lp) {
    if (!lp) {
        setError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) { return static_cast<HBRUSH>(makeSolidBrush(color)); }

// An index out of range answers 0 without setting an error, which a caller cannot tell from black.
DWORD WINAPI GetSysColor(int n) {
    int i = sysColorIndex(n);
    return i >= 0 && i < kSysColorCount ? kSysColors[i] : 0;
}

// One brush for each colour, made on first use and shared by later callers. The cache is keyed by
// the index without its flag, so both forms get the same handle. Marking the brush as stock
// matters: if a program could delete it, the cache would go on answering a dead handle.
HBRUSH WINAPI GetSysColorBrush(int n) {
    int i = sysColorIndex(n);
    if (i < 0 || i >= kSysColorCount) return nullptr;
    auto it = gSysColorBrushes.find(i);
    if (it != gSysColorBrushes.end()) return it->second;
    HBRUSH b = CreateSolidBrush(kSysColors[i]);
    gdiObject(b)->stock = true;  // the system's: DeleteObject leaves it
    gSysColorBrushes[i] = b;
    return b;
}

// ---- regions ---------------------------------------------------------------------

HRGN WINAPI CreateRectRgn(int l, int t, int r, int b) {
    auto o = std::make_unique<RegionObject>();
    // A rectangle given right to left or bottom to top is the same rectangle.
    o->region = gdi::Region(gdi::Rect{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)});
    return static_cast<HRGN>(addGdiObject(std::move(o)));
}

HRGN WINAPI CreateRectRgnIndirect(const RECT* rc) {
    if (!rc) {
        setError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom);
}

int WINAPI CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    auto* d = gdiObjectAs<RegionObject>(dest);
    auto* a = gdiObjectAs<RegionObject>(src1);
    // RGN_COPY does not use src2, which may then be null or invalid; pointing `b` at `a` lets the
    // shared check below pass.
    auto* b = mode == RGN_COPY ? a : gdiObjectAs<RegionObject>(src2);
    if (!d || !a || !b || mode < RGN_AND || mode > RGN_COPY) {
        setError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    // The result is built in a copy, so `dest` may be the same region as either source. After an
    // error `dest` is unchanged.
    gdi::Region out = a->region;
    switch (mode) {
    case RGN_AND: out.intersect(b->region); break;
    case RGN_OR: out.unite(b->region); break;
    case RGN_XOR: out.exclusiveOr(b->region); break;
    // The only mode in which the order of the sources counts: src1 without src2.
    case RGN_DIFF: out.subtract(b->region); break;
    default: break;
    }
    d->region = std::move(out);
    return regionComplexity(d->region);
}

BOOL WINAPI SetRectRgn(HRGN h, int l, int t, int r, int b) {
    auto* o = gdiObjectAs<RegionObject>(h);
    if (!o) {
        setError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Replaces the shape within the existing object, so the handle stays good. The corners are put
    // in order as in CreateRectRgn.
    o->region = gdi::Region(gdi::Rect{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)});
    return TRUE;
}

int WINAPI OffsetRgn(HRGN h, int dx, int dy) {
    auto* o = gdiObjectAs<RegionObject>(h);
    if (!o) {
        setError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    o->region.offset(dx, dy);
    return regionComplexity(o->region);
}

int WINAPI GetRgnBox(HRGN h, LPRECT rc) {
    auto* o = gdiObjectAs<RegionObject>(h);
    if (!o || !rc) {
        setError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    gdi::Rect b = o->region.bounds();
    *rc = RECT{b.left, b.top, b.right, b.bottom};
    return regionComplexity(o->region);
}

BOOL WINAPI PtInRegion(HRGN h, int x, int y) {
    auto* o = gdiObjectAs<RegionObject>(h);
    // An invalid handle simply contains no point; no error is set.
    return o && o->region.contains(x, y);
}

BOOL WINAPI RectInRegion(HRGN h, const RECT* rc) {
    auto* o = gdiObjectAs<RegionObject>(h);
    if (!o || !rc) return FALSE;
    // The corners are sorted first, so a rectangle given backwards is tested as the area it spans.
    return o->region.intersects(gdi::Rect{std::min(rc->left, rc->right), std::min(rc->top, rc->bottom),
                                          std::max(rc->left, rc->right), std::max(rc->top, rc->bottom)});
}

BOOL WINAPI EqualRgn(HRGN h1, HRGN h2) {
    auto* a = gdiObjectAs<RegionObject>(h1);
    auto* b = gdiObjectAs<RegionObject>(h2);
    if (!a || !b) {
        setError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    return a->region == b->region;
}

// Meant to be called twice: with null `data` it answers the bytes needed, then it fills a buffer
// of that size. A buffer that is too small is left untouched.
DWORD WINAPI GetRegionData(HRGN h, DWORD count, LPRGNDATA data) {
    auto* o = gdiObjectAs<RegionObject>(h);
    if (!o) {
        setError(ERROR_INVALID_HANDLE);
        return 0;
    }
    std::vector<gdi::Rect> rects = o->region.rects();
    // With a 32-byte header and 16-byte rectangles, a region of three rectangles needs 32 + 3 * 16
    // = 80 bytes.
    DWORD need = static_cast<DWORD>(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    if (!data) return need;
    if (count < need) {
        setError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    gdi::Rect b = o->region.bounds();
    // The size field counts the rectangles' bytes only, 48 for three, while the function's answer
    // includes the header.
    data->rdh = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(rects.size()),
                              static_cast<DWORD>(rects.size() * sizeof(RECT)), RECT{b.left, b.top, b.right, b.bottom}};
    auto* out = reinterpret_cast<RECT*>(data->Buffer);
    for (size_t i = 0; i < rects.size(); ++i) out[i] = RECT{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
    return need;
}

}  // extern "C"
