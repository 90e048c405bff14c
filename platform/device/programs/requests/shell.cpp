// requests/shell.cpp: the shell: notification icons and the input panel.
#include "device/device.h"

namespace dev {

Status Device::onNotifyIcon(Caller& c, proto::NotifyIconReq& r) {
    uint32_t error = shell_.notifyIcon(c.client.pid, r);
    changed();
    return {error, error ? 0u : 1u};
}

proto::SipRep Device::onSipInfo(Caller&, proto::SipReq& r) { return shell_.sipInfo(r); }

}  // namespace dev
