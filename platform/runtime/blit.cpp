// blit.cpp: the raster operations on pixels: fills through brushes
// (dcFillRect, PatBlt, FillRect, FillRgn, FrameRect, InvertRect), the block
// transfers (BitBlt, StretchBlt, MaskBlt, TransparentImage) with every
// ternary raster operation, GradientFill, SetPixel and GetPixel, glyph
// masks (dcBlendMask) and icons (DrawIconEx, DrawIcon). The operations
// work on the formats' raw values, as GDI's do; converting between formats
// follows GDI: a monochrome bitmap as the source takes the destination's
// text colour for 0 and its background colour for 1, and a colour source
// becomes 1 in a monochrome bitmap where it has the source's background
// colour; DIB sections with colour tables convert by colour.
// Solid fills on 16 and 32 bits go through pixman.
#include <pixman.h>
#include <cstring>
#include "gdi_objects.h"
#include "runtime.h"

namespace rt {

namespace {

bool usesPattern(uint8_t code) { return ((code >> 4) & 0xF) != (code & 0xF); }
bool usesSource(uint8_t code) { return ((code >> 2) & 0x33) != (code & 0x33); }
bool usesDest(uint8_t code) { return ((code >> 1) & 0x55) != (code & 0x55); }

uint8_t ropCode(DWORD rop) { return static_cast<uint8_t>((rop >> 16) & 0xFF); }

// Fills with one raw value by pixman where its rows are plain memory.
bool pixmanFill(Surface& s, const gdi::Rect& r, uint32_t raw) {
    if (s.bpp != 16 && s.bpp != 32) return false;
    ptrdiff_t absStride = s.stride < 0 ? -s.stride : s.stride;
    if (absStride % 4) return false;
    // The lowest row in memory is row 0 of a top-down surface and the last
    // row of a bottom-up one.
    uint8_t* base = s.stride < 0 ? s.row0 + (s.height - 1) * s.stride : s.row0;
    int y = s.stride < 0 ? s.height - r.bottom : r.top;
    uint32_t value = s.bpp == 16 ? (raw & 0xFFFF) | (raw << 16) : raw;
    return pixman_fill(reinterpret_cast<uint32_t*>(base), static_cast<int>(absStride / 4), s.bpp, r.left, y,
                       r.width(), r.height(), value);
}

// Maps the source's raw values into the destination's format.
struct Converter {
    const Surface* src = nullptr;
    const Surface* dst = nullptr;
    enum { Same, FromMono, ToMono, ByColor } how = Same;
    uint32_t monoRaw[2] = {0, 0};
    uint32_t srcBk = 0;

    Converter(const DeviceContext* sdc, const DeviceContext* ddc) : src(&sdc->surface), dst(&ddc->surface) {
        if (src->sameFormat(*dst)) {
            how = Same;
        } else if (src->bpp == 1 && !src->colorTable && dst->bpp != 1) {
            how = FromMono;
            monoRaw[0] = dst->rawOf(ddc->st.text.textColor);
            monoRaw[1] = dst->rawOf(ddc->st.text.bkColor);
        } else if (dst->bpp == 1 && !dst->colorTable && src->bpp != 1) {
            how = ToMono;
            srcBk = src->rawOf(sdc->st.text.bkColor);
        } else {
            how = ByColor;
        }
    }
    uint32_t operator()(uint32_t raw) const {
        switch (how) {
        case Same: return raw;
        case FromMono: return monoRaw[raw & 1];
        case ToMono: return raw == srcBk ? 1 : 0;
        default: return dst->rawOf(src->colorOf(raw));
        }
    }
};

// Which source pixel each destination pixel takes, along one axis: the
// nearest by an integer step, mirrored when the two extents' signs differ.
// Shrinking keeps, of each run of source pixels that meet in one, the last
// across a row and the first down a column (the pixels Win32's deleting
// scans keep, as checked against Wine).
struct Axis {
    int dst0 = 0, dstLen = 0, src0 = 0, srcLen = 0;
    bool mirror = false, across = false;
    static Axis of(int d, int dl, int s, int sl, bool across) {
        Axis a;
        a.mirror = (dl < 0) != (sl < 0);
        if (dl < 0) {
            d += dl + 1;
            dl = -dl;
        }
        if (sl < 0) {
            s += sl + 1;
            sl = -sl;
        }
        a.dst0 = d;
        a.dstLen = dl;
        a.src0 = s;
        a.srcLen = sl;
        a.across = across;
        return a;
    }
    // The source pixel of the k-th destination pixel, counted from the
    // source's start.
    int step(int k) const {
        long long s = srcLen, d = dstLen;
        long long bias = d >= s ? (s - 1) / 2 : across ? (s - 1) - (d - 1) / 2 : (d - 1) / 2;
        return static_cast<int>((k * s + bias) / d);
    }
    int at(int i) const { return src0 + step(mirror ? dstLen - 1 - i : i); }
    // The run of source pixels that meet in destination pixel i when
    // shrinking across a row: [first, last].
    int runFirst(int i) const {
        int k = mirror ? dstLen - 1 - i : i;
        if (dstLen >= srcLen || k == 0) return src0 + (dstLen >= srcLen ? step(k) : 0);
        return src0 + step(k - 1) + 1;
    }
};

// The block transfer every call above comes to: the destination rectangle
// in device coordinates, the source rectangle in the source's; `mask` (with
// its origin) picks the foreground or background code per pixel; pixels of
// the source equal to `transparent` are left alone.
struct Transfer {
    DeviceContext* dst = nullptr;
    const DeviceContext* src = nullptr;
    Axis ax, ay;
    uint8_t fore = 0, back = 0;
    const Surface* mask = nullptr;
    POINT maskOrg{};
    std::optional<uint32_t> transparent;
};

// SRCCOPY between surfaces of one format, unstretched: whole rows moved as
// memory (in the order that keeps an overlapping source intact). False
// when the transfer is not one of these.
bool copiesRows(const Transfer& t, const Converter& conv, const gdi::Region& area) {
    const Surface& ss = t.src->surface;
    Surface& ds = t.dst->surface;
    bool plain = t.fore == 0xCC && t.back == 0xCC && !t.mask && !t.transparent && conv.how == Converter::Same &&
                 ds.bpp >= 8 && t.ax.srcLen == t.ax.dstLen && t.ay.srcLen == t.ay.dstLen && !t.ax.mirror &&
                 !t.ay.mirror;
    bool sameSurface = ss.row0 == ds.row0;
    if (!plain) return false;
    // Only where the source has pixels.
    int dx = t.ax.dst0 - t.ax.src0, dy = t.ay.dst0 - t.ay.src0;
    gdi::Region reach(gdi::Rect{dx, dy, dx + ss.width, dy + ss.height});
    reach.intersect(area);
    std::vector<gdi::Rect> rects = reach.rects();
    if (sameSurface && rects.size() > 1) return false;
    size_t px = static_cast<size_t>(ds.bpp / 8);
    for (const gdi::Rect& r : rects) {
        size_t bytes = static_cast<size_t>(r.width()) * px;
        bool upwards = sameSurface && dy > 0;  // the destination below: its last row first
        for (int i = 0; i < r.height(); ++i) {
            int y = upwards ? r.bottom - 1 - i : r.top + i;
            std::memmove(ds.row0 + y * ds.stride + static_cast<ptrdiff_t>(r.left) * static_cast<ptrdiff_t>(px),
                         ss.row0 + (y - dy) * ss.stride + static_cast<ptrdiff_t>(r.left - dx) * static_cast<ptrdiff_t>(px),
                         bytes);
        }
    }
    t.dst->drew(reach);
    return true;
}

// Reads a transfer's source; a source that is the destination's own
// surface is read whole before anything is written.
class SourceReader {
public:
    SourceReader(const Surface* ss, const Surface& ds, const Transfer& t) : ss_(ss) {
        if (!ss || ss->row0 != ds.row0) return;
        x0_ = t.ax.src0;
        y0_ = t.ay.src0;
        w_ = t.ax.srcLen;
        int h = t.ay.srcLen;
        copy_.resize(static_cast<size_t>(w_) * static_cast<size_t>(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w_; ++x) {
                int sx = x0_ + x, sy = y0_ + y;
                bool in = sx >= 0 && sy >= 0 && sx < ss->width && sy < ss->height;
                copy_[index(sx, sy)] = in ? ss->get(sx, sy) : 0;
            }
    }
    uint32_t get(int x, int y) const { return copy_.empty() ? ss_->get(x, y) : copy_[index(x, y)]; }

private:
    size_t index(int x, int y) const {
        return static_cast<size_t>(y - y0_) * static_cast<size_t>(w_) + static_cast<size_t>(x - x0_);
    }
    const Surface* ss_;
    std::vector<uint32_t> copy_;
    int x0_ = 0, y0_ = 0, w_ = 0;
};

void runTransfer(const Transfer& t) {
    DeviceContext* dc = t.dst;
    Surface& ds = dc->surface;
    if (!ds.valid() || t.ax.dstLen == 0 || t.ay.dstLen == 0) return;
    gdi::Region area(gdi::Rect{t.ax.dst0, t.ay.dst0, t.ax.dst0 + t.ax.dstLen, t.ay.dst0 + t.ay.dstLen});
    area.intersect(dc->clipRegion());
    if (area.empty()) return;
    bool needSource = usesSource(t.fore) || usesSource(t.back) || t.transparent;
    bool needPattern = usesPattern(t.fore) || usesPattern(t.back);
    PatternSource pat = patternOf(dc, dc->st.brush);
    if (needPattern && pat.none) {
        // The null brush: as a pattern of zeros would give no sensible
        // picture, GDI draws nothing where the pattern counts.
        needPattern = false;
    }
    const Surface* ss = needSource && t.src ? &t.src->surface : nullptr;
    if (needSource && (!ss || !ss->valid())) return;
    std::optional<Converter> conv;
    if (ss) conv.emplace(t.src, dc);
    int mode = dc->st.stretchMode;
    bool combine = ss && (mode == BLACKONWHITE || mode == WHITEONBLACK);

    if (ss && copiesRows(t, *conv, area)) return;

    SourceReader source(ss, ds, t);
    gdi::Region drawn;
    for (const gdi::Rect& r : area.rects()) {
        for (int y = r.top; y < r.bottom; ++y) {
            int iy = y - t.ay.dst0;
            int sy = t.ay.at(iy);
            if (ss && (sy < 0 || sy >= ss->height)) continue;
            for (int x = r.left; x < r.right; ++x) {
                int ix = x - t.ax.dst0;
                uint32_t s = 0, srcRaw = 0;
                if (ss) {
                    // BLACKONWHITE and WHITEONBLACK fold the pixels a row's
                    // shrinking drops into the one it keeps, by AND and OR.
                    int sx = t.ax.at(ix), first = combine ? t.ax.runFirst(ix) : sx;
                    if (first < 0 || sx >= ss->width || sx < 0) continue;
                    srcRaw = source.get(sx, sy);
                    for (int ox = first; ox < sx; ++ox) {
                        uint32_t v = source.get(ox, sy);
                        srcRaw = mode == BLACKONWHITE ? srcRaw & v : srcRaw | v;
                    }
                    if (t.transparent && srcRaw == *t.transparent) continue;
                    s = (*conv)(srcRaw);
                }
                uint8_t code = t.fore;
                if (t.mask) {
                    int mx = t.maskOrg.x + ix, my = t.maskOrg.y + iy;
                    bool on = mx >= 0 && my >= 0 && mx < t.mask->width && my < t.mask->height && t.mask->get(mx, my);
                    code = on ? t.fore : t.back;
                }
                uint32_t p = needPattern ? pat.at(dc, x, y) : 0;
                uint32_t d = usesDest(code) ? ds.get(x, y) : 0;
                ds.put(x, y, rop3(code, p, s, d) & ds.rawMask());
            }
        }
        drawn.unite(r);
    }
    dc->drew(drawn);
}

}  // namespace

// ---- brushes as patterns ------------------------------------------------------------------

// A brush handle, or a system colour's number plus one (as the fill calls
// and the class brush take it).
const Brush* brushOf(HBRUSH h) {
    const Brush* b = gdiObjectAs<Brush>(h);
    if (!b && reinterpret_cast<uintptr_t>(h) > 0 && reinterpret_cast<uintptr_t>(h) <= COLOR_GRADIENTINACTIVECAPTION + 1)
        b = gdiObjectAs<Brush>(GetSysColorBrush(static_cast<int>(reinterpret_cast<uintptr_t>(h)) - 1));
    return b;
}

// A paint's DC not yet drawn into, of a window without pixels: the surface
// it would make starts white, so a white fill changes nothing and leaves
// it unmade (an erase with a white class brush makes no surface).
bool fillChangesNothing(HDC hdc, HBRUSH h) {
    const DeviceContext* dc = gdiObjectAs<DeviceContext>(hdc);
    if (!dc || !dc->pending || windowHasPixels(dc->window)) return false;
    const Brush* b = brushOf(h);
    return b && b->style == BS_SOLID && (b->color & 0xFFFFFF) == 0xFFFFFF;
}

PatternSource patternOf(const DeviceContext* dc, HBRUSH h) {
    PatternSource p;
    const Brush* b = brushOf(h);
    if (!b || b->style == BS_NULL) {
        p.none = true;
        return p;
    }
    if (b->pattern) {
        p.brush = b;
        return p;
    }
    p.solid = dc->surface.rawOf(b->color);
    return p;
}

uint32_t PatternSource::at(const DeviceContext* dc, int x, int y) const {
    if (!brush) return solid;
    const Surface& ps = brush->pattern->surface;
    int px = (x - dc->st.brushOrg.x) % ps.width, py = (y - dc->st.brushOrg.y) % ps.height;
    if (px < 0) px += ps.width;
    if (py < 0) py += ps.height;
    uint32_t raw = ps.get(px, py);
    const Surface& ds = dc->surface;
    if (brush->monoPattern && ds.bpp != 1)
        return ds.rawOf(raw ? dc->st.text.bkColor : dc->st.text.textColor);
    if (ps.sameFormat(ds)) return raw;
    return ds.rawOf(ps.colorOf(raw));
}

void patternOp(DeviceContext* dc, const gdi::Region& area, const PatternSource& pat, uint8_t code) {
    if (pat.none && usesPattern(code)) return;
    Surface& s = dc->surface;
    bool solidCopy = code == 0xF0 && !pat.brush;
    for (const gdi::Rect& r : area.rects()) {
        if (solidCopy && pixmanFill(s, r, pat.solid)) continue;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                uint32_t p = usesPattern(code) ? pat.at(dc, x, y) : 0;
                uint32_t d = usesDest(code) ? s.get(x, y) : 0;
                s.put(x, y, rop3(code, p, 0, d) & s.rawMask());
            }
    }
    dc->drew(area);
}

void dcFillRect(DeviceContext* dc, const RECT& r, COLORREF color) {
    gdi::Region area(dc->toDevice(r));
    area.intersect(dc->clipRegion());
    PatternSource p;
    p.solid = dc->surface.rawOf(color);
    patternOp(dc, area, p, 0xF0);
}

void dcBlendMask(DeviceContext* dc, int x, int y, const uint8_t* coverage, int width, int height, int stride,
                 COLORREF color) {
    POINT o = dc->toDevice(x, y);
    gdi::Region area(gdi::Rect{o.x, o.y, o.x + width, o.y + height});
    area.intersect(dc->clipRegion());
    Surface& s = dc->surface;
    for (const gdi::Rect& r : area.rects())
        for (int py = r.top; py < r.bottom; ++py)
            for (int px = r.left; px < r.right; ++px) {
                unsigned a = coverage[(py - o.y) * stride + (px - o.x)];
                if (a == 0) continue;
                COLORREF was = s.colorOf(s.get(px, py));
                auto mix = [a](unsigned fg, unsigned bg) { return (fg * a + bg * (255 - a) + 127) / 255; };
                s.put(px, py,
                      s.rawOf(RGB(mix(GetRValue(color), GetRValue(was)), mix(GetGValue(color), GetGValue(was)),
                                  mix(GetBValue(color), GetBValue(was)))));
            }
    dc->drew(area);
}

}  // namespace rt

using namespace rt;

namespace {

DeviceContext* dcOrFail(HDC h) {
    DeviceContext* dc = dcOf(h);
    if (!dc) setError(ERROR_INVALID_HANDLE);
    return dc;
}

Transfer transferOf(DeviceContext* dst, int x, int y, int w, int h, const DeviceContext* src, int sx, int sy, int sw,
                    int sh, uint8_t code) {
    Transfer t;
    t.dst = dst;
    t.src = src;
    POINT d0 = dst->toDevice(x, y);
    POINT s0 = src ? src->toDevice(sx, sy) : POINT{0, 0};
    t.ax = Axis::of(d0.x, w, s0.x, src ? sw : w, true);
    t.ay = Axis::of(d0.y, h, s0.y, src ? sh : h, false);
    t.fore = t.back = code;
    return t;
}

}  // namespace

extern "C" {

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    DeviceContext* dc = dcOrFail(hdc);
    if (!dc) return FALSE;
    uint8_t code = ropCode(rop);
    if (usesSource(code)) {
        setError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    runTransfer(transferOf(dc, x, y, w, h, nullptr, 0, 0, 0, 0, code));
    return TRUE;
}

BOOL WINAPI StretchBlt(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int sx, int sy, int sw, int sh,
                       DWORD rop) {
    DeviceContext* dc = dcOrFail(hdcDest);
    if (!dc) return FALSE;
    uint8_t code = ropCode(rop);
    DeviceContext* src = usesSource(code) ? dcOrFail(hdcSrc) : nullptr;
    if (usesSource(code) && (!src || sw == 0 || sh == 0)) {
        if (src) setError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    runTransfer(transferOf(dc, x, y, w, h, src, sx, sy, sw, sh, code));
    return TRUE;
}

BOOL WINAPI BitBlt(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int sx, int sy, DWORD rop) {
    return StretchBlt(hdcDest, x, y, w, h, hdcSrc, sx, sy, w, h, rop);
}

BOOL WINAPI MaskBlt(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int sx, int sy, HBITMAP hbmMask, int mx,
                    int my, DWORD rop) {
    if (!hbmMask) return BitBlt(hdcDest, x, y, w, h, hdcSrc, sx, sy, rop & 0x00FFFFFF);
    DeviceContext* dc = dcOrFail(hdcDest);
    Bitmap* mask = bitmapOf(hbmMask);
    if (!dc) return FALSE;
    if (!mask || mask->surface.bpp != 1) {
        setError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    uint8_t fore = ropCode(rop), back = static_cast<uint8_t>((rop >> 24) & 0xFF);
    DeviceContext* src = (usesSource(fore) || usesSource(back)) ? dcOrFail(hdcSrc) : nullptr;
    if ((usesSource(fore) || usesSource(back)) && !src) return FALSE;
    Transfer t = transferOf(dc, x, y, w, h, src, sx, sy, w, h, fore);
    t.back = back;
    t.mask = &mask->surface;
    t.maskOrg = POINT{mx, my};
    runTransfer(t);
    return TRUE;
}

BOOL WINAPI TransparentImage(HDC hdcDest, LONG x, LONG y, LONG w, LONG h, HANDLE hSrc, LONG sx, LONG sy, LONG sw,
                             LONG sh, COLORREF transparent) {
    DeviceContext* dc = dcOrFail(hdcDest);
    if (!dc) return FALSE;
    // The source is a DC or a bitmap (which a DC of its own then holds).
    DeviceContext* src = dcOf(static_cast<HDC>(hSrc));
    HDC temporary = nullptr;
    if (!src && bitmapOf(static_cast<HBITMAP>(hSrc))) {
        temporary = CreateCompatibleDC(nullptr);
        SelectObject(temporary, hSrc);
        src = dcOf(temporary);
    }
    if (!src || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) {
        if (temporary) DeleteDC(temporary);
        setError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Transfer t = transferOf(dc, x, y, w, h, src, sx, sy, sw, sh, 0xCC);
    t.transparent = src->surface.rawOf(transparent);
    // Shrinking keeps whole source pixels, so that the key colour stays exact.
    int mode = dc->st.stretchMode;
    dc->st.stretchMode = COLORONCOLOR;
    runTransfer(t);
    dc->st.stretchMode = mode;
    if (temporary) DeleteDC(temporary);
    return TRUE;
}

BOOL WINAPI GradientFill(HDC hdc, PTRIVERTEX v, ULONG nv, PVOID mesh, ULONG n, ULONG mode) {
    DeviceContext* dc = dcOrFail(hdc);
    if (!dc) return FALSE;
    if (!v || !mesh || (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V)) {
        setError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    Surface& s = dc->surface;
    gdi::Region clip = dc->clipRegion();
    for (ULONG i = 0; i < n; ++i) {
        if (rects[i].UpperLeft >= nv || rects[i].LowerRight >= nv) {
            setError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        TRIVERTEX a = v[rects[i].UpperLeft], b = v[rects[i].LowerRight];
        // The rectangle runs from the smaller coordinate; the colours follow
        // their vertices.
        if ((mode == GRADIENT_FILL_RECT_H ? a.x > b.x : a.y > b.y)) std::swap(a, b);
        POINT p0 = dc->toDevice(std::min(a.x, b.x), std::min(a.y, b.y));
        POINT p1 = dc->toDevice(std::max(a.x, b.x), std::max(a.y, b.y));
        gdi::Region area(gdi::Rect{p0.x, p0.y, p1.x, p1.y});
        area.intersect(clip);
        long len = mode == GRADIENT_FILL_RECT_H ? p1.x - p0.x : p1.y - p0.y;
        for (const gdi::Rect& r : area.rects())
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    long pos = mode == GRADIENT_FILL_RECT_H ? x - p0.x : y - p0.y;
                    auto ch = [&](COLOR16 c0, COLOR16 c1) {
                        return static_cast<unsigned>((c0 * (len - pos) + c1 * pos) / len) >> 8;
                    };
                    s.put(x, y, s.rawOf(RGB(ch(a.Red, b.Red), ch(a.Green, b.Green), ch(a.Blue, b.Blue))));
                }
        dc->drew(area);
    }
    return TRUE;
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DeviceContext* dc = dcOrFail(hdc);
    if (!dc) return CLR_INVALID;
    POINT p = dc->toDevice(x, y);
    if (!dc->clipRegion().contains(p.x, p.y)) return CLR_INVALID;
    uint32_t raw = dc->surface.rawOf(color);
    dc->surface.put(p.x, p.y, raw);
    dc->drew(gdi::Region(gdi::Rect{p.x, p.y, p.x + 1, p.y + 1}));
    return dc->surface.colorOf(raw);
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
    DeviceContext* dc = dcOrFail(hdc);
    if (!dc) return CLR_INVALID;
    POINT p = dc->toDevice(x, y);
    if (!dc->clipRegion().contains(p.x, p.y)) return CLR_INVALID;
    return dc->surface.colorOf(dc->surface.get(p.x, p.y));
}

// ---- user32's rectangles -----------------------------------------------------------------

int WINAPI FillRect(HDC hdc, const RECT* rc, HBRUSH hbr) {
    if (rc && fillChangesNothing(hdc, hbr)) return 1;
    DeviceContext* dc = dcOrFail(hdc);
    if (!dc || !rc) return 0;
    gdi::Region area(dc->toDevice(*rc));
    area.intersect(dc->clipRegion());
    patternOp(dc, area, patternOf(dc, hbr), 0xF0);
    return 1;
}

BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) {
    DeviceContext* dc = dcOrFail(hdc);
    auto* r = gdiObjectAs<RegionObject>(hrgn);
    if (!dc || !r) {
        setError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    gdi::Region area = r->region;
    POINT o = dc->toDevice(0, 0);
    area.offset(o.x, o.y);
    area.intersect(dc->clipRegion());
    patternOp(dc, area, patternOf(dc, hbr), 0xF0);
    return TRUE;
}

int WINAPI FrameRect(HDC hdc, const RECT* rc, HBRUSH hbr) {
    DeviceContext* dc = dcOrFail(hdc);
    if (!dc || !rc) return 0;
    gdi::Rect r = dc->toDevice(*rc);
    if (r.empty()) return 1;
    gdi::Region area(r);
    area.subtract(gdi::Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
    area.intersect(dc->clipRegion());
    patternOp(dc, area, patternOf(dc, hbr), 0xF0);
    return 1;
}

BOOL WINAPI InvertRect(HDC hdc, const RECT* rc) {
    DeviceContext* dc = dcOrFail(hdc);
    if (!dc || !rc) return FALSE;
    gdi::Region area(dc->toDevice(*rc));
    area.intersect(dc->clipRegion());
    patternOp(dc, area, PatternSource{}, 0x55);
    return TRUE;
}

BOOL WINAPI DrawFocusRect(HDC hdc, const RECT* rc) {
    DeviceContext* dc = dcOrFail(hdc);
    if (!dc || !rc) return FALSE;
    // Every other pixel of the frame inverted, in a checker fixed to the
    // surface, so that a second call takes it away.
    gdi::Rect r = dc->toDevice(*rc);
    if (r.empty()) return TRUE;
    gdi::Region frame(r);
    frame.subtract(gdi::Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
    gdi::Region dots;
    for (const gdi::Rect& b : frame.rects())
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x)
                if ((x + y) & 1) dots.unite(gdi::Rect{x, y, x + 1, y + 1});
    dots.intersect(dc->clipRegion());
    patternOp(dc, dots, PatternSource{}, 0x55);
    return TRUE;
}

BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT flags) {
    DeviceContext* dc = dcOrFail(hdc);
    if (!dc || !qrc) return FALSE;
    RECT rc = *qrc;
    // Each border is one pixel: its top and left in one colour, its bottom
    // and right (which own the corners they share) in another.
    struct Colors {
        int topLeft, bottomRight;
    };
    auto ring = [&](Colors c) {
        if (rc.right <= rc.left || rc.bottom <= rc.top) return;
        if (flags & BF_BOTTOM) dcFillRect(dc, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom}, GetSysColor(c.bottomRight));
        if (flags & BF_RIGHT) dcFillRect(dc, RECT{rc.right - 1, rc.top, rc.right, rc.bottom}, GetSysColor(c.bottomRight));
        if (flags & BF_TOP) dcFillRect(dc, RECT{rc.left, rc.top, rc.right - 1, rc.top + 1}, GetSysColor(c.topLeft));
        if (flags & BF_LEFT) dcFillRect(dc, RECT{rc.left, rc.top, rc.left + 1, rc.bottom - 1}, GetSysColor(c.topLeft));
        if (flags & BF_LEFT) ++rc.left;
        if (flags & BF_TOP) ++rc.top;
        if (flags & BF_RIGHT) --rc.right;
        if (flags & BF_BOTTOM) --rc.bottom;
    };
    bool mono = flags & BF_MONO, flat = flags & BF_FLAT;
    if (UINT outer = edge & BDR_OUTER) {
        if (mono) ring({COLOR_WINDOWFRAME, COLOR_WINDOWFRAME});
        else if (flat) ring({COLOR_BTNSHADOW, COLOR_BTNSHADOW});
        else if (outer & BDR_RAISEDOUTER) ring({(flags & BF_SOFT) ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW});
        else ring({COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT});
    }
    if (UINT inner = edge & BDR_INNER) {
        if (mono || flat) ring({COLOR_WINDOW, COLOR_WINDOW});
        else if (inner & BDR_RAISEDINNER) ring({(flags & BF_SOFT) ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW});
        else ring({COLOR_3DDKSHADOW, COLOR_3DLIGHT});
    }
    if (flags & BF_MIDDLE) dcFillRect(dc, rc, GetSysColor((mono || flat) ? COLOR_WINDOW : COLOR_BTNFACE));
    if (flags & BF_ADJUST) *qrc = rc;
    return TRUE;
}

// ---- icons ----------------------------------------------------------------------------------

BOOL WINAPI DrawIconEx(HDC hdc, int x, int y, HICON hIcon, int cx, int cy, UINT, HBRUSH flicker, UINT flags) {
    DeviceContext* dc = dcOrFail(hdc);
    Icon* icon = iconOf(hIcon);
    if (!dc) return FALSE;
    if (!icon) {
        setError(ERROR_INVALID_ICON_HANDLE);
        return FALSE;
    }
    const ce::IconImage* img = iconImageForSize(*icon, cx ? cx : 32);
    if (!img || img->width <= 0 || img->height <= 0) return FALSE;
    if (!cx) cx = img->width;
    if (!cy) cy = img->height;
    if (flicker) {
        RECT all{x, y, x + cx, y + cy};
        FillRect(hdc, &all, flicker);
    }
    // The image scaled to the size asked for, blended by its alpha (the
    // mask's holes are transparent): DI_MASK alone draws the mask's shape.
    std::vector<uint8_t> coverage(static_cast<size_t>(cx) * static_cast<size_t>(cy));
    for (int j = 0; j < cy; ++j)
        for (int i = 0; i < cx; ++i) {
            size_t src = (static_cast<size_t>(j * img->height / cy) * static_cast<size_t>(img->width) +
                          static_cast<size_t>(i * img->width / cx)) * 4;
            coverage[static_cast<size_t>(j) * static_cast<size_t>(cx) + static_cast<size_t>(i)] = img->rgba[src + 3];
        }
    if ((flags & DI_NORMAL) == DI_MASK) {
        for (uint8_t& c : coverage) c = c ? 255 : 0;
        dcBlendMask(dc, x, y, coverage.data(), cx, cy, cx, RGB(0, 0, 0));
        return TRUE;
    }
    for (int j = 0; j < cy; ++j)
        for (int i = 0; i < cx; ++i) {
            uint8_t a = coverage[static_cast<size_t>(j) * static_cast<size_t>(cx) + static_cast<size_t>(i)];
            if (!a) continue;
            size_t src = (static_cast<size_t>(j * img->height / cy) * static_cast<size_t>(img->width) +
                          static_cast<size_t>(i * img->width / cx)) * 4;
            dcBlendMask(dc, x + i, y + j, &a, 1, 1, 1, RGB(img->rgba[src], img->rgba[src + 1], img->rgba[src + 2]));
        }
    return TRUE;
}

BOOL WINAPI DrawIcon(HDC hdc, int x, int y, HICON hIcon) {
    return DrawIconEx(hdc, x, y, hIcon, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0, nullptr, DI_NORMAL);
}

}  // extern "C"
