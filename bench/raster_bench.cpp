// The shapes' pixel rules on a 240 × 320 window: 100 one-pixel lines, 100
// lines of width 3, 20 ellipses with their insides, beside pixman filling
// the whole window once, timed in the same run.
#include <pixman.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>
#include "gdi/raster.h"
#include "rows.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kW = 240, kH = 320, kRounds = 200;

// The median time in microseconds of `rounds` runs of f.
template <typename F>
double medianMicros(F&& f) {
    std::vector<double> t;
    for (int i = 0; i < kRounds; ++i) {
        const auto t0 = Clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace

int main() {
    std::mt19937 rng(29);
    std::uniform_int_distribution<int> rx(0, kW - 1), ry(0, kH - 1);
    std::vector<gdi::Point> ends;
    for (int i = 0; i < 200; ++i) ends.push_back({rx(rng), ry(rng)});

    std::vector<uint32_t> pixels(size_t(kW) * kH);
    pixman_image_t* img = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, pixels.data(), kW * 4);
    const pixman_color_t white{0xffff, 0xffff, 0xffff, 0xffff};
    const pixman_box32_t all{0, 0, kW, kH};
    size_t sink = 0;

    const double fill = medianMicros([&] { pixman_image_fill_boxes(PIXMAN_OP_SRC, img, &white, 1, &all); });
    const double thin = medianMicros([&] {
        for (size_t i = 0; i + 1 < ends.size(); i += 2) sink += gdi::raster::thinPolyline(&ends[i], 2).size();
    });
    const double wide = medianMicros([&] {
        for (size_t i = 0; i + 1 < ends.size(); i += 2) sink += gdi::raster::widePolyline(&ends[i], 2, 3, false).size();
    });
    const double shapes = medianMicros([&] {
        for (int i = 0; i < 20; ++i) {
            const gdi::raster::Shape s = gdi::raster::ellipse({i, 2 * i, kW - i, kH - 3 * i}, 1);
            sink += s.outline.size() + s.interior.size();
        }
    });
    pixman_image_unref(img);
    std::printf("medians of %d rounds on a %d x %d window\n", kRounds, kW, kH);
    bench::row("100 one-pixel lines, spans", thin, "us", "pixman fills the whole window", fill);
    bench::row("100 lines of width 3, spans", wide, "us", "pixman fills the whole window", fill);
    bench::row("20 ellipses, outline and inside", shapes, "us", "pixman fills the whole window", fill);
    return sink == 0;
}
