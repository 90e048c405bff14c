// requests/surfaces.cpp: the windows' surfaces: a new one taken with the
// descriptor that came with the request, and the rectangles drawn in it.
#include "device/device.h"

namespace dev {

Status Device::onAttachSurface(Caller& c, proto::SurfaceReq& r) {
    std::string why;
    uint32_t error = surfaces_.attach(c.client.pid, r.hwnd, c.client.passed.take(), r, why);
    if (error) refused(c.client, proto::Op::AttachSurface, why);
    return {error, 0};
}

void Device::onSurfaceChanged(Caller& c, proto::SurfaceDamageReq& r) {
    std::string why;
    // A window just destroyed may still have a report on its way: not nonsense.
    if (!surfaces_.drawn(c.client.pid, r.hwnd, r.rects, why)) refused(c.client, proto::Op::SurfaceChanged, why);
}

}  // namespace dev
