// interim_gdi.cpp: INTERIM, replaced by the GDI's objects and DCs: just
// enough for painting and text to be built beside them.
#include <map>
#include "gdi_private.h"
#include "runtime.h"

namespace rt {

// Keeps GDI objects and DCs in two maps keyed by handle, and paints solid rectangles into a
// window's pixel buffer. openWindowDC ties a DC to the window's pixels and a clip region,
// dcFillRect writes through both, and closeWindowDC drops the DC. Text state sits in the DC, where
// the text calls reach it by reference.
struct DeviceContext {
    HWND window = nullptr;
    WindowPixels pixels;
    gdi::Region clip;
    TextAttrs text;
    POINT position{};
};

namespace {
std::map<uintptr_t, std::unique_ptr<GdiObject>> gInterimObjects;
std::map<uintptr_t, std::unique_ptr<DeviceContext>> gInterimDcs;
// Shared by both maps, so an object and a DC don't get the same handle value.
uintptr_t gInterimNext = 0x4000;
}  // namespace

HGDIOBJ addGdiObject(std::unique_ptr<GdiObject> object) {
    uintptr_t h = ++gInterimNext;
    gInterimObjects[h] = std::move(object);
    return reinterpret_cast<HGDIOBJ>(h);
}

GdiObject* gdiObject(HGDIOBJ h) {
    auto it = gInterimObjects.find(reinterpret_cast<uintptr_t>(h));
    return it == gInterimObjects.end() ? nullptr : it->second.get();
}

DeviceContext* dcOf(HDC h) {
    auto it = gInterimDcs.find(reinterpret_cast<uintptr_t>(h));
    return it == gInterimDcs.end() ? nullptr : it->second.get();
}

TextAttrs& textAttrs(DeviceContext* dc) { return dc->text; }
POINT& currentPosition(DeviceContext* dc) { return dc->position; }

void dcFillRect(DeviceContext* dc, const RECT& r, COLORREF color) {
    // The loops below index the pixels without checks; this clip, which starts as the window's own
    // area, is what bounds them.
    gdi::Region area(gdi::Rect{r.left, r.top, r.right, r.bottom});
    area.intersect(dc->clip);
    // Swaps red and blue, as COLORREF holds red in its low byte and the pixels hold blue there:
    // 0x332211 becomes 0x112233.
    uint32_t px = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
    for (const gdi::Rect& b : area.rects())
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x)
                dc->pixels.bits[static_cast<size_t>(y) * dc->pixels.stride / 4 + static_cast<size_t>(x)] = px;
}

void dcBlendMask(DeviceContext*, int, int, const uint8_t*, int, int, int, COLORREF) {}

HDC openWindowDC(HWND h, const gdi::Region* clip) {
    auto dc = std::make_unique<DeviceContext>();
    dc->window = h;
    if (!windowPixels(h, dc->pixels)) return nullptr;
    dc->clip = gdi::Region(gdi::Rect{0, 0, dc->pixels.width, dc->pixels.height});
    // A caller's region can only narrow the window's area, never widen it.
    if (clip) dc->clip.intersect(*clip);
    uintptr_t k = ++gInterimNext;
    gInterimDcs[k] = std::move(dc);
    return reinterpret_cast<HDC>(k);
}

void closeWindowDC(HDC h) { gInterimDcs.erase(reinterpret_cast<uintptr_t>(h)); }

}  // namespace rt

namespace {
struct InterimBrush : rt::GdiObject {
    explicit InterimBrush(COLORREF c) : GdiObject(rt::GdiKind::Brush), color(c) {}
    COLORREF color;
};
}  // namespace

using namespace rt;

extern "C" {

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    return static_cast<HBRUSH>(addGdiObject(std::make_unique<InterimBrush>(color)));
}

int WINAPI FillRect(HDC hdc, const RECT* r, HBRUSH hbr) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc || !r) return 0;
    auto* b = gdiObjectAs<InterimBrush>(hbr);
    // A handle that gives no InterimBrush paints white.
    dcFillRect(dc, *r, b ? b->color : 0xFFFFFF);
    return 1;
}

HDC WINAPI GetDC(HWND h) { return openWindowDC(h, nullptr); }

// Fonts only: enough for the text calls to be tried.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
    DeviceContext* dc = dcOf(hdc);
    GdiObject* o = gdiObject(h);
    bool stockFont = h == GetStockObject(SYSTEM_FONT);
    if (!dc || (!stockFont && (!o || o->kind != GdiKind::Font))) return nullptr;
    // A DC starts with a null font, reported as the stock font so that the caller has a handle to
    // select back.
    HFONT old = dc->text.font ? dc->text.font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    dc->text.font = static_cast<HFONT>(h);
    return old;
}

int WINAPI ReleaseDC(HWND, HDC hdc) {
    if (!dcOf(hdc)) return 0;
    closeWindowDC(hdc);
    return 1;
}

}  // extern "C"
