// static.cpp: the STATIC control: text, frames and rectangles (drawn by the
// page from the window's style and text) and icons, whose picture goes to
// the device; with SS_NOTIFY a tap tells the parent STN_CLICKED.
#include "runtime.h"

namespace rt {
namespace {

struct StaticState {
    HICON icon = nullptr;
};

class Static {
public:
    explicit Static(LocalWindow* w) : w_(w), s_(controlState<StaticState>(w)) {}

    // An icon static names its icon resource in its text: "#102" or a name.
    LRESULT onCreate(const CREATESTRUCTW* cs) {
        if (!isIcon() || !cs || !cs->lpszName || !cs->lpszName[0]) return 0;
        if (HICON icon = loadNamedIcon(cs->lpszName)) setIcon(icon);
        return 0;
    }
    LRESULT onSetIcon(HICON icon) {
        HICON old = s_.icon;
        setIcon(icon);
        return reinterpret_cast<LRESULT>(old);
    }
    LRESULT onGetIcon() const { return reinterpret_cast<LRESULT>(s_.icon); }
    LRESULT onPenUp() {
        if (w_->style & SS_NOTIFY) notifyParent(w_, STN_CLICKED);
        return 0;
    }

private:
    bool isIcon() const { return (w_->style & SS_TYPEMASK) == SS_ICON; }

    HICON loadNamedIcon(LPCWSTR name) const {
        if (name[0] != u'#' || !name[1]) return LoadIconW(w_->instance, name);
        unsigned v = 0;
        for (char16_t c : fromW(name + 1)) v = v * 10 + unsigned(c - u'0');
        return LoadIconW(w_->instance, MAKEINTRESOURCEW(v));
    }

    // The icon's 32-pixel picture goes to the screen; an icon static takes
    // the picture's size unless it centres the image.
    void setIcon(HICON icon) {
        s_.icon = icon;
        Icon* ic = iconOf(icon);
        const ce::IconImage* img = ic ? iconImageForSize(*ic, 32) : nullptr;
        proto::StaticIconState state;
        if (img) state = {true, uint32_t(img->width), uint32_t(img->height), img->rgba};
        setControlState(w_->hwnd, {state});
        if (img && isIcon() && !(w_->style & SS_CENTERIMAGE))
            SetWindowPos(w_->hwnd, nullptr, 0, 0, img->width, img->height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    LocalWindow* w_;
    StaticState& s_;
};

LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    LocalWindow* w = localWindow(h);
    if (!w) return 0;
    Static s(w);
    switch (msg) {
    case WM_CREATE: return s.onCreate(reinterpret_cast<const CREATESTRUCTW*>(lp));
    case STM_SETICON: return s.onSetIcon(reinterpret_cast<HICON>(wp));
    case STM_SETIMAGE: return s.onSetIcon(reinterpret_cast<HICON>(lp));
    case STM_GETICON:
    case STM_GETIMAGE: return s.onGetIcon();
    case WM_LBUTTONUP: return s.onPenUp();
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: return DefWindowProcW(h, msg, wp, lp);
    }
}

}  // namespace

void registerStaticClass() { registerSystemClass(u"Static", StaticProc); }

}  // namespace rt
