// interim_text.cpp: INTERIM, replaced by the text's fonts: the stock font
// as a font object that describes nothing yet.
#include <utility>
#include "gdi_private.h"

namespace rt {

std::unique_ptr<GdiObject> makeStockFont(int) { return std::make_unique<GdiObject>(GdiKind::Font); }

}  // namespace rt

using namespace rt;

// The DC's text colours and background mode, which the blits' monochrome
// conversions use too.
extern "C" {

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF c) {
    DeviceContext* dc = dcOf(hdc);
    return dc ? std::exchange(textAttrs(dc).textColor, c) : CLR_INVALID;
}

COLORREF WINAPI GetTextColor(HDC hdc) {
    DeviceContext* dc = dcOf(hdc);
    return dc ? textAttrs(dc).textColor : CLR_INVALID;
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF c) {
    DeviceContext* dc = dcOf(hdc);
    return dc ? std::exchange(textAttrs(dc).bkColor, c) : CLR_INVALID;
}

COLORREF WINAPI GetBkColor(HDC hdc) {
    DeviceContext* dc = dcOf(hdc);
    return dc ? textAttrs(dc).bkColor : CLR_INVALID;
}

int WINAPI SetBkMode(HDC hdc, int mode) {
    DeviceContext* dc = dcOf(hdc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(textAttrs(dc).bkMode, mode);
}

int WINAPI GetBkMode(HDC hdc) {
    DeviceContext* dc = dcOf(hdc);
    return dc ? textAttrs(dc).bkMode : 0;
}

}  // extern "C"
