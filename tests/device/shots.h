// shots.h: a window's pixels as the device's shot route answers them (a
// PNG, read back by libpng), for the tests of painting.
#pragma once
#include <png.h>
#include <cstdint>
#include <string>
#include <vector>
#include "harness.h"

namespace devtest {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel
    uint32_t at(int x, int y) const {
        const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

// A PNG file's pixels, read by libpng; empty when it is not one.
inline Picture readPng(const std::string& bytes) {
    Picture pic;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return pic;
    image.format = PNG_FORMAT_RGB;
    pic.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pic.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        pic.rgb.clear();
        return pic;
    }
    pic.width = int(image.width);
    pic.height = int(image.height);
    return pic;
}

// The window's client area as the device shows it (hwnd as 0x hex or decimal).
inline Picture shot(TestDevice& d, const std::string& hwnd) {
    std::string body;
    EXPECT_EQ(d.rawGet("/api/shot?hwnd=" + std::to_string(std::stoul(hwnd, nullptr, 0)), d.token(), &body), 200)
        << body;
    return readPng(body);
}

}  // namespace devtest
