// messages.cpp: the table of messages whose parameters are pointers.
#include "protocol/messages.h"

namespace proto {
namespace {

struct Row {
    uint32_t msg;
    Carry carry;
    const char* name;
};

constexpr Row kRows[] = {
    {0x0001, Carry::Local, "WM_CREATE"},
    {0x000C, Carry::TextIn, "WM_SETTEXT"},
    {0x000D, Carry::TextOut, "WM_GETTEXT"},
    {0x001A, Carry::Local, "WM_SETTINGCHANGE"},
    {0x0024, Carry::Local, "WM_GETMINMAXINFO"},
    {0x002B, Carry::Local, "WM_DRAWITEM"},
    {0x002C, Carry::Local, "WM_MEASUREITEM"},
    {0x002D, Carry::Local, "WM_DELETEITEM"},
    {0x0039, Carry::Local, "WM_COMPAREITEM"},
    {0x0046, Carry::Local, "WM_WINDOWPOSCHANGING"},
    {0x0047, Carry::Local, "WM_WINDOWPOSCHANGED"},
    {0x004A, Carry::CopyData, "WM_COPYDATA"},
    {0x004E, Carry::Local, "WM_NOTIFY"},
    {0x0053, Carry::Local, "WM_HELP"},
    {0x007C, Carry::Local, "WM_STYLECHANGING"},
    {0x007D, Carry::Local, "WM_STYLECHANGED"},
    {0x0081, Carry::Local, "WM_NCCREATE"},
    {0x0083, Carry::Local, "WM_NCCALCSIZE"},
    {0x0087, Carry::Local, "WM_GETDLGCODE"},
    {0x00B0, Carry::Local, "EM_GETSEL"},
    {0x00B2, Carry::Local, "EM_GETRECT"},
    {0x00B3, Carry::Local, "EM_SETRECT"},
    {0x00C2, Carry::Local, "EM_REPLACESEL"},
    {0x00C4, Carry::Local, "EM_GETLINE"},
    {0x1000 + 43, Carry::Local, "LVM_SETITEMSTATE"},
    {0x1000 + 75, Carry::Local, "LVM_GETITEMW"},
    {0x1000 + 76, Carry::Local, "LVM_SETITEMW"},
    {0x1000 + 77, Carry::Local, "LVM_INSERTITEMW"},
    {0x1000 + 97, Carry::Local, "LVM_INSERTCOLUMNW"},
    {0x1000 + 115, Carry::Local, "LVM_GETITEMTEXTW"},
    {0x1000 + 116, Carry::Local, "LVM_SETITEMTEXTW"},
    {0x1100 + 50, Carry::Local, "TVM_INSERTITEMW"},
    {0x1100 + 62, Carry::Local, "TVM_GETITEMW"},
    {0x1100 + 63, Carry::Local, "TVM_SETITEMW"},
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

const char* pointerMessageName(uint32_t msg) {
    const Row* r = find(msg);
    return r ? r->name : nullptr;
}

}  // namespace proto
