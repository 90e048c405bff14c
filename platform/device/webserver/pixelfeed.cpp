// pixelfeed.cpp: see pixelfeed.h.
#include "device/webserver/pixelfeed.h"
#include <zlib.h>
#include <vector>

namespace dev {

namespace {
void putLe(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
}  // namespace

std::string pixelMessage(uint32_t hwnd, const SurfaceUpdate& u) {
    std::string out;
    putLe(out, hwnd, 4);
    putLe(out, u.serial & 0xFFFFFFFFu, 4);
    putLe(out, uint32_t(u.width), 2);
    putLe(out, uint32_t(u.height), 2);
    putLe(out, u.rects.size(), 2);
    out.push_back(u.whole ? 1 : 0);
    out.push_back(0);
    for (const Rect& r : u.rects) {
        putLe(out, uint32_t(r.left), 2);
        putLe(out, uint32_t(r.top), 2);
        putLe(out, uint32_t(r.right), 2);
        putLe(out, uint32_t(r.bottom), 2);
    }
    std::vector<uint8_t> rgba(u.pixels.size() * 4);
    for (size_t i = 0; i < u.pixels.size(); ++i) {
        uint32_t p = u.pixels[i];
        rgba[i * 4] = uint8_t(p >> 16);
        rgba[i * 4 + 1] = uint8_t(p >> 8);
        rgba[i * 4 + 2] = uint8_t(p);
        rgba[i * 4 + 3] = 255;
    }
    uLongf packed = compressBound(static_cast<uLong>(rgba.size()));
    size_t head = out.size();
    out.resize(head + packed);
    if (compress2(reinterpret_cast<Bytef*>(out.data() + head), &packed, rgba.data(), static_cast<uLong>(rgba.size()),
                  6) != Z_OK)
        return {};
    out.resize(head + packed);
    return out;
}

}  // namespace dev
