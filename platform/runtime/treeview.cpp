// treeview.cpp: the tree view ("SysTreeView32"). Items form a tree of
// handles owned by the control; the screen gets the visible rows. A tap on
// an item's box expands or collapses it, a tap on its text selects it
// (TVN_SELCHANGEDW); Up, Down, Left and Right move and fold as usual. Rows
// that do not fit scroll with a vertical bar (WM_VSCROLL, taps on the bar).
#include <commctrl.h>
#include <algorithm>
#include <cstring>
#include "runtime.h"

namespace rt {
namespace {

constexpr int kRowHeight = 16;
constexpr int kIndent = 12;
constexpr uintptr_t kRoot = 0;  // the invisible root that holds the top-level items

struct Node {
    std::u16string text;
    LPARAM param = 0;
    UINT state = 0;
    uintptr_t parent = kRoot;
    std::vector<uintptr_t> children;
};

struct Tree {
    std::map<uintptr_t, Node> nodes;  // kRoot included
    uintptr_t next = 0x100;
    uintptr_t selected = 0;
    int top = 0;
    Tree() { nodes[kRoot] = Node{}; }
};

Tree& data(LocalWindow* w) {
    if (!w->control) w->control = std::make_shared<Tree>();
    return *static_cast<Tree*>(w->control.get());
}

Node* node(Tree& t, uintptr_t h) {
    if (h == kRoot) return nullptr;
    auto it = t.nodes.find(h);
    return it == t.nodes.end() ? nullptr : &it->second;
}

uintptr_t itemHandle(HTREEITEM h) { return reinterpret_cast<uintptr_t>(h); }

struct Row {
    uintptr_t item;
    int depth;
    bool last;          // the last of its siblings
    std::string lines;  // per level above it: '1' where that ancestor has a later sibling
};

void visibleRows(Tree& t, uintptr_t parent, int depth, std::vector<Row>& out, const std::string& lines = "") {
    const auto& kids = t.nodes[parent].children;
    for (size_t k = 0; k < kids.size(); ++k) {
        uintptr_t c = kids[k];
        bool last = k + 1 == kids.size();
        out.push_back({c, depth, last, lines});
        if (t.nodes[c].state & TVIS_EXPANDED) visibleRows(t, c, depth + 1, out, lines + (last ? '0' : '1'));
    }
}

int pageRows(HWND h) {
    RECT rc{};
    GetClientRect(h, &rc);
    return std::max(1, static_cast<int>(rc.bottom) / kRowHeight);
}

ScrollRange rangeOf(LocalWindow* w, size_t rows) {
    return ScrollRange{data(w).top, pageRows(w->hwnd), static_cast<int>(rows)};
}

void report(LocalWindow* w) {
    Tree& t = data(w);
    std::vector<Row> rows;
    visibleRows(t, kRoot, 0, rows);
    int page = pageRows(w->hwnd);
    t.top = std::clamp(t.top, 0, std::max(0, static_cast<int>(rows.size()) - page));
    RECT rc{};
    GetClientRect(w->hwnd, &rc);
    ScrollRange range = rangeOf(w, rows.size());
    int right = static_cast<int>(rc.right) - (scrollBarShown(range) ? kScrollBarWidth : 0);
    std::string json = "{\"itemHeight\":" + std::to_string(kRowHeight) + ",\"indent\":" + std::to_string(kIndent) +
                       ",\"top\":" + std::to_string(t.top) + ",\"buttons\":" + ((w->style & TVS_HASBUTTONS) ? "true" : "false") +
                       ",\"lines\":" + ((w->style & TVS_HASLINES) ? "true" : "false") +
                       ",\"linesAtRoot\":" + ((w->style & TVS_LINESATROOT) ? "true" : "false") +
                       scrollBarJson(static_cast<int>(rc.bottom), range) + ",\"clientRects\":true,\"items\":[";
    // Rows carry their place in the control's client area; the device puts
    // them on the screen wherever the control has moved.
    for (int i = t.top; i < static_cast<int>(rows.size()) && i < t.top + page; ++i) {
        const Row& r = rows[size_t(i)];
        const Node& n = t.nodes[r.item];
        // The text's place (right of the item's box), for taps by text.
        int left = (r.depth + 1) * kIndent, top = (i - t.top) * kRowHeight;
        json += (i > t.top ? "," : "") + std::string("{\"rect\":[") + std::to_string(left) + "," +
                std::to_string(top) + "," + std::to_string(std::max(left + 1, right)) + "," +
                std::to_string(top + kRowHeight) + "],\"text\":" + jsonString(n.text) +
                ",\"depth\":" + std::to_string(r.depth) +
                ",\"expanded\":" + ((n.state & TVIS_EXPANDED) ? "true" : "false") +
                ",\"hasChildren\":" + (n.children.empty() ? "false" : "true") +
                ",\"first\":" + (i == 0 ? "true" : "false") + ",\"last\":" + (r.last ? "true" : "false") +
                ",\"levels\":\"" + r.lines + "\"" +
                ",\"selected\":" + (r.item == t.selected ? "true" : "false") + "}";
    }
    setControlState(w->hwnd, json + "]}");
}

void push(LocalWindow* w) { stateChanged(w, report); }

void fillItem(Tree& t, uintptr_t h, TVITEMW& it) {
    const Node& n = t.nodes[h];
    it.hItem = reinterpret_cast<HTREEITEM>(h);
    it.lParam = n.param;
    it.state = n.state | (h == t.selected ? TVIS_SELECTED : 0);
    it.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
}

void notify(LocalWindow* w, UINT code, UINT action, uintptr_t oldItem, uintptr_t newItem) {
    if (!w->parent) return;
    Tree& t = data(w);
    NMTREEVIEWW nm{};
    nm.hdr.hwndFrom = w->hwnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(w->id);
    nm.hdr.code = code;
    nm.action = action;
    if (node(t, oldItem)) fillItem(t, oldItem, nm.itemOld);
    if (node(t, newItem)) fillItem(t, newItem, nm.itemNew);
    SendMessageW(w->parent, WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&nm));
}

void select(LocalWindow* w, uintptr_t item, UINT action) {
    Tree& t = data(w);
    if (item == t.selected) return;
    uintptr_t old = t.selected;
    t.selected = item;
    // The selected item's ancestors open so that it shows.
    for (Node* n = node(t, item); n && n->parent != kRoot; n = node(t, n->parent)) t.nodes[n->parent].state |= TVIS_EXPANDED;
    std::vector<Row> rows;
    visibleRows(t, kRoot, 0, rows);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        if (rows[size_t(i)].item == item) {
            int page = pageRows(w->hwnd);
            if (i < t.top) t.top = i;
            else if (i >= t.top + page) t.top = i - page + 1;
        }
    push(w);
    notify(w, TVN_SELCHANGEDW, action, old, item);
}

void setExpanded(LocalWindow* w, uintptr_t item, UINT how, bool byUser) {
    Tree& t = data(w);
    Node* n = node(t, item);
    if (!n) return;
    UINT before = n->state & TVIS_EXPANDED;
    if ((how & TVE_TOGGLE) == TVE_TOGGLE) n->state ^= TVIS_EXPANDED;
    else if (how & TVE_EXPAND) n->state |= TVIS_EXPANDED;
    else if (how & TVE_COLLAPSE) n->state &= ~TVIS_EXPANDED;
    if ((n->state & TVIS_EXPANDED) == before) return;
    // A collapsed branch cannot keep the selection out of sight.
    if (!(n->state & TVIS_EXPANDED)) {
        for (Node* s = node(t, t.selected); s; s = node(t, s->parent))
            if (s->parent == item) {
                t.selected = item;
                break;
            }
    }
    push(w);
    if (byUser) notify(w, TVN_ITEMEXPANDEDW, (n->state & TVIS_EXPANDED) ? TVE_EXPAND : TVE_COLLAPSE, 0, item);
}

void removeItem(Tree& t, uintptr_t h) {
    Node* n = node(t, h);
    if (!n) return;
    for (uintptr_t c : std::vector<uintptr_t>(n->children)) removeItem(t, c);
    auto& sib = t.nodes[t.nodes[h].parent].children;
    sib.erase(std::remove(sib.begin(), sib.end(), h), sib.end());
    if (t.selected == h) t.selected = 0;
    t.nodes.erase(h);
}

LRESULT CALLBACK TreeViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    LocalWindow* w = localWindow(h);
    if (!w) return 0;
    Tree& t = data(w);
    switch (msg) {
        case WM_CREATE:
            push(w);
            return 0;
        case TVM_INSERTITEMW: {
            auto ins = reinterpret_cast<const TVINSERTSTRUCTW*>(lp);
            if (!ins) return 0;
            uintptr_t parent = (ins->hParent == TVI_ROOT || !ins->hParent) ? kRoot : itemHandle(ins->hParent);
            if (parent != kRoot && !node(t, parent)) return 0;
            if (t.nodes.size() > 100000) return 0;
            Node n;
            n.parent = parent;
            if (ins->item.mask & TVIF_TEXT) n.text = fromW(ins->item.pszText);
            if (ins->item.mask & TVIF_PARAM) n.param = ins->item.lParam;
            if (ins->item.mask & TVIF_STATE) n.state = ins->item.state & ins->item.stateMask & TVIS_EXPANDED;
            uintptr_t id = t.next++;
            auto& sib = t.nodes[parent].children;
            HTREEITEM after = ins->hInsertAfter;
            if (after == TVI_FIRST) {
                sib.insert(sib.begin(), id);
            } else if (after == TVI_SORT) {
                auto pos = std::find_if(sib.begin(), sib.end(), [&](uintptr_t c) { return t.nodes[c].text > n.text; });
                sib.insert(pos, id);
            } else {
                auto pos = std::find(sib.begin(), sib.end(), itemHandle(after));
                sib.insert(pos == sib.end() ? sib.end() : pos + 1, id);
            }
            t.nodes[id] = std::move(n);
            push(w);
            return static_cast<LRESULT>(id);
        }
        case TVM_DELETEITEM: {
            uintptr_t item = itemHandle(reinterpret_cast<HTREEITEM>(lp));
            if (reinterpret_cast<HTREEITEM>(lp) == TVI_ROOT || !lp) {
                for (uintptr_t c : std::vector<uintptr_t>(t.nodes[kRoot].children)) removeItem(t, c);
            } else {
                if (!node(t, item)) return FALSE;
                removeItem(t, item);
            }
            push(w);
            return TRUE;
        }
        case TVM_EXPAND: {
            uintptr_t item = itemHandle(reinterpret_cast<HTREEITEM>(lp));
            if (!node(t, item)) return FALSE;
            setExpanded(w, item, static_cast<UINT>(wp), false);
            return TRUE;
        }
        case TVM_GETCOUNT:
            return static_cast<LRESULT>(t.nodes.size() - 1);
        case TVM_GETNEXTITEM: {
            uintptr_t item = itemHandle(reinterpret_cast<HTREEITEM>(lp));
            switch (wp) {
                case TVGN_ROOT:
                    return t.nodes[kRoot].children.empty() ? 0 : static_cast<LRESULT>(t.nodes[kRoot].children.front());
                case TVGN_CARET:
                    return static_cast<LRESULT>(t.selected);
                case TVGN_CHILD: {
                    uintptr_t p = lp ? item : kRoot;
                    if (p != kRoot && !node(t, p)) return 0;
                    return t.nodes[p].children.empty() ? 0 : static_cast<LRESULT>(t.nodes[p].children.front());
                }
                case TVGN_PARENT: {
                    Node* n = node(t, item);
                    return n ? static_cast<LRESULT>(n->parent) : 0;
                }
                case TVGN_NEXT: {
                    Node* n = node(t, item);
                    if (!n) return 0;
                    auto& sib = t.nodes[n->parent].children;
                    auto pos = std::find(sib.begin(), sib.end(), item);
                    return pos + 1 < sib.end() ? static_cast<LRESULT>(*(pos + 1)) : 0;
                }
                default:
                    return 0;
            }
        }
        case TVM_SELECTITEM: {
            uintptr_t item = itemHandle(reinterpret_cast<HTREEITEM>(lp));
            if (wp != TVGN_CARET || (item && !node(t, item))) return FALSE;
            select(w, item, TVC_UNKNOWN);
            return TRUE;
        }
        case TVM_GETITEMW:
        case TVM_SETITEMW: {
            auto it = reinterpret_cast<TVITEMW*>(lp);
            Node* n = it ? node(t, itemHandle(it->hItem)) : nullptr;
            if (!n) return FALSE;
            if (msg == TVM_SETITEMW) {
                if (it->mask & TVIF_TEXT) n->text = fromW(it->pszText);
                if (it->mask & TVIF_PARAM) n->param = it->lParam;
                if (it->mask & TVIF_STATE)
                    n->state = (n->state & ~(it->stateMask & TVIS_EXPANDED)) | (it->state & it->stateMask & TVIS_EXPANDED);
                push(w);
                return TRUE;
            }
            if ((it->mask & TVIF_TEXT) && it->pszText && it->cchTextMax > 0) {
                size_t len = std::min(n->text.size(), size_t(it->cchTextMax - 1));
                std::memcpy(it->pszText, n->text.data(), len * 2);
                it->pszText[len] = 0;
            }
            if (it->mask & TVIF_PARAM) it->lParam = n->param;
            if (it->mask & TVIF_STATE) it->state = (n->state | (itemHandle(it->hItem) == t.selected ? TVIS_SELECTED : 0)) & it->stateMask;
            if (it->mask & TVIF_CHILDREN) it->cChildren = n->children.empty() ? 0 : 1;
            return TRUE;
        }
        case WM_VSCROLL: {
            std::vector<Row> rows;
            visibleRows(t, kRoot, 0, rows);
            int pos = scrollPosAfter(LOWORD(wp), static_cast<short>(HIWORD(wp)), rangeOf(w, rows.size()), 1);
            if (pos != t.top) {
                t.top = pos;
                push(w);
            }
            return 0;
        }
        case WM_LBUTTONDOWN: {
            SetFocus(h);
            std::vector<Row> rows;
            visibleRows(t, kRoot, 0, rows);
            RECT rc{};
            GetClientRect(h, &rc);
            ScrollRange range = rangeOf(w, rows.size());
            if (scrollBarShown(range) && GET_X_LPARAM(lp) >= rc.right - kScrollBarWidth) {
                int code = scrollBarHit(GET_Y_LPARAM(lp), static_cast<int>(rc.bottom), range);
                if (code >= 0) SendMessageW(h, WM_VSCROLL, MAKEWPARAM(code, 0), 0);
                return 0;
            }
            // The rows on the screen start at the top as last reported.
            t.top = std::clamp(t.top, 0, std::max(0, static_cast<int>(rows.size()) - range.page));
            int i = t.top + GET_Y_LPARAM(lp) / kRowHeight;
            if (GET_Y_LPARAM(lp) < 0 || i >= static_cast<int>(rows.size())) return 0;
            const Row& row = rows[size_t(i)];
            int boxLeft = row.depth * kIndent;
            bool onBox = GET_X_LPARAM(lp) >= boxLeft && GET_X_LPARAM(lp) < boxLeft + kIndent;
            if (onBox && !t.nodes[row.item].children.empty()) setExpanded(w, row.item, TVE_TOGGLE, true);
            else select(w, row.item, TVC_BYMOUSE);
            return 0;
        }
        case WM_LBUTTONDBLCLK: {
            // A second tap on the scroll bar scrolls again.
            RECT rc{};
            GetClientRect(h, &rc);
            if (GET_X_LPARAM(lp) >= rc.right - kScrollBarWidth) {
                std::vector<Row> rows;
                visibleRows(t, kRoot, 0, rows);
                if (scrollBarShown(rangeOf(w, rows.size()))) return TreeViewProc(h, WM_LBUTTONDOWN, wp, lp);
            }
            if (Node* n = node(t, t.selected)) {
                if (!n->children.empty()) setExpanded(w, t.selected, TVE_TOGGLE, true);
            }
            return 0;
        }
        case WM_KEYDOWN: {
            std::vector<Row> rows;
            visibleRows(t, kRoot, 0, rows);
            if (rows.empty()) return 0;
            int cur = -1;
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i].item == t.selected) cur = static_cast<int>(i);
            if (wp == VK_DOWN) select(w, rows[size_t(std::min(cur + 1, static_cast<int>(rows.size()) - 1))].item, TVC_BYKEYBOARD);
            else if (wp == VK_UP) select(w, rows[size_t(std::max(cur - 1, 0))].item, TVC_BYKEYBOARD);
            else if (wp == VK_RIGHT && cur >= 0) setExpanded(w, t.selected, TVE_EXPAND, true);
            else if (wp == VK_LEFT && cur >= 0) setExpanded(w, t.selected, TVE_COLLAPSE, true);
            return 0;
        }
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        default:
            return DefWindowProcW(h, msg, wp, lp);
    }
}

}  // namespace

void registerTreeViewClass() { registerSystemClass(WC_TREEVIEWW, TreeViewProc, CS_DBLCLKS); }

}  // namespace rt
