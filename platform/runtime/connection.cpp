// connection.cpp: the program's one connection to the device, shared by
// its threads. Writes are serialised; one thread at a time reads, and hands
// each reply to the thread that asked by its sequence number. Events belong
// to the interface thread (the one that started the program): it takes
// those it reads at once, and those a worker reads wait for it, as does the
// work other threads leave for it (runOnInterfaceThread); a wake-up
// descriptor breaks its wait for them.
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>
#include <poll.h>
#include <sys/eventfd.h>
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
int gWakeFd = -1;
std::atomic<uint32_t> gSeq{0};
proto::HelloRep gInfo;
std::atomic<uint64_t> gFrames{0};  // frames written and read so far
uint64_t gEventsTaken = 0;         // events queued so far (interface thread)
thread_local bool tInterface = false;

struct Frame {
    proto::FrameHeader h{};
    std::vector<uint8_t> body;
};
std::mutex gWriteMutex;  // one frame at a time on the socket
// What the threads share about reading, under gMutex.
std::mutex gMutex;
std::condition_variable gCv;  // a frame was read, or the reader stepped down
bool gReading = false;        // a thread is reading the socket
std::map<uint32_t, std::vector<uint8_t>> gReplies;  // read for another thread, by sequence number
std::deque<Frame> gPending;                          // events a worker read, for the interface thread
std::deque<std::function<void()>> gInbox;            // work left for the interface thread
bool gWoken = false;                                 // gWakeFd holds a wake-up not yet taken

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
    // The device makes a second tap a double tap without knowing the
    // window's class: one without CS_DBLCLKS gets a button-down instead.
    if (m.input && msg.message == WM_LBUTTONDBLCLK) {
        LocalWindow* w = localWindow(msg.hwnd);
        if (w && !(w->cls && (w->cls->wc.style & CS_DBLCLKS))) msg.message = WM_LBUTTONDOWN;
    }
    // A key from the device's keyboard brings its own WM_CHAR.
    bool keyboard = m.input && msg.message >= WM_KEYDOWN && msg.message <= WM_SYSCHAR;
    queuePosted(msg, true, m.typed, keyboard);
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
// Held-back work is the interface thread's (control states, spy records).
void sendHeldBack() {
    if (!tInterface || gDeferred.empty()) return;
    std::vector<Deferred> due;
    due.swap(gDeferred);
    for (Deferred& d : due) d.work();
}

namespace {

void wakeLocked() {
    if (!gWoken && gWakeFd >= 0) {
        gWoken = true;
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(gWakeFd, &one, sizeof one);
    }
    gCv.notify_all();
}

// Takes a wake-up (the interface thread, gMutex held): true when there was one.
bool takeWake() {
    if (!gWoken) return false;
    gWoken = false;
    uint64_t v;
    [[maybe_unused]] ssize_t n = ::read(gWakeFd, &v, sizeof v);
    return true;
}

// The interface thread takes what other threads left for it, with gMutex
// released meanwhile: true when there was something.
bool takeLeftovers(std::unique_lock<std::mutex>& lk, bool dispatchSent) {
    if (gPending.empty() && gInbox.empty()) return false;
    std::deque<Frame> frames;
    frames.swap(gPending);
    std::deque<std::function<void()>> work;
    work.swap(gInbox);
    lk.unlock();
    for (Frame& f : frames) takeEvent(f.h, f.body);
    for (auto& w : work) w();
    if (dispatchSent) dispatchSentMessages();
    lk.lock();
    return true;
}

enum class Read { Frame, Woken, Timeout };

// Reads one frame as the reader (nobody else reading, gMutex held and
// released meanwhile). The interface thread also wakes for gWakeFd; a
// negative timeout waits as long as it takes. A reply goes to gReplies; an
// event is the caller's when it is the interface thread, else it waits in
// gPending for that thread.
Read readAsReader(std::unique_lock<std::mutex>& lk, int timeoutMs, Frame& f, bool& isEvent) {
    isEvent = false;
    gReading = true;
    lk.unlock();
    Read r = Read::Frame;
    pollfd p[2] = {{gFd, POLLIN, 0}, {gWakeFd, POLLIN, 0}};
    int n = ::poll(p, tInterface ? 2 : 1, timeoutMs);
    if (n == 0 || (n < 0 && errno == EINTR))
        r = Read::Timeout;
    else if (n > 0 && !p[0].revents)
        r = Read::Woken;
    if (r == Read::Frame) {
        if (!proto::readFrame(gFd, f.h, f.body)) deviceLost();
        ++gFrames;
    }
    lk.lock();
    gReading = false;
    gCv.notify_all();
    if (r != Read::Frame) return r;
    if (f.h.op == uint16_t(proto::Op::Reply)) {
        gReplies[f.h.seq] = std::move(f.body);
    } else if (tInterface) {
        isEvent = true;
    } else {
        gPending.push_back(std::move(f));
        wakeLocked();
    }
    return r;
}

void writeOrDie(proto::Op op, uint32_t seq, const std::vector<uint8_t>& payload, int passFd) {
    std::lock_guard<std::mutex> w(gWriteMutex);
    bool written = passFd >= 0 ? proto::writeFrameWithFd(gFd, op, seq, payload, passFd)
                               : proto::writeFrame(gFd, op, seq, payload);
    if (!written) deviceLost();
    ++gFrames;
}

// A wait's end, timeoutMs from now (negative: none), and the milliseconds
// left of it for poll (-1: no end).
struct Deadline {
    explicit Deadline(int timeoutMs)
        : timeoutMs(timeoutMs),
          at(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs)) {}
    int remaining() const {
        if (timeoutMs < 0) return -1;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at - std::chrono::steady_clock::now());
        return left.count() < 0 ? 0 : int(left.count());
    }
    int timeoutMs;
    std::chrono::steady_clock::time_point at;
};

// The interface thread waits for an event, for what other threads left it
// or for a wake-up, up to timeoutMs (negative: as long as it takes): false
// when the time ran out first.
bool waitOnInterfaceThread(int timeoutMs) {
    Deadline deadline(timeoutMs);
    std::unique_lock<std::mutex> lk(gMutex);
    for (;;) {
        if (takeLeftovers(lk, false)) return true;
        if (takeWake()) return true;
        if (gReading) {
            if (timeoutMs < 0)
                gCv.wait(lk);
            else if (gCv.wait_until(lk, deadline.at) == std::cv_status::timeout && gPending.empty() && gInbox.empty() &&
                     !gWoken)
                return false;
            continue;
        }
        Frame f;
        bool isEvent = false;
        Read r = readAsReader(lk, deadline.remaining(), f, isEvent);
        if (r == Read::Timeout && timeoutMs >= 0 && deadline.remaining() == 0) return false;
        if (!isEvent) continue;
        lk.unlock();
        takeEvent(f.h, f.body);
        return true;
    }
}

}  // namespace

bool onInterfaceThread() { return tInterface; }

void runOnInterfaceThread(std::function<void()> work) {
    std::lock_guard<std::mutex> lk(gMutex);
    gInbox.push_back(std::move(work));
    wakeLocked();
}

void wakeInterfaceThread() {
    std::lock_guard<std::mutex> lk(gMutex);
    wakeLocked();
}

bool connectToDevice(const char* socketPath, const std::u16string& devicePath, std::string& error) {
    tInterface = true;
    gWakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (gWakeFd < 0) {
        error = "cannot create a wake-up descriptor";
        return false;
    }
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
    if (seq == 0) seq = ++gSeq;  // 0 is a notification's
    writeOrDie(op, seq, payload, passFd);
    std::unique_lock<std::mutex> lk(gMutex);
    for (;;) {
        if (auto it = gReplies.find(seq); it != gReplies.end()) {
            reply = std::move(it->second);
            gReplies.erase(it);
            return true;
        }
        if (tInterface) {
            takeWake();  // what woke the thread is looked at when it next waits
            if (takeLeftovers(lk, dispatchSent)) continue;
        }
        if (gReading) {
            gCv.wait(lk);
            continue;
        }
        Frame f;
        bool isEvent = false;
        readAsReader(lk, -1, f, isEvent);
        if (!isEvent) continue;
        lk.unlock();
        takeEvent(f.h, f.body);
        if (dispatchSent) dispatchSentMessages();
        lk.lock();
    }
}

uint32_t startCall(proto::Op op, const std::vector<uint8_t>& payload) {
    if (gFd < 0) return 0;
    if (!proto::onlyAsks(op)) sendHeldBack();
    uint32_t seq = ++gSeq;
    if (seq == 0) seq = ++gSeq;
    writeOrDie(op, seq, payload, -1);
    return seq;
}

int awaitReplies(const std::vector<uint32_t>& seqs, int timeoutMs, bool returnOnEvent,
                 const std::function<bool()>& done) {
    Deadline deadline(timeoutMs);
    std::unique_lock<std::mutex> lk(gMutex);
    for (;;) {
        for (size_t i = 0; i < seqs.size(); i++)
            if (gReplies.count(seqs[i])) return int(i);
        if (done()) return -2;
        if (tInterface) {
            bool took = takeLeftovers(lk, false);
            bool woke = takeWake();
            if ((took || woke) && returnOnEvent) return -2;
        }
        if (timeoutMs >= 0 && deadline.remaining() == 0) return -1;
        if (gReading) {
            if (timeoutMs < 0)
                gCv.wait(lk);
            else
                gCv.wait_until(lk, deadline.at);
            continue;
        }
        Frame f;
        bool isEvent = false;
        readAsReader(lk, deadline.remaining(), f, isEvent);
        if (!isEvent) continue;
        lk.unlock();
        takeEvent(f.h, f.body);
        lk.lock();
        if (returnOnEvent) return -2;
    }
}

bool takeReply(uint32_t seq, std::vector<uint8_t>& reply) {
    std::lock_guard<std::mutex> lk(gMutex);
    auto it = gReplies.find(seq);
    if (it == gReplies.end()) return false;
    reply = std::move(it->second);
    gReplies.erase(it);
    return true;
}

void wakeReplyWaiters() {
    std::lock_guard<std::mutex> lk(gMutex);
    gCv.notify_all();
}

void notifyRaw(proto::Op op, const std::vector<uint8_t>& payload) {
    if (gFd < 0) return;
    sendHeldBack();
    writeOrDie(op, 0, payload, -1);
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
    if (gFd < 0 || !tInterface) return;
    // Only what has already arrived: a frame that has begun arriving is
    // read whole (the device writes each frame at once).
    std::unique_lock<std::mutex> lk(gMutex);
    takeLeftovers(lk, false);
    while (!gReading) {
        Frame f;
        bool isEvent = false;
        Read r = readAsReader(lk, 0, f, isEvent);
        if (r == Read::Timeout) return;
        if (r == Read::Woken) {
            takeWake();
            takeLeftovers(lk, false);
            continue;
        }
        if (!isEvent) continue;
        lk.unlock();
        takeEvent(f.h, f.body);
        lk.lock();
    }
}

bool waitForEvent() {
    if (gFd < 0) return false;
    // Held-back work may talk to the device, and events that arrive
    // meanwhile are queued: then there is something to do already.
    uint64_t before = gEventsTaken;
    sendHeldBack();
    if (gEventsTaken != before) return true;
    return waitOnInterfaceThread(-1);
}

bool waitForEventFor(int timeoutMs) {
    if (gFd < 0) return false;
    uint64_t before = gEventsTaken;
    sendHeldBack();
    if (gEventsTaken != before) return true;
    return waitOnInterfaceThread(timeoutMs);
}

}  // namespace rt
