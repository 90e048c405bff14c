// controls.cpp: what the built-in controls share: their registration as
// system classes (each control lives in its own file), the report of their
// state to the device and the notification of their parent.
#include <algorithm>
#include "runtime.h"

namespace rt {

void registerDialogClass();
void registerButtonClass();
void registerStaticClass();
void registerEditClass();
void registerMenuClass();
void registerListViewClass();
void registerTreeViewClass();
void registerListBoxClass();
void registerComboBoxClass();

void setControlState(HWND h, proto::ControlState state) {
    proto::SetStateReq req;
    req.hwnd = wire(h);
    req.state = std::move(state);
    notify<proto::Op::SetState>(req);
}

// The callback keeps the handle rather than the pointer: the window may be destroyed before the
// next send, so it is looked up again then, and a window that is gone reports nothing.
void stateChanged(LocalWindow* w, void (*report)(LocalWindow*)) {
    HWND h = w->hwnd;
    beforeNextSend(wire(h), [h, report] {
        if (LocalWindow* now = localWindow(h)) report(now);
    });
}

// The parent gets the control's id in the low word, the notification code in the high word and the
// control's handle in lParam. SendMessageW is synchronous, so the parent's handler has run when
// this returns.
void notifyParent(LocalWindow* w, WORD code) {
    if (w->parent) SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(w->id, code), reinterpret_cast<LPARAM>(w->hwnd));
}

// The structure goes out holding the default height, so a parent that ignores the message leaves
// that height in place. The answer is clamped: 0 becomes 1 and 300 becomes 255. Without a parent
// the given height comes back unclamped.
int measureItem(LocalWindow* control, UINT ctlType, UINT itemId, int width, int height) {
    if (!control->parent) return height;
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ctlType;
    mis.CtlID = static_cast<UINT>(control->id);
    mis.itemID = itemId;
    mis.itemWidth = static_cast<UINT>(std::max(0, width));
    mis.itemHeight = static_cast<UINT>(height);
    SendMessageW(control->parent, WM_MEASUREITEM, static_cast<WPARAM>(control->id), reinterpret_cast<LPARAM>(&mis));
    return std::clamp(static_cast<int>(mis.itemHeight), 1, 255);
}

// The structure is taken by value, so the id and handle filled in here do not reach the caller's
// copy.
void drawItem(LocalWindow* control, DRAWITEMSTRUCT dis) {
    if (!control->parent) return;
    dis.CtlID = static_cast<UINT>(control->id);
    dis.hwndItem = control->hwnd;
    SendMessageW(control->parent, WM_DRAWITEM, static_cast<WPARAM>(control->id), reinterpret_cast<LPARAM>(&dis));
}

void registerBuiltinClasses() {
    registerMenuClass();
    registerListViewClass();
    registerTreeViewClass();
    registerButtonClass();
    registerStaticClass();
    registerEditClass();
    registerListBoxClass();
    registerComboBoxClass();
    registerDialogClass();
}

}  // namespace rt
