// icon.cpp: icon image (DIB + AND mask) decoding.
#include "common/bytes.h"
#include "common/icon.h"
#include <cstring>

namespace ce {
namespace {

// Icons are at most 256 pixels wide; the limit keeps a forged header from
// asking for a huge allocation.
constexpr int32_t kMaxSide = 1024;

// Where an icon image's parts are, from its header.
struct IconLayout {
    int32_t width = 0, height = 0;
    uint16_t bpp = 0;
    size_t paletteOffset = 0, paletteCount = 0;
    size_t xorOffset = 0, xorStride = 0;
    size_t andOffset = 0, andStride = 0;
    bool hasMask = false;
};

// Reads the header and places the palette, the colour rows and the mask;
// false when they are not an image this decoder takes or do not fit.
bool readLayout(const uint8_t* data, size_t size, IconLayout& l) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(data, kPng, 8) == 0) return false;
    uint32_t headerSize = rd32(data);
    l.width = static_cast<int32_t>(rd32(data + 4));
    int32_t doubleHeight = static_cast<int32_t>(rd32(data + 8));
    l.bpp = rd16(data + 14);
    uint32_t compression = rd32(data + 16);
    uint32_t colorsUsed = rd32(data + 32);
    if (headerSize < 40 || headerSize > size) return false;
    if (l.width <= 0 || l.width > kMaxSide || doubleHeight < 2 || doubleHeight > 2 * kMaxSide) return false;
    if (compression != 0) return false;  // BI_RGB only
    if (l.bpp != 1 && l.bpp != 4 && l.bpp != 8 && l.bpp != 24 && l.bpp != 32) return false;
    l.height = doubleHeight / 2;
    if (l.bpp <= 8) {
        size_t full = size_t{1} << l.bpp;
        l.paletteCount = colorsUsed ? colorsUsed : full;
        if (l.paletteCount > full) return false;
    }
    l.paletteOffset = headerSize;
    l.xorOffset = l.paletteOffset + l.paletteCount * 4;
    l.xorStride = ((static_cast<size_t>(l.width) * l.bpp + 31) / 32) * 4;
    l.andStride = ((static_cast<size_t>(l.width) + 31) / 32) * 4;
    l.andOffset = l.xorOffset + l.xorStride * l.height;
    if (l.andOffset > size) return false;
    // The mask may be left out altogether; the image is then opaque.
    l.hasMask = l.andOffset + l.andStride * l.height <= size;
    return l.hasMask || l.andOffset == size;
}

// The colour image into RGBA (alpha 255 but for a 32-bit image's own);
// whether any pixel has an alpha of its own.
bool decodeColours(const uint8_t* data, const IconLayout& l, IconImage& out) {
    const uint8_t* palette = data + l.paletteOffset;
    bool anyAlpha = false;
    for (int32_t y = 0; y < l.height; ++y) {
        const uint8_t* row = data + l.xorOffset + l.xorStride * (l.height - 1 - y);  // rows are bottom-up
        uint8_t* dst = out.rgba.data() + static_cast<size_t>(y) * l.width * 4;
        for (int32_t x = 0; x < l.width; ++x, dst += 4) {
            uint8_t r = 0, g = 0, b = 0, a = 255;
            if (l.bpp <= 8) {
                size_t bitPos = static_cast<size_t>(x) * l.bpp;
                unsigned byte = row[bitPos / 8];
                unsigned index = (byte >> (8 - l.bpp - bitPos % 8)) & ((1u << l.bpp) - 1);
                if (index < l.paletteCount) {
                    b = palette[index * 4];
                    g = palette[index * 4 + 1];
                    r = palette[index * 4 + 2];
                }
            } else {
                const uint8_t* px = row + static_cast<size_t>(x) * (l.bpp / 8);
                b = px[0];
                g = px[1];
                r = px[2];
                if (l.bpp == 32) {
                    a = px[3];
                    if (a) anyAlpha = true;
                }
            }
            dst[0] = r;
            dst[1] = g;
            dst[2] = b;
            dst[3] = a;
        }
    }
    return anyAlpha;
}

// Transparency from the AND mask (none: every pixel opaque).
void applyMask(const uint8_t* data, const IconLayout& l, IconImage& out) {
    for (int32_t y = 0; y < l.height; ++y) {
        const uint8_t* row = l.hasMask ? data + l.andOffset + l.andStride * (l.height - 1 - y) : nullptr;
        uint8_t* dst = out.rgba.data() + static_cast<size_t>(y) * l.width * 4;
        for (int32_t x = 0; x < l.width; ++x) {
            bool transparent = row && ((row[x / 8] >> (7 - x % 8)) & 1);
            dst[x * 4 + 3] = transparent ? 0 : 255;
        }
    }
}

}  // namespace

bool decodeIconImage(const uint8_t* data, size_t size, IconImage& out) {
    out = IconImage{};
    IconLayout layout;
    if (!data || size < 40 || !readLayout(data, size, layout)) return false;
    out.width = layout.width;
    out.height = layout.height;
    out.rgba.assign(static_cast<size_t>(layout.width) * layout.height * 4, 0);
    bool anyAlpha = decodeColours(data, layout, out);
    // The AND mask decides transparency unless a 32-bit image has real alpha.
    if (!(layout.bpp == 32 && anyAlpha)) applyMask(data, layout, out);
    return true;
}

}  // namespace ce
