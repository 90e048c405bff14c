// dc.cpp: device contexts: window DCs (GetDC, GetWindowDC, the paint's),
// memory DCs (CreateCompatibleDC, starting with a 1 × 1 monochrome bitmap),
// SelectObject, SaveDC and RestoreDC, the origins, the clip, and the
// drawing state that is not text's.
#include <utility>
#include "gdi_objects.h"
#include "runtime.h"

namespace rt {

namespace {

// Adjusts the count of selections on one object; a handle that resolves to no object is skipped.
void hold(HGDIOBJ h, int delta) {
    if (GdiObject* o = gdiObject(h)) o->selected += delta;
}

// The object table takes ownership, and the plain pointer stays good until dropGdiObject. The
// stock pen and brush are set here but not counted: each caller finishes the state first and then
// calls holdState once.
DeviceContext* newDc() {
    auto dc = std::make_unique<DeviceContext>();
    DeviceContext* p = dc.get();
    p->st.pen = static_cast<HPEN>(stockObject(BLACK_PEN));
    p->st.brush = static_cast<HBRUSH>(stockObject(WHITE_BRUSH));
    p->handle = static_cast<HDC>(addGdiObject(std::move(dc)));
    return p;
}

// The surface borrows the window's pixels and copies nothing, so drawing through it writes
// straight into them.
Surface surfaceOf(const WindowPixels& px) {
    Surface s;
    s.row0 = reinterpret_cast<uint8_t*>(px.bits);
    s.width = px.width;
    s.height = px.height;
    s.stride = static_cast<ptrdiff_t>(px.stride);
    s.bpp = 32;
    return s;
}

// Every saved state has holds of its own, so a DC deleted with saves outstanding must release
// those as well as the current ones. The handle goes last, since that ends the DC's life.
void dropDc(DeviceContext* dc) {
    holdState(dc->st, -1);
    for (const DcState& s : dc->saved) holdState(s, -1);
    if (Bitmap* b = bitmapOf(dc->st.bitmap)) b->selectedInto = nullptr;
    dropGdiObject(dc->handle);
}

DeviceContext* dcOrError(HDC h) {
    DeviceContext* dc = dcOf(h);
    if (!dc) setError(ERROR_INVALID_HANDLE);
    return dc;
}

// Combining needs a left operand, so a DC without a clip first gets one covering its whole
// surface. On a 100 × 100 surface, excluding a rectangle thus leaves the rest of the 100 × 100,
// not nothing.
gdi::Region& programClip(DeviceContext* dc) {
    if (!dc->st.clip) dc->st.clip = gdi::Region(gdi::Rect{0, 0, dc->surface.width, dc->surface.height});
    return *dc->st.clip;
}

}  // namespace

// Counts the four handles a state refers to. The clip is left out because the state holds its own
// copy of the region, not a handle.
void holdState(const DcState& st, int delta) {
    hold(st.pen, delta);
    hold(st.brush, delta);
    hold(st.bitmap, delta);
    hold(st.text.font, delta);
}

// Keeps the handle and the surface in step, and nothing more: the selection counts and
// selectedInto are the caller's work. A handle that is no bitmap leaves an empty surface.
void attachBitmap(DeviceContext* dc, HBITMAP h) {
    Bitmap* b = bitmapOf(h);
    dc->st.bitmap = h;
    dc->surface = b ? b->surface : Surface{};
}

DeviceContext* dcOf(HDC h) { return gdiObjectAs<DeviceContext>(h); }
TextAttrs& textAttrs(DeviceContext* dc) { return dc->st.text; }
POINT& currentPosition(DeviceContext* dc) { return dc->st.position; }

// The program's clip is kept apart from the window's visible region and can only narrow it. If the
// visible part spans x 0 to 100 and the clip 50 to 200, drawing is limited to 50 to 100, even if
// the clip was grown with RGN_OR.
gdi::Region DeviceContext::clipRegion() const {
    gdi::Region r(gdi::Rect{0, 0, surface.width, surface.height});
    if (window) r.intersect(visible);
    if (st.clip) r.intersect(*st.clip);
    return r;
}

// Returns null without setting an error when the window has no pixels to give; GetDC sets one if
// the handle is no window. The optional clip narrows the visible region, so SelectClipRgn cannot
// undo it.
HDC openWindowDC(HWND h, const gdi::Region* clip) {
    WindowPixels px;
    if (!windowPixels(h, px)) return nullptr;
    DeviceContext* dc = newDc();
    dc->window = h;
    dc->surface = surfaceOf(px);
    dc->visible = gdi::Region(gdi::Rect{0, 0, px.width, px.height});
    if (clip) dc->visible.intersect(*clip);
    holdState(dc->st, +1);
    return dc->handle;
}

// The changed area must be reported before dropDc, which destroys the DC that records it. Nothing
// is reported if nothing was drawn.
void closeWindowDC(HDC h) {
    DeviceContext* dc = dcOf(h);
    if (!dc) return;
    if (dc->window && !dc->changed.empty()) windowPixelsChanged(dc->window, dc->changed);
    dropDc(dc);
}

}  // namespace rt

using namespace rt;

extern "C" {

HDC WINAPI GetDC(HWND h) {
    HDC dc = openWindowDC(h, nullptr);
    if (!dc && !IsWindow(h)) setError(ERROR_INVALID_WINDOW_HANDLE);
    return dc;
}

// Windows CE draws no non-client area through GDI: the window DC is the
// client area's.
HDC WINAPI GetWindowDC(HWND h) { return GetDC(h); }

// The window argument is ignored, as the DC knows its own window. A memory DC is refused with 0
// and stays alive; DeleteDC ends it.
int WINAPI ReleaseDC(HWND, HDC hdc) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc || !dc->window) return 0;
    closeWindowDC(hdc);
    return 1;
}

// The given DC is only checked, and null is accepted; none of its state is copied.
HDC WINAPI CreateCompatibleDC(HDC hdc) {
    if (hdc && !dcOf(hdc)) {
        setError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    DeviceContext* dc = newDc();
    dc->memory = true;
    // The bitmap must be attached before holdState, or its hold would be missing when dropDc
    // releases it.
    attachBitmap(dc, defaultBitmap());
    holdState(dc->st, +1);
    return dc->handle;
}

BOOL WINAPI DeleteDC(HDC hdc) {
    DeviceContext* dc = dcOrError(hdc);
    if (!dc) return FALSE;
    if (dc->window)
        closeWindowDC(hdc);
    else
        dropDc(dc);
    return TRUE;
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
    DeviceContext* dc = dcOrError(hdc);
    GdiObject* o = gdiObject(h);
    if (!dc) return nullptr;
    if (!o) {
        setError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The kind of the object decides which slot is replaced, and the handle it held is returned so
    // that the program can select it back.
    HGDIOBJ old = nullptr;
    switch (o->kind) {
    case GdiKind::Pen: old = dc->st.pen; dc->st.pen = static_cast<HPEN>(h); break;
    case GdiKind::Brush: old = dc->st.brush; dc->st.brush = static_cast<HBRUSH>(h); break;
    case GdiKind::Font:
        old = dc->st.text.font ? static_cast<HGDIOBJ>(dc->st.text.font) : stockObject(SYSTEM_FONT);
        dc->st.text.font = static_cast<HFONT>(h);
        break;
    case GdiKind::Bitmap: {
        auto* b = static_cast<Bitmap*>(o);
        // Only a memory DC holds a bitmap, and a bitmap is in one DC at a time.
        if (!dc->memory || (b->selectedInto && b->selectedInto != hdc && !b->stock)) {
            setError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        old = dc->st.bitmap;
        // The old bitmap is released before the new one is claimed. When the same bitmap is
        // selected again, the reverse order would leave it marked as free while still in this DC.
        if (Bitmap* prev = bitmapOf(dc->st.bitmap)) prev->selectedInto = nullptr;
        attachBitmap(dc, static_cast<HBITMAP>(h));
        // A stock bitmap is never tied to a DC, so several memory DCs can hold it at once.
        b->selectedInto = b->stock ? nullptr : hdc;
        break;
    }
    case GdiKind::Region:
        // A region is copied into the clip, not held, so the result is the region's complexity
        // cast to a handle and no count changes.
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(hdc, static_cast<HRGN>(h))));
    case GdiKind::Dc: setError(ERROR_INVALID_PARAMETER); return nullptr;
    }
    // Failures and regions have returned by now, so counts move only for a selection that took
    // place. Selecting the current pen again adds one and takes one, leaving its count as it was.
    hold(h, +1);
    hold(old, -1);
    return old;
}

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
    DeviceContext* dc = dcOrError(hdc);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_PEN: return dc->st.pen;
    case OBJ_BRUSH: return dc->st.brush;
    // A window DC draws on the window's pixels and has no bitmap to give, so the answer is null.
    case OBJ_BITMAP: return dc->memory ? dc->st.bitmap : nullptr;
    case OBJ_FONT: return dc->st.text.font ? static_cast<HGDIOBJ>(dc->st.text.font) : stockObject(SYSTEM_FONT);
    default: setError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

// The copy takes holds of its own, so an object that only a saved state refers to still counts as
// selected. The returned depth is the level that RestoreDC takes.
int WINAPI SaveDC(HDC hdc) {
    DeviceContext* dc = dcOrError(hdc);
    if (!dc) return 0;
    dc->saved.push_back(dc->st);
    holdState(dc->st, +1);
    return static_cast<int>(dc->saved.size());
}

BOOL WINAPI RestoreDC(HDC hdc, int level) {
    DeviceContext* dc = dcOrError(hdc);
    if (!dc) return FALSE;
    int count = static_cast<int>(dc->saved.size());
    // A negative level counts back from the latest save.
    int target = level < 0 ? count + level + 1 : level;
    // With three saves, -1 means level 3 and -3 means level 1; -4 works out as 0 and is refused,
    // as is a level of 0.
    if (target < 1 || target > count) {
        setError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The current bitmap may not be the one being restored, so it is released while the state
    // still names it.
    if (dc->memory) {
        if (Bitmap* b = bitmapOf(dc->st.bitmap)) b->selectedInto = nullptr;
    }
    // The target's holds pass to the current state along with its copy, so they are not counted
    // again. With three saves and a target of 2, the second becomes current, the third is released
    // here and one save remains.
    holdState(dc->st, -1);
    dc->st = dc->saved[static_cast<size_t>(target - 1)];
    for (int i = target; i < count; ++i) holdState(dc->saved[static_cast<size_t>(i)], -1);
    dc->saved.resize(static_cast<size_t>(target - 1));
    if (dc->memory) {
        // The surface is not part of the saved state, so it has to be set again from the restored
        // bitmap.
        attachBitmap(dc, dc->st.bitmap);
        if (Bitmap* b = bitmapOf(dc->st.bitmap)) b->selectedInto = b->stock ? nullptr : hdc;
    }
    return TRUE;
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
    // The DC is only validated: a memory DC gets the same answers as the screen, whatever bitmap
    // it holds.
    if (!dcOrError(hdc)) return 0;
    const auto& d = deviceInfo();
    int w = static_cast<int>(d.screenWidth), h = static_cast<int>(d.screenHeight);
    switch (index) {
    case DRIVERVERSION: return 0x0400;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZSIZE: return w * 254 / 960;  // millimetres at 96 pixels an inch
    case VERTSIZE: return h * 254 / 960;
    case HORZRES: return w;
    case VERTRES: return h;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case CLIPCAPS: return CP_RECTANGLE;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case COLORRES: return 24;
    default: return 0;
    }
}

// ---- origins ---------------------------------------------------------------------------

static BOOL setOrigin(HDC hdc, POINT DcState::*which, int x, int y, LPPOINT old) {
    DeviceContext* dc = dcOrError(hdc);
    if (!dc) return FALSE;
    // The member pointer picks which of the three origins is meant. The old value is handed out
    // before it is overwritten.
    if (old) *old = dc->st.*which;
    dc->st.*which = POINT{x, y};
    return TRUE;
}

static BOOL getOrigin(HDC hdc, POINT DcState::*which, LPPOINT out) {
    DeviceContext* dc = dcOrError(hdc);
    // A null output pointer fails without setting an error; only a bad DC sets one.
    if (!dc || !out) return FALSE;
    *out = dc->st.*which;
    return TRUE;
}

BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) { return setOrigin(hdc, &DcState::viewportOrg, x, y, old); }
BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT out) { return getOrigin(hdc, &DcState::viewportOrg, out); }
BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) { return setOrigin(hdc, &DcState::windowOrg, x, y, old); }
BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT out) { return getOrigin(hdc, &DcState::windowOrg, out); }
BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old) { return setOrigin(hdc, &DcState::brushOrg, x, y, old); }
BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT out) { return getOrigin(hdc, &DcState::brushOrg, out); }

// ---- the clip --------------------------------------------------------------------------

int WINAPI ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode) {
    DeviceContext* dc = dcOrError(hdc);
    if (!dc) return ERROR;
    auto* r = gdiObjectAs<RegionObject>(hrgn);
    if (!hrgn) {
        // Only RGN_COPY takes no region: the clip goes.
        if (mode != RGN_COPY) {
            setError(ERROR_INVALID_PARAMETER);
            return ERROR;
        }
        dc->st.clip.reset();
        // What is reported is the complexity of the area that can really be drawn on, after the
        // surface and the visible region are applied, not that of the program's clip.
        return regionComplexity(dc->clipRegion());
    }
    if (!r || mode < RGN_AND || mode > RGN_COPY) {
        setError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    // The region is in device coordinates; without a clip the DC's whole
    // surface is the other operand.
    if (mode == RGN_COPY) {
        // The region is copied, so the program may change or delete its own afterwards without
        // affecting the DC.
        dc->st.clip = r->region;
    } else {
        gdi::Region& c = programClip(dc);
        switch (mode) {
        case RGN_AND: c.intersect(r->region); break;
        case RGN_OR: c.unite(r->region); break;
        case RGN_XOR: c.exclusiveOr(r->region); break;
        case RGN_DIFF: c.subtract(r->region); break;
        default: break;
        }
    }
    return regionComplexity(dc->clipRegion());
}

int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn) { return ExtSelectClipRgn(hdc, hrgn, RGN_COPY); }

int WINAPI IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
    DeviceContext* dc = dcOrError(hdc);
    if (!dc) return ERROR;
    // The rectangle comes in logical coordinates and is converted first, unlike the region of
    // ExtSelectClipRgn, which is already in device coordinates.
    programClip(dc).intersect(dc->toDevice(RECT{l, t, r, b}));
    return regionComplexity(dc->clipRegion());
}

int WINAPI ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
    DeviceContext* dc = dcOrError(hdc);
    if (!dc) return ERROR;
    programClip(dc).subtract(dc->toDevice(RECT{l, t, r, b}));
    return regionComplexity(dc->clipRegion());
}

int WINAPI GetClipBox(HDC hdc, LPRECT rc) {
    DeviceContext* dc = dcOrError(hdc);
    if (!dc || !rc) return ERROR;
    gdi::Region c = dc->clipRegion();
    // The bounds are in device coordinates. With a viewport origin of 10 and a window origin of 0,
    // dx is -10, so a device left edge of 10 comes back as 0.
    gdi::Rect b = c.bounds();
    // Back to logical coordinates.
    int dx = dc->st.windowOrg.x - dc->st.viewportOrg.x, dy = dc->st.windowOrg.y - dc->st.viewportOrg.y;
    *rc = c.empty() ? RECT{0, 0, 0, 0} : RECT{b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
    return regionComplexity(c);
}

int WINAPI GetClipRgn(HDC hdc, HRGN hrgn) {
    DeviceContext* dc = dcOrError(hdc);
    auto* r = gdiObjectAs<RegionObject>(hrgn);
    if (!dc || !r) {
        setError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // Only the clip the program set is given, not the window's visible region. 0 means there is
    // none and leaves the caller's region untouched; -1 is an error.
    if (!dc->st.clip) return 0;
    r->region = *dc->st.clip;
    return 1;
}

// ---- drawing state ---------------------------------------------------------------------

// A mode of the DC's state within its documented range: the old one, or 0.
static int setMode(HDC hdc, int DcState::*which, int mode, int lowest, int highest) {
    DeviceContext* dc = dcOrError(hdc);
    if (!dc) return 0;
    if (mode < lowest || mode > highest) {
        setError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Both ranges in use start at 1, so a returned 0 can only mean failure, and a refused mode
    // leaves the old one in force.
    return std::exchange(dc->st.*which, mode);
}

static int getMode(HDC hdc, int DcState::*which) {
    DeviceContext* dc = dcOrError(hdc);
    return dc ? dc->st.*which : 0;
}

int WINAPI SetROP2(HDC hdc, int mode) { return setMode(hdc, &DcState::rop2, mode, R2_BLACK, R2_WHITE); }
int WINAPI GetROP2(HDC hdc) { return getMode(hdc, &DcState::rop2); }
int WINAPI SetStretchBltMode(HDC hdc, int mode) {
    return setMode(hdc, &DcState::stretchMode, mode, BLACKONWHITE, HALFTONE);
}
int WINAPI GetStretchBltMode(HDC hdc) { return getMode(hdc, &DcState::stretchMode); }

}  // extern "C"
