// A window's pixels as the device gives them (its shot route's PNG), read
// back for the tests to look at pixel by pixel.
#pragma once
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
Picture readPng(const std::string& bytes);
// The window's pixels (its handle as the probe writes it) from the shot route.
Picture shot(TestDevice& d, const std::string& hwnd);

}  // namespace devtest
