// messages.cpp: the table of messages whose parameters are pointers, by the
// headers' names, and the device's side of carrying them.
#include "protocol/messages.h"
#include <algorithm>
#include <winerror.h>
#include <winuser.rh>
#include <commctrl.rh>
#include "common/msgnames.h"
#include "protocol/protocol.h"

namespace proto {
namespace {

struct Row {
    uint32_t msg;
    Carry carry;
    CeMessageFamily family = CE_MESSAGES_ANY;  // the class whose message the number is, for its name
};

constexpr Row kRows[] = {
    {WM_CREATE, Carry::Local},
    {WM_SETTEXT, Carry::TextIn},
    {WM_GETTEXT, Carry::TextOut},
    {WM_SETTINGCHANGE, Carry::Local},
    {WM_GETMINMAXINFO, Carry::Local},
    {WM_DRAWITEM, Carry::Local},
    {WM_MEASUREITEM, Carry::Local},
    {WM_DELETEITEM, Carry::Local},
    {WM_COMPAREITEM, Carry::Local},
    {WM_WINDOWPOSCHANGING, Carry::Local},
    {WM_WINDOWPOSCHANGED, Carry::Local},
    {WM_COPYDATA, Carry::CopyData},
    {WM_NOTIFY, Carry::Local},
    {WM_HELP, Carry::Local},
    {WM_STYLECHANGING, Carry::Local},
    {WM_STYLECHANGED, Carry::Local},
    {WM_NCCREATE, Carry::Local},
    {WM_NCCALCSIZE, Carry::Local},
    {WM_GETDLGCODE, Carry::Local},
    {EM_GETSEL, Carry::Local},
    {EM_GETRECT, Carry::Local},
    {EM_SETRECT, Carry::Local},
    {EM_REPLACESEL, Carry::Local},
    {EM_GETLINE, Carry::Local},
    // A list or combo box's texts cross; what it writes into the sender's
    // memory (a text by index, an array, a rectangle) does not.
    {LB_ADDSTRING, Carry::TextIn},
    {LB_INSERTSTRING, Carry::TextIn},
    {LB_FINDSTRING, Carry::TextIn},
    {LB_FINDSTRINGEXACT, Carry::TextIn},
    {LB_SELECTSTRING, Carry::TextIn},
    {LB_GETTEXT, Carry::Local},
    {LB_GETSELITEMS, Carry::Local},
    {LB_GETITEMRECT, Carry::Local},
    {LB_SETTABSTOPS, Carry::Local},
    {CB_ADDSTRING, Carry::TextIn},
    {CB_INSERTSTRING, Carry::TextIn},
    {CB_FINDSTRING, Carry::TextIn},
    {CB_FINDSTRINGEXACT, Carry::TextIn},
    {CB_SELECTSTRING, Carry::TextIn},
    {CB_GETLBTEXT, Carry::Local},
    {CB_GETEDITSEL, Carry::Local},
    {CB_GETDROPPEDCONTROLRECT, Carry::Local},
    {LVM_SETITEMSTATE, Carry::Local, CE_MESSAGES_LISTVIEW},
    {LVM_GETITEMW, Carry::Local, CE_MESSAGES_LISTVIEW},
    {LVM_SETITEMW, Carry::Local, CE_MESSAGES_LISTVIEW},
    {LVM_INSERTITEMW, Carry::Local, CE_MESSAGES_LISTVIEW},
    {LVM_INSERTCOLUMNW, Carry::Local, CE_MESSAGES_LISTVIEW},
    {LVM_GETITEMTEXTW, Carry::Local, CE_MESSAGES_LISTVIEW},
    {LVM_SETITEMTEXTW, Carry::Local, CE_MESSAGES_LISTVIEW},
    {TVM_INSERTITEMW, Carry::Local, CE_MESSAGES_TREEVIEW},
    {TVM_GETITEMW, Carry::Local, CE_MESSAGES_TREEVIEW},
    {TVM_SETITEMW, Carry::Local, CE_MESSAGES_TREEVIEW},
};

const Row* find(uint32_t msg) {
    for (const Row& r : kRows)
        if (r.msg == msg) return &r;
    return nullptr;
}

}  // namespace

Carry carryOf(uint32_t msg) {
    const Row* r = find(msg);
    return r ? r->carry : Carry::Value;
}

const char* carriedMessageName(uint32_t msg, char other[16]) {
    const Row* r = find(msg);
    return MessageNameIn(msg, r ? r->family : CE_MESSAGES_ANY, other);
}

uint32_t checkCarried(MessageReq& r) {
    // The device carries what a pointer parameter points at, never the pointer.
    switch (carryOf(r.msg)) {
    case Carry::Value: r.data.clear(); return 0;
    case Carry::TextIn:
        if (r.data.size() % 2 || r.data.size() > size_t(kMaxString) * 2) return ERROR_INVALID_PARAMETER;
        r.lParam = 0;
        return 0;
    case Carry::TextOut:
        if (r.wParam == 0 || r.wParam > kMaxString) return ERROR_INVALID_PARAMETER;
        r.data.clear();
        r.lParam = 0;
        return 0;
    case Carry::CopyData:
        if (r.data.size() < sizeof(CopyDataHead)) return ERROR_INVALID_PARAMETER;
        r.lParam = 0;
        return 0;
    case Carry::Local: break;
    }
    return ERROR_INVALID_PARAMETER;
}

std::vector<uint8_t> carriedAnswer(uint32_t msg, uint64_t capacity, const std::vector<uint8_t>& data) {
    if (carryOf(msg) != Carry::TextOut) return {};
    size_t units = std::min<uint64_t>(data.size() / 2, capacity);
    return std::vector<uint8_t>(data.begin(), data.begin() + long(units * 2));
}

}  // namespace proto
