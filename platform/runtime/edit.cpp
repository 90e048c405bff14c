// edit.cpp: the EDIT control: typed characters edit its text (the window
// text the screen shows) within its limit and its ES_ styles; the parent
// hears EN_CHANGE, EN_SETFOCUS and EN_KILLFOCUS.
#include "common/casefold.h"
#include "runtime.h"

namespace rt {
namespace {

constexpr size_t kDefaultLimit = 30000;

struct EditState {
    size_t limit = kDefaultLimit;
};

class Edit {
public:
    explicit Edit(LocalWindow* w) : w_(w), s_(controlState<EditState>(w)) {}

    LRESULT onPenDown() {
        SetFocus(w_->hwnd);
        return 0;
    }
    LRESULT onChar(char16_t c) {
        if (readOnly()) return 0;
        std::u16string text = w_->text;
        if (c == 0x08) {
            if (text.empty()) return 0;
            text.pop_back();
        } else if (c >= 0x20) {
            if ((w_->style & ES_NUMBER) && (c < u'0' || c > u'9')) return 0;
            if (text.size() >= s_.limit) return 0;
            if (w_->style & ES_UPPERCASE) c = ce::asciiUpper(c);
            if (w_->style & ES_LOWERCASE) c = ce::asciiLower(c);
            text += c;
        } else if (c == u'\r' && wantsReturn()) {
            text += u"\r\n";
        } else {
            return 0;
        }
        DefWindowProcW(w_->hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        changed();
        return 0;
    }
    LRESULT onSetText(WPARAM wp, LPARAM lp) {
        LRESULT r = DefWindowProcW(w_->hwnd, WM_SETTEXT, wp, lp);
        if (r) changed();
        return r;
    }
    LRESULT onSetFocus() {
        notifyParent(w_, EN_SETFOCUS);
        return 0;
    }
    LRESULT onKillFocus() {
        notifyParent(w_, EN_KILLFOCUS);
        return 0;
    }
    LRESULT onLimitText(WPARAM limit) {
        s_.limit = limit ? static_cast<size_t>(limit) : kDefaultLimit;
        return 0;
    }
    LRESULT onSetReadOnly(bool on) {
        if (on)
            w_->style |= ES_READONLY;
        else
            w_->style &= ~static_cast<uint32_t>(ES_READONLY);
        return TRUE;
    }
    LRESULT onGetDlgCode() const { return DLGC_WANTCHARS | DLGC_HASSETSEL | (wantsReturn() ? DLGC_WANTALLKEYS : 0); }

private:
    void changed() {
        notifyParent(w_, EN_UPDATE);
        if (localWindow(w_->hwnd)) notifyParent(w_, EN_CHANGE);
    }
    bool readOnly() const { return (w_->style & ES_READONLY) != 0; }
    bool wantsReturn() const { return (w_->style & ES_MULTILINE) && (w_->style & ES_WANTRETURN); }

    LocalWindow* w_;
    EditState& s_;
};

LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    LocalWindow* w = localWindow(h);
    if (!w) return 0;
    Edit e(w);
    switch (msg) {
    case WM_LBUTTONDOWN: return e.onPenDown();
    case WM_CHAR: return e.onChar(static_cast<char16_t>(wp));
    case WM_SETTEXT: return e.onSetText(wp, lp);
    case WM_SETFOCUS: return e.onSetFocus();
    case WM_KILLFOCUS: return e.onKillFocus();
    case EM_LIMITTEXT: return e.onLimitText(wp);
    case EM_SETREADONLY: return e.onSetReadOnly(wp != 0);
    case WM_GETDLGCODE: return e.onGetDlgCode();
    default: return DefWindowProcW(h, msg, wp, lp);
    }
}

}  // namespace

void registerEditClass() { registerSystemClass(u"Edit", EditProc); }

}  // namespace rt
