// bytes.h: little-endian reads from binary resources, and base64 for
// pictures carried in JSON.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace ce {

inline uint16_t rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t rd32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

std::string base64(const uint8_t* data, size_t size);

}  // namespace ce
