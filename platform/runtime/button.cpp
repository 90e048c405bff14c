// button.cpp: the BUTTON control: push buttons, check boxes, radio buttons
// (automatic or not, two or three states), group boxes and owner-drawn
// buttons. The window procedure unpacks a message and calls one function of
// the button; the state the screen draws (pushed, checked) goes to the
// device. An owner-drawn button has its parent paint it (WM_DRAWITEM): all
// of it on WM_PAINT, again at once when it is pushed or released and when it
// gains or loses the focus.
#include "runtime.h"
#include <algorithm>
#include <vector>

namespace rt {
namespace {

struct ButtonState {
    bool pushed = false;
    bool focused = false;  // between WM_SETFOCUS and WM_KILLFOCUS
    int checked = BST_UNCHECKED;
};

class Button {
public:
    explicit Button(LocalWindow* w) : w_(w), s_(controlState<ButtonState>(w)) {}

    // The pen takes the focus to the button, as a click does in Win32
    // (group boxes too: only their hit test lets taps pass to what they
    // frame). An owner-drawn button's owner draws it as it changes, and may
    // destroy it meanwhile.
    LRESULT onPenDown() {
        HWND h = w_->hwnd;
        SetFocus(h);
        if (localWindow(h)) setPushed(true);
        return 0;
    }
    LRESULT onPenUp() {
        if (!s_.pushed) return 0;
        HWND h = w_->hwnd;
        setPushed(false);
        if (localWindow(h)) click();
        return 0;
    }
    LRESULT onKeyDown(WPARAM key) {
        if (key == VK_SPACE && !groupBox()) click();
        return 0;
    }
    // BM_CLICK: the pen going down on the button and up again.
    LRESULT onClick() {
        HWND h = w_->hwnd;
        onPenDown();
        return localWindow(h) ? onPenUp() : 0;
    }
    LRESULT onGetCheck() const { return s_.checked; }
    // A check beyond the type's states is its last state: push buttons and
    // group boxes keep none, check boxes and radio buttons two, three-state
    // buttons three (BST_INDETERMINATE).
    LRESULT onSetCheck(WPARAM check) {
        setCheck(static_cast<int>(std::min<WPARAM>(check, maxCheck())));
        push();
        return 0;
    }
    LRESULT onGetState() const {
        return s_.checked | (s_.pushed ? BST_PUSHED : 0) | (GetFocus() == w_->hwnd ? BST_FOCUS : 0);
    }
    // BM_SETSTATE: drawn pushed in, or not; nothing is clicked.
    LRESULT onSetState(WPARAM pushed) {
        setPushed(pushed != 0);
        return 0;
    }
    LRESULT onSetFocus() {
        s_.focused = true;
        if (ownerDrawn()) drawNow(ODA_FOCUS);
        return 0;
    }
    // The focus drawn away, then the whole button again.
    LRESULT onKillFocus() {
        s_.focused = false;
        if (ownerDrawn()) {
            HWND h = w_->hwnd;
            drawNow(ODA_FOCUS);
            InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
    }
    // Enabled or disabled: drawn again, whole.
    LRESULT onEnable() {
        if (ownerDrawn()) InvalidateRect(w_->hwnd, nullptr, FALSE);
        return 0;
    }
    LRESULT onPaint() {
        if (!ownerDrawn()) return DefWindowProcW(w_->hwnd, WM_PAINT, 0, 0);
        HWND h = w_->hwnd;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        if (dc) drawItem(dc, ODA_DRAWENTIRE);
        EndPaint(h, &ps);
        return 0;
    }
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
        if (radio(type())) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON;
    }

private:
    UINT type() const { return w_->style & BS_TYPEMASK; }
    bool groupBox() const { return type() == BS_GROUPBOX; }
    bool ownerDrawn() const { return type() == BS_OWNERDRAW; }

    void setPushed(bool pushed) {
        s_.pushed = pushed;
        push();
        if (ownerDrawn()) drawNow(ODA_SELECT);
    }
    // WM_DRAWITEM for the part that changed, drawn through a DC of the
    // button's own while it is shown.
    void drawNow(UINT action) {
        if (!IsWindowVisible(w_->hwnd)) return;
        HWND h = w_->hwnd;
        HDC dc = GetDC(h);
        if (!dc) return;
        drawItem(dc, action);
        ReleaseDC(h, dc);
    }
    void drawItem(HDC dc, UINT action) {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.itemAction = action;
        dis.itemState = (s_.pushed ? ODS_SELECTED : 0) | (s_.focused ? ODS_FOCUS : 0) |
                        (w_->style & WS_DISABLED ? ODS_DISABLED : 0);
        dis.hDC = dc;
        dis.rcItem = clientRect(w_->hwnd);
        rt::drawItem(w_, dis);
    }
    static bool radio(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
    WPARAM maxCheck() const {
        switch (type()) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return BST_CHECKED;
        case BS_3STATE:
        case BS_AUTO3STATE: return BST_INDETERMINATE;
        default: return BST_UNCHECKED;
        }
    }

    // An automatic radio button checked by a click unchecks the other
    // automatic radio buttons of its group: its siblings from the last one
    // at or before it with WS_GROUP up to the next one with WS_GROUP. They
    // are this process's own windows, walked here in creation order, which
    // is the device's order of siblings (GW_HWNDNEXT) unless the program
    // restacked them with SetWindowPos: the runtime does not follow that.
    void uncheckGroup() {
        std::vector<HWND> siblings = localChildren(w_->parent);
        auto first = std::find(siblings.begin(), siblings.end(), w_->hwnd);
        if (first == siblings.end()) return;
        while (first != siblings.begin() && !(localWindow(*first)->style & WS_GROUP)) --first;
        for (auto it = first; it != siblings.end(); ++it) {
            LocalWindow* lw = localWindow(*it);  // a procedure called below may have destroyed it
            if (!lw) continue;
            if (it != first && (lw->style & WS_GROUP)) break;
            if (lw != w_ && isButton(lw) && (lw->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                SendMessageW(lw->hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }

    // An automatic check box or radio button changes its own check; then the
    // parent hears BN_CLICKED.
    void click() {
        if (type() == BS_AUTOCHECKBOX) s_.checked = s_.checked == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        if (type() == BS_AUTO3STATE) s_.checked = (s_.checked + 1) % 3;
        if (type() == BS_AUTORADIOBUTTON) {
            uncheckGroup();
            setCheck(BST_CHECKED);
        }
        push();
        notifyParent(w_, BN_CLICKED);
    }
    // A radio button is a tab stop while it is checked, so that Tab into its
    // group lands on the checked one.
    void setCheck(int checked) {
        s_.checked = checked;
        if (!radio(type())) return;
        uint32_t style = checked ? w_->style | WS_TABSTOP : w_->style & ~static_cast<uint32_t>(WS_TABSTOP);
        if (style != w_->style) SetWindowLongW(w_->hwnd, GWL_STYLE, static_cast<LONG>(style));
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
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return b.onPenDown();  // a second quick tap presses again
    case WM_LBUTTONUP: return b.onPenUp();
    case WM_KEYDOWN: return b.onKeyDown(wp);
    case BM_CLICK: return b.onClick();
    case BM_GETCHECK: return b.onGetCheck();
    case BM_SETCHECK: return b.onSetCheck(wp);
    case BM_GETSTATE: return b.onGetState();
    case BM_SETSTATE: return b.onSetState(wp);
    case BM_SETSTYLE: return b.onSetStyle(wp);
    case WM_GETDLGCODE: return b.onGetDlgCode();
    case WM_SETFOCUS: return b.onSetFocus();
    case WM_KILLFOCUS: return b.onKillFocus();
    case WM_ENABLE: return b.onEnable();
    case WM_PAINT: return b.onPaint();
    default: return DefWindowProcW(h, msg, wp, lp);
    }
}

}  // namespace

bool isButton(const LocalWindow* w) { return w && w->cls && w->cls->name == u"Button"; }

void registerButtonClass() { registerSystemClass(u"Button", ButtonProc, CS_DBLCLKS); }

}  // namespace rt
