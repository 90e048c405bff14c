// requests/spy.cpp: what a program reports of the messages its spied
// windows' procedures received (spy.h checks and keeps it).
#include "device/device.h"

namespace dev {

void Device::onSpyReport(Caller& c, proto::SpyReportReq& r) { spies_.report(c.client.pid, r); }

}  // namespace dev
