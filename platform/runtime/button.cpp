// button.cpp: the BUTTON control: push buttons, check boxes, radio buttons
// (automatic or not, two or three states) and group boxes. The window
// procedure unpacks a message and calls one function of the button; the
// state the screen draws (pushed, checked) goes to the device.
#include "runtime.h"

namespace rt {
namespace {

struct ButtonState {
    bool pushed = false;
    int checked = BST_UNCHECKED;
};

class Button {
public:
    explicit Button(LocalWindow* w) : w_(w), s_(controlState<ButtonState>(w)) {}

    LRESULT onPenDown() {
        if (groupBox()) return 0;
        s_.pushed = true;
        push();
        return 0;
    }
    LRESULT onPenUp() {
        if (!s_.pushed) return 0;
        s_.pushed = false;
        click();
        return 0;
    }
    LRESULT onKeyDown(WPARAM key) {
        if (key == VK_SPACE && !groupBox()) click();
        return 0;
    }
    LRESULT onClick() {
        if (!groupBox()) click();
        return 0;
    }
    LRESULT onGetCheck() const { return s_.checked; }
    LRESULT onSetCheck(WPARAM check) {
        s_.checked = static_cast<int>(check);
        push();
        return 0;
    }
    LRESULT onGetState() const { return s_.checked | (s_.pushed ? BST_PUSHED : 0); }
    // BM_SETSTYLE: another button type (the dialog manager moves the default
    // between push buttons this way).
    LRESULT onSetStyle(WPARAM style) {
        LONG now = static_cast<LONG>((w_->style & ~static_cast<uint32_t>(BS_TYPEMASK)) | (style & BS_TYPEMASK));
        SetWindowLongW(w_->hwnd, GWL_STYLE, now);
        return 0;
    }
    LRESULT onGetDlgCode() const {
        if (groupBox()) return DLGC_STATIC;
        if (type() == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type() == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        return DLGC_BUTTON;
    }

private:
    UINT type() const { return w_->style & BS_TYPEMASK; }
    bool groupBox() const { return type() == BS_GROUPBOX; }

    // An automatic check box or radio button changes its own check; then the
    // parent hears BN_CLICKED.
    void click() {
        if (type() == BS_AUTOCHECKBOX) s_.checked = s_.checked == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        if (type() == BS_AUTO3STATE) s_.checked = (s_.checked + 1) % 3;
        if (type() == BS_AUTORADIOBUTTON) s_.checked = BST_CHECKED;
        push();
        notifyParent(w_, BN_CLICKED);
    }
    void push() { setControlState(w_->hwnd, {proto::ButtonState{s_.pushed, s_.checked}}); }

    LocalWindow* w_;
    ButtonState& s_;
};

LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    LocalWindow* w = localWindow(h);
    if (!w) return 0;
    Button b(w);
    switch (msg) {
    case WM_LBUTTONDOWN: return b.onPenDown();
    case WM_LBUTTONUP: return b.onPenUp();
    case WM_KEYDOWN: return b.onKeyDown(wp);
    case BM_CLICK: return b.onClick();
    case BM_GETCHECK: return b.onGetCheck();
    case BM_SETCHECK: return b.onSetCheck(wp);
    case BM_GETSTATE: return b.onGetState();
    case BM_SETSTYLE: return b.onSetStyle(wp);
    case WM_GETDLGCODE: return b.onGetDlgCode();
    default: return DefWindowProcW(h, msg, wp, lp);
    }
}

}  // namespace

void registerButtonClass() { registerSystemClass(u"Button", ButtonProc, CS_DBLCLKS); }

}  // namespace rt
