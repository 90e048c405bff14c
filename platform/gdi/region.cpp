// region.cpp: regions on pixman's region code.
#include "gdi/region.h"
#include <cstddef>
#include <utility>

namespace gdi {

// Every constructor leaves r_ initialised, because the copies, the swaps and the destructor's fini
// all work on an initialised region.
Region::Region() { pixman_region32_init(&r_); }

Region::Region(const Rect& r) {
    // An inverted rectangle also counts as empty here; its negative width would turn huge in the
    // unsigned cast (left 5, right 3: -2 becomes 4294967294).
    if (r.empty())
        pixman_region32_init(&r_);
    else
        pixman_region32_init_rect(&r_, r.left, r.top, static_cast<unsigned>(r.width()), static_cast<unsigned>(r.height()));
}

Region::Region(const Region& o) {
    // The copy replaces what its destination already holds, so r_ must be a valid region first.
    pixman_region32_init(&r_);
    pixman_region32_copy(&r_, const_cast<pixman_region32_t*>(&o.r_));
}

Region::Region(Region&& o) noexcept {
    // Starting empty means the swap hands o a valid empty region for its destructor to finish.
    pixman_region32_init(&r_);
    std::swap(r_, o.r_);
}

Region& Region::operator=(const Region& o) {
    if (this != &o) pixman_region32_copy(&r_, const_cast<pixman_region32_t*>(&o.r_));
    return *this;
}

Region& Region::operator=(Region&& o) noexcept {
    // The old pixels move into o and are released with it, so o isn't necessarily empty
    // afterwards.
    std::swap(r_, o.r_);
    return *this;
}

Region::~Region() { pixman_region32_fini(&r_); }

Region Region::fromRects(const std::vector<Rect>& rects) {
    Region out;
    for (const Rect& r : rects) out.unite(r);
    return out;
}

bool Region::empty() const { return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&r_)); }

Rect Region::bounds() const {
    // Any empty region answers the same all-zero rectangle, whatever extents pixman keeps for it.
    if (empty()) return {};
    const pixman_box32_t* b = pixman_region32_extents(const_cast<pixman_region32_t*>(&r_));
    return {b->x1, b->y1, b->x2, b->y2};
}

std::vector<Rect> Region::rects() const {
    int n = 0;
    // b points into the region's own storage, so the boxes are copied out and b is not freed.
    const pixman_box32_t* b = pixman_region32_rectangles(const_cast<pixman_region32_t*>(&r_), &n);
    std::vector<Rect> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back({b[i].x1, b[i].y1, b[i].x2, b[i].y2});
    return out;
}

bool Region::contains(int x, int y) const {
    return pixman_region32_contains_point(const_cast<pixman_region32_t*>(&r_), x, y, nullptr);
}

bool Region::intersects(const Rect& r) const {
    if (r.empty()) return false;
    pixman_box32_t box{r.left, r.top, r.right, r.bottom};
    // Partial and full overlap both count.
    return pixman_region32_contains_rectangle(const_cast<pixman_region32_t*>(&r_), &box) != PIXMAN_REGION_OUT;
}

bool Region::operator==(const Region& o) const {
    return pixman_region32_equal(const_cast<pixman_region32_t*>(&r_), const_cast<pixman_region32_t*>(&o.r_));
}

void Region::clear() { pixman_region32_clear(&r_); }

void Region::unite(const Region& o) { pixman_region32_union(&r_, &r_, const_cast<pixman_region32_t*>(&o.r_)); }

void Region::unite(const Rect& r) {
    if (!r.empty())
        pixman_region32_union_rect(&r_, &r_, r.left, r.top, static_cast<unsigned>(r.width()),
                                   static_cast<unsigned>(r.height()));
}

void Region::intersect(const Region& o) {
    pixman_region32_intersect(&r_, &r_, const_cast<pixman_region32_t*>(&o.r_));
}

void Region::intersect(const Rect& r) {
    // Unlike unite, which skips an empty rectangle, this must drop every pixel.
    if (r.empty()) {
        clear();
        return;
    }
    pixman_region32_intersect_rect(&r_, &r_, r.left, r.top, static_cast<unsigned>(r.width()),
                                   static_cast<unsigned>(r.height()));
}

void Region::subtract(const Region& o) { pixman_region32_subtract(&r_, &r_, const_cast<pixman_region32_t*>(&o.r_)); }

void Region::subtract(const Rect& r) { subtract(Region(r)); }

void Region::exclusiveOr(const Region& o) {
    // The common part is taken before unite changes this region. On one row, [0, 10) and [5, 15)
    // unite to [0, 15); removing [5, 10) leaves [0, 5) and [10, 15).
    Region both(*this);
    both.intersect(o);
    unite(o);
    subtract(both);
}

void Region::offset(int dx, int dy) { pixman_region32_translate(&r_, dx, dy); }

}  // namespace gdi
