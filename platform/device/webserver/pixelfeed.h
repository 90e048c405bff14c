// pixelfeed.h: a window's changed pixels as one binary message of the
// page's socket. Little-endian:
//   u32 hwnd, u32 serial (its low 32 bits), u16 width, u16 height (the
//   surface's), u16 rectangle count, u8 flags (1: the whole surface),
//   u8 0, then each rectangle as u16 left, top, right, bottom, then the
//   rectangles' pixels one after another, row by row, as RGBA bytes
//   (alpha 255), compressed whole by deflate (zlib's format, level 6).
// Raw RGBA under deflate rather than a PNG per rectangle: the page writes
// it into its canvas with putImageData after one DecompressionStream, a
// small change carries no PNG headers (41 bytes for a 10 x 10 square), and
// a whole window of many colours came out smaller too (bench/surfaces.mjs).
#pragma once
#include <cstdint>
#include <string>
#include "device/surfaces.h"

namespace dev {

constexpr size_t kPixelHeaderBytes = 16;
// The message; empty when zlib fails.
std::string pixelMessage(uint32_t hwnd, const SurfaceUpdate& u);

}  // namespace dev
