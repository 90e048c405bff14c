// gdi_objects.h: the GDI's own objects behind their handles (pens, brushes,
// bitmaps, regions and device contexts) and the pixel surfaces they draw
// into, shared by the GDI's files (objects, DCs, blits, shapes).
#pragma once
#include <optional>
#include <vector>
#include "gdi_private.h"

namespace rt {

// ---- surfaces ------------------------------------------------------------------

// Pixels of one format: 1 or 8 bits (through a palette), 16 or 32 (through
// masks). Row y starts at `row0 + y * stride`; a bottom-up DIB has a
// negative stride. The raster operations work on the raw values, as GDI's do.
struct Surface {
    uint8_t* row0 = nullptr;
    int width = 0, height = 0;
    ptrdiff_t stride = 0;
    int bpp = 32;
    uint32_t masks[3] = {0xFF0000, 0x00FF00, 0x0000FF};  // red, green, blue
    std::vector<COLORREF> palette;                        // 1 and 8 bits
    // A DIB's colour table: its pixels are colours. Without one, 1-bit
    // pixels are GDI's monochrome, which takes a DC's text and background
    // colours in blits.
    bool colorTable = false;

    bool valid() const { return row0 != nullptr && width > 0 && height > 0; }
    uint32_t get(int x, int y) const;
    void put(int x, int y, uint32_t raw);
    // The raw value nearest to a colour, and a raw value's colour.
    uint32_t rawOf(COLORREF c) const;
    COLORREF colorOf(uint32_t raw) const;
    uint32_t rawMask() const { return bpp == 32 ? 0xFFFFFFFFu : (1u << bpp) - 1; }
    bool sameFormat(const Surface& o) const;
};

// A ternary raster operation's 8-bit code applied bitwise to pattern,
// source and destination values.
inline uint32_t rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t out = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(code & (1u << i))) continue;
        out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return out;
}
// A binary raster operation (R2_*) as the ternary code that ignores the source.
inline uint8_t rop3OfRop2(int rop2) {
    unsigned v = static_cast<unsigned>(rop2 - 1) & 0xF;  // bit (P << 1 | D)
    uint8_t code = 0;
    for (int i = 0; i < 8; ++i)
        if (v & (1u << (((i & 4) ? 2 : 0) | (i & 1)))) code |= static_cast<uint8_t>(1u << i);
    return code;
}

// ---- objects -------------------------------------------------------------------

struct Pen : GdiObject {
    Pen() : GdiObject(GdiKind::Pen) {}
    LOGPEN log{};
    int describe(int cb, void* out) const override;
};

struct Bitmap;

struct Brush : GdiObject {
    Brush() : GdiObject(GdiKind::Brush) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    std::shared_ptr<Bitmap> pattern;  // BS_PATTERN and BS_DIBPATTERNPT: a copy, as GDI keeps
    bool monoPattern = false;         // a 1-bit DDB pattern: text and background colours
    int describe(int cb, void* out) const override;
};

struct Bitmap : GdiObject {
    Bitmap() : GdiObject(GdiKind::Bitmap) {}
    Surface surface;
    std::vector<uint8_t> storage;
    bool dib = false;
    bool topDown = false;
    BITMAPINFOHEADER header{};
    HDC selectedInto = nullptr;  // a bitmap is selected into one DC at a time
    int describe(int cb, void* out) const override;
};

struct RegionObject : GdiObject {
    RegionObject() : GdiObject(GdiKind::Region) {}
    gdi::Region region;
};

// NULLREGION, SIMPLEREGION or COMPLEXREGION.
int regionComplexity(const gdi::Region& r);

// ---- device contexts -----------------------------------------------------------

// What SaveDC keeps and RestoreDC brings back.
struct DcState {
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HBITMAP bitmap = nullptr;  // memory DCs
    TextAttrs text;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    POINT brushOrg{};
    POINT viewportOrg{}, windowOrg{};
    POINT position{};
    std::optional<gdi::Region> clip;  // the program's clip, device coordinates
};

struct DeviceContext : GdiObject {
    DeviceContext() : GdiObject(GdiKind::Dc) {}
    HDC handle = nullptr;
    HWND window = nullptr;  // window DCs
    bool memory = false;
    Surface surface;
    gdi::Region visible;  // where a window DC may draw (device coordinates)
    gdi::Region changed;  // what a window DC has drawn since it opened
    DcState st;
    std::vector<DcState> saved;

    // The region drawing reaches: the surface, the window's part of it, the
    // program's clip.
    gdi::Region clipRegion() const;
    POINT toDevice(int x, int y) const {
        return POINT{x - st.windowOrg.x + st.viewportOrg.x, y - st.windowOrg.y + st.viewportOrg.y};
    }
    gdi::Rect toDevice(const RECT& r) const {
        POINT a = toDevice(r.left, r.top), b = toDevice(r.right, r.bottom);
        return gdi::Rect{a.x, a.y, b.x, b.y};
    }
    void drew(const gdi::Region& r) {
        if (window) changed.unite(r);
    }
};

// Removes an object from the table, freeing it.
void dropGdiObject(HGDIOBJ h);
// The stock objects the GDI itself relies on.
HGDIOBJ stockObject(int index);
// The 1 × 1 monochrome bitmap every memory DC starts with.
HBITMAP defaultBitmap();
Bitmap* bitmapOf(HBITMAP h);
// Points the DC's surface at its selected bitmap (memory DCs).
void attachBitmap(DeviceContext* dc, HBITMAP h);
// Counts a DC state's objects as selected (+1) or released (-1).
void holdState(const DcState& st, int delta);

// The value of the DC's brush at device pixel (x, y) in the DC's format.
struct PatternSource {
    const Brush* brush = nullptr;
    uint32_t solid = 0;
    bool none = false;  // the null brush: nothing to fill
    uint32_t at(const DeviceContext* dc, int x, int y) const;
};
PatternSource patternOf(const DeviceContext* dc, HBRUSH h);

// Applies a raster operation with the pattern (no source) to every pixel of
// `area` (device coordinates, already clipped).
void patternOp(DeviceContext* dc, const gdi::Region& area, const PatternSource& pat, uint8_t code);

}  // namespace rt
