// requests/windows.cpp: window requests: creating, destroying, moving, showing
// and describing windows, the foreground window, the focus, the capture, and
// the controls' state for the screen.
#include <winerror.h>
#include <winuser.rh>
#include "device/device.h"

namespace dev {

Status Device::onCreateWindow(Caller& c, proto::CreateWindowReq& r) {
    uint32_t error = 0;
    uint32_t hwnd = tree_.create(c.client.pid, r, error);
    changed();
    return {error, hwnd};
}

Status Device::onDestroyWindow(Caller& c, proto::HwndReq& r) {
    if (!ownWindow(c, r.hwnd)) return {ERROR_ACCESS_DENIED, 0};
    destroyWindows({r.hwnd});
    changed();
    return {0, 1};
}

Status Device::onSetWindowText(Caller&, proto::SetTextReq& r) {
    Window* w = programWindow(r.hwnd);
    if (!w) return {ERROR_INVALID_WINDOW_HANDLE, 0};
    if (w->title == r.text) return {0, 1};  // nothing on the screen changes
    if (uint32_t error = tree_.setTitle(r.hwnd, r.text)) return {error, 0};
    changed();
    return {0, 1};
}

Status Device::onSetWindowPos(Caller&, proto::SetPosReq& r) {
    if (!programWindow(r.hwnd)) return {ERROR_INVALID_WINDOW_HANDLE, 0};
    uint32_t changes = tree_.setPos(r);
    changed();
    return {0, changes};
}

Status Device::onShowWindow(Caller&, proto::HwndValueReq& r) {
    if (!programWindow(r.hwnd)) return {ERROR_INVALID_WINDOW_HANDLE, 0};
    bool was = false;
    tree_.show(r.hwnd, static_cast<int>(r.value), was);
    changed();
    return {0, was ? 1u : 0u};
}

Status Device::onEnableWindow(Caller&, proto::HwndValueReq& r) {
    Window* w = programWindow(r.hwnd);
    if (!w) return {ERROR_INVALID_WINDOW_HANDLE, 0};
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (r.value)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    changed();
    return {0, wasDisabled ? 1u : 0u};
}

Status Device::onSetStyle(Caller& c, proto::SetStyleReq& r) {
    Window* w = ownWindow(c, r.hwnd);
    if (!w) return {ERROR_ACCESS_DENIED, 0};
    // WS_VISIBLE shows or hides the window without activating it; a window
    // stays a child or top-level as created.
    w->style = (r.style & ~(WS_VISIBLE | WS_CHILD)) | (w->style & WS_CHILD);
    w->exStyle = r.exStyle;
    bool visible = (r.style & WS_VISIBLE) != 0, was = false;
    if (visible != w->visible) tree_.show(r.hwnd, visible ? SW_SHOWNA : SW_HIDE, was);
    changed();
    return {0, 1};
}

proto::WindowInfoRep Device::onWindowInfo(Caller&, proto::HwndReq& r) {
    proto::WindowInfoRep rep;
    Window* w = tree_.window(r.hwnd);
    if (!w) {
        rep.error = ERROR_INVALID_WINDOW_HANDLE;
        return rep;
    }
    rep.pid = w->pid;
    rep.className = w->className;
    rep.title = w->title;
    rep.style = w->style | (w->visible ? WS_VISIBLE : 0u);
    rep.exStyle = w->exStyle;
    Rect sr = tree_.screenRect(*w), cr = tree_.clientRect(*w);
    rep.rect = {sr.left, sr.top, sr.right, sr.bottom};
    rep.client = {cr.left, cr.top, cr.right, cr.bottom};
    bool child = (w->style & WS_CHILD) && w->parent;
    rep.placedX = child ? w->rect.left : sr.left;
    rep.placedY = child ? w->rect.top : sr.top;
    rep.parent = w->parent;
    rep.owner = w->owner;
    rep.id = w->id;
    rep.visible = tree_.isVisibleOnScreen(*w);
    return rep;
}

Status Device::onGetWindow(Caller&, proto::HwndValueReq& r) {
    if (!tree_.window(r.hwnd)) return {ERROR_INVALID_WINDOW_HANDLE, 0};
    return {0, tree_.relation(r.hwnd, static_cast<uint32_t>(r.value))};
}

Status Device::onFindWindow(Caller&, proto::FindWindowReq& r) { return {0, tree_.find(r)}; }

proto::WindowList Device::onEnumWindows(Caller& c, proto::Empty&) {
    // Titles are what make the reply big: windows past a modest size go by
    // handle alone, and the program asks about those one by one.
    constexpr size_t kDescribedBytes = 64 * 1024;
    proto::WindowList list{tree_.zorder(), {}};
    size_t bytes = 0;
    for (uint32_t hwnd : list.hwnds) {
        if (bytes > kDescribedBytes) break;
        proto::HwndReq q{hwnd};
        list.infos.push_back(onWindowInfo(c, q));
        bytes += 96 + 2 * (list.infos.back().title.size() + list.infos.back().className.size());
    }
    return list;
}

Status Device::onSetForeground(Caller&, proto::HwndReq& r) {
    if (!tree_.window(r.hwnd)) return {ERROR_INVALID_WINDOW_HANDLE, 0};
    tree_.setForeground(r.hwnd);
    changed();
    return {0, 1};
}

Status Device::onGetForeground(Caller&, proto::Empty&) { return {0, tree_.foreground()}; }

// A program takes the focus for its own window, or gives up the focus it
// has (hwnd 0): it cannot take the focus away from another program.
Status Device::onSetFocus(Caller& c, proto::HwndReq& r) {
    uint32_t prev = tree_.focus();
    if (r.hwnd && !ownWindow(c, r.hwnd)) return {ERROR_ACCESS_DENIED, 0};
    if (!r.hwnd && prev && !ownWindow(c, prev)) return {0, 0};
    tree_.setFocus(r.hwnd);
    changed();
    return {0, prev};
}

Status Device::onGetFocus(Caller&, proto::Empty&) { return {0, tree_.focus()}; }

Status Device::onSetCapture(Caller& c, proto::HwndReq& r) {
    uint32_t prev = tree_.capture();
    if (!ownWindow(c, r.hwnd)) return {ERROR_INVALID_WINDOW_HANDLE, 0};
    tree_.setCapture(r.hwnd);
    return {0, prev};
}

Status Device::onGetCapture(Caller&, proto::Empty&) { return {0, tree_.capture()}; }

Status Device::onReleaseCapture(Caller& c, proto::Empty&) {
    uint32_t prev = tree_.capture();
    if (ownWindow(c, prev)) tree_.setCapture(0);
    return {0, prev};
}

void Device::onSetState(Caller& c, proto::SetStateReq& r) {
    if (!ownWindow(c, r.hwnd)) return;
    // Beyond the program's budget the screen shows the control without its
    // state. What it keeps is counted as it came: the payload but the handle.
    tree_.setState(r.hwnd, std::move(r.state), c.bytes - sizeof r.hwnd);
    changed();
}

}  // namespace dev
