// gdi_private.h: what the runtime's drawing files share: GDI objects, device
// contexts, and the pixels of the windows they draw into. Each window that
// paints has a surface of its own, its client area's size, that the device
// shows beneath the controls the page draws; a window's DC draws into its
// own surface only (children have theirs).
#pragma once
#include <windows.h>
#include <cstdint>
#include <memory>
#include "gdi/region.h"

namespace rt {

// ---- GDI objects -----------------------------------------------------------

enum class GdiKind { Pen, Brush, Bitmap, Region, Font, Dc };

struct GdiObject {
    explicit GdiObject(GdiKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    // GetObjectW: the object's description (LOGPEN, LOGBRUSH, BITMAP or
    // DIBSECTION, LOGFONTW) copied into `out` of `cb` bytes; answers the bytes
    // written, or the size needed when `out` is null; 0 when it has none.
    virtual int describe(int cb, void* out) const {
        (void)cb;
        (void)out;
        return 0;
    }
    const GdiKind kind;
    bool stock = false;  // GetStockObject's: never deleted
    int selected = 0;    // the DCs that hold it selected
};

// A handle for the object (never a pointer: a stale or forged handle is not
// found); the table owns the object until DeleteObject.
HGDIOBJ addGdiObject(std::unique_ptr<GdiObject> object);
GdiObject* gdiObject(HGDIOBJ h);
template <class T>
T* gdiObjectAs(HGDIOBJ h) {
    return dynamic_cast<T*>(gdiObject(h));
}
// The stock font GetStockObject(index) answers (SYSTEM_FONT); null for an
// index that is no font.
std::unique_ptr<GdiObject> makeStockFont(int index);

// GetStockObject's font (SYSTEM_FONT), made by the text's files; null when
// there is none.
std::unique_ptr<GdiObject> makeStockFont(int index);

// ---- device contexts ---------------------------------------------------------

struct DeviceContext;
DeviceContext* dcOf(HDC h);

// The text drawing state of a DC (SelectObject of a font, SetTextColor,
// SetBkColor, SetBkMode, SetTextAlign).
struct TextAttrs {
    HFONT font = nullptr;  // null: the system font
    COLORREF textColor = 0x000000;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = 2;  // OPAQUE
    UINT align = 0;  // TA_LEFT | TA_TOP
};
TextAttrs& textAttrs(DeviceContext* dc);
// MoveToEx's current position, in logical coordinates.
POINT& currentPosition(DeviceContext* dc);

// Drawing in a DC's logical coordinates, its origin and clipping applied;
// what a window DC changes reaches the device when the DC is released.
void dcFillRect(DeviceContext* dc, const RECT& r, COLORREF color);
// Blends `color` into the DC by a coverage mask (0: untouched, 255: color),
// the mask's top left at (x, y): glyphs are drawn this way.
void dcBlendMask(DeviceContext* dc, int x, int y, const uint8_t* coverage, int width, int height, int stride,
                 COLORREF color);

// A DC that draws into a window's surface in client coordinates, clipped to
// `clip` (client coordinates; null: the whole client area); GetDC and
// BeginPaint hand these out. Closing it reports what it drew.
HDC openWindowDC(HWND h, const gdi::Region* clip);
void closeWindowDC(HDC dc);

// ---- window surfaces -----------------------------------------------------------

// A window's pixels: 32 bits each, 0x00RRGGBB in the machine's byte order
// (a top-down 32-bit DIB's layout), `stride` bytes a row.
struct WindowPixels {
    uint32_t* bits = nullptr;
    int width = 0, height = 0;
    size_t stride = 0;
};
// The surface of a window of this process, made or resized to its client
// area on first use after a change; false (the last error set) when the
// window has none and cannot have one (over the program's budget).
bool windowPixels(HWND h, WindowPixels& out);
// These pixels (client coordinates) of the window's surface have changed.
void windowPixelsChanged(HWND h, const gdi::Region& changed);
// The window is gone: its surface is freed.
void dropWindowPixels(HWND h);

}  // namespace rt
