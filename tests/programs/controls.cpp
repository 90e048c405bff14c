// controls.cpp: the probe's control commands: one control at a time made
// as a child of the main window (which so hears its notifications), and
// each message sent to it with its parameters made from the line's words
// as that message takes them (a list view's LVITEMW, a tree view's items
// by their text, a list or combo box's texts, an edit's texts, a button's plain numbers).
#include <windows.h>
#include <commctrl.h>
#include <utility>
#include "probe.h"

namespace probe {
namespace {

// The control's id: its notifications come to the main window with it.
constexpr int kControlId = 100;

HWND Control;
// "drawdestroy|N": the Nth WM_DRAWITEM from now destroys the control it draws.
int DestroyOnDraw = 0;
// The tree view's items the probe inserted, by their text.
std::vector<std::pair<HTREEITEM, std::string>> Items;

std::string itemName(HTREEITEM item) {
    if (!item) return "null";
    for (auto& [h, name] : Items)
        if (h == item) return name;
    return "other";
}

// An item by its text; "root" is TVI_ROOT, "-" none, and any other name a
// handle that no item has.
HTREEITEM itemNamed(const std::string& name) {
    if (name == "root") return TVI_ROOT;
    if (name == "-") return nullptr;
    for (auto& [h, n] : Items)
        if (n == name) return h;
    return reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(0x5550));
}

HTREEITEM insertAfter(const std::string& where) {
    if (where == "first") return TVI_FIRST;
    if (where == "last") return TVI_LAST;
    if (where == "sort") return TVI_SORT;
    return itemNamed(where);
}

LRESULT send(UINT msg, WPARAM wParam, const void* lParam) {
    return SendMessageW(Control, msg, wParam, reinterpret_cast<LPARAM>(lParam));
}

// ---- list view: LVM_...|INDEX[|SUBITEM]|... -------------------------------

void listInsertItem(Line& l) {  // INDEX|TEXT
    std::u16string text = wide(l.arg(3));
    LVITEMW it = {};
    it.mask = LVIF_TEXT;
    it.iItem = static_cast<int>(num(l.arg(2)));
    it.pszText = const_cast<LPWSTR>(text.c_str());
    l.r += " " + std::to_string(send(LVM_INSERTITEMW, 0, &it));
}

void listSetItem(Line& l) {  // INDEX|SUBITEM|TEXT: LVM_SETITEMW, or LVM_SETITEMTEXTW with the index in wParam
    std::u16string text = wide(l.arg(4));
    LVITEMW it = {};
    it.mask = LVIF_TEXT;
    it.iItem = static_cast<int>(num(l.arg(2)));
    it.iSubItem = static_cast<int>(num(l.arg(3)));
    it.pszText = const_cast<LPWSTR>(text.c_str());
    UINT msg = static_cast<UINT>(num(l.arg(1)));
    l.r += " " + std::to_string(send(msg, msg == LVM_SETITEMTEXTW ? it.iItem : 0, &it));
}

void listGetItem(Line& l) {  // INDEX|SUBITEM: the result, the text and (LVM_GETITEMW) the state
    WCHAR text[64] = {};
    LVITEMW it = {};
    it.mask = LVIF_TEXT | LVIF_STATE;
    it.iItem = static_cast<int>(num(l.arg(2)));
    it.iSubItem = static_cast<int>(num(l.arg(3)));
    it.stateMask = static_cast<UINT>(-1);
    it.pszText = text;
    it.cchTextMax = 64;
    UINT msg = static_cast<UINT>(num(l.arg(1)));
    LRESULT r = send(msg, msg == LVM_GETITEMTEXTW ? it.iItem : 0, &it);
    l.r += " " + std::to_string(r) + " " + narrow(text);
    if (msg == LVM_GETITEMW) l.r += " state " + std::to_string(it.state);
}

void listSetItemState(Line& l) {  // INDEX|STATE|MASK
    LVITEMW it = {};
    it.state = static_cast<UINT>(num(l.arg(3)));
    it.stateMask = static_cast<UINT>(num(l.arg(4)));
    l.r += " " + std::to_string(send(LVM_SETITEMSTATE, static_cast<WPARAM>(num(l.arg(2))), &it));
}

void listInsertColumn(Line& l) {  // INDEX|TEXT|WIDTH
    std::u16string text = wide(l.arg(3));
    LVCOLUMNW col = {};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = const_cast<LPWSTR>(text.c_str());
    col.cx = static_cast<int>(num(l.arg(4)));
    l.r += " " + std::to_string(send(LVM_INSERTCOLUMNW, static_cast<WPARAM>(num(l.arg(2))), &col));
}

// ---- tree view: items by their text ---------------------------------------

void treeInsertItem(Line& l) {  // PARENT|AFTER|TEXT: the new item, named by its text
    std::u16string text = wide(l.arg(4));
    TVINSERTSTRUCTW ins = {};
    ins.hParent = itemNamed(l.arg(2));
    ins.hInsertAfter = insertAfter(l.arg(3));
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<LPWSTR>(text.c_str());
    auto item = reinterpret_cast<HTREEITEM>(send(TVM_INSERTITEMW, 0, &ins));
    if (item) Items.push_back({item, l.arg(4)});
    l.r += " " + itemName(item);
}

void treeItemInLParam(Line& l) {  // WPARAM|ITEM: TVM_EXPAND, TVM_SELECTITEM, TVM_DELETEITEM
    l.r += " " + std::to_string(
                     send(static_cast<UINT>(num(l.arg(1))), static_cast<WPARAM>(num(l.arg(2))), itemNamed(l.arg(3))));
}

void treeGetNextItem(Line& l) {  // FLAG|ITEM: the item found, by name
    auto found =
        reinterpret_cast<HTREEITEM>(send(TVM_GETNEXTITEM, static_cast<WPARAM>(num(l.arg(2))), itemNamed(l.arg(3))));
    l.r += " " + itemName(found);
}

void treeGetItem(Line& l) {  // ITEM: the result, the text, the state and whether it has children
    WCHAR text[64] = {};
    TVITEMW it = {};
    it.mask = TVIF_TEXT | TVIF_STATE | TVIF_CHILDREN;
    it.hItem = itemNamed(l.arg(2));
    it.stateMask = static_cast<UINT>(-1);
    it.pszText = text;
    it.cchTextMax = 64;
    LRESULT r = send(TVM_GETITEMW, 0, &it);
    l.r += " " + std::to_string(r) + " " + narrow(text) + " state " + std::to_string(it.state) + " children " +
           std::to_string(it.cChildren);
}

void treeSetItem(Line& l) {  // ITEM|TEXT
    std::u16string text = wide(l.arg(3));
    TVITEMW it = {};
    it.mask = TVIF_TEXT;
    it.hItem = itemNamed(l.arg(2));
    it.pszText = const_cast<LPWSTR>(text.c_str());
    l.r += " " + std::to_string(send(TVM_SETITEMW, 0, &it));
}

// ---- list box and combo box: texts in lParam ------------------------------

void textInLParam(Line& l) {  // WPARAM|TEXT: LB_ADDSTRING, LB_FINDSTRING, CB_SELECTSTRING, ...
    std::u16string text = wide(l.arg(3));
    l.r +=
        " " + std::to_string(send(static_cast<UINT>(num(l.arg(1))), static_cast<WPARAM>(num(l.arg(2))), text.c_str()));
}

void textOut(Line& l) {  // INDEX: LB_GETTEXT or CB_GETLBTEXT; the result and the text
    WCHAR text[64] = {};
    LRESULT r = send(static_cast<UINT>(num(l.arg(1))), static_cast<WPARAM>(num(l.arg(2))), text);
    l.r += " " + std::to_string(r) + " " + narrow(text);
}

// ---- edit: texts and the selection by words ----------------------------------

void editReplaceSel(Line& l) {  // CANUNDO|TEXT
    std::u16string text = wide(l.arg(3));
    l.r += " " + std::to_string(send(EM_REPLACESEL, static_cast<WPARAM>(num(l.arg(2))), text.c_str()));
}

void editSetText(Line& l) {  // TEXT
    std::u16string text = wide(l.arg(2));
    l.r += " " + std::to_string(send(WM_SETTEXT, 0, text.c_str()));
}

void editGetText(Line& l) {  // the result and the text
    WCHAR text[256] = {};
    LRESULT n = send(WM_GETTEXT, 256, text);
    l.r += " " + std::to_string(n) + " " + narrow(text);
}

void editGetSel(Line& l) {  // the selection's start and end, as the pointers read them
    DWORD start = 0, end = 0;
    SendMessageW(Control, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    l.r += " " + std::to_string(start) + " " + std::to_string(end);
}

void editGetLine(Line& l) {  // LINE: the characters copied and the line
    WCHAR text[64] = {};
    text[0] = 63;
    LRESULT n = send(EM_GETLINE, static_cast<WPARAM>(num(l.arg(2))), text);
    text[n > 0 && n < 64 ? n : 0] = 0;
    l.r += " " + std::to_string(n) + " " + narrow(text);
}

// The messages whose parameters are made from words; any other message
// takes its words as wParam and lParam.
const struct {
    UINT message;
    void (*send)(Line&);
} kBuilders[] = {
    {LVM_INSERTITEMW, listInsertItem},
    {LVM_SETITEMW, listSetItem},
    {LVM_SETITEMTEXTW, listSetItem},
    {LVM_GETITEMW, listGetItem},
    {LVM_GETITEMTEXTW, listGetItem},
    {LVM_SETITEMSTATE, listSetItemState},
    {LVM_INSERTCOLUMNW, listInsertColumn},
    {TVM_INSERTITEMW, treeInsertItem},
    {TVM_EXPAND, treeItemInLParam},
    {TVM_SELECTITEM, treeItemInLParam},
    {TVM_DELETEITEM, treeItemInLParam},
    {TVM_GETNEXTITEM, treeGetNextItem},
    {TVM_GETITEMW, treeGetItem},
    {TVM_SETITEMW, treeSetItem},
    {EM_REPLACESEL, editReplaceSel},
    {WM_SETTEXT, editSetText},
    {WM_GETTEXT, editGetText},
    {EM_GETSEL, editGetSel},
    {EM_GETLINE, editGetLine},
    {LB_ADDSTRING, textInLParam},
    {LB_INSERTSTRING, textInLParam},
    {LB_FINDSTRING, textInLParam},
    {LB_FINDSTRINGEXACT, textInLParam},
    {LB_SELECTSTRING, textInLParam},
    {LB_GETTEXT, textOut},
    {CB_ADDSTRING, textInLParam},
    {CB_INSERTSTRING, textInLParam},
    {CB_FINDSTRING, textInLParam},
    {CB_FINDSTRINGEXACT, textInLParam},
    {CB_SELECTSTRING, textInLParam},
    {CB_GETLBTEXT, textOut},
};

void cmdControl(Line& l) {
    if (Control) DestroyWindow(Control);
    Items.clear();
    std::u16string cls = wide(l.arg(1));
    Control = CreateWindowExW(0, cls.c_str(), u"", WS_CHILD | WS_VISIBLE | static_cast<DWORD>(num(l.arg(2))), 0, 0, 200,
                              150, Main, reinterpret_cast<HMENU>(static_cast<intptr_t>(kControlId)), Instance, nullptr);
    l.r += " " + std::to_string(Control != nullptr);
}

void cmdCtlFill(Line& l) {  // MSG|N|PREFIX: how many were taken, and the answer that refused one (0: none)
    UINT msg = static_cast<UINT>(num(l.arg(1)));
    long long n = num(l.arg(2)), taken = 0;
    LRESULT refused = 0;
    for (long long i = 0; i < n; ++i) {
        std::u16string text = wide(l.arg(3) + std::to_string(i));
        LRESULT r = send(msg, 0, text.c_str());
        if (r < 0) {
            refused = r;
            break;
        }
        ++taken;
    }
    l.r += " " + std::to_string(taken) + " " + std::to_string(refused);
}

void cmdCtl(Line& l) {
    UINT msg = static_cast<UINT>(num(l.arg(1)));
    for (const auto& b : kBuilders)
        if (b.message == msg) return b.send(l);
    l.r += " " + std::to_string(SendMessageW(Control, msg, static_cast<WPARAM>(num(l.arg(2))), num(l.arg(3))));
}

void cmdDrawDestroy(Line& l) {
    DestroyOnDraw = l.arg(1).empty() ? 1 : static_cast<int>(num(l.arg(1)));
    l.r += " " + std::to_string(DestroyOnDraw);
}

void fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

const Command kCommands[] = {
    {"control", cmdControl,
     "control|CLASS|STYLE: a visible child control of the main window (id 100) in place of the one before"},
    {"ctlfill", cmdCtlFill,
     "ctlfill|MSG|N|PREFIX: MSG (LB_ADDSTRING, CB_ADDSTRING) with the texts PREFIX0 to PREFIX<N-1>, until one is "
     "refused; how many were taken and the refusing answer (0 for none)"},
    {"drawdestroy", cmdDrawDestroy, "drawdestroy[|N]: the Nth WM_DRAWITEM from now (the next one) destroys the "
     "control it is for"},
    {"ctl", cmdCtl,
     "ctl|MSG|WORD...: MSG sent to the control, its parameters made from the words as MSG takes them; the result "
     "and what MSG read back"},
};

}  // namespace

std::span<const Command> controlsCommands() { return kCommands; }

bool drewItem(HWND hwnd, UINT msg, LPARAM lParam) {
    if (hwnd != Main || msg != WM_DRAWITEM || !lParam) return false;
    const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    const RECT& r = d->rcItem;
    logLine("DRAWITEM " + std::to_string(d->CtlType) + " " + std::to_string(d->CtlID) + " " +
            std::to_string(static_cast<int>(d->itemID)) + " " + std::to_string(d->itemAction) + " " +
            std::to_string(d->itemState) + (d->hwndItem == Control ? " control " : " other ") +
            std::to_string(d->itemData) + " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
            std::to_string(r.right) + " " + std::to_string(r.bottom));
    fill(d->hDC, r, (d->itemState & ODS_SELECTED) ? RGB(0, 0, 128) : RGB(255, 255, 0));
    if (d->itemState & ODS_FOCUS) fill(d->hDC, RECT{r.left + 2, r.top + 2, r.left + 6, r.top + 6}, RGB(0, 0, 0));
    if (DestroyOnDraw > 0 && d->hwndItem == Control && --DestroyOnDraw == 0) {
        Control = nullptr;
        DestroyWindow(d->hwndItem);
        logLine("DESTROYED");
    }
    return true;
}

}  // namespace probe
