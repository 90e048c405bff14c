// treeview.cpp: the tree view ("SysTreeView32"). Items form a tree of
// handles owned by the control; the screen gets the visible rows. A tap on
// an item's box expands or collapses it, a tap on its text selects it
// (TVN_SELCHANGINGW, which the parent may refuse, then TVN_SELCHANGEDW);
// Up, Down, Left and Right move and fold as usual. Folding by the user, or
// to show a selected item, tells the parent TVN_ITEMEXPANDINGW (which it may
// refuse) and TVN_ITEMEXPANDEDW; TVM_EXPAND does so only the first time an
// item opens. Each item deleted, children first, is told as TVN_DELETEITEMW.
// Rows that do not fit scroll with a vertical bar (WM_VSCROLL, taps on the
// bar).
#include <windows.h>
#include <commctrl.h>
#include <algorithm>
#include <cstring>
#include "runtime.h"

namespace rt {
namespace {

constexpr int kRowHeight = ce::metrics::kRowHeight;
constexpr int kIndent = ce::metrics::kTreeIndent;
constexpr uintptr_t kRoot = 0;  // the invisible root that holds the top-level items

struct Node {
    std::u16string text;
    LPARAM param = 0;
    UINT state = 0;
    uintptr_t parent = kRoot;
    std::vector<uintptr_t> children;
};

struct TreeState {
    std::map<uintptr_t, Node> nodes;  // kRoot included
    uintptr_t next = 0x100;
    uintptr_t selected = 0;
    int top = 0;
    TreeState() { nodes[kRoot] = Node{}; }
};

uintptr_t itemHandle(HTREEITEM h) { return reinterpret_cast<uintptr_t>(h); }

struct Row {
    uintptr_t item;
    int depth;
    bool last;          // the last of its siblings
    std::string lines;  // per level above it: '1' where that ancestor has a later sibling
};

class TreeView {
public:
    explicit TreeView(LocalWindow* w) : w_(w), t_(controlState<TreeState>(w)) {}

    LRESULT onCreate() {
        push();
        return 0;
    }
    LRESULT onInsertItem(const TVINSERTSTRUCTW* ins) {
        if (!ins) return 0;
        uintptr_t parent = (ins->hParent == TVI_ROOT || !ins->hParent) ? kRoot : itemHandle(ins->hParent);
        if (parent != kRoot && !node(parent)) return 0;
        if (t_.nodes.size() > 100000) return 0;
        Node n;
        n.parent = parent;
        if (ins->item.mask & TVIF_TEXT) n.text = fromW(ins->item.pszText);
        if (ins->item.mask & TVIF_PARAM) n.param = ins->item.lParam;
        if (ins->item.mask & TVIF_STATE) n.state = ins->item.state & ins->item.stateMask & TVIS_EXPANDED;
        uintptr_t id = t_.next++;
        auto& sib = t_.nodes[parent].children;
        HTREEITEM after = ins->hInsertAfter;
        if (after == TVI_FIRST) {
            sib.insert(sib.begin(), id);
        } else if (after == TVI_SORT) {
            // In the order lstrcmpW gives (CompareString's word sort).
            auto pos = std::find_if(sib.begin(), sib.end(), [&](uintptr_t c) {
                return lstrcmpW(t_.nodes[c].text.c_str(), n.text.c_str()) > 0;
            });
            sib.insert(pos, id);
        } else {
            auto pos = std::find(sib.begin(), sib.end(), itemHandle(after));
            sib.insert(pos == sib.end() ? sib.end() : pos + 1, id);
        }
        t_.nodes[id] = std::move(n);
        push();
        return static_cast<LRESULT>(id);
    }
    // TVI_ROOT (or none) deletes every item.
    LRESULT onDeleteItem(HTREEITEM h) {
        if (h == TVI_ROOT || !h) {
            for (uintptr_t c : std::vector<uintptr_t>(t_.nodes[kRoot].children)) removeItem(c);
        } else {
            if (!node(itemHandle(h))) return FALSE;
            removeItem(itemHandle(h));
        }
        push();
        return TRUE;
    }
    // FALSE for an item without children, which cannot open.
    LRESULT onExpand(UINT how, HTREEITEM h) {
        Node* n = node(itemHandle(h));
        if (!n || n->children.empty()) return FALSE;
        setExpanded(itemHandle(h), how, (n->state & TVIS_EXPANDEDONCE) ? Notify::None : Notify::Both);
        return TRUE;
    }
    LRESULT onDestroy() {
        for (uintptr_t c : std::vector<uintptr_t>(t_.nodes[kRoot].children)) removeItem(c);
        return 0;
    }
    LRESULT onGetCount() const { return static_cast<LRESULT>(t_.nodes.size() - 1); }
    LRESULT onGetNextItem(WPARAM which, HTREEITEM h) {
        uintptr_t item = itemHandle(h);
        switch (which) {
        case TVGN_ROOT: return firstChild(kRoot);
        case TVGN_CARET: return static_cast<LRESULT>(t_.selected);
        case TVGN_CHILD: {
            uintptr_t p = h ? item : kRoot;
            return p != kRoot && !node(p) ? 0 : firstChild(p);
        }
        case TVGN_PARENT: {
            Node* n = node(item);
            return n ? static_cast<LRESULT>(n->parent) : 0;
        }
        case TVGN_NEXT: {
            Node* n = node(item);
            if (!n) return 0;
            auto& sib = t_.nodes[n->parent].children;
            auto pos = std::find(sib.begin(), sib.end(), item);
            return pos + 1 < sib.end() ? static_cast<LRESULT>(*(pos + 1)) : 0;
        }
        default: return 0;
        }
    }
    LRESULT onSelectItem(WPARAM which, HTREEITEM h) {
        uintptr_t item = itemHandle(h);
        if (which != TVGN_CARET || (item && !node(item))) return FALSE;
        select(item, TVC_UNKNOWN);
        return TRUE;
    }
    LRESULT onSetItem(const TVITEMW* it) {
        Node* n = it ? node(itemHandle(it->hItem)) : nullptr;
        if (!n) return FALSE;
        if (it->mask & TVIF_TEXT) n->text = fromW(it->pszText);
        if (it->mask & TVIF_PARAM) n->param = it->lParam;
        if (it->mask & TVIF_STATE)
            n->state = (n->state & ~(it->stateMask & TVIS_EXPANDED)) | (it->state & it->stateMask & TVIS_EXPANDED);
        push();
        return TRUE;
    }
    LRESULT onGetItem(TVITEMW* it) {
        Node* n = it ? node(itemHandle(it->hItem)) : nullptr;
        if (!n) return FALSE;
        if (it->mask & TVIF_TEXT) copyText(n->text, it->pszText, it->cchTextMax);
        if (it->mask & TVIF_PARAM) it->lParam = n->param;
        if (it->mask & TVIF_STATE)
            it->state = (n->state | (itemHandle(it->hItem) == t_.selected ? TVIS_SELECTED : 0)) & it->stateMask;
        if (it->mask & TVIF_CHILDREN) it->cChildren = n->children.empty() ? 0 : 1;
        return TRUE;
    }
    LRESULT onVScroll(int code, int thumbPos) {
        int pos = scrollPosAfter(code, thumbPos, range(visibleRows().size()), 1);
        if (pos != t_.top) {
            t_.top = pos;
            push();
        }
        return 0;
    }
    // A tap on the bar scrolls; on an item's box it folds the item, on its
    // text it selects it.
    LRESULT onPenDown(int x, int y) {
        SetFocus(w_->hwnd);
        std::vector<Row> rows = visibleRows();
        RECT rc = clientRect(w_->hwnd);
        ScrollRange r = range(rows.size());
        if (scrollBarShown(r) && x >= rc.right - kScrollBarWidth) {
            tapScrollBar(w_->hwnd, y, static_cast<int>(rc.bottom), r);
            return 0;
        }
        // The rows on the screen start at the top as last reported.
        t_.top = std::clamp(t_.top, 0, std::max(0, static_cast<int>(rows.size()) - r.page));
        int i = t_.top + y / kRowHeight;
        if (y < 0 || i >= static_cast<int>(rows.size())) return 0;
        const Row& row = rows[size_t(i)];
        int boxLeft = row.depth * kIndent;
        bool onBox = x >= boxLeft && x < boxLeft + kIndent;
        if (onBox && !t_.nodes[row.item].children.empty())
            setExpanded(row.item, TVE_TOGGLE, Notify::Both);
        else
            select(row.item, TVC_BYMOUSE);
        return 0;
    }
    // A second tap on the scroll bar scrolls again; elsewhere it folds the
    // selected item.
    LRESULT onDoubleTap(int x, int y) {
        if (x >= clientRect(w_->hwnd).right - kScrollBarWidth && scrollBarShown(range(visibleRows().size())))
            return onPenDown(x, y);
        // NM_DBLCLK first: a parent that answers non-zero keeps the row as it is.
        HWND self = w_->hwnd;
        struct {
            NMHDR hdr;
        } nm{};
        if (notifyParent(w_, NM_DBLCLK, nm) || !localWindow(self)) return 0;
        if (Node* n = node(t_.selected)) {
            if (!n->children.empty()) setExpanded(t_.selected, TVE_TOGGLE, Notify::Both);
        }
        return 0;
    }
    LRESULT onKeyDown(WPARAM key) {
        std::vector<Row> rows = visibleRows();
        if (rows.empty()) return 0;
        int cur = -1;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].item == t_.selected) cur = static_cast<int>(i);
        int last = static_cast<int>(rows.size()) - 1;
        if (key == VK_DOWN)
            select(rows[size_t(std::min(cur + 1, last))].item, TVC_BYKEYBOARD);
        else if (key == VK_UP)
            select(rows[size_t(std::max(cur - 1, 0))].item, TVC_BYKEYBOARD);
        else if (key == VK_RIGHT && cur >= 0)
            setExpanded(t_.selected, TVE_EXPAND, Notify::Both);
        else if (key == VK_LEFT && cur >= 0)
            setExpanded(t_.selected, TVE_COLLAPSE, Notify::Both);
        return 0;
    }

private:
    enum class Notify { None, Both };

    Node* node(uintptr_t h) {
        if (h == kRoot) return nullptr;
        auto it = t_.nodes.find(h);
        return it == t_.nodes.end() ? nullptr : &it->second;
    }
    LRESULT firstChild(uintptr_t p) {
        return t_.nodes[p].children.empty() ? 0 : static_cast<LRESULT>(t_.nodes[p].children.front());
    }

    void addVisibleRows(uintptr_t parent, int depth, std::vector<Row>& out, const std::string& lines) {
        const auto& kids = t_.nodes[parent].children;
        for (size_t k = 0; k < kids.size(); ++k) {
            uintptr_t c = kids[k];
            bool last = k + 1 == kids.size();
            out.push_back({c, depth, last, lines});
            if (t_.nodes[c].state & TVIS_EXPANDED) addVisibleRows(c, depth + 1, out, lines + (last ? '0' : '1'));
        }
    }
    // The rows an open branch shows, in order.
    std::vector<Row> visibleRows() {
        std::vector<Row> rows;
        addVisibleRows(kRoot, 0, rows, "");
        return rows;
    }

    int pageRows() const { return std::max(1, static_cast<int>(clientRect(w_->hwnd).bottom) / kRowHeight); }
    ScrollRange range(size_t rows) const { return ScrollRange{t_.top, pageRows(), static_cast<int>(rows)}; }

    void fillItem(uintptr_t h, TVITEMW& it) {
        const Node& n = t_.nodes[h];
        it.hItem = reinterpret_cast<HTREEITEM>(h);
        it.lParam = n.param;
        it.state = n.state | (h == t_.selected ? TVIS_SELECTED : 0);
        it.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    }

    // The parent's answer: TRUE refuses a TVN_ITEMEXPANDINGW or TVN_SELCHANGINGW.
    LRESULT notify(UINT code, UINT action, uintptr_t oldItem, uintptr_t newItem) {
        NMTREEVIEWW nm{};
        nm.action = action;
        if (node(oldItem)) fillItem(oldItem, nm.itemOld);
        if (node(newItem)) fillItem(newItem, nm.itemNew);
        if (!w_->parent) return 0;
        nm.hdr.hwndFrom = w_->hwnd;
        nm.hdr.idFrom = static_cast<UINT_PTR>(w_->id);
        nm.hdr.code = code;
        return SendMessageW(w_->parent, WM_NOTIFY, static_cast<WPARAM>(w_->id), reinterpret_cast<LPARAM>(&nm));
    }

    // Asks the parent (TVN_SELCHANGINGW), selects the item, opens its
    // ancestors and scrolls it into view, then tells the parent
    // TVN_SELCHANGEDW.
    void select(uintptr_t item, UINT action) {
        if (item == t_.selected) return;
        uintptr_t old = t_.selected;
        HWND self = w_->hwnd;
        if (notify(TVN_SELCHANGINGW, action, old, item)) return;
        // The parent may have destroyed the control, or the item.
        if (!localWindow(self) || (item && !node(item))) return;
        t_.selected = item;
        std::vector<uintptr_t> closed;
        for (Node* n = node(item); n && n->parent != kRoot; n = node(n->parent))
            if (!(t_.nodes[n->parent].state & TVIS_EXPANDED)) closed.push_back(n->parent);
        for (auto it = closed.rbegin(); it != closed.rend(); ++it) setExpanded(*it, TVE_EXPAND, Notify::Both);
        std::vector<Row> rows = visibleRows();
        for (int i = 0; i < static_cast<int>(rows.size()); ++i)
            if (rows[size_t(i)].item == item) {
                int page = pageRows();
                if (i < t_.top)
                    t_.top = i;
                else if (i >= t_.top + page)
                    t_.top = i - page + 1;
            }
        push();
        notify(TVN_SELCHANGEDW, action, old, item);
    }

    // Opens or closes the item; with notifications the parent may refuse
    // (TVN_ITEMEXPANDINGW) and hears the result (TVN_ITEMEXPANDEDW).
    void setExpanded(uintptr_t item, UINT how, Notify notifications) {
        Node* n = node(item);
        if (!n) return;
        UINT before = n->state & TVIS_EXPANDED;
        UINT after = before;
        if ((how & TVE_TOGGLE) == TVE_TOGGLE)
            after = before ^ TVIS_EXPANDED;
        else if (how & TVE_EXPAND)
            after = TVIS_EXPANDED;
        else if (how & TVE_COLLAPSE)
            after = 0;
        if (after == before) return;
        UINT action = after ? TVE_EXPAND : TVE_COLLAPSE;
        HWND self = w_->hwnd;
        if (notifications == Notify::Both && notify(TVN_ITEMEXPANDINGW, action, 0, item)) return;
        if (!localWindow(self) || !(n = node(item))) return;
        n->state = (n->state & ~TVIS_EXPANDED) | after;
        if (after) n->state |= TVIS_EXPANDEDONCE;
        // A collapsed branch cannot keep the selection out of sight.
        if (!(n->state & TVIS_EXPANDED)) {
            for (Node* s = node(t_.selected); s; s = node(s->parent))
                if (s->parent == item) {
                    t_.selected = item;
                    break;
                }
        }
        push();
        if (notifications == Notify::Both) notify(TVN_ITEMEXPANDEDW, action, 0, item);
    }

    // Children first; the parent hears of each item as it goes.
    void removeItem(uintptr_t h) {
        Node* n = node(h);
        if (!n) return;
        for (uintptr_t c : std::vector<uintptr_t>(n->children)) removeItem(c);
        if (!node(h)) return;
        HWND self = w_->hwnd;
        notify(TVN_DELETEITEMW, 0, h, 0);
        if (!localWindow(self) || !node(h)) return;
        auto& sib = t_.nodes[t_.nodes[h].parent].children;
        sib.erase(std::remove(sib.begin(), sib.end(), h), sib.end());
        if (t_.selected == h) t_.selected = 0;
        t_.nodes.erase(h);
    }

    // Held back until the program next talks to the device or waits, so a
    // control filled item by item reports itself once.
    void push() {
        stateChanged(w_, [](LocalWindow* w) { TreeView(w).report(); });
    }
    void report() {
        std::vector<Row> rows = visibleRows();
        int page = pageRows();
        t_.top = std::clamp(t_.top, 0, std::max(0, static_cast<int>(rows.size()) - page));
        RECT rc = clientRect(w_->hwnd);
        ScrollRange r = range(rows.size());
        int right = static_cast<int>(rc.right) - (scrollBarShown(r) ? kScrollBarWidth : 0);
        proto::TreeViewState st;
        st.itemHeight = kRowHeight;
        st.indent = kIndent;
        st.top = t_.top;
        st.buttons = (w_->style & TVS_HASBUTTONS) != 0;
        st.lines = (w_->style & TVS_HASLINES) != 0;
        st.linesAtRoot = (w_->style & TVS_LINESATROOT) != 0;
        st.vscroll = scrollBarState(static_cast<int>(rc.bottom), r);
        // Rows carry their place in the control's client area; the device
        // puts them on the screen wherever the control has moved.
        for (int i = t_.top; i < static_cast<int>(rows.size()) && i < t_.top + page; ++i) {
            const Row& row = rows[size_t(i)];
            const Node& n = t_.nodes[row.item];
            proto::TreeRowState out;
            // The text's place (right of the item's box), for taps by text.
            int left = (row.depth + 1) * kIndent, top = (i - t_.top) * kRowHeight;
            out.rect = proto::Rect{left, top, std::max(left + 1, right), top + kRowHeight};
            out.text = n.text;
            out.depth = row.depth;
            out.expanded = (n.state & TVIS_EXPANDED) != 0;
            out.hasChildren = !n.children.empty();
            out.first = i == 0;
            out.last = row.last;
            out.selected = row.item == t_.selected;
            out.levels = std::u16string(row.lines.begin(), row.lines.end());
            st.items.push_back(std::move(out));
        }
        setControlState(w_->hwnd, {std::move(st)});
    }

    LocalWindow* w_;
    TreeState& t_;
};

LRESULT CALLBACK TreeViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    LocalWindow* w = localWindow(h);
    if (!w) return 0;
    TreeView tv(w);
    auto item = [&] { return reinterpret_cast<HTREEITEM>(lp); };
    switch (msg) {
    case WM_CREATE: return tv.onCreate();
    case WM_DESTROY: return tv.onDestroy();
    case TVM_INSERTITEMW: return tv.onInsertItem(reinterpret_cast<const TVINSERTSTRUCTW*>(lp));
    case TVM_DELETEITEM: return tv.onDeleteItem(item());
    case TVM_EXPAND: return tv.onExpand(static_cast<UINT>(wp), item());
    case TVM_GETCOUNT: return tv.onGetCount();
    case TVM_GETNEXTITEM: return tv.onGetNextItem(wp, item());
    case TVM_SELECTITEM: return tv.onSelectItem(wp, item());
    case TVM_SETITEMW: return tv.onSetItem(reinterpret_cast<const TVITEMW*>(lp));
    case TVM_GETITEMW: return tv.onGetItem(reinterpret_cast<TVITEMW*>(lp));
    case WM_VSCROLL: return tv.onVScroll(LOWORD(wp), static_cast<short>(HIWORD(wp)));
    case WM_LBUTTONDOWN: return tv.onPenDown(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
    case WM_LBUTTONDBLCLK: return tv.onDoubleTap(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
    case WM_KEYDOWN: return tv.onKeyDown(wp);
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return DefWindowProcW(h, msg, wp, lp);
    }
}

}  // namespace

void registerTreeViewClass() { registerSystemClass(WC_TREEVIEWW, TreeViewProc, CS_DBLCLKS); }

}  // namespace rt
