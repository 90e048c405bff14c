// region.h: a set of pixels as banded rectangles (pixman's regions): the
// shape of update regions, clip regions and region objects. Rectangles
// exclude their right and bottom edges, as Win32's do.
#pragma once
#include <pixman.h>
#include <vector>

namespace gdi {

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

class Region {
public:
    Region();
    explicit Region(const Rect& r);
    Region(const Region& o);
    Region(Region&& o) noexcept;
    Region& operator=(const Region& o);
    Region& operator=(Region&& o) noexcept;
    ~Region();

    static Region fromRects(const std::vector<Rect>& rects);

    bool empty() const;
    // The smallest rectangle holding every pixel; empty for an empty region.
    Rect bounds() const;
    // The region's rectangles, top to bottom and left to right in each band.
    std::vector<Rect> rects() const;
    bool contains(int x, int y) const;
    bool intersects(const Rect& r) const;
    bool operator==(const Region& o) const;

    void clear();
    void unite(const Region& o);
    void unite(const Rect& r);
    void intersect(const Region& o);
    void intersect(const Rect& r);
    void subtract(const Region& o);
    void subtract(const Rect& r);
    void exclusiveOr(const Region& o);
    void offset(int dx, int dy);

    const pixman_region32_t* raw() const { return &r_; }
    pixman_region32_t* raw() { return &r_; }

private:
    pixman_region32_t r_;
};

}  // namespace gdi
