// listbox.cpp: the list box ("ListBox") and the list a combo box drops down
// ("ComboLBox"): rows of one text each, with single, multiple
// (LBS_MULTIPLESEL: a tap toggles) or extended (LBS_EXTENDEDSEL: a tap
// selects one) selection, kept in order with LBS_SORT, scrolled by its top
// index. Taps and keys select and, with LBS_NOTIFY, tell the parent
// (LBN_SELCHANGE, LBN_DBLCLK); the focus is told always. Messages change
// the selection without notifying. Unless LBS_NOINTEGRALHEIGHT, the window
// is made a whole number of rows high. A combo box's list tells its combo
// box, which it belongs to, when a tap chooses an item or falls outside it.
// An owner-drawn list (LBS_OWNERDRAWFIXED) has its owner draw each row in
// view (WM_DRAWITEM) when it paints; when only the focus or the selection
// changed, the rows they changed are drawn at once (ODA_FOCUS, ODA_SELECT),
// and it is painted again whenever anything else the rows show changes.
#include <algorithm>
#include <cstring>
#include <optional>
#include "runtime.h"

namespace rt {
namespace {

constexpr int kListBoxRowHeight = ce::metrics::kRowHeight;
// What a list holds at most: its description for the screen must fit one
// message to the device. Past it, adding answers LB_ERRSPACE.
constexpr int kMaxListBoxItems = 32767;
constexpr size_t kMaxListBoxText = size_t(1) << 20;  // UTF-16 units, every item's together

struct ListBoxItem {
    std::u16string text;
    LPARAM data = 0;
    bool selected = false;
};

// What an owner-drawn list's rows showed when they were last drawn.
struct DrawnRows {
    std::vector<bool> selected;
    int caret = 0;
    int top = 0;
    int itemHeight = 0;
    bool focused = false;
};

struct ListBoxData {
    std::vector<ListBoxItem> items;
    int caret = 0;    // the item with the focus rectangle
    int anchor = -1;  // where an extended selection is made from
    int top = 0;
    int itemHeight = kListBoxRowHeight;
    int horizontalExtent = 0;
    bool sizing = false;   // making the height whole rows
    HWND combo = nullptr;  // a combo box's list: the combo box
    bool penDownInside = false;
    size_t textUnits = 0;  // every item's text together
    bool focused = false;  // between WM_SETFOCUS and WM_KILLFOCUS
    DrawnRows drawn;
    bool redrawDue = false;  // an owner-drawn list changed since it was last drawn
};

class ListBox {
public:
    explicit ListBox(LocalWindow* w) : w_(w), s_(controlState<ListBoxData>(w)) {}

    // An owner-drawn list asks its owner how high its rows are (a combo
    // box's list as its combo box, for item 0).
    LRESULT onCreate(const CREATESTRUCTW* cs) {
        if (comboClass() && cs) s_.combo = static_cast<HWND>(cs->lpCreateParams);
        LocalWindow* as = speaksAs();
        if ((w_->style & LBS_OWNERDRAWFIXED) && as) {
            HWND self = w_->hwnd;
            int h = measureItem(as, isComboList() ? ODT_COMBOBOX : ODT_LISTBOX, isComboList() ? 0 : UINT(-1),
                                static_cast<int>(client().right), s_.itemHeight);
            if (!localWindow(self)) return -1;
            s_.itemHeight = h;
        }
        push();
        return 0;
    }

    // ---- items ----------------------------------------------------------
    LRESULT onAddString(LPARAM lp) {
        ListBoxItem it = itemFrom(lp);
        size_t at = sorted() ? sortedPlace(it.text) : s_.items.size();
        return insert(at, std::move(it));
    }
    // At an index (-1: the end), sorted or not.
    LRESULT onInsertString(int index, LPARAM lp) {
        if (index < -1 || index > count()) return LB_ERR;
        return insert(index < 0 ? s_.items.size() : size_t(index), itemFrom(lp));
    }
    LRESULT onDeleteString(int index) {
        if (!valid(index)) return invalidIndex();
        HWND self = w_->hwnd;
        tellDeleted(index);
        if (!localWindow(self) || !valid(index)) return LB_ERR;
        s_.textUnits -= s_.items[size_t(index)].text.size();
        s_.items.erase(s_.items.begin() + index);
        // The caret keeps its number while there is an item of that number.
        if (s_.caret >= count()) s_.caret = std::max(0, count() - 1);
        if (s_.anchor >= count()) s_.anchor = count() - 1;
        clampTop();
        push();
        return count();
    }
    // Each item goes from the last, its owner told.
    LRESULT onResetContent() {
        HWND self = w_->hwnd;
        for (int i = count(); i-- > 0;) {
            tellDeleted(i);
            if (!localWindow(self)) return LB_OKAY;
            if (i < count()) s_.items.erase(s_.items.begin() + i);
        }
        s_.items.clear();
        s_.textUnits = 0;
        s_.caret = 0, s_.anchor = -1, s_.top = 0;
        push();
        return LB_OKAY;
    }
    LRESULT onGetCount() const { return count(); }
    // A list without texts gives the item's data in their place.
    LRESULT onGetText(int index, LPWSTR buf) const {
        if (!valid(index)) return invalidIndex();
        if (ownerDataOnly()) {
            ULONG_PTR data = static_cast<ULONG_PTR>(s_.items[size_t(index)].data);
            if (buf) std::memcpy(buf, &data, sizeof data);
            return sizeof data;
        }
        const std::u16string& t = s_.items[size_t(index)].text;
        if (buf) std::copy(t.begin(), t.end(), buf), buf[t.size()] = 0;
        return static_cast<LRESULT>(t.size());
    }
    LRESULT onGetTextLen(int index) const {
        if (!valid(index)) return invalidIndex();
        return ownerDataOnly() ? sizeof(ULONG_PTR) : static_cast<LRESULT>(s_.items[size_t(index)].text.size());
    }
    LRESULT onGetItemData(int index) const { return valid(index) ? s_.items[size_t(index)].data : invalidIndex(); }
    LRESULT onSetItemData(int index, LPARAM data) {
        if (!valid(index)) return invalidIndex();
        s_.items[size_t(index)].data = data;
        return TRUE;
    }
    // The first item after `start` (wrapping round) whose text begins with
    // the text, or is it (exact); case does not count.
    // A list without texts looks for the item whose data is the value.
    LRESULT onFindString(int start, LPARAM value, bool exact) const {
        auto text = reinterpret_cast<LPCWSTR>(value);
        if ((!text && !ownerDataOnly()) || s_.items.empty()) return LB_ERR;
        std::u16string want = ownerDataOnly() ? std::u16string() : fromW(text);
        int n = count();
        int from = start < 0 || start >= n ? 0 : start + 1;
        for (int k = 0; k < n; ++k) {
            int i = (from + k) % n;
            if (ownerDataOnly()) {
                if (s_.items[size_t(i)].data == value) return i;
                continue;
            }
            const std::u16string& t = s_.items[size_t(i)].text;
            std::u16string head = exact ? t : t.substr(0, want.size());
            if (lstrcmpiW(head.c_str(), want.c_str()) == 0) return i;
        }
        return LB_ERR;
    }
    // With extended selection the items from the anchor to the one found
    // are the selection.
    LRESULT onSelectString(int start, LPARAM text) {
        LRESULT i = onFindString(start, text, false);
        if (i == LB_ERR) return LB_ERR;
        if ((w_->style & LBS_EXTENDEDSEL) && s_.anchor >= 0) {
            int first = std::min(s_.anchor, int(i)), last = std::max(s_.anchor, int(i));
            for (int k = 0; k < count(); ++k) setSelected(k, k >= first && k <= last);
        } else if (multiple()) {
            setSelected(int(i), true);
        } else {
            selectOnly(int(i));
        }
        setCaret(int(i), false);
        push();
        return i;
    }

    // ---- selection ------------------------------------------------------
    // Not for multiple selection; -1 clears it and answers LB_ERR, as Win32
    // does.
    // A list without selection (LBS_NOSEL) keeps the index but refuses.
    LRESULT onSetCurSel(int index) {
        if (multiple()) return LB_ERR;
        if (index < -1 || index >= count()) return LB_ERR;
        selectOnly(index);
        if (index >= 0) setCaret(index, false);
        push();
        return index < 0 || (w_->style & LBS_NOSEL) ? LB_ERR : index;
    }
    // A multiple-selection list answers its caret.
    LRESULT onGetCurSel() const {
        if (multiple()) return s_.items.empty() ? LB_ERR : s_.caret;
        return current();
    }
    // -1 is every item (multiple selection only); a single-selection list
    // selects or deselects the one item.
    LRESULT onSetSel(bool on, int index) {
        if (index < -1 || index >= count()) return LB_ERR;
        if (!multiple()) {
            if (index < 0) return LB_ERR;
            if (on)
                selectOnly(index);
            else
                s_.items[size_t(index)].selected = false;
            push();
            return LB_OKAY;
        }
        if (index < 0) {
            for (ListBoxItem& it : s_.items) it.selected = on;
        } else {
            s_.items[size_t(index)].selected = on;
            s_.anchor = index;
            setCaret(index, false);
        }
        push();
        return LB_OKAY;
    }
    LRESULT onGetSel(int index) const { return valid(index) ? (s_.items[size_t(index)].selected ? 1 : 0) : LB_ERR; }
    LRESULT onGetSelCount() const {
        if (!multiple()) return LB_ERR;
        return std::count_if(s_.items.begin(), s_.items.end(), [](const ListBoxItem& it) { return it.selected; });
    }
    LRESULT onGetSelItems(int max, int* out) const {
        if (!multiple()) return LB_ERR;
        int n = 0;
        for (int i = 0; i < count() && n < max && out; ++i)
            if (s_.items[size_t(i)].selected) out[n++] = i;
        return n;
    }
    // first..last inclusive; LB_SELITEMRANGEEX deselects when last < first.
    LRESULT onSelItemRange(bool on, int first, int last) {
        if (!multiple()) return LB_ERR;
        if (first > last) std::swap(first, last);
        first = std::max(first, 0), last = std::min(last, count() - 1);
        for (int i = first; i <= last; ++i) s_.items[size_t(i)].selected = on;
        push();
        return LB_OKAY;
    }
    LRESULT onSetAnchorIndex(int index) {
        if (index < -1 || index >= count()) return LB_ERR;
        s_.anchor = index;
        return LB_OKAY;
    }
    LRESULT onGetAnchorIndex() const { return s_.anchor; }
    // A single-selection list with an item selected keeps its caret there.
    LRESULT onSetCaretIndex(int index, bool partly) {
        if (!valid(index) || (!multiple() && current() >= 0)) return LB_ERR;
        setCaret(index, partly);
        push();
        return LB_OKAY;
    }
    LRESULT onGetCaretIndex() const { return s_.caret; }

    // ---- scrolling and geometry -----------------------------------------
    // Kept within the items, as far as a whole page shows.
    LRESULT onSetTopIndex(int index) {
        s_.top = index;
        clampTop();
        push();
        return LB_OKAY;
    }
    LRESULT onGetTopIndex() const { return s_.top; }
    LRESULT onGetItemHeight() const { return s_.itemHeight; }
    LRESULT onSetItemHeight(int height) {
        if (height <= 0 || height > 255) return LB_ERR;
        s_.itemHeight = height;
        wholeRows();
        clampTop();
        push();
        return LB_OKAY;
    }
    // The item's row in client coordinates; 1 while any of it is in view,
    // else 0.
    LRESULT onGetItemRect(int index, RECT* r) const {
        if (!r || index < 0 || (index >= count() && index > 0)) return LB_ERR;
        int y = (index - s_.top) * s_.itemHeight;
        *r = RECT{0, y, client().right, y + s_.itemHeight};
        return y < client().bottom && y + s_.itemHeight > 0 ? 1 : 0;
    }
    // The nearest item in the low word; the high word 1 when the point is
    // outside the client area or below the last item.
    LRESULT onItemFromPoint(int x, int y) const {
        const RECT& c = client();
        bool outside = x < 0 || y < 0 || x >= c.right || y >= c.bottom;
        y = std::clamp(y, 0, std::max(0, int(c.bottom) - 1));
        int index = s_.top + y / s_.itemHeight;
        if (index >= count()) index = count() - 1, outside = true;
        return MAKELONG(static_cast<WORD>(std::max(index, 0)), outside ? 1 : 0);
    }
    LRESULT onSetHorizontalExtent(int px) {
        s_.horizontalExtent = px;
        return 0;
    }
    LRESULT onGetHorizontalExtent() const { return s_.horizontalExtent; }
    LRESULT onSetTabStops() const { return (w_->style & LBS_USETABSTOPS) ? TRUE : FALSE; }
    // The items the list holds before it must grow again: room is made 16
    // items at a time.
    LRESULT onInitStorage(int items) {
        if (items > kMaxListBoxItems - count()) return LB_ERRSPACE;
        size_t room = (static_cast<size_t>(count() + std::max(0, items)) + 15) / 16 * 16;
        s_.items.reserve(room);
        return static_cast<LRESULT>(room);
    }
    // A page is the rows in view, whole.
    LRESULT onVScroll(int code, int thumbPos) {
        ScrollRange r = range();
        int pos = code == SB_PAGEDOWN || code == SB_PAGEUP
                      ? std::clamp(s_.top + (code == SB_PAGEDOWN ? r.page : -r.page), 0, std::max(0, count() - r.page))
                      : scrollPosAfter(code, thumbPos, r, 1);
        if (pos != s_.top) {
            s_.top = pos;
            push();
        }
        return 0;
    }
    LRESULT onSize() {
        wholeRows();
        clampTop();
        push();
        return 0;
    }

    // ---- the pen and the keys -------------------------------------------
    LRESULT onPenDown(int x, int y) {
        if (isComboList()) return comboPenDown(x, y);
        SetFocus(w_->hwnd);
        if (!localWindow(w_->hwnd)) return 0;
        if (onBar(x)) {
            tapScrollBar(w_->hwnd, y, static_cast<int>(client().bottom), range());
            return 0;
        }
        s_.penDownInside = true;
        int index = itemAt(y);
        if (index < 0) return 0;
        if (w_->style & LBS_MULTIPLESEL) {
            setSelected(index, !s_.items[size_t(index)].selected);
        } else {
            selectOnly(index);
            s_.anchor = index;
        }
        setCaret(index, false);
        push();
        return 0;
    }
    LRESULT onDoubleTap(int x, int y) {
        if (isComboList()) return comboPenDown(x, y);
        HWND self = w_->hwnd;
        onPenDown(x, y);
        if (!localWindow(self) || !flushDrawing()) return 0;
        if (LocalWindow* w = localWindow(self); w && itemAt(y) >= 0 && !onBar(x) && (w->style & LBS_NOTIFY))
            notifyParent(w, LBN_DBLCLK);
        return 0;
    }
    // A tap that went down in the list tells LBN_SELCHANGE as the pen
    // lifts, whether or not the selection changed (as Win32 does).
    LRESULT onPenUp(int x, int y) {
        if (!s_.penDownInside) return 0;
        s_.penDownInside = false;
        if (!isComboList()) {
            if (!s_.items.empty()) notifySelChange();
            return 0;
        }
        int index = inside(x, y) ? itemAt(y) : -1;
        if (index >= 0) {
            selectOnly(index);
            setCaret(index, false);
            push();
        }
        comboListClosed(s_.combo, index >= 0);
        return 0;
    }
    // Up, Down, Home, End, Page Up and Page Down move the caret, and with
    // single or extended selection the selection with it; each such key
    // tells LBN_SELCHANGE, even where nothing moved. Space selects the
    // caret's item alone (extended selection, telling it too) or toggles
    // it (multiple selection, quietly).
    // A combo box's dropped list holds the pen, so the keys come to it: it
    // hands Enter, Escape and F4 to its combo box.
    LRESULT onKeyDown(WPARAM key) {
        if (isComboList() && (key == VK_RETURN || key == VK_ESCAPE || key == VK_F4))
            return SendMessageW(s_.combo, WM_KEYDOWN, key, 0);
        if (s_.items.empty()) return 0;
        int page = std::max(1, rowsInView() - 1), last = count() - 1, to = s_.caret;
        switch (key) {
        case VK_LEFT:  // in one column, Left and Right are Up and Down
        case VK_UP: to = s_.caret - 1; break;
        case VK_RIGHT:
        case VK_DOWN: to = s_.caret + 1; break;
        case VK_PRIOR: to = s_.caret - page; break;
        case VK_NEXT: to = s_.caret + page; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = last; break;
        case VK_SPACE:
            if (w_->style & LBS_EXTENDEDSEL) return moveTo(s_.caret);
            if (!(w_->style & LBS_MULTIPLESEL)) return 0;
            setSelected(s_.caret, !s_.items[size_t(s_.caret)].selected);
            push();
            return 0;
        default: return 0;
        }
        return moveTo(std::clamp(to, 0, last));
    }
    // A character selects the next item that begins with it.
    LRESULT onChar(char16_t c) {
        if (c < 0x20 || s_.items.empty() || (w_->style & LBS_MULTIPLESEL)) return 0;
        char16_t text[2] = {c, 0};
        LRESULT i = onFindString(s_.caret, reinterpret_cast<LPARAM>(text), false);
        return i == LB_ERR ? 0 : moveTo(int(i));
    }
    LRESULT onSetFocus() {
        s_.focused = true;
        push();
        if (!flushDrawing()) return 0;
        if (!isComboList()) notifyParent(w_, LBN_SETFOCUS);
        return 0;
    }
    LRESULT onKillFocus() {
        s_.focused = false;
        push();
        if (!flushDrawing()) return 0;
        if (!isComboList()) notifyParent(w_, LBN_KILLFOCUS);
        return 0;
    }
    // What changed in an owner-drawn list since it was last drawn, drawn
    // now: before the owner hears of the change, and after each message.
    // Whether the list is still there (the owner may destroy it).
    bool flushDrawing() {
        HWND self = w_->hwnd;
        if (s_.redrawDue) {
            s_.redrawDue = false;
            redrawChanged();
        }
        return localWindow(self) != nullptr;
    }
    // An owner-drawn list's rows in view, each drawn by the owner; below
    // the last row the window's colour.
    LRESULT onPaint() {
        if (!ownerDrawn()) return DefWindowProcW(w_->hwnd, WM_PAINT, 0, 0);
        HWND self = w_->hwnd;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(self, &ps);
        if (dc) drawRows(dc);
        EndPaint(self, &ps);
        return 0;
    }

private:
    bool ownerDrawn() const { return (w_->style & LBS_OWNERDRAWFIXED) != 0; }
    void drawRows(HDC dc) {
        HWND self = w_->hwnd;
        LocalWindow* as = speaksAs();
        RECT rc = client();
        bool bar = (w_->style & WS_VSCROLL) && scrollBarShown(range());
        int width = static_cast<int>(rc.right) - (bar ? kScrollBarWidth : 0);
        int y = 0;
        for (int i = s_.top; i < count() && y < rc.bottom; ++i, y += s_.itemHeight) {
            drawRow(dc, i, ODA_DRAWENTIRE, s_.items[size_t(i)].selected, s_.focused && i == s_.caret, width);
            // The owner may have changed or destroyed the list meanwhile.
            if (!localWindow(self)) return;
        }
        if (y < rc.bottom) {
            RECT rest{0, y, width, rc.bottom};
            FillRect(dc, &rest, GetSysColorBrush(COLOR_WINDOW));
        }
    }
    // One row drawn by the owner, as selected and focused as given (a
    // dropped list's rows as its combo box's).
    void drawRow(HDC dc, int index, UINT action, bool selected, bool focus, int width) {
        LocalWindow* as = speaksAs();
        if (!as || !valid(index)) return;
        int y = (index - s_.top) * s_.itemHeight;
        DRAWITEMSTRUCT dis{};
        dis.CtlType = isComboList() ? ODT_COMBOBOX : ODT_LISTBOX;
        dis.itemID = static_cast<UINT>(index);
        dis.itemAction = action;
        dis.itemState = (selected && !(w_->style & LBS_NOSEL) ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) |
                        (w_->style & WS_DISABLED ? ODS_DISABLED : 0);
        dis.hDC = dc;
        dis.rcItem = RECT{0, y, width, y + s_.itemHeight};
        dis.itemData = static_cast<ULONG_PTR>(s_.items[size_t(index)].data);
        drawItem(as, dis);
    }
    // An owner-drawn list after a change: when only the focus, the caret or
    // the selection changed, the rows they touch are drawn now (the focus
    // first, with the selection it had; then each row whose selection
    // changed, those that lost it first); anything else paints it again.
    void redrawChanged() {
        DrawnRows now{{}, s_.caret, s_.top, s_.itemHeight, s_.focused};
        for (const ListBoxItem& it : s_.items) now.selected.push_back(it.selected);
        DrawnRows was = std::move(s_.drawn);
        s_.drawn = now;
        HWND self = w_->hwnd;
        if (was.selected.size() != now.selected.size() || was.top != now.top || was.itemHeight != now.itemHeight ||
            !IsWindowVisible(self)) {
            InvalidateRect(self, nullptr, FALSE);
            return;
        }
        std::vector<std::pair<int, UINT>> rows;  // index, action
        auto inView = [&](int i) { return valid(i) && i >= s_.top && i < s_.top + rowsInView() + 1; };
        if (was.focused && (!now.focused || was.caret != now.caret) && inView(was.caret))
            rows.emplace_back(was.caret, ODA_FOCUS);
        if (now.focused && (!was.focused || was.caret != now.caret) && inView(now.caret))
            rows.emplace_back(now.caret, ODA_FOCUS);
        for (bool lost : {true, false})
            for (int i = 0; i < count(); ++i)
                if (was.selected[size_t(i)] != now.selected[size_t(i)] && was.selected[size_t(i)] == lost && inView(i))
                    rows.emplace_back(i, ODA_SELECT);
        if (rows.empty()) return;
        HDC dc = GetDC(self);
        if (!dc) return;
        bool bar = (w_->style & WS_VSCROLL) && scrollBarShown(range());
        int width = static_cast<int>(client().right) - (bar ? kScrollBarWidth : 0);
        for (auto [i, action] : rows) {
            if (!localWindow(self)) break;  // the owner destroyed it
            if (action == ODA_FOCUS)
                drawRow(dc, i, action, was.selected[size_t(i)], now.focused && i == now.caret, width);
            else
                drawRow(dc, i, action, now.selected[size_t(i)], false, width);
        }
        ReleaseDC(self, dc);
    }
    bool comboClass() const { return w_->cls && w_->cls->name == u"ComboLBox"; }
    // WM_DELETEITEM to the owner for an item going that is owner-drawn or
    // has data; a combo box's list speaks as its combo box, to that one's
    // parent.
    void tellDeleted(int index) {
        const ListBoxItem& it = s_.items[size_t(index)];
        if (!(w_->style & LBS_OWNERDRAWFIXED) && !it.data) return;
        LocalWindow* as = speaksAs();
        if (!as || !as->parent) return;
        DELETEITEMSTRUCT dis{};
        dis.CtlType = isComboList() ? ODT_COMBOBOX : ODT_LISTBOX;
        dis.CtlID = static_cast<UINT>(as->id);
        dis.itemID = static_cast<UINT>(index);
        dis.hwndItem = as->hwnd;
        dis.itemData = static_cast<ULONG_PTR>(it.data);
        SendMessageW(as->parent, WM_DELETEITEM, static_cast<WPARAM>(as->id), reinterpret_cast<LPARAM>(&dis));
    }
    bool isComboList() const { return s_.combo != nullptr; }
    // Who the owner hears from: the list box, or a dropped list's combo box.
    LocalWindow* speaksAs() const { return isComboList() ? localWindow(s_.combo) : w_; }
    bool multiple() const { return (w_->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
    bool sorted() const { return (w_->style & LBS_SORT) != 0; }
    bool ownerDataOnly() const { return (w_->style & LBS_OWNERDRAWFIXED) && !(w_->style & LBS_HASSTRINGS); }
    int count() const { return static_cast<int>(s_.items.size()); }
    bool valid(int index) const { return index >= 0 && index < count(); }
    LRESULT invalidIndex() const {
        setError(ERROR_INVALID_INDEX);
        return LB_ERR;
    }
    int current() const {
        for (int i = 0; i < count(); ++i)
            if (s_.items[size_t(i)].selected) return i;
        return LB_ERR;
    }

    // An owner-drawn list without strings keeps the value as the item's data.
    ListBoxItem itemFrom(LPARAM lp) const {
        ListBoxItem it;
        if (ownerDataOnly())
            it.data = lp;
        else
            it.text = fromW(reinterpret_cast<LPCWSTR>(lp));
        return it;
    }
    // No room: LB_ERRSPACE, and the owner hears LBN_ERRSPACE.
    LRESULT insert(size_t at, ListBoxItem it) {
        if (count() >= kMaxListBoxItems || s_.textUnits + it.text.size() > kMaxListBoxText) {
            if (isComboList())
                SendMessageW(s_.combo, WM_COMMAND, MAKEWPARAM(0, LBN_ERRSPACE), reinterpret_cast<LPARAM>(w_->hwnd));
            else
                notifyParent(w_, static_cast<WORD>(LBN_ERRSPACE));
            return LB_ERRSPACE;
        }
        s_.textUnits += it.text.size();
        s_.items.insert(s_.items.begin() + static_cast<long>(at), std::move(it));
        int i = static_cast<int>(at);
        // The caret keeps its number (the first item takes it in an empty list).
        if (count() == 1) s_.caret = 0;
        push();
        return i;
    }
    // Before the first item that sorts after it, without regard to case.
    size_t sortedPlace(const std::u16string& text) const {
        auto it = std::lower_bound(
            s_.items.begin(), s_.items.end(), text,
            [](const ListBoxItem& a, const std::u16string& t) { return lstrcmpiW(a.text.c_str(), t.c_str()) < 0; });
        return static_cast<size_t>(it - s_.items.begin());
    }

    void setSelected(int index, bool on) { s_.items[size_t(index)].selected = on; }
    // Selects the item alone (-1: none).
    void selectOnly(int index) {
        for (int i = 0; i < count(); ++i) s_.items[size_t(i)].selected = i == index;
    }
    void setCaret(int index, bool partly) {
        s_.caret = index;
        ensureVisible(index, partly);
    }
    LRESULT moveTo(int to) {
        bool toggles = (w_->style & LBS_MULTIPLESEL) != 0;
        if (!toggles) {
            selectOnly(to);
            s_.anchor = to;
        }
        setCaret(to, false);
        push();
        notifySelChange();
        return 0;
    }
    void notifySelChange() {
        if (!flushDrawing()) return;
        if (LocalWindow* w = localWindow(w_->hwnd); w && (w->style & LBS_NOTIFY) && !isComboList())
            notifyParent(w, LBN_SELCHANGE);
        else if (s_.combo)
            SendMessageW(s_.combo, WM_COMMAND, MAKEWPARAM(0, LBN_SELCHANGE), reinterpret_cast<LPARAM>(w_->hwnd));
    }

    // The rows wholly in view, at least one.
    int rowsInView() const { return std::max(1, static_cast<int>(client().bottom) / s_.itemHeight); }
    ScrollRange range() const { return ScrollRange{s_.top, rowsInView(), count()}; }
    bool onBar(int x) const {
        return (w_->style & WS_VSCROLL) && scrollBarShown(range()) && x >= client().right - kScrollBarWidth;
    }
    int itemAt(int y) const {
        if (y < 0 || y >= client().bottom) return -1;
        int index = s_.top + y / s_.itemHeight;
        return valid(index) ? index : -1;
    }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < client().right && y < client().bottom; }
    void ensureVisible(int index, bool partly) {
        int page = rowsInView();
        if (index < s_.top)
            s_.top = index;
        else if (index >= s_.top + page + (partly ? 1 : 0))
            s_.top = index - page + 1;
        clampTop();
    }
    void clampTop() { s_.top = std::clamp(s_.top, 0, std::max(0, count() - rowsInView())); }

    // Unless LBS_NOINTEGRALHEIGHT, the window loses what is left below the
    // last whole row.
    void wholeRows() {
        if ((w_->style & LBS_NOINTEGRALHEIGHT) || s_.sizing) return;
        int extra = static_cast<int>(client().bottom) % s_.itemHeight;
        if (!extra || client().bottom < s_.itemHeight) return;
        RECT wr;
        if (!GetWindowRect(w_->hwnd, &wr)) return;
        s_.sizing = true;
        SetWindowPos(w_->hwnd, nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top - extra,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (localWindow(w_->hwnd)) s_.sizing = false, client.forget();
    }

    // The dropped list holds the pen: a tap outside it closes it unchosen.
    LRESULT comboPenDown(int x, int y) {
        s_.penDownInside = inside(x, y);
        if (!s_.penDownInside) {
            comboListClosed(s_.combo, false);
            return 0;
        }
        if (onBar(x)) {
            s_.penDownInside = false;
            tapScrollBar(w_->hwnd, y, static_cast<int>(client().bottom), range());
        }
        return 0;
    }

    // Held back until the program next talks to the device or waits.
    void push() {
        stateChanged(w_, [](LocalWindow* w) { ListBox(w).report(); });
        if (ownerDrawn()) s_.redrawDue = true;
    }
    void report() {
        clampTop();
        proto::ListBoxState st;
        st.top = s_.top;
        st.itemHeight = s_.itemHeight;
        st.caret = s_.caret;
        st.multiple = multiple();
        if (w_->style & WS_VSCROLL) st.vscroll = scrollBarState(static_cast<int>(client().bottom), range());
        int width = static_cast<int>(client().right) - (st.vscroll.shown ? kScrollBarWidth : 0);
        int shown = (static_cast<int>(client().bottom) + s_.itemHeight - 1) / s_.itemHeight;
        for (int i = 0; i < count(); ++i) {
            proto::ListItemState item;
            item.texts.push_back(s_.items[size_t(i)].text);
            item.selected = s_.items[size_t(i)].selected && !(w_->style & LBS_NOSEL);
            int rel = i - s_.top;
            if (rel >= 0 && rel < shown) {
                item.inView = true;
                item.rect = proto::Rect{0, rel * s_.itemHeight, width, (rel + 1) * s_.itemHeight};
            }
            st.items.push_back(std::move(item));
        }
        setControlState(w_->hwnd, {std::move(st)});
    }

    LocalWindow* w_;
    ListBoxData& s_;
    ClientOnce client{w_->hwnd};
};

LRESULT listBoxMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    LocalWindow* w = localWindow(h);
    if (!w) return 0;
    ListBox lb(w);
    int index = static_cast<int>(static_cast<intptr_t>(wp));
    int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
    switch (msg) {
    case WM_CREATE: return lb.onCreate(reinterpret_cast<const CREATESTRUCTW*>(lp));
    case WM_DESTROY: return lb.onResetContent();
    case WM_SIZE: return lb.onSize();
    case LB_ADDSTRING: return lb.onAddString(lp);
    case LB_INSERTSTRING: return lb.onInsertString(index, lp);
    case LB_DELETESTRING: return lb.onDeleteString(index);
    case LB_RESETCONTENT: return lb.onResetContent();
    case LB_GETCOUNT: return lb.onGetCount();
    case LB_GETTEXT: return lb.onGetText(index, reinterpret_cast<LPWSTR>(lp));
    case LB_GETTEXTLEN: return lb.onGetTextLen(index);
    case LB_GETITEMDATA: return lb.onGetItemData(index);
    case LB_SETITEMDATA: return lb.onSetItemData(index, lp);
    case LB_FINDSTRING: return lb.onFindString(index, lp, false);
    case LB_FINDSTRINGEXACT: return lb.onFindString(index, lp, true);
    case LB_SELECTSTRING: return lb.onSelectString(index, lp);
    case LB_SETCURSEL: return lb.onSetCurSel(index);
    case LB_GETCURSEL: return lb.onGetCurSel();
    case LB_SETSEL: return lb.onSetSel(wp != 0, static_cast<int>(lp));
    case LB_GETSEL: return lb.onGetSel(index);
    case LB_GETSELCOUNT: return lb.onGetSelCount();
    case LB_GETSELITEMS: return lb.onGetSelItems(index, reinterpret_cast<int*>(lp));
    case LB_SELITEMRANGE: return lb.onSelItemRange(wp != 0, LOWORD(lp), HIWORD(lp));
    case LB_SELITEMRANGEEX: {
        int first = index, last = static_cast<int>(lp);
        return lb.onSelItemRange(first <= last, first, last);
    }
    case LB_SETANCHORINDEX: return lb.onSetAnchorIndex(index);
    case LB_GETANCHORINDEX: return lb.onGetAnchorIndex();
    case LB_SETCARETINDEX: return lb.onSetCaretIndex(index, lp != 0);
    case LB_GETCARETINDEX: return lb.onGetCaretIndex();
    case LB_SETTOPINDEX: return lb.onSetTopIndex(index);
    case LB_GETTOPINDEX: return lb.onGetTopIndex();
    case LB_GETITEMHEIGHT: return lb.onGetItemHeight();
    case LB_SETITEMHEIGHT: return lb.onSetItemHeight(static_cast<short>(LOWORD(lp)));
    case LB_GETITEMRECT: return lb.onGetItemRect(index, reinterpret_cast<RECT*>(lp));
    case LB_ITEMFROMPOINT: return lb.onItemFromPoint(x, y);
    case LB_SETHORIZONTALEXTENT: return lb.onSetHorizontalExtent(index);
    case LB_GETHORIZONTALEXTENT: return lb.onGetHorizontalExtent();
    case LB_SETTABSTOPS: return lb.onSetTabStops();
    case LB_SETCOLUMNWIDTH: return LB_OKAY;
    case LB_INITSTORAGE: return lb.onInitStorage(index);
    case LB_SETCOUNT: return LB_ERR;  // only a list without data (LBS_NODATA) takes a count
    case WM_VSCROLL: return lb.onVScroll(LOWORD(wp), static_cast<short>(HIWORD(wp)));
    case WM_LBUTTONDOWN: return lb.onPenDown(x, y);
    case WM_LBUTTONDBLCLK: return lb.onDoubleTap(x, y);
    case WM_LBUTTONUP: return lb.onPenUp(x, y);
    case WM_KEYDOWN: return lb.onKeyDown(wp);
    case WM_CHAR: return lb.onChar(static_cast<char16_t>(wp));
    case WM_SETFOCUS: return lb.onSetFocus();
    case WM_KILLFOCUS: return lb.onKillFocus();
    case WM_PAINT: return lb.onPaint();
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return DefWindowProcW(h, msg, wp, lp);
    }
}

LRESULT CALLBACK ListBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT r = listBoxMessage(h, msg, wp, lp);
    if (LocalWindow* w = localWindow(h)) ListBox(w).flushDrawing();
    return r;
}

}  // namespace

void registerListBoxClass() {
    registerSystemClass(u"ListBox", ListBoxProc, CS_DBLCLKS);
    registerSystemClass(u"ComboLBox", ListBoxProc, CS_DBLCLKS);
}

}  // namespace rt
