// combobox.cpp: the combo box ("ComboBox"): a field with a button that drops
// down a list, CBS_DROPDOWN (the field is an edit control, id 1001, the
// person may type) or CBS_DROPDOWNLIST (the field shows the selected
// item). Windows CE has no CBS_SIMPLE; it is taken as CBS_DROPDOWN. The
// list is a popup window of the calling thread ("ComboLBox", a list box
// made with the combo box and shown over every other window while it is
// down) that holds the pen: a tap on an item chooses it, a tap anywhere
// else closes the list. The height the combo box is made with is its
// height with the list down; the window itself is as high as its field.
// The CB_ messages are the list box's LB_ ones; the parent hears CBN_*.
// An owner-drawn drop-down list (CBS_OWNERDRAWFIXED) has its parent draw
// the field (WM_DRAWITEM, ODS_COMBOBOXEDIT) as its list's rows are drawn.
#include <algorithm>
#include "runtime.h"

namespace rt {
namespace {

constexpr int kEditId = 1001;
constexpr int kFieldHeight = ce::metrics::kRowHeight + 6;  // one row and the field's frame
constexpr int kButtonWidth = ce::metrics::kScrollBarWidth;

struct ComboData {
    HWND list = nullptr;
    HWND edit = nullptr;
    WNDPROC editProc = nullptr;  // the edit control's own procedure, under the combo box's
    bool dropped = false;
    bool focused = false;
    bool extendedUI = false;
    bool quietEdit = false;  // the combo box sets the field's text: no CBN_EDIT*
    bool sizing = false;
    int droppedHeight = 0;  // the whole height with the list down
    int droppedWidth = 0;
};

LRESULT CALLBACK ComboEditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

class ComboBox {
public:
    explicit ComboBox(LocalWindow* w) : w_(w), s_(controlState<ComboData>(w)) {}

    LRESULT onCreate(const CREATESTRUCTW* cs) {
        s_.droppedHeight = cs ? cs->cy : kFieldHeight;
        s_.droppedWidth = cs ? cs->cx : 0;
        DWORD listStyle = WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | (w_->style & CBS_SORT ? LBS_SORT : 0) |
                          (w_->style & CBS_OWNERDRAWFIXED ? LBS_OWNERDRAWFIXED : 0) |
                          (w_->style & CBS_HASSTRINGS ? LBS_HASSTRINGS : 0) | LBS_NOINTEGRALHEIGHT;
        HWND self = w_->hwnd;
        if (w_->style & CBS_OWNERDRAWFIXED) {
            measureItem(w_, ODT_COMBOBOX, UINT(-1), s_.droppedWidth, kFieldHeight - 6);  // the field's height stays
            if (!localWindow(self)) return -1;
        }
        s_.list = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"ComboLBox", u"", listStyle, 0, 0,
                                  std::max(1, s_.droppedWidth), std::max(kFieldHeight, listHeight()), self, nullptr,
                                  w_->instance, self);
        if (!s_.list || !localWindow(self)) return -1;
        if (hasEdit()) {
            DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | (w_->style & CBS_UPPERCASE ? ES_UPPERCASE : 0) |
                              (w_->style & CBS_LOWERCASE ? ES_LOWERCASE : 0);
            s_.edit = CreateWindowExW(0, u"Edit", u"", editStyle, 0, 0, editWidth(), kFieldHeight, self,
                                      reinterpret_cast<HMENU>(static_cast<intptr_t>(kEditId)), w_->instance, nullptr);
            if (!s_.edit || !localWindow(self)) return -1;
            s_.editProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(s_.edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ComboEditProc)));
        }
        push();
        return 0;
    }
    LRESULT onDestroy() {
        if (s_.dropped) ReleaseCapture();
        if (s_.list && localWindow(s_.list)) DestroyWindow(s_.list);
        s_.list = nullptr;
        return 0;
    }
    // A new height is the height with the list down; the window keeps its
    // field's.
    LRESULT onSize(int width, int height) {
        if (s_.sizing) return 0;
        if (height != kFieldHeight) {
            s_.droppedHeight = height;
            s_.sizing = true;
            SetWindowPos(w_->hwnd, nullptr, 0, 0, width, kFieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            if (!localWindow(w_->hwnd)) return 0;
            s_.sizing = false;
        }
        if (s_.edit) MoveWindow(s_.edit, 0, 0, editWidth(), kFieldHeight, TRUE);
        push();
        return 0;
    }

    // ---- the list's messages --------------------------------------------
    // The CB_ message that is the list's LB_ one.
    LRESULT toList(UINT msg, WPARAM wp, LPARAM lp) { return s_.list ? SendMessageW(s_.list, msg, wp, lp) : CB_ERR; }
    LRESULT onResetContent() {
        toList(LB_RESETCONTENT, 0, 0);
        showSelection();
        return TRUE;
    }
    // The field keeps what it shows; a drop-down list's shows the selection.
    LRESULT onDeleteString(WPARAM index) {
        LRESULT r = toList(LB_DELETESTRING, index, 0);
        if (r != CB_ERR && !s_.edit) showSelection();
        return r;
    }
    // Selects without notifying; the field shows the item (or nothing for -1).
    LRESULT onSetCurSel(WPARAM index) {
        LRESULT r = toList(LB_SETCURSEL, index, 0);
        if (r != CB_ERR) toList(LB_SETTOPINDEX, index, 0);
        showSelection();
        return r;
    }
    LRESULT onSelectString(WPARAM start, LPARAM text) {
        LRESULT r = toList(LB_SELECTSTRING, start, text);
        if (r != CB_ERR) showSelection();
        return r;
    }
    // -1 asks for the field's height.
    LRESULT onGetItemHeight(WPARAM index) const {
        if (static_cast<int>(index) == -1) return kFieldHeight - 6;
        return s_.list ? SendMessageW(s_.list, LB_GETITEMHEIGHT, 0, 0) : CB_ERR;
    }
    // Only an owner-drawn combo box's rows take a height; the field's
    // follows its font.
    LRESULT onSetItemHeight(WPARAM index, LPARAM height) {
        if (static_cast<int>(index) == -1 || !(w_->style & CBS_OWNERDRAWFIXED)) return CB_ERR;
        return toList(LB_SETITEMHEIGHT, 0, height);
    }
    LRESULT onGetEditSel(LPARAM lp, WPARAM wp) {
        if (!s_.edit) return CB_ERR;
        return SendMessageW(s_.edit, EM_GETSEL, wp, lp);
    }
    LRESULT onSetEditSel(LPARAM lp) {
        if (!s_.edit) return CB_ERR;
        SendMessageW(s_.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lp))),
                     static_cast<LPARAM>(static_cast<short>(HIWORD(lp))));
        return TRUE;
    }
    LRESULT onLimitText(WPARAM limit) { return s_.edit ? SendMessageW(s_.edit, EM_LIMITTEXT, limit, 0) : TRUE; }
    LRESULT onGetDroppedRect(RECT* r) const {
        if (!r) return CB_ERR;
        GetWindowRect(w_->hwnd, r);
        r->right = r->left + std::max<int>(r->right - r->left, s_.droppedWidth);
        r->bottom = r->top + std::max(kFieldHeight, s_.droppedHeight);
        return TRUE;
    }
    LRESULT onSetExtendedUI(bool on) {
        s_.extendedUI = on;
        return CB_OKAY;
    }
    // The list is never narrower than the combo box.
    LRESULT onSetDroppedWidth(int width) {
        if (width < 0) return CB_ERR;
        s_.droppedWidth = width;
        return onGetDroppedWidth();
    }
    LRESULT onGetDroppedWidth() const {
        RECT wr{};
        GetWindowRect(w_->hwnd, &wr);
        return std::max<int>(s_.droppedWidth, wr.right - wr.left);
    }

    // ---- text -----------------------------------------------------------
    // With a field to type in, the field's text (no CBN_EDIT* for it); a
    // drop-down list shows only its selection and refuses a text.
    LRESULT onSetText(WPARAM wp, LPARAM lp) {
        if (!s_.edit) return CB_ERR;
        s_.quietEdit = true;
        LRESULT r = SendMessageW(s_.edit, WM_SETTEXT, wp, lp);
        if (localWindow(w_->hwnd)) s_.quietEdit = false;
        return r;
    }
    LRESULT onGetText(WPARAM max, LPARAM buf) {
        if (s_.edit) return SendMessageW(s_.edit, WM_GETTEXT, max, buf);
        std::u16string t = selectedText();
        if (!buf || !max) return 0;
        return static_cast<LRESULT>(copyText(t, reinterpret_cast<LPWSTR>(buf), static_cast<int>(max)));
    }
    // A drop-down list's: the selected item's length as its list answers it.
    LRESULT onGetTextLength() {
        if (s_.edit) return SendMessageW(s_.edit, WM_GETTEXTLENGTH, 0, 0);
        LRESULT sel = toList(LB_GETCURSEL, 0, 0);
        return sel == CB_ERR ? 0 : std::max<LRESULT>(0, toList(LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0));
    }

    // ---- dropping down and closing --------------------------------------
    LRESULT onShowDropDown(bool down) {
        if (down && !s_.dropped)
            dropDown();
        else if (!down && s_.dropped)
            rollUp(false);
        return TRUE;
    }
    void dropDown() {
        HWND self = w_->hwnd;
        notifyParent(w_, CBN_DROPDOWN);
        if (!localWindow(self) || !s_.list) return;
        if (s_.edit) {
            // The field's text chooses the item shown selected.
            std::u16string text = editText();
            LRESULT i = text.empty()
                            ? CB_ERR
                            : toList(LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
            toList(LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        }
        LRESULT sel = toList(LB_GETCURSEL, 0, 0);
        toList(LB_SETTOPINDEX, sel == CB_ERR ? 0 : static_cast<WPARAM>(sel), 0);
        if (sel != CB_ERR) toList(LB_SETCARETINDEX, static_cast<WPARAM>(sel), 0);
        RECT wr{};
        GetWindowRect(self, &wr);
        int width = std::max<int>(wr.right - wr.left, s_.droppedWidth);
        int height = listHeight();
        int screenH = static_cast<int>(deviceInfo().screenHeight);
        int y = wr.bottom;
        if (y + height > screenH && wr.top - height >= 0) y = wr.top - height;  // above, where below has no room
        if (!localWindow(self)) return;
        // Dropped, and the list holds the pen, before it shows: whoever sees
        // the list sees the box dropped, and keys reach the list at once.
        s_.dropped = true;
        push();
        SetCapture(s_.list);
        SetWindowPos(s_.list, HWND_TOPMOST, wr.left, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    // CBN_SELENDOK or CBN_SELENDCANCEL, the list hidden, then CBN_CLOSEUP.
    void rollUp(bool ok) {
        HWND self = w_->hwnd;
        notifyParent(w_, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
        if (!localWindow(self) || !s_.dropped) return;
        s_.dropped = false;
        ReleaseCapture();
        if (s_.list) ShowWindow(s_.list, SW_HIDE);
        push();
        if (localWindow(self)) notifyParent(w_, CBN_CLOSEUP);
    }
    // A tap on the list chose an item or fell outside it.
    void listClosed(bool chosen) {
        if (!s_.dropped) return;
        HWND self = w_->hwnd;
        rollUp(chosen);
        if (!chosen || !localWindow(self)) return;
        showSelection();
        if (localWindow(self)) notifyParent(w_, CBN_SELCHANGE);
    }

    // ---- the pen, the keys and the focus --------------------------------
    // A tap on the button, or anywhere on a drop-down list, drops the list
    // down (while it is down, the list holds the pen).
    LRESULT onPenDown(int x) {
        HWND self = w_->hwnd;
        if (!s_.focused) SetFocus(s_.edit ? s_.edit : self);
        if (!localWindow(self)) return 0;
        if (!hasEdit() || x >= editWidth()) {
            if (s_.dropped)
                rollUp(true);
            else
                dropDown();
        }
        return 0;
    }
    // Up and Down choose the item before or after (the list need not be
    // down); F4 drops the list down or closes it, except with the extended
    // interface, where F4 does nothing and Down drops the list down; Enter
    // and Escape close it, choosing or not.
    LRESULT onKeyDown(WPARAM key) {
        if (key == VK_F4) {
            if (!s_.extendedUI) onShowDropDown(!s_.dropped);
            return 0;
        }
        if (key == VK_DOWN && s_.extendedUI && !s_.dropped) {
            dropDown();
            return 0;
        }
        if (s_.dropped && (key == VK_RETURN || key == VK_ESCAPE)) {
            rollUp(key == VK_RETURN);
            return 0;
        }
        if (key == VK_UP || key == VK_DOWN || key == VK_HOME || key == VK_END || key == VK_PRIOR || key == VK_NEXT) {
            if (s_.list) SendMessageW(s_.list, WM_KEYDOWN, key, 0);
        }
        return 0;
    }
    // The list's selection moved by the keys: with the list up, that is a
    // choice made (CBN_SELENDOK first).
    LRESULT onListSelChange() {
        HWND self = w_->hwnd;
        if (!s_.dropped) notifyParent(w_, CBN_SELENDOK);
        if (!localWindow(self)) return 0;
        showSelection();
        if (localWindow(self)) notifyParent(w_, CBN_SELCHANGE);
        return 0;
    }
    LRESULT onCommand(WPARAM wp, LPARAM lp) {
        HWND from = reinterpret_cast<HWND>(lp);
        WORD code = HIWORD(wp);
        if (from && from == s_.list && code == LBN_SELCHANGE) return onListSelChange();
        if (from && from == s_.list && code == static_cast<WORD>(LBN_ERRSPACE)) {
            notifyParent(w_, static_cast<WORD>(CBN_ERRSPACE));
            return 0;
        }
        if (!from || from != s_.edit) return 0;
        switch (code) {
        case EN_SETFOCUS: gainFocus(); break;
        case EN_KILLFOCUS: loseFocus(); break;
        case EN_CHANGE:
            syncText();
            if (!s_.quietEdit && localWindow(w_->hwnd)) notifyParent(w_, CBN_EDITCHANGE);
            break;
        case EN_UPDATE:
            if (!s_.quietEdit) notifyParent(w_, CBN_EDITUPDATE);
            break;
        default: break;
        }
        return 0;
    }
    LRESULT onSetFocus() {
        if (s_.edit) {
            SetFocus(s_.edit);
            return 0;
        }
        gainFocus();
        return 0;
    }
    LRESULT onKillFocus(HWND to) {
        if (!s_.edit || to != s_.edit) loseFocus();
        return 0;
    }
    // With the list down, Enter and Escape are the combo box's.
    LRESULT onGetDlgCode(const MSG* m) const {
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        if (m && s_.dropped && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    LRESULT onEnable(bool on) {
        if (s_.edit) EnableWindow(s_.edit, on);
        push();
        return 0;
    }
    // An owner-drawn field: the selected item, highlighted while the combo
    // box has the focus and its list is up.
    LRESULT onPaint() {
        HWND self = w_->hwnd;
        if (!ownerDrawnField()) return DefWindowProcW(self, WM_PAINT, 0, 0);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(self, &ps);
        if (dc) drawField(dc);
        EndPaint(self, &ps);
        return 0;
    }

private:
    bool hasEdit() const { return (w_->style & 3) != CBS_DROPDOWNLIST; }
    bool ownerDrawnField() const { return !hasEdit() && (w_->style & CBS_OWNERDRAWFIXED); }
    // The field inside the frame, left of the button.
    void drawField(HDC dc) {
        RECT c = clientRect(w_->hwnd);
        RECT field{1, 1, std::max<LONG>(1, c.right - kButtonWidth - 1), std::max<LONG>(1, c.bottom - 1)};
        FillRect(dc, &field, GetSysColorBrush(w_->style & WS_DISABLED ? COLOR_BTNFACE : COLOR_WINDOW));
        LRESULT sel = toList(LB_GETCURSEL, 0, 0);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_COMBOBOX;
        dis.itemID = static_cast<UINT>(sel);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = ODS_COMBOBOXEDIT | (s_.focused && !s_.dropped ? ODS_SELECTED | ODS_FOCUS : 0) |
                        (w_->style & WS_DISABLED ? ODS_DISABLED : 0);
        dis.hDC = dc;
        dis.rcItem = field;
        dis.itemData = static_cast<ULONG_PTR>(toList(LB_GETITEMDATA, static_cast<WPARAM>(sel), 0));  // LB_ERR for none
        IntersectClipRect(dc, field.left, field.top, field.right, field.bottom);
        drawItem(w_, dis);
    }
    int editWidth() const {
        RECT c = clientRect(w_->hwnd);
        return std::max(0, static_cast<int>(c.right) - kButtonWidth);
    }
    // The list's height when down (its border included): what the combo box
    // was made with below its field, at least a row, and unless
    // CBS_NOINTEGRALHEIGHT a whole number of rows.
    int listHeight() const {
        int inside = std::max(0, s_.droppedHeight - kFieldHeight - 2);
        LRESULT row = s_.list ? SendMessageW(s_.list, LB_GETITEMHEIGHT, 0, 0) : 0;
        int rowHeight = row > 0 ? static_cast<int>(row) : ce::metrics::kRowHeight;
        if (!(w_->style & CBS_NOINTEGRALHEIGHT)) inside -= inside % rowHeight;
        return std::max(inside, rowHeight) + 2;
    }
    // None for an owner-drawn combo box without texts (its items are data).
    std::u16string selectedText() {
        if ((w_->style & CBS_OWNERDRAWFIXED) && !(w_->style & CBS_HASSTRINGS)) return {};
        LRESULT sel = toList(LB_GETCURSEL, 0, 0);
        if (sel == CB_ERR) return {};
        LRESULT len = toList(LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0);
        if (len <= 0) return {};
        std::u16string t(static_cast<size_t>(len) + 1, u'\0');
        toList(LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(t.data()));
        t.resize(static_cast<size_t>(len));
        return t;
    }
    // The field shows the selected item: the edit's text, quietly, or the
    // combo box's own text, which the screen shows.
    void showSelection() {
        std::u16string t = selectedText();
        if (s_.edit) {
            s_.quietEdit = true;
            SendMessageW(s_.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
            if (!localWindow(w_->hwnd)) return;
            s_.quietEdit = false;
        }
        if (t != w_->text) DefWindowProcW(w_->hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
        push();
    }
    std::u16string editText() const {
        LocalWindow* e = localWindow(s_.edit);
        return e ? e->text : std::u16string();
    }
    // The combo box's own text, which the screen shows, follows its field's.
    void syncText() {
        std::u16string t = editText();
        if (t != w_->text) DefWindowProcW(w_->hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
    }
    void gainFocus() {
        if (s_.focused) return;
        s_.focused = true;
        if (s_.edit) SendMessageW(s_.edit, EM_SETSEL, 0, -1);
        push();
        if (localWindow(w_->hwnd)) notifyParent(w_, CBN_SETFOCUS);
    }
    // Losing the focus closes the list unchosen (CBN_SELENDCANCEL comes
    // even when it is not down).
    void loseFocus() {
        if (!s_.focused) return;
        HWND self = w_->hwnd;
        rollUp(false);
        if (!localWindow(self)) return;
        s_.focused = false;
        push();
        notifyParent(w_, CBN_KILLFOCUS);
    }

    void push() {
        stateChanged(w_, [](LocalWindow* w) { ComboBox(w).report(); });
        if (ownerDrawnField()) InvalidateRect(w_->hwnd, nullptr, FALSE);
    }
    void report() {
        proto::ComboBoxState st;
        st.dropped = s_.dropped;
        LRESULT sel = s_.list ? SendMessageW(s_.list, LB_GETCURSEL, 0, 0) : CB_ERR;
        st.selected = static_cast<int32_t>(sel);
        st.buttonWidth = kButtonWidth;
        setControlState(w_->hwnd, {st});
    }

    LocalWindow* w_;
    ComboData& s_;
};

// The field of a drop-down combo box: Up, Down and F4 work the combo box.
LRESULT CALLBACK ComboEditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    LocalWindow* w = localWindow(h);
    LocalWindow* combo = w ? localWindow(w->parent) : nullptr;
    ComboData* s = findControlState<ComboData>(combo);
    if (!s || !s->editProc) return DefWindowProcW(h, msg, wp, lp);
    WNDPROC base = s->editProc;
    if (msg == WM_KEYDOWN && (wp == VK_UP || wp == VK_DOWN || wp == VK_F4))
        return SendMessageW(combo->hwnd, WM_KEYDOWN, wp, lp);
    if (msg == WM_GETDLGCODE) return CallWindowProcW(base, h, msg, wp, lp) | DLGC_WANTARROWS;
    return CallWindowProcW(base, h, msg, wp, lp);
}

LRESULT CALLBACK ComboBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    LocalWindow* w = localWindow(h);
    if (!w) return 0;
    ComboBox cb(w);
    switch (msg) {
    case WM_CREATE: return cb.onCreate(reinterpret_cast<const CREATESTRUCTW*>(lp));
    case WM_DESTROY: return cb.onDestroy();
    case WM_SIZE: return cb.onSize(LOWORD(lp), HIWORD(lp));
    case CB_ADDSTRING: return cb.toList(LB_ADDSTRING, wp, lp);
    case CB_INSERTSTRING: return cb.toList(LB_INSERTSTRING, wp, lp);
    case CB_DELETESTRING: return cb.onDeleteString(wp);
    case CB_RESETCONTENT: return cb.onResetContent();
    case CB_GETCOUNT: return cb.toList(LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL: return cb.toList(LB_GETCURSEL, 0, 0);
    case CB_SETCURSEL: return cb.onSetCurSel(wp);
    case CB_GETLBTEXT: return cb.toList(LB_GETTEXT, wp, lp);
    case CB_GETLBTEXTLEN: return cb.toList(LB_GETTEXTLEN, wp, 0);
    case CB_FINDSTRING: return cb.toList(LB_FINDSTRING, wp, lp);
    case CB_FINDSTRINGEXACT: return cb.toList(LB_FINDSTRINGEXACT, wp, lp);
    case CB_SELECTSTRING: return cb.onSelectString(wp, lp);
    case CB_GETITEMDATA: return cb.toList(LB_GETITEMDATA, wp, 0);
    case CB_SETITEMDATA: return cb.toList(LB_SETITEMDATA, wp, lp);
    case CB_GETTOPINDEX: return cb.toList(LB_GETTOPINDEX, 0, 0);
    case CB_SETTOPINDEX: return cb.toList(LB_SETTOPINDEX, wp, 0);
    case CB_INITSTORAGE: return cb.toList(LB_INITSTORAGE, wp, lp);
    case CB_GETHORIZONTALEXTENT: return cb.toList(LB_GETHORIZONTALEXTENT, 0, 0);
    case CB_SETHORIZONTALEXTENT: return cb.toList(LB_SETHORIZONTALEXTENT, wp, 0);
    case CB_GETITEMHEIGHT: return cb.onGetItemHeight(wp);
    case CB_SETITEMHEIGHT: return cb.onSetItemHeight(wp, lp);
    case CB_GETEDITSEL: return cb.onGetEditSel(lp, wp);
    case CB_SETEDITSEL: return cb.onSetEditSel(lp);
    case CB_LIMITTEXT: return cb.onLimitText(wp);
    case CB_SHOWDROPDOWN: return cb.onShowDropDown(wp != 0);
    case CB_GETDROPPEDSTATE: return findControlState<ComboData>(w)->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: return cb.onGetDroppedRect(reinterpret_cast<RECT*>(lp));
    case CB_SETEXTENDEDUI: return cb.onSetExtendedUI(wp != 0);
    case CB_GETEXTENDEDUI: return findControlState<ComboData>(w)->extendedUI ? TRUE : FALSE;
    case CB_SETDROPPEDWIDTH: return cb.onSetDroppedWidth(static_cast<int>(wp));
    case CB_GETDROPPEDWIDTH: return cb.onGetDroppedWidth();
    case WM_SETTEXT: return cb.onSetText(wp, lp);
    case WM_GETTEXT: return cb.onGetText(wp, lp);
    case WM_GETTEXTLENGTH: return cb.onGetTextLength();
    case WM_COMMAND: return cb.onCommand(wp, lp);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return cb.onPenDown(GET_X_LPARAM(lp));
    case WM_KEYDOWN: return cb.onKeyDown(wp);
    case WM_SETFOCUS: return cb.onSetFocus();
    case WM_KILLFOCUS: return cb.onKillFocus(reinterpret_cast<HWND>(wp));
    case WM_GETDLGCODE: return cb.onGetDlgCode(reinterpret_cast<const MSG*>(lp));
    case WM_ENABLE: return cb.onEnable(wp != 0);
    case WM_PAINT: return cb.onPaint();
    default: return DefWindowProcW(h, msg, wp, lp);
    }
}

}  // namespace

void comboListClosed(HWND combo, bool chosen) {
    if (LocalWindow* w = localWindow(combo); w && findControlState<ComboData>(w)) ComboBox(w).listClosed(chosen);
}

void registerComboBoxClass() { registerSystemClass(u"ComboBox", ComboBoxProc, CS_DBLCLKS); }

}  // namespace rt
