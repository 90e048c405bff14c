// bitmaps.cpp: bitmaps (CreateBitmap, CreateCompatibleBitmap), DIB sections
// with 1, 8, 16 (5-6-5 by bit fields, 5-5-5 plain) and 32 bits, top-down and
// bottom-up, and the brushes made from them.
#include <cstring>
#include "gdi_objects.h"
#include "runtime.h"

namespace rt {

namespace {

// Creates the bitmaps that device contexts draw into, each a block of pixel memory plus a Surface
// that says how to walk it. CreateBitmap and CreateCompatibleBitmap go through makeDdb, while
// CreateDIBSection fills in its own Surface from the caller's header. Surface::row0 points into
// Bitmap::storage, so the storage must not be reallocated once row0 is set, and a copied bitmap
// needs row0 set again. Pattern brushes hold such a copy, and a packed DIB becomes a temporary DIB
// section first.
constexpr uint32_t k555[3] = {0x7C00, 0x03E0, 0x001F};
constexpr uint32_t k565[3] = {0xF800, 0x07E0, 0x001F};
constexpr uint32_t k888[3] = {0xFF0000, 0x00FF00, 0x0000FF};

void setMasks(Surface& s, const uint32_t* m) { std::memcpy(s.masks, m, sizeof s.masks); }

// A device-dependent bitmap: 1 bit (black and white) or the display's 32;
// rows are padded to 16 bits, as BITMAP's bmWidthBytes says.
std::unique_ptr<Bitmap> makeDdb(int width, int height, int bpp) {
    auto b = std::make_unique<Bitmap>();
    Surface& s = b->surface;
    s.width = width;
    s.height = height;
    s.bpp = bpp == 1 ? 1 : 32;
    // Rounds the row up to whole 16-bit words: 17 pixels at 1 bit give (17 + 15) / 16 = 2 words,
    // so 4 bytes.
    s.stride = ((static_cast<ptrdiff_t>(width) * s.bpp + 15) / 16) * 2;
    if (s.bpp == 1)
        s.palette = {RGB(0, 0, 0), RGB(255, 255, 255)};
    else
        setMasks(s, k888);
    b->storage.assign(static_cast<size_t>(s.stride) * static_cast<size_t>(height), 0);
    s.row0 = b->storage.data();
    return b;
}

}  // namespace

// Returns the number of bytes written, or the size needed when out is null. A short buffer gets a
// truncated BITMAP from a device-dependent bitmap, but nothing and a result of 0 from a DIB
// section.
int Bitmap::describe(int cb, void* out) const {
    DIBSECTION ds{};
    ds.dsBm.bmType = 0;
    ds.dsBm.bmWidth = surface.width;
    ds.dsBm.bmHeight = surface.height;
    // A bottom-up DIB section has a negative stride; callers get the plain row length.
    ds.dsBm.bmWidthBytes = static_cast<LONG>(surface.stride < 0 ? -surface.stride : surface.stride);
    ds.dsBm.bmPlanes = 1;
    ds.dsBm.bmBitsPixel = static_cast<WORD>(surface.bpp);
    if (!dib) {
        if (!out) return sizeof(BITMAP);
        int n = cb < static_cast<int>(sizeof(BITMAP)) ? cb : static_cast<int>(sizeof(BITMAP));
        if (n <= 0) return 0;
        std::memcpy(out, &ds.dsBm, static_cast<size_t>(n));
        return n;
    }
    // This is the lowest address, the same one CreateDIBSection hands out, and not row0, which is
    // the last row in memory when the bitmap is bottom-up.
    ds.dsBm.bmBits = const_cast<uint8_t*>(storage.data());
    ds.dsBmih = header;
    if (header.biCompression == BI_BITFIELDS)
        for (int i = 0; i < 3; ++i) ds.dsBitfields[i] = surface.masks[i];
    // DIBSECTION when there is room for it, BITMAP otherwise.
    int size = cb >= static_cast<int>(sizeof(DIBSECTION)) ? static_cast<int>(sizeof(DIBSECTION)) : static_cast<int>(sizeof(BITMAP));
    if (!out) return sizeof(DIBSECTION);
    if (cb < static_cast<int>(sizeof(BITMAP))) return 0;
    // dsBm is the first member of DIBSECTION, so copying only sizeof(BITMAP) bytes yields a
    // complete BITMAP.
    std::memcpy(out, &ds, static_cast<size_t>(size));
    return size;
}

Bitmap* bitmapOf(HBITMAP h) { return gdiObjectAs<Bitmap>(h); }

// The 1x1 monochrome bitmap is made on the first call and its handle is shared from then on, so
// requests with a zero width or height all get the same handle.
HBITMAP defaultBitmap() {
    static HBITMAP h = [] {
        HBITMAP b = static_cast<HBITMAP>(addGdiObject(makeDdb(1, 1, 1)));
        gdiObject(b)->stock = true;
        return b;
    }();
    return h;
}

}  // namespace rt

using namespace rt;

extern "C" {

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
    if (width < 0 || height < 0 || planes != 1 || (bpp != 1 && bpp != 32 && bpp != 16 && bpp != 8 && bpp != 24)) {
        setError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (width == 0 || height == 0) return defaultBitmap();
    auto b = makeDdb(width, height, static_cast<int>(bpp));
    if (bits) {
        if (bpp == 1 || bpp == 32) {
            // Reads the full storage size from the caller, so bits must hold rows padded to 16
            // bits: a 17x3 monochrome bitmap takes 12 bytes.
            std::memcpy(b->storage.data(), bits, b->storage.size());
        }
    }
    return static_cast<HBITMAP>(addGdiObject(std::move(b)));
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc || width < 0 || height < 0) {
        setError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (width == 0 || height == 0) return defaultBitmap();
    // A memory DC's bitmaps are made like the bitmap it holds; a DIB
    // section's format is the display's.
    int bpp = dc->memory ? dc->surface.bpp : 32;
    // With a 1-bit DIB section selected, the surface says 1 but the result is still a 32-bit
    // bitmap.
    if (dc->memory) {
        Bitmap* held = bitmapOf(dc->st.bitmap);
        if (held && held->dib) bpp = 32;
    }
    return static_cast<HBITMAP>(addGdiObject(makeDdb(width, height, bpp == 1 ? 1 : 32)));
}

HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bitsOut, HANDLE section, DWORD) {
    // Cleared before any check, so a failed call leaves the caller a null pointer.
    if (bitsOut) *bitsOut = nullptr;
    if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || section) {
        setError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int bpp = h.biBitCount;
    bool fields = h.biCompression == BI_BITFIELDS;
    bool okFormat = (h.biCompression == BI_RGB && (bpp == 1 || bpp == 8 || bpp == 16 || bpp == 32)) ||
                    (fields && (bpp == 16 || bpp == 32));
    if (!okFormat || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1 ||
        (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) {
        setError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int width = h.biWidth;
    int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // Rows are padded to 32 bits here, not 16: 5 pixels at 8 bits give (40 + 31) / 32 = 2 units,
    // so 8 bytes.
    size_t stride = ((static_cast<size_t>(width) * static_cast<size_t>(bpp) + 31) / 32) * 4;
    if (height > 1 << 15 || width > 1 << 15) {
        setError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto b = std::make_unique<Bitmap>();
    b->dib = true;
    b->topDown = h.biHeight < 0;
    b->header = h;
    // Only the BITMAPINFOHEADER part of a longer header is kept, so the stored size must match it.
    // The colour data below is still found by the caller's own biSize.
    b->header.biSize = sizeof(BITMAPINFOHEADER);
    b->storage.assign(stride * static_cast<size_t>(height), 0);
    Surface& s = b->surface;
    s.width = width;
    s.height = height;
    s.bpp = bpp;
    // Sets a 1-bit DIB section apart from a monochrome bitmap: transfers convert it by its table,
    // not by the text and background colours.
    s.colorTable = bpp <= 8;
    if (b->topDown) {
        s.row0 = b->storage.data();
        s.stride = static_cast<ptrdiff_t>(stride);
    } else {
        // Row 0 is the last in memory and the stride steps back. With 3 rows of 8 bytes, row0 is
        // at offset 16 and row 2 at 16 - 2 * 8 = 0.
        s.row0 = b->storage.data() + stride * static_cast<size_t>(height - 1);
        s.stride = -static_cast<ptrdiff_t>(stride);
    }
    const auto* colors = reinterpret_cast<const uint8_t*>(info) + h.biSize;
    if (fields) {
        uint32_t m[3];
        std::memcpy(m, colors, sizeof m);
        setMasks(s, m);
    } else if (bpp == 16) {
        setMasks(s, k555);
    } else if (bpp == 32) {
        setMasks(s, k888);
    } else {
        // A count of zero, or one too large for the depth, means a full table.
        size_t count = h.biClrUsed && h.biClrUsed < (1u << bpp) ? h.biClrUsed : (1u << bpp);
        for (size_t i = 0; i < count; ++i) {
            RGBQUAD q;
            std::memcpy(&q, colors + i * sizeof(RGBQUAD), sizeof q);
            s.palette.push_back(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
        }
        // Pads with black so that each index a pixel can hold has an entry: 16 colours given at 8
        // bits leave 240 black ones.
        s.palette.resize(1u << bpp, 0);
    }
    if (bitsOut) *bitsOut = b->storage.data();
    return static_cast<HBITMAP>(addGdiObject(std::move(b)));
}

// ---- brushes from bitmaps --------------------------------------------------------------

HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm) {
    Bitmap* src = bitmapOf(hbm);
    if (!src) {
        setError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto brush = std::make_unique<Brush>();
    brush->style = BS_PATTERN;
    // The brush keeps a copy: the bitmap may be deleted once it is made.
    auto copy = std::make_shared<Bitmap>();
    copy->dib = src->dib;
    copy->header = src->header;
    copy->storage = src->storage;
    copy->surface = src->surface;
    // The copied surface still points into the source's storage; keep the same offset but in the
    // copy's own memory, or the brush would read freed pixels once the source is deleted.
    copy->surface.row0 = copy->storage.data() + (src->surface.row0 - src->storage.data());
    // Such a pattern takes the destination's text and background colours at drawing time; a 1-bit
    // DIB section keeps its own.
    brush->monoPattern = !src->dib && src->surface.bpp == 1;
    brush->pattern = std::move(copy);
    return static_cast<HBRUSH>(addGdiObject(std::move(brush)));
}

HBRUSH WINAPI CreateDIBPatternBrushPt(const void* packed, UINT usage) {
    if (!packed) {
        setError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const auto* info = static_cast<const BITMAPINFO*>(packed);
    void* bits = nullptr;
    HBITMAP hbm = CreateDIBSection(nullptr, info, usage, &bits, nullptr, 0);
    if (!hbm) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // The pixels follow the header and its masks or table, so their offset depends on the format:
    // 8 bits with biClrUsed 0 skips 256 * 4 = 1024 bytes.
    size_t colors = h.biCompression == BI_BITFIELDS ? 3 * sizeof(DWORD)
                    : h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount)) * sizeof(RGBQUAD)
                                        : 0;
    Bitmap* b = bitmapOf(hbm);
    std::memcpy(bits, static_cast<const uint8_t*>(packed) + h.biSize + colors, b->storage.size());
    HBRUSH brush = CreatePatternBrush(hbm);
    if (brush) gdiObjectAs<Brush>(brush)->style = BS_DIBPATTERNPT;
    // The brush has its own copy of the pixels, so the temporary section goes whether or not the
    // brush was made.
    DeleteObject(hbm);
    return brush;
}

}  // extern "C"
