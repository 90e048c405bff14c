// requests/program.cpp: the program's own requests: the version greeting, its
// exit code, why it could not start, and its debug output.
#include <winerror.h>
#include "common/utf.h"
#include "device/device.h"

namespace dev {

proto::HelloRep Device::onHello(Caller& c, proto::HelloReq& r) {
    const Profile& profile = folder_.profile();
    proto::HelloRep rep;
    if (r.version != proto::kVersion) rep.error = ERROR_INVALID_PARAMETER;
    rep.pid = c.client.pid;
    rep.screenWidth = static_cast<uint32_t>(profile.width);
    rep.screenHeight = static_cast<uint32_t>(profile.height);
    rep.osMajor = profile.osMajor;
    rep.osMinor = profile.osMinor;
    rep.osBuild = profile.osBuild;
    Rect wa = tree_.workArea();
    rep.workArea = {wa.left, wa.top, wa.right, wa.bottom};
    rep.profile = ce::utf8ToUtf16(profile.name);
    return rep;
}

void Device::onExiting(Caller& c, proto::ExitingReq& r) {
    c.process.exitCode = r.code;
    c.process.exitReported = true;
}

void Device::onDebugString(Caller& c, proto::DebugStringReq& r) {
    debug_.add(c.client.pid, ce::utf16ToUtf8(c.process.exeName), timers_.now(), r.text);
}

void Device::onStartFailed(Caller& c, proto::StartFailedReq& r) {
    c.process.failure = ce::utf16ToUtf8(r.message.substr(0, 1000));  // cut as UTF-16: the UTF-8 stays whole
    c.process.exitCode = r.code;
    c.process.exitReported = true;
}

}  // namespace dev
