// requests/clipboard.cpp: the shared clipboard: opened by one window at a
// time, emptied, filled and read by format.
#include <winerror.h>
#include "device/device.h"

namespace dev {

Status Device::onClipboardOpen(Caller& c, proto::HwndReq& r) {
    // A window of the caller's own, or none (the clipboard opened for the task).
    if (r.hwnd && !ownWindow(c, r.hwnd)) return {ERROR_INVALID_WINDOW_HANDLE, 0};
    return {clipboard_.open(c.client.pid, r.hwnd), 0};
}

Status Device::onClipboardClose(Caller& c, proto::Empty&) { return {clipboard_.close(c.client.pid), 0}; }

Status Device::onClipboardEmpty(Caller& c, proto::Empty&) { return {clipboard_.empty(c.client.pid), 0}; }

Status Device::onClipboardSet(Caller& c, proto::ClipboardReq& r) {
    return {clipboard_.set(c.client.pid, r.format, std::move(r.data)), 0};
}

proto::ClipboardRep Device::onClipboardGet(Caller& c, proto::ClipboardReq& r) {
    proto::ClipboardRep rep;
    if (const std::vector<uint8_t>* data = clipboard_.get(c.client.pid, r.format, rep.error)) {
        rep.present = true;
        rep.data = *data;
    }
    return rep;
}

proto::ClipboardInfoRep Device::onClipboardInfo(Caller&, proto::Empty&) {
    return {clipboard_.formats(), clipboard_.owner(), clipboard_.openWindow()};
}

}  // namespace dev
