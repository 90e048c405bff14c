// fixtures/sample.rc as windres compiles it: the build writes its bytes
// into sample_res.inc.
#pragma once
#include <cstdint>

inline constexpr uint8_t kSampleRes[] = {
#include "sample_res.inc"
};
