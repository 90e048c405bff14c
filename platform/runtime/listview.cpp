// listview.cpp: the list view ("SysListView32"), report and list modes,
// single or multiple selection; when the items do not fit, scrolling by keys
// and by a vertical bar (WM_VSCROLL, taps on the bar).
// Taps select a row (the whole row with LVS_EX_FULLROWSELECT) and notify the
// parent with NM_CLICK. Every change of an item's state is asked of the
// parent (LVN_ITEMCHANGING, which it may refuse) and told (LVN_ITEMCHANGED);
// inserted and deleted items are told too (LVN_INSERTITEM, LVN_DELETEITEM,
// and LVN_DELETEALLITEMS, after which the parent hears of each item unless
// it answers TRUE). LVS_SORTASCENDING and LVS_SORTDESCENDING keep the items
// in lstrcmpW's order.
#include <windows.h>
#include <commctrl.h>
#include <algorithm>
#include <cstring>
#include <optional>
#include "runtime.h"

namespace rt {
namespace {

constexpr int kRowHeight = ce::metrics::kRowHeight;
constexpr int kHeaderHeight = ce::metrics::kHeaderHeight;

struct Column {
    std::u16string text;
    int width = 60;
    int fmt = LVCFMT_LEFT;
};

struct Item {
    std::vector<std::u16string> texts;
    LPARAM param = 0;
    UINT state = 0;
};

struct ListViewState {
    std::vector<Column> columns;
    std::vector<Item> items;
    DWORD exStyle = 0;
    int top = 0;
};

class ListView {
public:
    explicit ListView(LocalWindow* w) : w_(w), lv_(controlState<ListViewState>(w)) {}

    LRESULT onCreate() {
        push();
        return 0;
    }
    LRESULT onSetExtendedStyle(DWORD mask, DWORD style) {
        DWORD old = lv_.exStyle;
        if (!mask) mask = 0xFFFFFFFFu;
        lv_.exStyle = (lv_.exStyle & ~mask) | (style & mask);
        push();
        return old;
    }
    LRESULT onGetExtendedStyle() const { return lv_.exStyle; }
    LRESULT onInsertColumn(size_t index, const LVCOLUMNW* col) {
        if (!col) return -1;
        Column c;
        if (col->mask & LVCF_TEXT) c.text = fromW(col->pszText);
        if (col->mask & LVCF_WIDTH) c.width = col->cx;
        if (col->mask & LVCF_FMT) c.fmt = col->fmt;
        size_t at = std::min(index, lv_.columns.size());
        lv_.columns.insert(lv_.columns.begin() + static_cast<long>(at), c);
        push();
        return static_cast<LRESULT>(at);
    }
    // An index below 0 is refused (-1), one past the end appends.
    LRESULT onInsertItem(const LVITEMW* it) {
        if (!it || it->iSubItem != 0 || it->iItem < 0) return -1;
        Item item;
        item.texts.push_back((it->mask & LVIF_TEXT) ? fromW(it->pszText) : std::u16string());
        if (it->mask & LVIF_PARAM) item.param = it->lParam;
        if (it->mask & LVIF_STATE) item.state = it->state & it->stateMask;
        size_t at = std::min(static_cast<size_t>(it->iItem), lv_.items.size());
        if (w_->style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) at = sortedPlace(item.texts[0]);
        lv_.items.insert(lv_.items.begin() + static_cast<long>(at), item);
        push();
        notify(LVN_INSERTITEM, static_cast<int>(at), 0, 0);
        return static_cast<LRESULT>(at);
    }
    // LVM_SETITEMTEXTW (textOnly, the item by index) and LVM_SETITEMW.
    LRESULT onSetItem(int index, const LVITEMW* it, bool textOnly) {
        if (!it || index < 0 || size_t(index) >= lv_.items.size() || it->iSubItem < 0 || it->iSubItem > 255)
            return FALSE;
        Item& item = lv_.items[size_t(index)];
        if (textOnly || (it->mask & LVIF_TEXT)) {
            if (item.texts.size() <= size_t(it->iSubItem)) item.texts.resize(size_t(it->iSubItem) + 1);
            item.texts[size_t(it->iSubItem)] = fromW(it->pszText);
        }
        if (!textOnly && (it->mask & LVIF_PARAM)) item.param = it->lParam;
        if (!textOnly && (it->mask & LVIF_STATE)) setState(index, it->state, it->stateMask);
        push();
        return TRUE;
    }
    LRESULT onGetItem(LVITEMW* it) const {
        if (!it || it->iItem < 0 || size_t(it->iItem) >= lv_.items.size()) return FALSE;
        const Item& item = lv_.items[size_t(it->iItem)];
        if (it->mask & LVIF_TEXT) copyText(subText(item, it->iSubItem), it->pszText, it->cchTextMax);
        if (it->mask & LVIF_PARAM) it->lParam = item.param;
        if (it->mask & LVIF_STATE) it->state = item.state & it->stateMask;
        return TRUE;
    }
    LRESULT onGetItemText(size_t index, LVITEMW* it) const {
        if (!it || index >= lv_.items.size()) return 0;
        return static_cast<LRESULT>(copyText(subText(lv_.items[index], it->iSubItem), it->pszText, it->cchTextMax));
    }
    LRESULT onGetItemCount() const { return static_cast<LRESULT>(lv_.items.size()); }
    LRESULT onDeleteAllItems() {
        HWND self = w_->hwnd;
        bool quiet = notify(LVN_DELETEALLITEMS, -1, 0, 0) != 0;
        if (!localWindow(self)) return TRUE;
        for (size_t i = lv_.items.size(); !quiet && i-- > 0;) {
            notify(LVN_DELETEITEM, static_cast<int>(i), 0, 0);
            if (!localWindow(self)) return TRUE;
        }
        lv_.items.clear();
        lv_.top = 0;
        push();
        return TRUE;
    }
    LRESULT onDeleteItem(size_t index) {
        if (index >= lv_.items.size()) return FALSE;
        HWND self = w_->hwnd;
        notify(LVN_DELETEITEM, static_cast<int>(index), 0, 0);
        if (!localWindow(self) || index >= lv_.items.size()) return TRUE;
        lv_.items.erase(lv_.items.begin() + static_cast<long>(index));
        lv_.top = std::min(lv_.top, std::max(0, static_cast<int>(lv_.items.size()) - 1));
        push();
        return TRUE;
    }
    LRESULT onGetNextItem(int start, UINT flags) const {
        for (int i = std::max(0, start + 1); size_t(i) < lv_.items.size(); ++i) {
            UINT st = lv_.items[size_t(i)].state;
            if ((flags & LVNI_SELECTED) && !(st & LVIS_SELECTED)) continue;
            if ((flags & LVNI_FOCUSED) && !(st & LVIS_FOCUSED)) continue;
            return i;
        }
        return -1;
    }
    // FALSE for an item that is not there, and for selecting every item
    // (-1) of a single-selection list.
    LRESULT onSetItemState(int index, const LVITEMW* it) {
        if (!it || index < -1 || (index >= 0 && size_t(index) >= lv_.items.size())) return FALSE;
        if (index == -1 && (w_->style & LVS_SINGLESEL) && (it->stateMask & it->state & LVIS_SELECTED)) return FALSE;
        bool done = setState(index, it->state, it->stateMask);
        push();
        return done ? TRUE : FALSE;
    }
    LRESULT onGetItemState(size_t index, UINT mask) const {
        return index < lv_.items.size() ? static_cast<LRESULT>(lv_.items[index].state & mask) : 0;
    }
    LRESULT onEnsureVisible(size_t index) {
        if (index < lv_.items.size()) {
            ensureVisible(static_cast<int>(index));
            push();
        }
        return TRUE;
    }
    LRESULT onVScroll(int code, int thumbPos) {
        int pos = scrollPosAfter(code, thumbPos, range(), scrollLine());
        if (pos != lv_.top) {
            lv_.top = pos;
            push();
        }
        return 0;
    }
    // A tap on the bar scrolls; on a row it selects the row (or, with single
    // selection, a tap on no row clears the selection).
    LRESULT onPenDown(int x, int y) {
        SetFocus(w_->hwnd);
        if (onBar(x) && y >= headerHeight()) {
            tapScrollBar(w_->hwnd, y - headerHeight(), static_cast<int>(client().bottom) - headerHeight(), range());
            return 0;
        }
        int index = itemAt(x, y);
        if (index >= 0)
            setState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        else if (w_->style & LVS_SINGLESEL)
            setState(-1, 0, LVIS_SELECTED);
        push();
        return 0;
    }
    // A second tap on the scroll bar scrolls again; elsewhere it does nothing more.
    // A double tap presses as a tap does, then tells NM_DBLCLK with the row
    // under the pen (NM_CLICK follows as it lifts).
    LRESULT onDoubleTap(int x, int y) {
        if (onBar(x)) return onPenDown(x, y);
        HWND self = w_->hwnd;
        onPenDown(x, y);
        LocalWindow* w = localWindow(self);
        if (!w) return 0;
        NMITEMACTIVATE nm{};
        nm.iItem = ListView(w).itemAt(x, y);
        nm.ptAction = POINT{x, y};
        notifyParent(w, NM_DBLCLK, nm);
        return 0;
    }
    // NM_CLICK for a tap that did not land on the bar.
    LRESULT onPenUp(int x, int y) {
        if (onBar(x)) return 0;
        NMITEMACTIVATE nm{};
        nm.iItem = itemAt(x, y);
        nm.ptAction = POINT{x, y};
        notifyParent(w_, NM_CLICK, nm);
        return 0;
    }
    // Up and Down move the selection and keep it in view.
    LRESULT onKeyDown(WPARAM key) {
        if ((key != VK_UP && key != VK_DOWN) || lv_.items.empty()) return 0;
        int cur = static_cast<int>(onGetNextItem(-1, LVNI_SELECTED));
        int next = cur < 0 ? 0 : std::clamp(cur + (key == VK_DOWN ? 1 : -1), 0, static_cast<int>(lv_.items.size()) - 1);
        setState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ensureVisible(next);
        push();
        return 0;
    }

private:
    static std::u16string subText(const Item& item, int sub) {
        return size_t(sub) < item.texts.size() ? item.texts[size_t(sub)] : u"";
    }
    bool reportMode() const { return (w_->style & LVS_TYPEMASK) == LVS_REPORT; }
    int headerHeight() const { return reportMode() && !(w_->style & LVS_NOCOLUMNHEADER) ? kHeaderHeight : 0; }
    int rowsPerPage() const { return std::max(1, static_cast<int>(client().bottom - headerHeight()) / kRowHeight); }
    // Items in view at once: the rows of a page, or two columns of them in list mode.
    int itemsPerPage() const { return reportMode() ? rowsPerPage() : rowsPerPage() * 2; }
    // The vertical bar's range in items; a line is a row, or a column in list mode.
    ScrollRange range() const { return ScrollRange{lv_.top, itemsPerPage(), static_cast<int>(lv_.items.size())}; }
    int scrollLine() const { return reportMode() ? 1 : rowsPerPage(); }
    int barWidth() const { return scrollBarShown(range()) ? kScrollBarWidth : 0; }
    bool onBar(int x) const { return barWidth() && x >= client().right - kScrollBarWidth; }
    int columnWidthInList() const {
        return std::max(ce::metrics::kListColumnMinWidth, (static_cast<int>(client().right) - barWidth()) / 2);
    }

    // The parent's answer: TRUE refuses an LVN_ITEMCHANGING, and keeps
    // LVN_DELETEALLITEMS from being followed by LVN_DELETEITEM for each item.
    LRESULT notify(UINT code, int item, UINT newState, UINT oldState) {
        NMLISTVIEW nm{};
        nm.iItem = item;
        nm.uNewState = newState;
        nm.uOldState = oldState;
        nm.uChanged = (code == LVN_ITEMCHANGING || code == LVN_ITEMCHANGED) ? LVIF_STATE : 0;
        if (item >= 0 && size_t(item) < lv_.items.size()) nm.lParam = lv_.items[size_t(item)].param;
        if (!w_->parent) return 0;
        nm.hdr.hwndFrom = w_->hwnd;
        nm.hdr.idFrom = static_cast<UINT_PTR>(w_->id);
        nm.hdr.code = code;
        return SendMessageW(w_->parent, WM_NOTIFY, static_cast<WPARAM>(w_->id), reinterpret_cast<LPARAM>(&nm));
    }

    // The place of a new item in a sorted list.
    size_t sortedPlace(const std::u16string& text) const {
        bool down = (w_->style & LVS_SORTDESCENDING) != 0;
        size_t at = 0;
        while (at < lv_.items.size()) {
            int order = lstrcmpW(lv_.items[at].texts[0].c_str(), text.c_str());
            if (down ? order < 0 : order > 0) break;
            ++at;
        }
        return at;
    }

    // Each change is asked of the parent first (LVN_ITEMCHANGING) and told
    // after (LVN_ITEMCHANGED). With single selection, selecting one item
    // deselects the others: the item is asked about first, then each other
    // item changes, then the item itself, as Win32 orders them. False when
    // the parent refused the item's own change: nothing else changes then.
    bool setState(int index, UINT state, UINT mask) {
        HWND self = w_->hwnd;
        auto ask = [&](size_t i, UINT now) {
            UINT old = lv_.items[i].state;
            return now != old && !notify(LVN_ITEMCHANGING, static_cast<int>(i), now, old) && localWindow(self) &&
                   i < lv_.items.size();
        };
        auto apply = [&](size_t i, UINT now) {
            UINT old = lv_.items[i].state;
            lv_.items[i].state = now;
            notify(LVN_ITEMCHANGED, static_cast<int>(i), now, old);
            return localWindow(self) != nullptr;
        };
        auto target = [&](size_t i) { return (lv_.items[i].state & ~mask) | (state & mask); };
        if (index < 0) {
            for (size_t i = 0; i < lv_.items.size(); ++i) {
                UINT now = target(i);
                if (ask(i, now) && !apply(i, now)) return true;
                if (!localWindow(self)) return true;
            }
            return true;
        }
        size_t at = static_cast<size_t>(index);
        if (at >= lv_.items.size()) return true;
        UINT now = target(at);
        bool differs = now != lv_.items[at].state;
        bool changes = ask(at, now);
        if (!localWindow(self)) return true;
        if (differs && !changes) return false;
        if ((w_->style & LVS_SINGLESEL) && (mask & state & LVIS_SELECTED)) {
            for (size_t i = 0; i < lv_.items.size(); ++i) {
                if (i == at) continue;
                UINT off = lv_.items[i].state & ~(LVIS_SELECTED | LVIS_FOCUSED);
                if (ask(i, off) && !apply(i, off)) return true;
                if (!localWindow(self)) return true;
            }
        }
        if (changes && at < lv_.items.size()) apply(at, now);
        return true;
    }

    void ensureVisible(int index) {
        int page = itemsPerPage();
        if (index < lv_.top)
            lv_.top = index;
        else if (index >= lv_.top + page)
            lv_.top = index - page + 1;
        lv_.top = std::max(0, lv_.top);
    }

    int itemAt(int x, int y) const {
        int index;
        if (reportMode()) {
            if (y < headerHeight()) return -1;
            index = lv_.top + (y - headerHeight()) / kRowHeight;
            // Without full-row selection only the first column's text selects.
            if (!(lv_.exStyle & LVS_EX_FULLROWSELECT) && !lv_.columns.empty() && x >= lv_.columns[0].width) return -1;
        } else {
            index = lv_.top + (x / columnWidthInList()) * rowsPerPage() + y / kRowHeight;
        }
        return index >= 0 && size_t(index) < lv_.items.size() ? index : -1;
    }

    // Held back until the program next talks to the device or waits, so a
    // control filled item by item reports itself once.
    void push() {
        stateChanged(w_, [](LocalWindow* w) { ListView(w).report(); });
    }
    void report() {
        lv_.top = std::clamp(lv_.top, 0, std::max(0, static_cast<int>(lv_.items.size()) - itemsPerPage()));
        proto::ListViewState st;
        st.report = reportMode();
        st.top = lv_.top;
        st.itemHeight = kRowHeight;
        st.headerHeight = headerHeight();
        st.columnWidth = columnWidthInList();
        st.vscroll = scrollBarState(static_cast<int>(client().bottom - headerHeight()), range());
        st.fullRowSelect = (lv_.exStyle & LVS_EX_FULLROWSELECT) != 0;
        for (const Column& c : lv_.columns) st.columns.push_back({c.text, c.width, c.fmt});
        // Rows in view carry their place in the control's client area; the
        // device turns it into a place on the screen wherever the control
        // moves, so that a tap can find them by text.
        int page = rowsPerPage(), colW = columnWidthInList(), rowW = 0;
        for (const Column& c : lv_.columns) rowW += c.width;
        for (size_t i = 0; i < lv_.items.size(); ++i) {
            const Item& it = lv_.items[i];
            proto::ListItemState item;
            item.texts = it.texts;
            item.selected = (it.state & LVIS_SELECTED) != 0;
            int rel = static_cast<int>(i) - lv_.top;
            int x = -1, y = 0, width = 0;
            if (reportMode() && rel >= 0 && rel < page) {
                x = 0, y = headerHeight() + rel * kRowHeight, width = rowW;
            } else if (!reportMode() && rel >= 0 && rel < page * 2) {
                x = (rel / page) * colW, y = (rel % page) * kRowHeight, width = colW;
            }
            if (x >= 0) {
                item.inView = true;
                item.rect = proto::Rect{x, y, x + width, y + kRowHeight};
            }
            st.items.push_back(std::move(item));
        }
        setControlState(w_->hwnd, {std::move(st)});
    }

    LocalWindow* w_;
    ListViewState& lv_;
    ClientOnce client{w_->hwnd};
};

LRESULT CALLBACK ListViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    LocalWindow* w = localWindow(h);
    if (!w) return 0;
    ListView lv(w);
    auto index = [&] { return static_cast<int>(static_cast<intptr_t>(wp)); };
    auto item = [&] { return reinterpret_cast<LVITEMW*>(lp); };
    int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
    switch (msg) {
    case WM_CREATE: return lv.onCreate();
    case WM_DESTROY: return lv.onDeleteAllItems();
    case LVM_SETEXTENDEDLISTVIEWSTYLE: return lv.onSetExtendedStyle(static_cast<DWORD>(wp), static_cast<DWORD>(lp));
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return lv.onGetExtendedStyle();
    case LVM_INSERTCOLUMNW: return lv.onInsertColumn(static_cast<size_t>(wp), reinterpret_cast<const LVCOLUMNW*>(lp));
    case LVM_INSERTITEMW: return lv.onInsertItem(item());
    case LVM_SETITEMTEXTW: return lv.onSetItem(index(), item(), true);
    case LVM_SETITEMW: return lv.onSetItem(item() ? item()->iItem : -1, item(), false);
    case LVM_GETITEMW: return lv.onGetItem(item());
    case LVM_GETITEMTEXTW: return lv.onGetItemText(static_cast<size_t>(wp), item());
    case LVM_GETITEMCOUNT: return lv.onGetItemCount();
    case LVM_DELETEALLITEMS: return lv.onDeleteAllItems();
    case LVM_DELETEITEM: return lv.onDeleteItem(static_cast<size_t>(wp));
    case LVM_GETNEXTITEM: return lv.onGetNextItem(index(), static_cast<UINT>(lp));
    case LVM_SETITEMSTATE: return lv.onSetItemState(index(), item());
    case LVM_GETITEMSTATE: return lv.onGetItemState(static_cast<size_t>(wp), static_cast<UINT>(lp));
    case LVM_ENSUREVISIBLE: return lv.onEnsureVisible(static_cast<size_t>(wp));
    case WM_VSCROLL: return lv.onVScroll(LOWORD(wp), static_cast<short>(HIWORD(wp)));
    case WM_LBUTTONDOWN: return lv.onPenDown(x, y);
    case WM_LBUTTONDBLCLK: return lv.onDoubleTap(x, y);
    case WM_LBUTTONUP: return lv.onPenUp(x, y);
    case WM_KEYDOWN: return lv.onKeyDown(wp);
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return DefWindowProcW(h, msg, wp, lp);
    }
}

}  // namespace

void registerListViewClass() { registerSystemClass(WC_LISTVIEWW, ListViewProc, CS_DBLCLKS); }

}  // namespace rt

extern "C" {

// The common controls are registered when the process starts, so a dialog
// template may name them before this is called.
BOOL WINAPI InitCommonControlsEx(LPINITCOMMONCONTROLSEX icc) {
    if (!icc || icc->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
        rt::setError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

void WINAPI InitCommonControls(void) {}

}  // extern "C"
