// pictures.cpp: windows' shots read back as pixels (libpng's simplified API).
#include "pictures.h"
#include <gtest/gtest.h>
#include <png.h>

namespace devtest {

Picture readPng(const std::string& bytes) {
    Picture pic;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return pic;
    image.format = PNG_FORMAT_RGB;
    // The size follows from the format set above: at 3 bytes a pixel, 10x4 pixels need 120 bytes.
    pic.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pic.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        pic.rgb.clear();
        return pic;
    }
    // Set only after the whole read, so a failed one leaves a 0x0 picture.
    pic.width = int(image.width);
    pic.height = int(image.height);
    return pic;
}

Picture shot(TestDevice& d, const std::string& hwnd) {
    std::string body;
    // Base 0 lets stoul take the 0x prefix: "0x1f" goes into the query as 31.
    EXPECT_EQ(d.rawGet("/api/shot?hwnd=" + std::to_string(std::stoul(hwnd, nullptr, 0)), d.token(), &body), 200)
        << body;
    return readPng(body);
}

}  // namespace devtest
