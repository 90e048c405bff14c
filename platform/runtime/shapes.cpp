// shapes.cpp: lines and closed shapes (MoveToEx, LineTo, Polyline, Polygon,
// Rectangle, RoundRect, Ellipse): which pixels they set comes from
// gdi/raster.h; here the DC's pen and brush colour them through its binary
// raster operation, clipped, with a dashed pen's gaps in the background
// colour when the background mode is opaque.
#include "gdi/raster.h"
#include "gdi_objects.h"
#include "runtime.h"

namespace rt {

namespace {

namespace raster = gdi::raster;

struct PenUse {
    bool none = true;
    int width = 1;
    raster::Dash dash = raster::Dash::Solid;
    COLORREF color = 0;
};

PenUse penOf(const DeviceContext* dc) {
    PenUse u;
    const Pen* p = gdiObjectAs<Pen>(dc->st.pen);
    if (!p || p->log.lopnStyle == PS_NULL) return u;
    u.none = false;
    u.width = p->log.lopnWidth.x > 1 ? p->log.lopnWidth.x : 1;
    // Only one-pixel pens are dashed; a wider one draws solid.
    if (p->log.lopnStyle == PS_DASH && u.width == 1) u.dash = raster::Dash::Dash;
    u.color = p->log.lopnColor;
    return u;
}

void paintSpans(DeviceContext* dc, const raster::Spans& spans, const PatternSource& pat) {
    if (spans.empty()) return;
    gdi::Region area = raster::toRegion(spans);
    area.intersect(dc->clipRegion());
    patternOp(dc, area, pat, rop3OfRop2(dc->st.rop2));
}

PatternSource solidOf(const DeviceContext* dc, COLORREF c) {
    PatternSource p;
    p.solid = dc->surface.rawOf(c);
    return p;
}

// The pen along the points (device coordinates).
void stroke(DeviceContext* dc, std::vector<gdi::Point> pts, bool closed) {
    PenUse pen = penOf(dc);
    if (pen.none || pts.empty()) return;
    if (pen.width > 1) {
        paintSpans(dc, raster::widePolyline(pts.data(), pts.size(), pen.width, closed), solidOf(dc, pen.color));
        return;
    }
    if (closed) pts.push_back(pts.front());
    raster::Spans gaps;
    raster::Spans line = raster::thinPolyline(pts.data(), pts.size(), pen.dash, &gaps);
    if (pen.dash != raster::Dash::Solid && dc->st.text.bkMode == OPAQUE)
        paintSpans(dc, gaps, solidOf(dc, dc->st.text.bkColor));
    paintSpans(dc, line, solidOf(dc, pen.color));
}

std::vector<gdi::Point> devicePoints(const DeviceContext* dc, const POINT* pts, int n) {
    std::vector<gdi::Point> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        POINT p = dc->toDevice(pts[i].x, pts[i].y);
        out.push_back(gdi::Point{p.x, p.y});
    }
    return out;
}

// The rectangle in device coordinates, its corners in either order.
gdi::Rect boundsOf(const DeviceContext* dc, int l, int t, int r, int b) {
    gdi::Rect d = dc->toDevice(RECT{l, t, r, b});
    if (d.left > d.right) std::swap(d.left, d.right);
    if (d.top > d.bottom) std::swap(d.top, d.bottom);
    return d;
}

// A closed shape: the brush inside, then the pen. An ellipse's and a round
// rectangle's brush runs under their pen too (which a raster operation such
// as R2_XORPEN shows); a rectangle's stops inside it.
void drawShape(DeviceContext* dc, const raster::Shape& s, bool brushUnderPen) {
    if (brushUnderPen && !s.outline.empty()) {
        gdi::Region all = raster::toRegion(s.interior);
        all.unite(raster::toRegion(s.outline));
        paintSpans(dc, raster::fromRegion(all), patternOf(dc, dc->st.brush));
    } else {
        paintSpans(dc, s.interior, patternOf(dc, dc->st.brush));
    }
    PenUse pen = penOf(dc);
    if (!pen.none) paintSpans(dc, s.outline, solidOf(dc, pen.color));
}

DeviceContext* drawingDc(HDC h) {
    DeviceContext* dc = dcOf(h);
    if (!dc) setError(ERROR_INVALID_HANDLE);
    return dc;
}

}  // namespace

}  // namespace rt

using namespace rt;

extern "C" {

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
    DeviceContext* dc = drawingDc(hdc);
    if (!dc) return FALSE;
    if (old) *old = currentPosition(dc);
    currentPosition(dc) = POINT{x, y};
    return TRUE;
}

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
    DeviceContext* dc = drawingDc(hdc);
    if (!dc) return FALSE;
    POINT pts[2] = {currentPosition(dc), POINT{x, y}};
    stroke(dc, devicePoints(dc, pts, 2), false);
    currentPosition(dc) = pts[1];
    return TRUE;
}

BOOL WINAPI Polyline(HDC hdc, const POINT* pts, int n) {
    DeviceContext* dc = drawingDc(hdc);
    if (!dc) return FALSE;
    if (!pts || n < 2) {
        setError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    stroke(dc, devicePoints(dc, pts, n), false);
    return TRUE;
}

BOOL WINAPI Polygon(HDC hdc, const POINT* pts, int n) {
    DeviceContext* dc = drawingDc(hdc);
    if (!dc) return FALSE;
    if (!pts || n < 2) {
        setError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<gdi::Point> d = devicePoints(dc, pts, n);
    paintSpans(dc, raster::polygonFill(d.data(), d.size(), false), patternOf(dc, dc->st.brush));
    stroke(dc, d, true);
    return TRUE;
}

BOOL WINAPI Rectangle(HDC hdc, int l, int t, int r, int b) {
    DeviceContext* dc = drawingDc(hdc);
    if (!dc) return FALSE;
    gdi::Rect rc = boundsOf(dc, l, t, r, b);
    PenUse pen = penOf(dc);
    if (pen.dash != raster::Dash::Solid && !rc.empty()) {
        // A dashed outline runs as one line around the corners.
        paintSpans(dc, raster::rectangle(rc, 1).interior, patternOf(dc, dc->st.brush));
        stroke(dc, {{rc.left, rc.top}, {rc.right - 1, rc.top}, {rc.right - 1, rc.bottom - 1}, {rc.left, rc.bottom - 1}},
               true);
        return TRUE;
    }
    drawShape(dc, raster::rectangle(rc, pen.none ? 0 : pen.width), false);
    return TRUE;
}

BOOL WINAPI Ellipse(HDC hdc, int l, int t, int r, int b) {
    DeviceContext* dc = drawingDc(hdc);
    if (!dc) return FALSE;
    PenUse pen = penOf(dc);
    drawShape(dc, raster::ellipse(boundsOf(dc, l, t, r, b), pen.none ? 0 : pen.width), true);
    return TRUE;
}

BOOL WINAPI RoundRect(HDC hdc, int l, int t, int r, int b, int ew, int eh) {
    DeviceContext* dc = drawingDc(hdc);
    if (!dc) return FALSE;
    PenUse pen = penOf(dc);
    drawShape(dc, raster::roundRect(boundsOf(dc, l, t, r, b), ew < 0 ? -ew : ew, eh < 0 ? -eh : eh,
                                    pen.none ? 0 : pen.width),
              true);
    return TRUE;
}

}  // extern "C"
