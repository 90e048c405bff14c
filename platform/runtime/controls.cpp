// controls.cpp: the STATIC and BUTTON controls. Each window procedure
// unpacks a message and calls one handler; the state the screen draws
// (pushed, checked, the icon) goes to the device as JSON.
#include "common/casefold.h"
#include "runtime.h"

namespace rt {
namespace {

struct ButtonState {
    bool pushed = false;
    int checked = BST_UNCHECKED;
};

struct StaticState {
    HICON icon = nullptr;
};

template <class T>
T& controlData(LocalWindow* w) {
    if (!w->control) w->control = std::make_shared<T>();
    return *static_cast<T*>(w->control.get());
}

void notifyParent(LocalWindow* w, WORD code) {
    if (w->parent) SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(w->id, code), reinterpret_cast<LPARAM>(w->hwnd));
}

// ---- BUTTON ---------------------------------------------------------------

void pushButtonState(LocalWindow* w, const ButtonState& s) {
    setControlState(w->hwnd, std::string("{\"pushed\":") + (s.pushed ? "true" : "false") +
                                 ",\"checked\":" + std::to_string(s.checked) + "}");
}

void onButtonClick(LocalWindow* w) {
    auto& s = controlData<ButtonState>(w);
    UINT type = w->style & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX) s.checked = s.checked == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    if (type == BS_AUTO3STATE) s.checked = (s.checked + 1) % 3;
    if (type == BS_AUTORADIOBUTTON) s.checked = BST_CHECKED;
    pushButtonState(w, s);
    notifyParent(w, BN_CLICKED);
}

LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    LocalWindow* w = localWindow(h);
    if (!w) return 0;
    UINT type = w->style & BS_TYPEMASK;
    switch (msg) {
        case WM_LBUTTONDOWN: {
            if (type == BS_GROUPBOX) return 0;
            auto& s = controlData<ButtonState>(w);
            s.pushed = true;
            pushButtonState(w, s);
            return 0;
        }
        case WM_LBUTTONUP: {
            auto& s = controlData<ButtonState>(w);
            if (!s.pushed) return 0;
            s.pushed = false;
            onButtonClick(w);
            return 0;
        }
        case WM_KEYDOWN:
            if (wp == VK_SPACE && type != BS_GROUPBOX) onButtonClick(w);
            return 0;
        case BM_CLICK:
            if (type != BS_GROUPBOX) onButtonClick(w);
            return 0;
        case BM_GETCHECK:
            return controlData<ButtonState>(w).checked;
        case BM_SETCHECK: {
            auto& s = controlData<ButtonState>(w);
            s.checked = static_cast<int>(wp);
            pushButtonState(w, s);
            return 0;
        }
        case BM_GETSTATE: {
            auto& s = controlData<ButtonState>(w);
            return s.checked | (s.pushed ? BST_PUSHED : 0);
        }
        case WM_GETDLGCODE:
            if (type == BS_GROUPBOX) return DLGC_STATIC;
            if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            return DLGC_BUTTON;
        default:
            return DefWindowProcW(h, msg, wp, lp);
    }
}

// ---- STATIC ---------------------------------------------------------------

void setStaticIcon(LocalWindow* w, HICON icon) {
    auto& s = controlData<StaticState>(w);
    s.icon = icon;
    Icon* ic = iconOf(icon);
    const ce::IconImage* img = ic ? iconImageForSize(*ic, 32) : nullptr;
    setControlState(w->hwnd, img ? "{\"icon\":" + iconJson(*img) + "}" : "{\"icon\":null}");
    // An icon static takes the icon's size unless it centres the image.
    if (img && (w->style & SS_TYPEMASK) == SS_ICON && !(w->style & SS_CENTERIMAGE))
        SetWindowPos(w->hwnd, nullptr, 0, 0, img->width, img->height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    LocalWindow* w = localWindow(h);
    if (!w) return 0;
    switch (msg) {
        case WM_CREATE: {
            auto cs = reinterpret_cast<CREATESTRUCTW*>(lp);
            // An icon static names its icon resource in the text: "#102" or a name.
            if ((w->style & SS_TYPEMASK) == SS_ICON && cs && cs->lpszName && cs->lpszName[0]) {
                LPCWSTR name = cs->lpszName;
                std::u16string digits;
                if (name[0] == u'#') digits = fromW(name + 1);
                HICON icon = nullptr;
                if (!digits.empty()) {
                    unsigned v = 0;
                    for (char16_t c : digits) v = v * 10 + unsigned(c - u'0');
                    icon = LoadIconW(w->instance, MAKEINTRESOURCEW(v));
                } else {
                    icon = LoadIconW(w->instance, name);
                }
                if (icon) setStaticIcon(w, icon);
            }
            return 0;
        }
        case STM_SETICON:
        case STM_SETIMAGE: {
            HICON old = controlData<StaticState>(w).icon;
            setStaticIcon(w, reinterpret_cast<HICON>(msg == STM_SETICON ? wp : lp));
            return reinterpret_cast<LRESULT>(old);
        }
        case STM_GETICON:
        case STM_GETIMAGE:
            return reinterpret_cast<LRESULT>(controlData<StaticState>(w).icon);
        case WM_LBUTTONUP:
            if (w->style & SS_NOTIFY) notifyParent(w, STN_CLICKED);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        default:
            return DefWindowProcW(h, msg, wp, lp);
    }
}

// ---- EDIT -----------------------------------------------------------------

struct EditState {
    size_t limit = 30000;
};

void setEditText(LocalWindow* w, const std::u16string& text) {
    DefWindowProcW(w->hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    notifyParent(w, EN_CHANGE);
}

void onEditChar(LocalWindow* w, char16_t c) {
    if (w->style & ES_READONLY) return;
    std::u16string text = w->text;
    if (c == 0x08) {
        if (text.empty()) return;
        text.pop_back();
    } else if (c >= 0x20) {
        if ((w->style & ES_NUMBER) && (c < u'0' || c > u'9')) return;
        if (text.size() >= controlData<EditState>(w).limit) return;
        if (w->style & ES_UPPERCASE) c = ce::asciiUpper(c);
        if (w->style & ES_LOWERCASE) c = ce::asciiLower(c);
        text += c;
    } else if (c == u'\r' && (w->style & ES_MULTILINE) && (w->style & ES_WANTRETURN)) {
        text += u"\r\n";
    } else {
        return;
    }
    setEditText(w, text);
}

LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    LocalWindow* w = localWindow(h);
    if (!w) return 0;
    switch (msg) {
        case WM_LBUTTONDOWN:
            SetFocus(h);
            return 0;
        case WM_CHAR:
            onEditChar(w, static_cast<char16_t>(wp));
            return 0;
        case WM_SETFOCUS:
            notifyParent(w, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            notifyParent(w, EN_KILLFOCUS);
            return 0;
        case EM_LIMITTEXT:
            controlData<EditState>(w).limit = wp ? static_cast<size_t>(wp) : 30000;
            return 0;
        case EM_SETREADONLY:
            if (wp) w->style |= ES_READONLY;
            else w->style &= ~static_cast<uint32_t>(ES_READONLY);
            return TRUE;
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_HASSETSEL |
                   (((w->style & ES_MULTILINE) && (w->style & ES_WANTRETURN)) ? DLGC_WANTALLKEYS : 0);
        default:
            return DefWindowProcW(h, msg, wp, lp);
    }
}

}  // namespace

LRESULT CALLBACK DialogWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

void registerMenuClass();
void registerListViewClass();
void registerTreeViewClass();

void registerBuiltinClasses() {
    registerMenuClass();
    registerListViewClass();
    registerTreeViewClass();
    registerSystemClass(u"BUTTON", ButtonProc, CS_DBLCLKS);
    registerSystemClass(u"STATIC", StaticProc);
    registerSystemClass(u"EDIT", EditProc);
    registerSystemClass(u"Dialog", DialogWndProc, 0, 12);
}

}  // namespace rt
