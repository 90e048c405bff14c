// Icon image decoding: bit depths, palettes, row order, masks, bad data.
#include <gtest/gtest.h>
#include <array>
#include <functional>
#include <vector>
#include "byte_builder.h"
#include "sample_res.h"
#include "common/icon.h"
#include "common/resources.h"

namespace {

using testbytes::Bytes;
using testbytes::put16;
using testbytes::put32;
using testbytes::putStr;
using Rgb = std::array<uint8_t, 3>;

// Writes an icon image the way icon editors do: header (height doubled),
// palette as B, G, R, 0, colour rows bottom-up padded to 4 bytes, then the
// AND mask the same way. `value(x, y)` gives a palette index, or for 24/32
// bits 0xAARRGGBB; y counts from the top.
struct IconBuilder {
    int w = 0, h = 0, bpp = 0;
    std::vector<Rgb> palette;
    std::function<uint32_t(int, int)> value = [](int, int) { return 0u; };
    std::function<bool(int, int)> transparent = [](int, int) { return false; };
    uint32_t colorsUsed = 0;

    Bytes build() const {
        Bytes b;
        put32(b, 40);
        put32(b, static_cast<uint32_t>(w));
        put32(b, static_cast<uint32_t>(h * 2));
        put16(b, 1);
        put16(b, static_cast<uint16_t>(bpp));
        for (int i = 0; i < 6; ++i) put32(b, i == 4 ? colorsUsed : 0);
        for (const Rgb& c : palette) {
            b.push_back(c[2]);
            b.push_back(c[1]);
            b.push_back(c[0]);
            b.push_back(0);
        }
        size_t stride = ((w * bpp + 31) / 32) * 4;
        for (int y = h - 1; y >= 0; --y) {
            Bytes row(stride, 0);
            for (int x = 0; x < w; ++x) {
                uint32_t v = value(x, y);
                if (bpp <= 8) {
                    int bit = x * bpp;
                    row[bit / 8] |= static_cast<uint8_t>(v << (8 - bpp - bit % 8));
                } else {
                    uint8_t* p = &row[x * (bpp / 8)];
                    p[0] = v & 0xFF;
                    p[1] = (v >> 8) & 0xFF;
                    p[2] = (v >> 16) & 0xFF;
                    if (bpp == 32) p[3] = v >> 24;
                }
            }
            b.insert(b.end(), row.begin(), row.end());
        }
        size_t maskStride = ((w + 31) / 32) * 4;
        for (int y = h - 1; y >= 0; --y) {
            Bytes row(maskStride, 0);
            for (int x = 0; x < w; ++x) {
                if (transparent(x, y)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
            b.insert(b.end(), row.begin(), row.end());
        }
        return b;
    }
};

std::array<uint8_t, 4> px(const ce::IconImage& img, int x, int y) {
    const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

using Px = std::array<uint8_t, 4>;

}  // namespace

TEST(Icon, PalettedDepthsReadEveryPixelInPlace) {
    // Width 5 and 3 rows make every depth's rows need padding; the pattern
    // tells the top row from the bottom one and each column apart.
    const std::vector<Rgb> colors = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}, {200, 100, 50}};
    for (int bpp : {1, 4, 8}) {
        SCOPED_TRACE(bpp);
        IconBuilder b;
        b.w = 5;
        b.h = 3;
        b.bpp = bpp;
        int count = bpp == 1 ? 2 : static_cast<int>(colors.size());
        b.palette.assign(colors.begin(), colors.begin() + count);
        for (int i = count; i < (1 << bpp); ++i) b.palette.push_back({1, 2, 3});
        b.value = [count](int x, int y) { return static_cast<uint32_t>((x + 2 * y) % count); };
        b.transparent = [](int x, int y) { return x == 4 && y == 0; };
        Bytes data = b.build();
        ce::IconImage img;
        ASSERT_TRUE(ce::decodeIconImage(data.data(), data.size(), img));
        EXPECT_EQ(img.width, 5);
        EXPECT_EQ(img.height, 3);
        ASSERT_EQ(img.rgba.size(), 5u * 3 * 4);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                const Rgb& c = colors[(x + 2 * y) % count];
                uint8_t alpha = (x == 4 && y == 0) ? 0 : 255;
                EXPECT_EQ(px(img, x, y), (Px{c[0], c[1], c[2], alpha})) << x << "," << y;
            }
        }
    }
}

TEST(Icon, TrueColourDepths) {
    IconBuilder b;
    b.w = 3;  // 24-bit rows of 9 bytes are padded to 12
    b.h = 2;
    b.bpp = 24;
    b.value = [](int x, int y) { return static_cast<uint32_t>(0x102030 * (x + 1) + 0x010000 * y); };
    b.transparent = [](int x, int y) { return x == 1 && y == 1; };
    Bytes data = b.build();
    ce::IconImage img;
    ASSERT_TRUE(ce::decodeIconImage(data.data(), data.size(), img));
    EXPECT_EQ(px(img, 0, 0), (Px{0x10, 0x20, 0x30, 255}));
    EXPECT_EQ(px(img, 2, 0), (Px{0x30, 0x60, 0x90, 255}));
    EXPECT_EQ(px(img, 0, 1), (Px{0x11, 0x20, 0x30, 255}));
    EXPECT_EQ(px(img, 1, 1)[3], 0);

    // 32 bits: the image's own alpha, the mask ignored.
    b.bpp = 32;
    b.value = [](int x, int y) { return (y == 0 ? 0x80u : 0x00u) << 24 | static_cast<uint32_t>(0x112233 + x); };
    b.transparent = [](int, int) { return true; };
    data = b.build();
    ASSERT_TRUE(ce::decodeIconImage(data.data(), data.size(), img));
    EXPECT_EQ(px(img, 2, 0), (Px{0x11, 0x22, 0x35, 0x80}));
    EXPECT_EQ(px(img, 0, 1), (Px{0x11, 0x22, 0x33, 0x00}));

    // 32 bits with no alpha at all: the mask decides.
    b.value = [](int x, int) { return static_cast<uint32_t>(0x112233 + x); };
    b.transparent = [](int x, int y) { return x == 0 && y == 1; };
    data = b.build();
    ASSERT_TRUE(ce::decodeIconImage(data.data(), data.size(), img));
    EXPECT_EQ(px(img, 0, 0), (Px{0x11, 0x22, 0x33, 255}));
    EXPECT_EQ(px(img, 0, 1)[3], 0);
    EXPECT_EQ(px(img, 2, 1)[3], 255);
}

TEST(Icon, DecodesTheCompiledFixtureIcon) {
    // sample.ico's 32x32 image: red top-left pixel, blue right column,
    // transparent bottom-right pixel, green elsewhere.
    ce::ResourceIndex index;
    ASSERT_TRUE(index.parse(kSampleRes, sizeof kSampleRes));
    const ce::ResourceEntry* e = index.findIcon(ce::ResId::fromInt(101), 32, 32);
    ASSERT_NE(e, nullptr);
    ce::IconImage img;
    ASSERT_TRUE(ce::decodeIconImage(e->data, e->size, img));
    ASSERT_EQ(img.width, 32);
    ASSERT_EQ(img.height, 32);
    EXPECT_EQ(px(img, 0, 0), (Px{255, 0, 0, 255}));
    EXPECT_EQ(px(img, 1, 0), (Px{0, 255, 0, 255}));
    EXPECT_EQ(px(img, 0, 31), (Px{0, 255, 0, 255}));
    EXPECT_EQ(px(img, 31, 0), (Px{0, 0, 255, 255}));
    EXPECT_EQ(px(img, 31, 31)[3], 0);

    e = index.findIcon(ce::ResId::fromInt(101), 48, 48);  // 1 bit: a checkerboard, top row masked
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(ce::decodeIconImage(e->data, e->size, img));
    EXPECT_EQ(img.width, 48);
    EXPECT_EQ(px(img, 0, 1), (Px{255, 255, 255, 255}));
    EXPECT_EQ(px(img, 1, 1), (Px{0, 0, 0, 255}));
    EXPECT_EQ(px(img, 5, 0)[3], 0);
}

TEST(Icon, MissingMaskMeansOpaque) {
    IconBuilder b;
    b.w = 4;
    b.h = 4;
    b.bpp = 8;
    b.palette.assign(256, Rgb{9, 9, 9});
    b.transparent = [](int, int) { return true; };
    Bytes data = b.build();
    data.resize(data.size() - 4 * 4);  // drop the whole mask
    ce::IconImage img;
    ASSERT_TRUE(ce::decodeIconImage(data.data(), data.size(), img));
    EXPECT_EQ(px(img, 3, 3), (Px{9, 9, 9, 255}));
}

TEST(Icon, BadDataIsRefused) {
    IconBuilder b;
    b.w = 8;
    b.h = 8;
    b.bpp = 4;
    b.palette.assign(16, Rgb{1, 2, 3});
    const Bytes good = b.build();
    ce::IconImage img;
    ASSERT_TRUE(ce::decodeIconImage(good.data(), good.size(), img));

    auto with = [&](size_t offset, uint32_t value) {
        Bytes d = good;
        for (int i = 0; i < 4; ++i) d[offset + i] = static_cast<uint8_t>(value >> (8 * i));
        return d;
    };
    Bytes png = good;
    const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::copy(sig, sig + 8, png.begin());
    const Bytes cases[] = {
        png,
        with(0, 12),                // old-style header
        with(0, 0x10000),           // header larger than the data
        with(4, 0),                 // no width
        with(4, 0xFFFFFFF0),        // negative width
        with(4, 5000),              // absurd width
        with(8, 0),                 // no height
        with(8, 0x80000000),        // negative height
        with(12, 1 | (16u << 16)),  // 16 bits per pixel
        with(12, 1 | (0u << 16)),   // 0 bits per pixel
        with(16, 1),                // RLE compression
        with(32, 17),               // more palette entries than 4 bits allow
        Bytes(good.begin(), good.begin() + 39),
        Bytes(good.begin(), good.end() - 33),  // colour rows cut short
        Bytes(good.begin(), good.end() - 1),   // mask cut short
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Bytes d = cases[i];  // exact-size copy: no slack to read into
        EXPECT_FALSE(ce::decodeIconImage(d.data(), d.size(), img)) << "case " << i;
        EXPECT_TRUE(img.rgba.empty()) << "case " << i;
    }
    EXPECT_FALSE(ce::decodeIconImage(nullptr, 0, img));
}

TEST(Icon, PaletteIndexBeyondTheColoursUsedIsBlack) {
    IconBuilder b;
    b.w = 2;
    b.h = 1;
    b.bpp = 4;
    b.colorsUsed = 2;
    b.palette = {{50, 60, 70}, {80, 90, 100}};
    b.value = [](int x, int) { return x == 0 ? 1u : 9u; };
    Bytes data = b.build();
    ce::IconImage img;
    ASSERT_TRUE(ce::decodeIconImage(data.data(), data.size(), img));
    EXPECT_EQ(px(img, 0, 0), (Px{80, 90, 100, 255}));
    EXPECT_EQ(px(img, 1, 0), (Px{0, 0, 0, 255}));
}
