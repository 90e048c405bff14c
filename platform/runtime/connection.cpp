// connection.cpp: the program's one connection to the device. Requests wait
// for their reply; events that arrive meanwhile go to the message queue.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include "gdi/region.h"
#include "protocol/frame.h"
#include "protocol/messages.h"
#include "runtime.h"

namespace rt {
namespace {

int gFd = -1;
uint32_t gSeq = 0;
proto::HelloRep gInfo;
uint64_t gFrames = 0;       // frames written and read so far
uint64_t gEventsTaken = 0;  // events queued so far

struct Deferred {
    uint32_t key;
    std::function<void()> work;
};
std::vector<Deferred> gDeferred;  // in the order first asked for

[[noreturn]] void deviceLost() {
    // The device has shut down or dropped us: a device program cannot go on.
    std::fprintf(stderr, "device connection lost\n");
    std::_Exit(1);
}

// The events of protocol/events.def, one handler each.
void onEvPost(proto::MessageReq& m) {
    // A pointer that comes from elsewhere points at nothing here: such a
    // message is taken at once, unseen.
    if (proto::carryOf(m.msg) != proto::Carry::Value) return postTakenUnseen();
    MSG msg{};
    msg.hwnd = hwndOf(m.hwnd);
    msg.message = m.msg;
    msg.wParam = static_cast<WPARAM>(m.wParam);
    msg.lParam = static_cast<LPARAM>(m.lParam);
    msg.time = 0;
    queuePosted(msg, true, m.typed);
}

void onEvSend(proto::MessageReq& m) { sentQueue().push_back(std::move(m)); }

void onEvForeground(proto::ForegroundEv& ev) { foregroundEvent(hwndOf(ev.hwnd), ev.gained); }

void onEvSpy(proto::SpyWatchEv& ev) { spyWatch(std::move(ev.windows)); }

void onEvExpose(proto::ExposeEv& ev) {
    std::vector<gdi::Rect> rects;
    for (const proto::Rect& r : ev.rects) rects.push_back(gdi::Rect{r.left, r.top, r.right, r.bottom});
    exposed(hwndOf(ev.hwnd), gdi::Region::fromRects(rects));
}

template <proto::Op E>
void takeEventOf(const std::vector<uint8_t>& payload, void (*handle)(proto::EventOf<E>&)) {
    proto::EventOf<E> ev;
    if (proto::decode(payload, ev)) handle(ev);
}

// Handles one incoming frame that is not the reply being waited for; an
// event this runtime does not know is passed over.
void takeEvent(const proto::FrameHeader& h, const std::vector<uint8_t>& payload) {
    ++gEventsTaken;
    switch (proto::Op(h.op)) {
#define EVENT(name, payload_type) \
    case proto::Op::name: return takeEventOf<proto::Op::name>(payload, &on##name);
#include "protocol/events.def"
#undef EVENT
    default: return;
    }
}

}  // namespace

// The list is taken first, so that the work may itself talk to the device.
void sendHeldBack() {
    if (gDeferred.empty()) return;
    std::vector<Deferred> due;
    due.swap(gDeferred);
    for (Deferred& d : due) d.work();
}

bool connectToDevice(const char* socketPath, const std::u16string& devicePath, std::string& error) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = "cannot create a socket";
        return false;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (std::strlen(socketPath) >= sizeof addr.sun_path) {
        ::close(fd);
        error = "device socket path too long";
        return false;
    }
    std::strcpy(addr.sun_path, socketPath);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        error = std::string("cannot reach the device at ") + socketPath;
        return false;
    }
    gFd = fd;
    proto::HelloReq req;
    req.devicePath = devicePath;
    auto info = call<proto::Op::Hello>(req);
    if (!info) {
        error = "the device did not answer";
        return false;
    }
    gInfo = *info;
    if (gInfo.error != 0) {
        error = "the device refused this program (protocol version or unknown process)";
        return false;
    }
    return true;
}

bool connected() { return gFd >= 0; }
uint64_t framesSoFar() { return gFrames; }
const proto::HelloRep& deviceInfo() { return gInfo; }

bool callRaw(proto::Op op, const std::vector<uint8_t>& payload, std::vector<uint8_t>& reply, bool dispatchSent,
             int passFd) {
    if (gFd < 0) return false;
    // A request that only asks (ASK in ops.def) changes nothing and nobody
    // else sees it: held-back work need not go before it.
    if (!proto::onlyAsks(op)) sendHeldBack();
    uint32_t seq = ++gSeq;
    bool written = passFd >= 0 ? proto::writeFrameWithFd(gFd, op, seq, payload, passFd)
                               : proto::writeFrame(gFd, op, seq, payload);
    if (!written) deviceLost();
    ++gFrames;
    for (;;) {
        proto::FrameHeader h{};
        std::vector<uint8_t> body;
        if (!proto::readFrame(gFd, h, body)) deviceLost();
        ++gFrames;
        if (h.op == uint16_t(proto::Op::Reply) && h.seq == seq) {
            reply = std::move(body);
            return true;
        }
        takeEvent(h, body);
        if (dispatchSent) dispatchSentMessages();
    }
}

void notifyRaw(proto::Op op, const std::vector<uint8_t>& payload) {
    if (gFd < 0) return;
    sendHeldBack();
    if (!proto::writeFrame(gFd, op, 0, payload)) deviceLost();
    ++gFrames;
}

void beforeNextSend(uint32_t key, std::function<void()> work) {
    for (Deferred& d : gDeferred)
        if (d.key == key) {
            d.work = std::move(work);
            return;
        }
    gDeferred.push_back(Deferred{key, std::move(work)});
}

void pollEvents() {
    if (gFd < 0) return;
    // Only what has already arrived: a frame that has begun arriving is
    // read whole (the device writes each frame at once).
    for (;;) {
        pollfd p{gFd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return;
        proto::FrameHeader h{};
        std::vector<uint8_t> body;
        if (!proto::readFrame(gFd, h, body)) deviceLost();
        ++gFrames;
        takeEvent(h, body);
    }
}

bool waitForEvent() {
    if (gFd < 0) return false;
    // Held-back work may talk to the device, and events that arrive
    // meanwhile are queued: then there is something to do already.
    uint64_t before = gEventsTaken;
    sendHeldBack();
    if (gEventsTaken != before) return true;
    proto::FrameHeader h{};
    std::vector<uint8_t> body;
    if (!proto::readFrame(gFd, h, body)) deviceLost();
    ++gFrames;
    takeEvent(h, body);
    return true;
}

}  // namespace rt
