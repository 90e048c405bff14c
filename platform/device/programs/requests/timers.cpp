// requests/timers.cpp: timers, the tick count and the double-tap time.
#include <winerror.h>
#include "device/device.h"

namespace dev {

Status Device::onSetTimer(Caller& c, proto::TimerReq& r) {
    // With hwnd 0 the ownership check is skipped and the timer is set under the caller's pid
    // alone. Another program's window gets the same error as one that does not exist.
    if (r.hwnd && !ownWindow(c, r.hwnd)) return {ERROR_INVALID_WINDOW_HANDLE, 0};
    uint32_t error = timers_.set(c.client.pid, r.hwnd, r.id, r.elapse);
    // Success answers with the id the request carried, failure with 0 beside the error.
    return {error, error ? 0 : r.id};
}

Status Device::onKillTimer(Caller& c, proto::TimerReq& r) {
    if (r.hwnd && !ownWindow(c, r.hwnd)) return {ERROR_INVALID_WINDOW_HANDLE, 0};
    return {timers_.kill(c.client.pid, r.hwnd, r.id) ? 0u : ERROR_INVALID_PARAMETER, 0};
}

Status Device::onGetTicks(Caller&, proto::Empty&) { return {0, static_cast<uint64_t>(timers_.now())}; }

Status Device::onGetDoubleTapTime(Caller&, proto::Empty&) { return {0, input_.doubleTapMs()}; }

Status Device::onSetDoubleTapTime(Caller&, proto::HwndValueReq& r) {
    // The setting belongs to the device's input, not to the caller, so it holds for other programs
    // too.
    input_.setDoubleTapMs(r.value);
    return {0, 0};
}

}  // namespace dev
