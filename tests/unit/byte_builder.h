// byte_builder.h: little-endian building of binary fixtures for the tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testbytes {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
    put16(b, static_cast<uint16_t>(v));
    put16(b, static_cast<uint16_t>(v >> 16));
}
inline void putStr(Bytes& b, const std::u16string& s) {
    for (char16_t c : s) put16(b, c);
    put16(b, 0);
}

}  // namespace testbytes
