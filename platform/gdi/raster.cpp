// raster.cpp: GDI's pixel rules for lines, polygons and the closed shapes,
// as spans. Everything is exact integer arithmetic, so that a tie (a line
// passing half-way between two pixels) always goes the same way.
#include "gdi/raster.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace gdi::raster {
namespace {

using i64 = std::int64_t;

i64 floorDiv(i64 a, i64 b) {  // b > 0
    i64 q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
i64 ceilDiv(i64 a, i64 b) { return -floorDiv(-a, b); }  // b > 0

// Sorts spans by row then column and merges those that overlap or touch.
void normalize(Spans& s) {
    std::erase_if(s, [](const Span& p) { return p.x1 <= p.x0; });
    std::sort(s.begin(), s.end(), [](const Span& a, const Span& b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; });
    size_t out = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (out > 0 && s[out - 1].y == s[i].y && s[i].x0 <= s[out - 1].x1)
            s[out - 1].x1 = std::max(s[out - 1].x1, s[i].x1);
        else
            s[out++] = s[i];
    }
    s.resize(out);
}

// The pixels of `a` that are not in `b`; both normalized.
Spans subtract(const Spans& a, const Spans& b) {
    Spans out;
    size_t j = 0;
    for (Span s : a) {
        while (j < b.size() && (b[j].y < s.y || (b[j].y == s.y && b[j].x1 <= s.x0))) ++j;
        for (size_t k = j; k < b.size() && b[k].y == s.y && b[k].x0 < s.x1; ++k) {
            if (b[k].x0 > s.x0) out.push_back({s.y, s.x0, b[k].x0});
            s.x0 = std::max(s.x0, b[k].x1);
        }
        if (s.x0 < s.x1) out.push_back(s);
    }
    return out;
}

void append(Spans& to, const Spans& from) { to.insert(to.end(), from.begin(), from.end()); }

// Collects pixels into spans, extending the last span while pixels run
// along a row.
class SpanBuilder {
public:
    explicit SpanBuilder(Spans& out) : out_(out) {}
    void add(int x, int y) {
        if (!out_.empty()) {
            Span& s = out_.back();
            if (s.y == y && x == s.x1) { ++s.x1; return; }
            if (s.y == y && x == s.x0 - 1) { --s.x0; return; }
        }
        out_.push_back({y, x, x + 1});
    }

private:
    Spans& out_;
};

// The pixels of a one-pixel line from a to b, b excluded, in drawing order.
// Along the major axis every pixel is visited; the minor coordinate is the
// line's, rounded to the nearest pixel, half-way going to the smaller one.
template <typename Visit>
void walkLine(Point a, Point b, Visit&& visit) {
    const i64 dx = b.x - a.x, dy = b.y - a.y;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const i64 n = xMajor ? std::llabs(dx) : std::llabs(dy);
    const i64 dm = xMajor ? dy : dx;
    const int step = (xMajor ? dx : dy) < 0 ? -1 : 1;
    for (i64 k = 0; k < n; ++k) {
        // minor offset = ceil(k * dm / n - 1/2)
        const int m = static_cast<int>(ceilDiv(2 * k * dm - n, 2 * n));
        const int major = static_cast<int>(k) * step;
        if (xMajor)
            visit(a.x + major, a.y + m);
        else
            visit(a.x + m, a.y + major);
    }
}


// One quarter of the pixel outline of an ellipse filling a w × h box (its
// top left quarter, the middle row and column included): for each row of the
// top half, the leftmost and rightmost outline pixel of the left half. The
// curve runs through the centres of the box's edge pixels; each column and
// each row takes the pixel nearest to the curve (half-way: the outer one),
// so that the outline is connected both where the curve is flat and where
// it is steep.
struct Quarter {
    std::vector<int> outer, inner;  // per row of the top half
};

Quarter quarter(int w, int h) {
    Quarter q;
    const int rows = (h + 1) / 2, cols = (w + 1) / 2;
    q.outer.assign(static_cast<size_t>(rows), cols);
    q.inner.assign(static_cast<size_t>(rows), -1);
    auto mark = [&](int x, int y) {
        q.outer[static_cast<size_t>(y)] = std::min(q.outer[static_cast<size_t>(y)], x);
        q.inner[static_cast<size_t>(y)] = std::max(q.inner[static_cast<size_t>(y)], x);
    };
    // In doubled units the semi-axes are A = w - 1 and B = h - 1 and the
    // centre is (A/2, B/2). Where the curve is flat each column takes the
    // pixel nearest to it, where it is steep each row does (half-way: the
    // inner one). nearest(A, B, d) answers, for the column (row) at doubled
    // distance d from the centre, the smallest y (x) with
    // y + 1/2 > B/2 (1 - s), s = sqrt(1 - d²/A²): B²(A² - d²) > T² A² with
    // T = B - 2y - 1; flat(A, B, d) whether the curve there is closer to
    // level than to 45 degrees: B²d² <= A²(A² - d²).
    auto nearest = [](i64 A, i64 B, i64 d) {
        auto ok = [&](i64 y) {
            const i64 T = B - 2 * y - 1;
            if (T < 0 || A == 0) return true;
            return B * B * (A * A - d * d) > T * T * A * A;
        };
        const double s = A == 0 ? 1.0 : std::sqrt(std::max(0.0, 1.0 - double(d) * double(d) / (double(A) * double(A))));
        i64 y = std::max<i64>(0, static_cast<i64>(std::floor(double(B) * (1.0 - s) / 2.0 + 0.5)));
        while (y > 0 && ok(y - 1)) --y;
        while (!ok(y)) ++y;
        return static_cast<int>(y);
    };
    auto flat = [](i64 A, i64 B, i64 d) { return B * B * d * d <= A * A * (A * A - d * d); };
    const i64 A = w - 1, B = h - 1;
    for (int x = 0; x < cols; ++x) {
        const i64 d = 2 * x - A;
        if (!flat(A, B, d)) continue;
        const int y = nearest(A, B, d);
        if (y < rows) mark(x, y);
    }
    for (int y = 0; y < rows; ++y) {
        // Near 45 degrees a row can fall between the two: it takes its
        // nearest pixel too, so that every row has one.
        const i64 d = 2 * y - B;
        if (!flat(B, A, d) && q.inner[static_cast<size_t>(y)] >= 0) continue;
        // Half-way inwards from the middle of a two-pixel box is still the
        // middle column.
        mark(std::min(nearest(B, A, d), cols - 1), y);
    }
    return q;
}

// A round rectangle's one-pixel outline, row by row: the left run
// [outerL, innerL] and the right run [innerR, outerR], inclusive; `full` when
// the whole row is outline (the flat top and bottom of the corners).
struct Row {
    int y, outerL, innerL, innerR, outerR;
    bool full;
};

std::vector<Row> outlineRows(const Rect& r, int ew, int eh) {
    const int W = r.width(), H = r.height();
    ew = std::clamp(ew, 1, W);
    eh = std::clamp(eh, 1, H);
    const Quarter q = quarter(ew, eh);
    // The corners take (eh + 1) / 2 rows each; an odd corner's middle row
    // belongs to both the top and the bottom corner.
    const int top = (eh + 1) / 2, bottom = (eh + 1) / 2, midCol = (ew - 1) / 2;
    std::vector<Row> rows;
    rows.reserve(static_cast<size_t>(H));
    for (int i = 0; i < H; ++i) {
        int qi = -1;  // the corner row this row takes, if any
        if (i < top) qi = i;
        else if (i >= H - bottom) qi = H - 1 - i;
        Row row{r.top + i, r.left, r.left, r.right - 1, r.right - 1, false};
        if (qi >= 0) {
            const int outer = q.outer[static_cast<size_t>(qi)], inner = q.inner[static_cast<size_t>(qi)];
            row.outerL = r.left + outer;
            row.innerL = r.left + inner;
            row.outerR = r.right - 1 - outer;
            row.innerR = r.right - 1 - inner;
            row.full = inner >= midCol;
        }
        if (row.innerL + 1 >= row.innerR) row.full = true;
        rows.push_back(row);
    }
    return rows;
}

// The pen's footprint for a width w centred on a pixel: the ellipse filling
// the w × w box from (-w/2, -w/2), as offsets per row.
Spans penFootprint(int w) {
    Spans out;
    const int o = -(w / 2);
    for (const Row& row : outlineRows({o, o, o + w, o + w}, w, w)) out.push_back({row.y, row.outerL, row.outerR + 1});
    return out;
}

void stamp(Spans& out, const Spans& pen, int x, int y) {
    for (const Span& s : pen) out.push_back({y + s.y, x + s.x0, x + s.x1});
}

int roundHalfUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// The body of a wide segment (without its round ends): a band of the pen's
// width. Level bands take the pen footprint's rows (or columns) exactly;
// slanted ones are the polygon between the two sides, each side the segment
// moved by the rounded half-width across it.
void segmentBody(Spans& out, Point p, Point q, int w) {
    if (p == q) return;
    if (p.y == q.y) {
        const int top = p.y - w / 2;
        for (int y = top; y < top + w; ++y) out.push_back({y, std::min(p.x, q.x), std::max(p.x, q.x)});
        return;
    }
    if (p.x == q.x) {
        const int left = p.x - w / 2;
        for (int y = std::min(p.y, q.y); y < std::max(p.y, q.y); ++y) out.push_back({y, left, left + w});
        return;
    }
    if (q.y < p.y) std::swap(p, q);  // the same pixels whichever way it is drawn
    const double dx = q.x - p.x, dy = q.y - p.y, len = std::hypot(dx, dy);
    const double nx = -dy / len, ny = dx / len;
    const Point a{roundHalfUp(nx * w / 2.0), roundHalfUp(ny * w / 2.0)};
    const Point b{roundHalfUp(-nx * (w + 1) / 2.0), roundHalfUp(-ny * (w + 1) / 2.0)};
    const Point quad[4] = {{p.x + a.x, p.y + a.y}, {q.x + a.x, q.y + a.y}, {q.x + b.x, q.y + b.y}, {p.x + b.x, p.y + b.y}};
    append(out, polygonFill(quad, 4, true));
}

}  // namespace

Spans thinPolyline(const Point* pts, size_t n, Dash dash, Spans* gaps) {
    Spans on, off;
    SpanBuilder onB(on), offB(off);
    // Cosmetic dash patterns, in pixels along the major axis: dash 18 on,
    // 6 off; dot 3 on, 3 off. The pattern runs on across the segments.
    const int onLen = dash == Dash::Dash ? 18 : 3, period = dash == Dash::Dash ? 24 : 6;
    int pos = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        walkLine(pts[i], pts[i + 1], [&](int x, int y) {
            if (dash == Dash::Solid || pos < onLen)
                onB.add(x, y);
            else
                offB.add(x, y);
            pos = (pos + 1) % period;
        });
    }
    normalize(on);
    if (gaps) {
        normalize(off);
        *gaps = subtract(off, on);
    }
    return on;
}

Spans widePolyline(const Point* pts, size_t n, int width, bool closed) {
    Spans out;
    if (n == 0) return out;
    const Spans pen = penFootprint(width);
    for (size_t i = 0; i < n; ++i) {
        stamp(out, pen, pts[i].x, pts[i].y);
        if (i + 1 < n) segmentBody(out, pts[i], pts[i + 1], width);
    }
    if (closed && n > 2) segmentBody(out, pts[n - 1], pts[0], width);
    normalize(out);
    return out;
}

Spans polygonFill(const Point* pts, size_t n, bool winding) {
    Spans out;
    if (n < 3) return out;
    int ymin = pts[0].y, ymax = pts[0].y;
    for (size_t i = 1; i < n; ++i) ymin = std::min(ymin, pts[i].y), ymax = std::max(ymax, pts[i].y);
    struct Cross {
        int x, dir;
    };
    std::vector<Cross> xs;
    for (int y = ymin; y < ymax; ++y) {
        xs.clear();
        for (size_t i = 0; i < n; ++i) {
            const Point a = pts[i], b = pts[(i + 1) % n];
            if (a.y == b.y) continue;
            const bool down = b.y > a.y;
            const Point lo = down ? a : b, hi = down ? b : a;
            if (y < lo.y || y >= hi.y) continue;
            // The first pixel at or right of the edge at this row.
            const i64 num = i64(lo.x) * (hi.y - lo.y) + i64(y - lo.y) * (hi.x - lo.x);
            xs.push_back({static_cast<int>(ceilDiv(num, hi.y - lo.y)), down ? 1 : -1});
        }
        std::sort(xs.begin(), xs.end(), [](const Cross& a, const Cross& b) { return a.x < b.x; });
        int wind = 0;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            wind += winding ? xs[i].dir : 1;
            const bool inside = winding ? wind != 0 : (wind & 1) != 0;
            if (inside && xs[i + 1].x > xs[i].x) out.push_back({y, xs[i].x, xs[i + 1].x});
        }
    }
    normalize(out);
    return out;
}

Shape roundRect(const Rect& rIn, int ew, int eh, int penWidth) {
    Rect r{std::min(rIn.left, rIn.right), std::min(rIn.top, rIn.bottom), std::max(rIn.left, rIn.right),
           std::max(rIn.top, rIn.bottom)};
    Shape out;
    if (r.empty()) return out;
    const std::vector<Row> rows = outlineRows(r, std::abs(ew), std::abs(eh));
    for (const Row& row : rows) {
        if (penWidth <= 0) {
            out.interior.push_back({row.y, row.outerL, row.outerR + 1});
        } else if (row.full) {
            out.outline.push_back({row.y, row.outerL, row.outerR + 1});
        } else {
            out.outline.push_back({row.y, row.outerL, row.innerL + 1});
            out.interior.push_back({row.y, row.innerL + 1, row.innerR});
            out.outline.push_back({row.y, row.innerR, row.outerR + 1});
        }
    }
    if (penWidth > 1) {
        // A wide pen is centred on the one-pixel outline: its footprint at
        // every pixel of it.
        const Spans pen = penFootprint(penWidth);
        Spans wide;
        for (const Span& s : out.outline)
            for (int x = s.x0; x < s.x1; ++x) stamp(wide, pen, x, s.y);
        normalize(wide);
        out.outline = std::move(wide);
        normalize(out.interior);
        out.interior = subtract(out.interior, out.outline);
    }
    normalize(out.outline);
    normalize(out.interior);
    return out;
}

Shape rectangle(const Rect& r, int penWidth) {
    if (penWidth > 0) return roundRect(r, 0, 0, penWidth);
    // Without a pen the fill leaves out the right and bottom pixels that
    // the pen would have drawn.
    const Rect n{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right) - 1,
                 std::max(r.top, r.bottom) - 1};
    if (n.empty()) return {};
    return roundRect(n, 0, 0, 0);
}

Shape ellipse(const Rect& r, int penWidth) {
    return roundRect(r, std::abs(r.right - r.left), std::abs(r.bottom - r.top), penWidth);
}

Region toRegion(const Spans& spans) {
    // Sorted spans that never overlap are already valid bands: one pass.
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(spans.size());
    for (const Span& s : spans) boxes.push_back({s.x0, s.y, s.x1, s.y + 1});
    Region out;
    pixman_region32_fini(out.raw());
    pixman_region32_init_rects(out.raw(), boxes.data(), static_cast<int>(boxes.size()));
    return out;
}

Spans fromRegion(const Region& region) {
    Spans out;
    for (const Rect& r : region.rects())
        for (int y = r.top; y < r.bottom; ++y) out.push_back({y, r.left, r.right});
    normalize(out);
    return out;
}

}  // namespace gdi::raster
