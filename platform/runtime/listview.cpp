// listview.cpp: the list view ("SysListView32"), report and list modes,
// single or multiple selection; when the items do not fit, scrolling by keys
// and by a vertical bar (WM_VSCROLL, taps on the bar).
// Taps select a row (the whole row with LVS_EX_FULLROWSELECT) and notify the
// parent with LVN_ITEMCHANGED and NM_CLICK.
#include <commctrl.h>
#include <algorithm>
#include <cstring>
#include "runtime.h"

namespace rt {
namespace {

constexpr int kRowHeight = 16;
constexpr int kHeaderHeight = 16;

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

struct ListView {
    std::vector<Column> columns;
    std::vector<Item> items;
    DWORD exStyle = 0;
    int top = 0;
};

ListView& data(LocalWindow* w) {
    if (!w->control) w->control = std::make_shared<ListView>();
    return *static_cast<ListView*>(w->control.get());
}

bool reportMode(LocalWindow* w) { return (w->style & LVS_TYPEMASK) == LVS_REPORT; }
int headerHeight(LocalWindow* w) { return reportMode(w) && !(w->style & LVS_NOCOLUMNHEADER) ? kHeaderHeight : 0; }

RECT clientOf(HWND h) {
    RECT rc{};
    GetClientRect(h, &rc);
    return rc;
}

int rowsPerPage(LocalWindow* w) {
    return std::max(1, static_cast<int>(clientOf(w->hwnd).bottom - headerHeight(w)) / kRowHeight);
}

// Items in view at once: the rows of a page, or two columns of them in list mode.
int itemsPerPage(LocalWindow* w) { return reportMode(w) ? rowsPerPage(w) : rowsPerPage(w) * 2; }

// The vertical bar's range in items; a line is a row, or a column in list mode.
ScrollRange rangeOf(LocalWindow* w) {
    ListView& lv = data(w);
    return ScrollRange{lv.top, itemsPerPage(w), static_cast<int>(lv.items.size())};
}
int scrollLine(LocalWindow* w) { return reportMode(w) ? 1 : rowsPerPage(w); }
int barWidth(LocalWindow* w) { return scrollBarShown(rangeOf(w)) ? kScrollBarWidth : 0; }

int columnWidthInList(LocalWindow* w) {
    return std::max(60, (static_cast<int>(clientOf(w->hwnd).right) - barWidth(w)) / 2);
}

void report(LocalWindow* w) {
    ListView& lv = data(w);
    lv.top = std::clamp(lv.top, 0, std::max(0, static_cast<int>(lv.items.size()) - itemsPerPage(w)));
    std::string json = std::string("{\"mode\":\"") + (reportMode(w) ? "report" : "list") + "\",\"top\":" +
                       std::to_string(lv.top) + ",\"itemHeight\":" + std::to_string(kRowHeight) +
                       ",\"headerHeight\":" + std::to_string(headerHeight(w)) +
                       ",\"columnWidth\":" + std::to_string(columnWidthInList(w)) +
                       scrollBarJson(static_cast<int>(clientOf(w->hwnd).bottom - headerHeight(w)), rangeOf(w)) +
                       ",\"fullRowSelect\":" + ((lv.exStyle & LVS_EX_FULLROWSELECT) ? "true" : "false") +
                       ",\"clientRects\":true,\"columns\":[";
    for (size_t i = 0; i < lv.columns.size(); ++i) {
        const Column& c = lv.columns[i];
        json += (i ? "," : "") + std::string("{\"text\":") + jsonString(c.text) + ",\"width\":" + std::to_string(c.width) +
                ",\"fmt\":" + std::to_string(c.fmt) + "}";
    }
    json += "],\"items\":[";
    // Rows in view carry their place in the control's client area; the
    // device turns it into a place on the screen wherever the control moves,
    // so that a tap can find them by text.
    POINT origin{0, 0};
    int page = rowsPerPage(w), colW = columnWidthInList(w), rowW = 0;
    for (const Column& c : lv.columns) rowW += c.width;
    for (size_t i = 0; i < lv.items.size(); ++i) {
        const Item& it = lv.items[i];
        json += (i ? ",{\"texts\":[" : "{\"texts\":[");
        for (size_t k = 0; k < it.texts.size(); ++k) json += (k ? "," : "") + jsonString(it.texts[k]);
        json += std::string("],\"text\":") + jsonString(it.texts.empty() ? u"" : it.texts[0]);
        json += std::string(",\"selected\":") + ((it.state & LVIS_SELECTED) ? "true" : "false");
        int rel = static_cast<int>(i) - lv.top;
        int x = -1, y = 0, width = 0;
        if (reportMode(w) && rel >= 0 && rel < page) {
            x = 0, y = headerHeight(w) + rel * kRowHeight, width = rowW;
        } else if (!reportMode(w) && rel >= 0 && rel < page * 2) {
            x = (rel / page) * colW, y = (rel % page) * kRowHeight, width = colW;
        }
        if (x >= 0)
            json += ",\"rect\":[" + std::to_string(origin.x + x) + "," + std::to_string(origin.y + y) + "," +
                    std::to_string(origin.x + x + width) + "," + std::to_string(origin.y + y + kRowHeight) + "]";
        json += "}";
    }
    setControlState(w->hwnd, json + "]}");
}

void push(LocalWindow* w) { stateChanged(w, report); }

void notify(LocalWindow* w, UINT code, int item, UINT newState = 0, UINT oldState = 0) {
    if (!w->parent) return;
    NMLISTVIEW nm{};
    nm.hdr.hwndFrom = w->hwnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(w->id);
    nm.hdr.code = code;
    nm.iItem = item;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = LVIF_STATE;
    ListView& lv = data(w);
    if (item >= 0 && size_t(item) < lv.items.size()) nm.lParam = lv.items[size_t(item)].param;
    SendMessageW(w->parent, WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&nm));
}

void setState(LocalWindow* w, int index, UINT state, UINT mask) {
    ListView& lv = data(w);
    auto change = [&](size_t i, UINT now) {
        UINT old = lv.items[i].state;
        if (now == old) return;
        lv.items[i].state = now;
        notify(w, LVN_ITEMCHANGED, static_cast<int>(i), now, old);
    };
    // Single selection: selecting one item deselects the others first.
    if ((w->style & LVS_SINGLESEL) && (mask & state & LVIS_SELECTED))
        for (size_t i = 0; i < lv.items.size(); ++i)
            if (static_cast<int>(i) != index) change(i, lv.items[i].state & ~(LVIS_SELECTED | LVIS_FOCUSED));
    if (index < 0) {
        for (size_t i = 0; i < lv.items.size(); ++i) change(i, (lv.items[i].state & ~mask) | (state & mask));
    } else if (size_t(index) < lv.items.size()) {
        change(size_t(index), (lv.items[size_t(index)].state & ~mask) | (state & mask));
    }
}

void ensureVisible(LocalWindow* w, int index) {
    ListView& lv = data(w);
    int page = itemsPerPage(w);
    if (index < lv.top) lv.top = index;
    else if (index >= lv.top + page) lv.top = index - page + 1;
    lv.top = std::max(0, lv.top);
}

int itemAt(LocalWindow* w, int x, int y) {
    ListView& lv = data(w);
    int index;
    if (reportMode(w)) {
        if (y < headerHeight(w)) return -1;
        index = lv.top + (y - headerHeight(w)) / kRowHeight;
        // Without full-row selection only the first column's text selects.
        if (!(lv.exStyle & LVS_EX_FULLROWSELECT) && !lv.columns.empty() && x >= lv.columns[0].width) return -1;
    } else {
        int per = rowsPerPage(w);
        index = lv.top + (x / columnWidthInList(w)) * per + y / kRowHeight;
    }
    return index >= 0 && size_t(index) < lv.items.size() ? index : -1;
}

void copyText(const std::u16string& s, LPWSTR buf, int max) {
    if (!buf || max <= 0) return;
    size_t n = std::min(s.size(), size_t(max - 1));
    std::memcpy(buf, s.data(), n * 2);
    buf[n] = 0;
}

LRESULT CALLBACK ListViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    LocalWindow* w = localWindow(h);
    if (!w) return 0;
    ListView& lv = data(w);
    switch (msg) {
        case WM_CREATE:
            push(w);
            return 0;
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            DWORD old = lv.exStyle;
            DWORD mask = wp ? static_cast<DWORD>(wp) : 0xFFFFFFFFu;
            lv.exStyle = (lv.exStyle & ~mask) | (static_cast<DWORD>(lp) & mask);
            push(w);
            return old;
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            return lv.exStyle;
        case LVM_INSERTCOLUMNW: {
            auto col = reinterpret_cast<const LVCOLUMNW*>(lp);
            if (!col) return -1;
            Column c;
            if (col->mask & LVCF_TEXT) c.text = fromW(col->pszText);
            if (col->mask & LVCF_WIDTH) c.width = col->cx;
            if (col->mask & LVCF_FMT) c.fmt = col->fmt;
            size_t at = std::min(static_cast<size_t>(wp), lv.columns.size());
            lv.columns.insert(lv.columns.begin() + static_cast<long>(at), c);
            push(w);
            return static_cast<LRESULT>(at);
        }
        case LVM_INSERTITEMW: {
            auto it = reinterpret_cast<const LVITEMW*>(lp);
            if (!it || it->iSubItem != 0) return -1;
            Item item;
            item.texts.push_back((it->mask & LVIF_TEXT) ? fromW(it->pszText) : std::u16string());
            if (it->mask & LVIF_PARAM) item.param = it->lParam;
            if (it->mask & LVIF_STATE) item.state = it->state & it->stateMask;
            size_t at = it->iItem < 0 ? lv.items.size() : std::min(static_cast<size_t>(it->iItem), lv.items.size());
            lv.items.insert(lv.items.begin() + static_cast<long>(at), item);
            push(w);
            return static_cast<LRESULT>(at);
        }
        case LVM_SETITEMTEXTW:
        case LVM_SETITEMW: {
            auto it = reinterpret_cast<const LVITEMW*>(lp);
            int index = msg == LVM_SETITEMTEXTW ? static_cast<int>(wp) : (it ? it->iItem : -1);
            if (!it || index < 0 || size_t(index) >= lv.items.size() || it->iSubItem < 0 || it->iSubItem > 255) return FALSE;
            Item& item = lv.items[size_t(index)];
            if (msg == LVM_SETITEMTEXTW || (it->mask & LVIF_TEXT)) {
                if (item.texts.size() <= size_t(it->iSubItem)) item.texts.resize(size_t(it->iSubItem) + 1);
                item.texts[size_t(it->iSubItem)] = fromW(it->pszText);
            }
            if (msg == LVM_SETITEMW && (it->mask & LVIF_PARAM)) item.param = it->lParam;
            if (msg == LVM_SETITEMW && (it->mask & LVIF_STATE)) setState(w, index, it->state, it->stateMask);
            push(w);
            return TRUE;
        }
        case LVM_GETITEMW: {
            auto it = reinterpret_cast<LVITEMW*>(lp);
            if (!it || it->iItem < 0 || size_t(it->iItem) >= lv.items.size()) return FALSE;
            const Item& item = lv.items[size_t(it->iItem)];
            if (it->mask & LVIF_TEXT)
                copyText(size_t(it->iSubItem) < item.texts.size() ? item.texts[size_t(it->iSubItem)] : u"", it->pszText,
                         it->cchTextMax);
            if (it->mask & LVIF_PARAM) it->lParam = item.param;
            if (it->mask & LVIF_STATE) it->state = item.state & it->stateMask;
            return TRUE;
        }
        case LVM_GETITEMTEXTW: {
            auto it = reinterpret_cast<LVITEMW*>(lp);
            if (!it || size_t(wp) >= lv.items.size()) return 0;
            const Item& item = lv.items[size_t(wp)];
            std::u16string s = size_t(it->iSubItem) < item.texts.size() ? item.texts[size_t(it->iSubItem)] : u"";
            copyText(s, it->pszText, it->cchTextMax);
            return static_cast<LRESULT>(std::min<size_t>(s.size(), it->cchTextMax > 0 ? size_t(it->cchTextMax - 1) : 0));
        }
        case LVM_GETITEMCOUNT:
            return static_cast<LRESULT>(lv.items.size());
        case LVM_DELETEALLITEMS:
            lv.items.clear();
            lv.top = 0;
            push(w);
            return TRUE;
        case LVM_DELETEITEM:
            if (size_t(wp) >= lv.items.size()) return FALSE;
            lv.items.erase(lv.items.begin() + static_cast<long>(wp));
            lv.top = std::min(lv.top, std::max(0, static_cast<int>(lv.items.size()) - 1));
            push(w);
            return TRUE;
        case LVM_GETNEXTITEM: {
            int start = static_cast<int>(static_cast<intptr_t>(wp));
            UINT flags = static_cast<UINT>(lp);
            for (int i = std::max(0, start + 1); size_t(i) < lv.items.size(); ++i) {
                UINT st = lv.items[size_t(i)].state;
                if ((flags & LVNI_SELECTED) && !(st & LVIS_SELECTED)) continue;
                if ((flags & LVNI_FOCUSED) && !(st & LVIS_FOCUSED)) continue;
                return i;
            }
            return -1;
        }
        case LVM_SETITEMSTATE: {
            auto it = reinterpret_cast<const LVITEMW*>(lp);
            if (!it) return FALSE;
            setState(w, static_cast<int>(static_cast<intptr_t>(wp)), it->state, it->stateMask);
            push(w);
            return TRUE;
        }
        case LVM_GETITEMSTATE:
            return size_t(wp) < lv.items.size() ? static_cast<LRESULT>(lv.items[size_t(wp)].state & static_cast<UINT>(lp)) : 0;
        case LVM_ENSUREVISIBLE:
            if (size_t(wp) < lv.items.size()) {
                ensureVisible(w, static_cast<int>(wp));
                push(w);
            }
            return TRUE;
        case WM_VSCROLL: {
            int pos = scrollPosAfter(LOWORD(wp), static_cast<short>(HIWORD(wp)), rangeOf(w), scrollLine(w));
            if (pos != lv.top) {
                lv.top = pos;
                push(w);
            }
            return 0;
        }
        case WM_LBUTTONDBLCLK:
            // A second tap on the scroll bar scrolls again; elsewhere it does nothing more.
            if (!barWidth(w) || GET_X_LPARAM(lp) < clientOf(h).right - kScrollBarWidth) return 0;
            [[fallthrough]];
        case WM_LBUTTONDOWN: {
            SetFocus(h);
            RECT rc = clientOf(h);
            if (barWidth(w) && GET_X_LPARAM(lp) >= rc.right - kScrollBarWidth && GET_Y_LPARAM(lp) >= headerHeight(w)) {
                int code = scrollBarHit(GET_Y_LPARAM(lp) - headerHeight(w), static_cast<int>(rc.bottom) - headerHeight(w), rangeOf(w));
                if (code >= 0) SendMessageW(h, WM_VSCROLL, MAKEWPARAM(code, 0), 0);
                return 0;
            }
            int index = itemAt(w, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
            if (index >= 0) setState(w, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            else if (w->style & LVS_SINGLESEL) setState(w, -1, 0, LVIS_SELECTED);
            push(w);
            return 0;
        }
        case WM_LBUTTONUP: {
            // A tap on the scroll bar clicks no item.
            if (barWidth(w) && GET_X_LPARAM(lp) >= clientOf(h).right - kScrollBarWidth) return 0;
            int index = itemAt(w, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
            if (!w->parent) return 0;
            NMITEMACTIVATE nm{};
            nm.hdr.hwndFrom = h;
            nm.hdr.idFrom = static_cast<UINT_PTR>(w->id);
            nm.hdr.code = NM_CLICK;
            nm.iItem = index;
            nm.ptAction = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            SendMessageW(w->parent, WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&nm));
            return 0;
        }
        case WM_KEYDOWN: {
            if (wp != VK_UP && wp != VK_DOWN) return 0;
            if (lv.items.empty()) return 0;
            int cur = static_cast<int>(SendMessageW(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
            int next = cur < 0 ? 0 : std::clamp(cur + (wp == VK_DOWN ? 1 : -1), 0, static_cast<int>(lv.items.size()) - 1);
            setState(w, next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            ensureVisible(w, next);
            push(w);
            return 0;
        }
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        default:
            return DefWindowProcW(h, msg, wp, lp);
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
