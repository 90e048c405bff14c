// png.h: pixels as a PNG file (libpng), for `cectl shot` and its route.
#pragma once
#include <cstdint>
#include <string>

namespace dev {

// 0x00RRGGBB pixels, `width` a row, top row first, as an opaque RGB PNG;
// false when libpng fails.
bool encodePng(const uint32_t* pixels, int width, int height, std::string& out);

}  // namespace dev
