// raster.h: which pixels GDI's shapes set. Every function answers spans:
// runs of pixels [x0, x1) on row y, sorted by y then x, never overlapping,
// so that a raster operation such as R2_XORPEN touches each pixel once.
// Coordinates are device pixels; rectangles exclude their right and bottom
// edges. No clipping here: the caller clips the spans.
#pragma once
#include <cstddef>
#include <vector>
#include "gdi/region.h"

namespace gdi::raster {

struct Span {
    int y = 0, x0 = 0, x1 = 0;
    bool operator==(const Span&) const = default;
};
using Spans = std::vector<Span>;

// A pen's dash pattern for one-pixel pens; Solid draws every pixel.
enum class Dash { Solid, Dash, Dot };

// A one-pixel line through the points, each segment without its last point
// (the polyline's last point is not drawn); a point shared by two segments
// once. With a dash, `gaps` (when given) receives the pixels between dashes,
// which an opaque background mode fills with the background colour.
Spans thinPolyline(const Point* pts, size_t n, Dash dash = Dash::Solid, Spans* gaps = nullptr);
// A pen wider than one pixel along the points (round ends and joins, as
// Windows CE's geometric pens), `closed` joining the last point to the first.
Spans widePolyline(const Point* pts, size_t n, int width, bool closed);
// A polygon's inside by the fill mode (winding: nonzero; otherwise
// alternate), as GDI fills it: the pixels whose centres lie inside, with the
// left and top edges in and the right and bottom edges out.
Spans polygonFill(const Point* pts, size_t n, bool winding);

// A closed shape drawn with a pen of `penWidth` (0: no pen, the NULL_PEN)
// and filled by the brush: the pen's pixels and the inside's pixels, apart.
struct Shape {
    Spans outline, interior;
};
// A one-pixel pen runs along the shape's edge pixels inside the bounds (the
// right and bottom edges left out); a wider pen is centred on those pixels
// (its extra half up and left for even widths), so it reaches outside the
// bounds. The inside is what lies within the pen.
// Rectangle; without a pen the fill leaves out the right and bottom pixels
// the pen would have drawn.
Shape rectangle(const Rect& r, int penWidth);
// Ellipse inscribed in the bounding rectangle; without a pen the outline's
// pixels are filled too.
Shape ellipse(const Rect& r, int penWidth);
// RoundRect with the corners' ellipse `ew` × `eh` (at most the rectangle's
// size).
Shape roundRect(const Rect& r, int ew, int eh, int penWidth);

// Spans as a region (for clipping) and a region as spans.
Region toRegion(const Spans& spans);
Spans fromRegion(const Region& region);

}  // namespace gdi::raster
