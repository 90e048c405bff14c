// handletext.h: a window handle as people read it, in hex ("0x00010024"),
// as cectl prints handles and the device names them in its refusals.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace ce {

inline std::string handleText(uint64_t h) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%08llx", static_cast<unsigned long long>(h));
    return buf;
}

}  // namespace ce
