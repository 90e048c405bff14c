// icon.cpp: icon image (DIB + AND mask) decoding.
#include "common/bytes.h"
#include "common/icon.h"
#include <cstring>

namespace ce {
namespace {

// Icons are at most 256 pixels wide; the limit keeps a forged header from
// asking for a huge allocation.
constexpr int32_t kMaxSide = 1024;

}  // namespace

bool decodeIconImage(const uint8_t* data, size_t size, IconImage& out) {
    out = IconImage{};
    if (!data || size < 40) return false;
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(data, kPng, 8) == 0) return false;

    uint32_t headerSize = rd32(data);
    int32_t width = static_cast<int32_t>(rd32(data + 4));
    int32_t doubleHeight = static_cast<int32_t>(rd32(data + 8));
    uint16_t bpp = rd16(data + 14);
    uint32_t compression = rd32(data + 16);
    uint32_t colorsUsed = rd32(data + 32);
    if (headerSize < 40 || headerSize > size) return false;
    if (width <= 0 || width > kMaxSide || doubleHeight < 2 || doubleHeight > 2 * kMaxSide) return false;
    if (compression != 0) return false;  // BI_RGB only
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
    int32_t height = doubleHeight / 2;

    size_t paletteCount = 0;
    if (bpp <= 8) {
        size_t full = size_t{1} << bpp;
        paletteCount = colorsUsed ? colorsUsed : full;
        if (paletteCount > full) return false;
    }
    size_t paletteOffset = headerSize;
    size_t xorOffset = paletteOffset + paletteCount * 4;
    size_t xorStride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
    size_t andStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    size_t andOffset = xorOffset + xorStride * height;
    if (andOffset > size) return false;
    // The mask may be left out altogether; the image is then opaque.
    bool hasMask = andOffset + andStride * height <= size;
    if (!hasMask && andOffset != size) return false;

    const uint8_t* palette = data + paletteOffset;
    out.width = width;
    out.height = height;
    out.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    bool anyAlpha = false;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = data + xorOffset + xorStride * (height - 1 - y);  // rows are bottom-up
        uint8_t* dst = out.rgba.data() + static_cast<size_t>(y) * width * 4;
        for (int32_t x = 0; x < width; ++x, dst += 4) {
            uint8_t r = 0, g = 0, b = 0, a = 255;
            if (bpp <= 8) {
                size_t bitPos = static_cast<size_t>(x) * bpp;
                unsigned byte = row[bitPos / 8];
                unsigned index = (byte >> (8 - bpp - bitPos % 8)) & ((1u << bpp) - 1);
                if (index < paletteCount) {
                    b = palette[index * 4];
                    g = palette[index * 4 + 1];
                    r = palette[index * 4 + 2];
                }
            } else {
                const uint8_t* px = row + static_cast<size_t>(x) * (bpp / 8);
                b = px[0];
                g = px[1];
                r = px[2];
                if (bpp == 32) {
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
    // The AND mask decides transparency unless a 32-bit image has real alpha.
    bool useMask = !(bpp == 32 && anyAlpha);
    if (useMask) {
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* row = hasMask ? data + andOffset + andStride * (height - 1 - y) : nullptr;
            uint8_t* dst = out.rgba.data() + static_cast<size_t>(y) * width * 4;
            for (int32_t x = 0; x < width; ++x) {
                bool transparent = row && ((row[x / 8] >> (7 - x % 8)) & 1);
                dst[x * 4 + 3] = transparent ? 0 : 255;
            }
        }
    }
    return true;
}

}  // namespace ce
