// icon.h: decoding an icon image (one RT_ICON resource, or one image of an
// .ico file) into RGBA pixels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ce {

struct IconImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // top-down rows, 4 bytes R, G, B, A per pixel
};

// Reads a BITMAPINFOHEADER image with 1, 4 or 8 bits per pixel (with a
// palette), 24 or 32 bits, followed by its 1-bit AND mask. The header's height
// counts both the colour image and the mask. A set mask bit makes the pixel
// transparent; a 32-bit image uses its own alpha unless every alpha byte is
// zero. PNG-compressed images and other compressions are refused. False on
// malformed data; nothing outside [data, data + size) is read.
bool decodeIconImage(const uint8_t* data, size_t size, IconImage& out);

}  // namespace ce
