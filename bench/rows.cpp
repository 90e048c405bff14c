#include "rows.h"
#include <cstdio>

namespace bench {

void row(const char* what, double value, const char* unit, const char* base, double baseValue) {
    std::printf("%-46s %10.3f %-2s | baseline %-34s %10.3f %-2s | ratio %8.2f\n", what, value, unit, base, baseValue,
                unit, baseValue > 0 ? value / baseValue : 0.0);
    std::fflush(stdout);
}

}  // namespace bench
