// protocol.h: the one definition of what a device program's runtime and the
// device say to each other over the device's Unix-domain socket.
//
// A frame is a 12-byte header (payload length, operation, flags, sequence
// number) and a payload. Requests carry a sequence number and get exactly one
// Reply frame with the same number; events (posted and sent messages, send
// results) flow from the device to a program at any time. Every payload type
// lists its fields once, in visit(), which both the writer and the reader use;
// the reader checks every length against the frame and never reads past it.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace proto {

constexpr uint32_t kVersion = 13;

// What SetWindowPos changed, in its reply's value.
constexpr uint32_t kPosMoved = 1, kPosSized = 2, kPosZOrder = 4, kPosShown = 8, kPosHidden = 16;
constexpr uint32_t kMaxPayload = 4u << 20;
constexpr uint32_t kMaxString = 64u << 10;  // UTF-16 units
constexpr uint32_t kMaxList = 1u << 16;

// Requests are numbered from 1 in the order of ops.def, events from 200 in
// the order of events.def; replies have a number of their own.
enum class Op : uint16_t {
#define OP(name, request, reply) name,
    None_ = 0,
#include "protocol/ops.def"
#undef OP
    // events, device -> program, from 200
    EventsBefore_ = 199,
#define EVENT(name, payload) name,
#include "protocol/events.def"
#undef EVENT
    // reply to a request
    Reply = 300,
};
constexpr uint16_t kRequestCount = 0
#define OP(name, request, reply) +1
#include "protocol/ops.def"
#undef OP
    ;
static_assert(uint16_t(Op::Hello) == 1 && kRequestCount < uint16_t(Op::EvPost));

// An operation's or event's name as its table gives it ("SetWindowText",
// "EvPost"), for the device's log; null for a number that is neither.
constexpr const char* opName(Op op) {
    switch (op) {
#define OP(name, request, reply) \
    case Op::name: return #name;
#define EVENT(name, payload) \
    case Op::name: return #name;
#include "protocol/ops.def"
#include "protocol/events.def"
#undef EVENT
#undef OP
    case Op::Reply: return "Reply";
    default: return nullptr;
    }
}

// Whether a request only asks (ASK in ops.def).
constexpr bool onlyAsks(Op op) {
    switch (op) {
#define OP(name, request, reply)
#define ASK(name, request, reply) case Op::name:
#include "protocol/ops.def"
#undef ASK
#undef OP
        return true;
    default: return false;
    }
}

struct FrameHeader {
    uint32_t length;
    uint16_t op;
    uint16_t flags;
    uint32_t seq;
};
static_assert(sizeof(FrameHeader) == 12);

class Writer {
public:
    std::vector<uint8_t> buf;
    void raw(const void* p, size_t n) {
        auto b = static_cast<const uint8_t*>(p);
        buf.insert(buf.end(), b, b + n);
    }
    void operator()(const uint8_t& v) { raw(&v, 1); }
    void operator()(const uint16_t& v) { raw(&v, 2); }
    void operator()(const uint32_t& v) { raw(&v, 4); }
    void operator()(const int32_t& v) { raw(&v, 4); }
    void operator()(const uint64_t& v) { raw(&v, 8); }
    void operator()(const int64_t& v) { raw(&v, 8); }
    void operator()(const bool& v) {
        uint8_t b = v ? 1 : 0;
        raw(&b, 1);
    }
    void operator()(const std::u16string& s) {
        uint32_t n = static_cast<uint32_t>(s.size());
        (*this)(n);
        raw(s.data(), n * 2);
    }
    void operator()(const std::vector<uint8_t>& v) {
        uint32_t n = static_cast<uint32_t>(v.size());
        (*this)(n);
        raw(v.data(), n);
    }
    template <class T>
    void operator()(const std::vector<T>& v) {
        uint32_t n = static_cast<uint32_t>(v.size());
        (*this)(n);
        for (auto& e : v) (*this)(e);
    }
    template <class T>
    auto operator()(const T& v) -> decltype(const_cast<T&>(v).visit(*this), void()) {
        const_cast<T&>(v).visit(*this);
    }
};

class Reader {
public:
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return off_ == n_; }
    bool raw(void* dst, size_t n) {
        if (!ok_ || n > n_ - off_) {
            ok_ = false;
            return false;
        }
        if (n == 0) return true;  // an empty vector's data() may be null: memcpy must not see it
        std::memcpy(dst, p_ + off_, n);
        off_ += n;
        return true;
    }
    void operator()(uint8_t& v) { raw(&v, 1); }
    void operator()(uint16_t& v) { raw(&v, 2); }
    void operator()(uint32_t& v) { raw(&v, 4); }
    void operator()(int32_t& v) { raw(&v, 4); }
    void operator()(uint64_t& v) { raw(&v, 8); }
    void operator()(int64_t& v) { raw(&v, 8); }
    void operator()(bool& v) {
        uint8_t b = 0;
        raw(&b, 1);
        v = b != 0;
    }
    // For a payload whose content is not one it can hold.
    void fail() { ok_ = false; }
    void operator()(std::u16string& s) {
        uint32_t n = 0;
        (*this)(n);
        if (!ok_ || n > kMaxString || size_t(n) * 2 > n_ - off_) {
            ok_ = false;
            return;
        }
        s.resize(n);
        raw(s.data(), size_t(n) * 2);
    }
    void operator()(std::vector<uint8_t>& v) {
        uint32_t n = 0;
        (*this)(n);
        if (!ok_ || n > n_ - off_) {
            ok_ = false;
            return;
        }
        v.resize(n);
        raw(v.data(), n);
    }
    template <class T>
    void operator()(std::vector<T>& v) {
        uint32_t n = 0;
        (*this)(n);
        if (!ok_ || n > kMaxList || n > n_ - off_) {
            ok_ = false;
            return;
        }
        v.resize(n);
        for (auto& e : v) {
            (*this)(e);
            if (!ok_) return;
        }
    }
    template <class T>
    auto operator()(T& v) -> decltype(v.visit(*this), void()) {
        v.visit(*this);
    }

private:
    const uint8_t* p_;
    size_t n_;
    size_t off_ = 0;
    bool ok_ = true;
};

template <class T>
std::vector<uint8_t> encode(const T& msg) {
    Writer w;
    w(msg);
    return std::move(w.buf);
}

// Decodes a whole payload; false if it is short, long or malformed.
template <class T>
bool decode(const std::vector<uint8_t>& payload, T& msg) {
    Reader r(payload.data(), payload.size());
    r(msg);
    return r.ok() && r.atEnd();
}

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    template <class V>
    void visit(V& v) {
        v(left);
        v(top);
        v(right);
        v(bottom);
    }
};

// ---- payloads ---------------------------------------------------------------

struct Empty {
    template <class V>
    void visit(V&) {}
};

struct Status {  // the generic reply: a Win32 error number, 0 for success
    uint32_t error = 0;
    uint64_t value = 0;
    template <class V>
    void visit(V& v) {
        v(error);
        v(value);
    }
};

struct HelloReq {
    uint32_t version = kVersion;
    std::u16string devicePath;  // the program's file on the device
    template <class V>
    void visit(V& v) {
        v(version);
        v(devicePath);
    }
};
struct HelloRep {
    uint32_t error = 0;
    uint32_t pid = 0;
    uint32_t screenWidth = 0, screenHeight = 0;
    uint32_t osMajor = 0, osMinor = 0, osBuild = 0;
    Rect workArea;
    std::u16string profile;
    template <class V>
    void visit(V& v) {
        v(error);
        v(pid);
        v(screenWidth);
        v(screenHeight);
        v(osMajor);
        v(osMinor);
        v(osBuild);
        v(workArea);
        v(profile);
    }
};

struct CreateWindowReq {
    std::u16string className;
    std::u16string title;
    uint32_t style = 0, exStyle = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;  // CW_USEDEFAULT allowed
    uint32_t parent = 0, owner = 0;
    int32_t id = 0;
    template <class V>
    void visit(V& v) {
        v(className);
        v(title);
        v(style);
        v(exStyle);
        v(x);
        v(y);
        v(width);
        v(height);
        v(parent);
        v(owner);
        v(id);
    }
};

struct HwndReq {
    uint32_t hwnd = 0;
    template <class V>
    void visit(V& v) {
        v(hwnd);
    }
};
struct HwndValueReq {
    uint32_t hwnd = 0;
    uint64_t value = 0;
    template <class V>
    void visit(V& v) {
        v(hwnd);
        v(value);
    }
};
struct SetTextReq {
    uint32_t hwnd = 0;
    std::u16string text;
    template <class V>
    void visit(V& v) {
        v(hwnd);
        v(text);
    }
};
struct SetPosReq {
    uint32_t hwnd = 0;
    uint32_t insertAfter = 0;  // as HWND_TOP 0, HWND_BOTTOM 1, HWND_TOPMOST 0xFFFFFFFF, HWND_NOTOPMOST 0xFFFFFFFE
    int32_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t flags = 0;
    template <class V>
    void visit(V& v) {
        v(hwnd);
        v(insertAfter);
        v(x);
        v(y);
        v(cx);
        v(cy);
        v(flags);
    }
};
struct SetStyleReq {
    uint32_t hwnd = 0;
    uint32_t style = 0, exStyle = 0;
    template <class V>
    void visit(V& v) {
        v(hwnd);
        v(style);
        v(exStyle);
    }
};

struct WindowInfoRep {
    uint32_t error = 0;
    uint32_t pid = 0;
    std::u16string className;
    std::u16string title;
    uint32_t style = 0, exStyle = 0;
    Rect rect, client;                 // screen coordinates
    int32_t placedX = 0, placedY = 0;  // the window's top-left in its parent's client area (a child) or on the screen
    uint32_t parent = 0, owner = 0;
    int32_t id = 0;
    bool visible = false;
    template <class V>
    void visit(V& v) {
        v(error);
        v(pid);
        v(className);
        v(title);
        v(style);
        v(exStyle);
        v(rect);
        v(client);
        v(placedX);
        v(placedY);
        v(parent);
        v(owner);
        v(id);
        v(visible);
    }
};

// The reply to EnumWindows: the top-level windows, topmost first, and what
// the first infos.size() of them look like now (as many as fit a modest
// reply), so that a program walking the list need not ask about each one.
struct WindowList {
    std::vector<uint32_t> hwnds;
    std::vector<WindowInfoRep> infos;
    template <class V>
    void visit(V& v) {
        v(hwnds);
        v(infos);
    }
};

struct FindWindowReq {
    bool hasClass = false, hasTitle = false;
    std::u16string className, title;
    template <class V>
    void visit(V& v) {
        v(hasClass);
        v(hasTitle);
        v(className);
        v(title);
    }
};

struct MessageReq {  // PostMessage, SendMessage; the events EvPost and EvSend
    uint32_t hwnd = 0;
    uint32_t msg = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    uint32_t callId = 0;        // EvSend: answer with SendReply carrying it
    std::vector<uint8_t> data;  // SendMessage of a pointer message: what lParam points at (messages.h)
    template <class V>
    void visit(V& v) {
        v(hwnd);
        v(msg);
        v(wParam);
        v(lParam);
        v(callId);
        v(data);
    }
};
struct SendReplyReq {
    uint32_t callId = 0;
    int64_t result = 0;
    std::vector<uint8_t> data;  // WM_GETTEXT: the text the receiver wrote
    template <class V>
    void visit(V& v) {
        v(callId);
        v(result);
        v(data);
    }
};
struct SendRep {  // the reply to SendMessage
    uint32_t error = 0;
    int64_t result = 0;
    std::vector<uint8_t> data;
    template <class V>
    void visit(V& v) {
        v(error);
        v(result);
        v(data);
    }
};

struct TimerReq {
    uint32_t hwnd = 0;
    uint64_t id = 0;
    uint32_t elapse = 0;
    template <class V>
    void visit(V& v) {
        v(hwnd);
        v(id);
        v(elapse);
    }
};

struct MemoryRep {
    uint64_t totalPhys = 0, availPhys = 0, processBytes = 0;
    template <class V>
    void visit(V& v) {
        v(totalPhys);
        v(availPhys);
        v(processBytes);
    }
};
struct StoreRep {
    uint32_t error = 0;
    uint64_t storeSize = 0, freeSize = 0;
    template <class V>
    void visit(V& v) {
        v(error);
        v(storeSize);
        v(freeSize);
    }
};

struct CreateProcessReq {
    std::u16string path;
    std::u16string cmdLine;
    template <class V>
    void visit(V& v) {
        v(path);
        v(cmdLine);
    }
};
struct PidReq {
    uint32_t pid = 0;
    uint32_t code = 0;
    template <class V>
    void visit(V& v) {
        v(pid);
        v(code);
    }
};
struct ProcessStateRep {
    uint32_t error = 0;
    bool running = false;
    uint32_t exitCode = 0;
    template <class V>
    void visit(V& v) {
        v(error);
        v(running);
        v(exitCode);
    }
};
struct ProcessEntry {
    uint32_t pid = 0;
    uint32_t threads = 0;
    uint32_t parent = 0;
    std::u16string exeName;
    template <class V>
    void visit(V& v) {
        v(pid);
        v(threads);
        v(parent);
        v(exeName);
    }
};
struct ProcessListRep {
    uint32_t error = 0;  // the snapshot cannot be taken
    std::vector<ProcessEntry> processes;
    template <class V>
    void visit(V& v) {
        v(error);
        v(processes);
    }
};

struct RegKeyReq {     // RegCreateKey, RegOpenKey, RegDeleteKey
    uint32_t key = 0;  // a root (0x80000000..) or a handle from an earlier reply
    std::u16string subKey;
    template <class V>
    void visit(V& v) {
        v(key);
        v(subKey);
    }
};
struct RegKeyRep {
    uint32_t error = 0;
    uint32_t key = 0;
    bool created = false;
    template <class V>
    void visit(V& v) {
        v(error);
        v(key);
        v(created);
    }
};
struct RegValueReq {  // RegQueryValue, RegSetValue, RegDeleteValue
    uint32_t key = 0;
    std::u16string name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    template <class V>
    void visit(V& v) {
        v(key);
        v(name);
        v(type);
        v(data);
    }
};
struct RegValueRep {
    uint32_t error = 0;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    template <class V>
    void visit(V& v) {
        v(error);
        v(type);
        v(data);
    }
};

struct NotifyIconReq {
    uint32_t message = 0;  // NIM_ADD, NIM_MODIFY, NIM_DELETE
    uint32_t hwnd = 0;
    uint32_t id = 0;
    uint32_t flags = 0;
    uint32_t callbackMessage = 0;
    std::u16string tip;
    uint16_t iconWidth = 0, iconHeight = 0;
    std::vector<uint8_t> iconRgba;  // empty: no icon
    template <class V>
    void visit(V& v) {
        v(message);
        v(hwnd);
        v(id);
        v(flags);
        v(callbackMessage);
        v(tip);
        v(iconWidth);
        v(iconHeight);
        v(iconRgba);
    }
};

struct SipReq {
    bool set = false;
    uint32_t flags = 0;
    template <class V>
    void visit(V& v) {
        v(set);
        v(flags);
    }
};
struct SipRep {
    uint32_t flags = 0;
    Rect visibleDesktop, sipRect;
    template <class V>
    void visit(V& v) {
        v(flags);
        v(visibleDesktop);
        v(sipRect);
    }
};

// What a program has taken since its last report: posted messages the device
// handed it that it retrieved (or discarded), and foreground events applied.
struct TakenReq {
    uint32_t posts = 0;
    uint32_t foreground = 0;
    template <class V>
    void visit(V& v) {
        v(posts);
        v(foreground);
    }
};

struct ExitingReq {
    uint32_t code = 0;
    template <class V>
    void visit(V& v) {
        v(code);
    }
};
struct StartFailedReq {
    uint32_t code = 0;
    std::u16string message;
    template <class V>
    void visit(V& v) {
        v(code);
        v(message);
    }
};

// ---- the message spy -----------------------------------------------------------

// How a window procedure got a message.
enum class SpyVia : uint8_t {
    Posted,     // handed over by DispatchMessageW
    Sent,       // SendMessageW from the same thread
    SentOther,  // sent from another program (or the device)
};

// A window someone spies on, with or without its descendants.
struct SpyWatch {
    uint32_t hwnd = 0;
    bool children = false;
    template <class V>
    void visit(V& v) {
        v(hwnd);
        v(children);
    }
};
struct ForegroundEv {
    uint32_t hwnd = 0;   // the program's window
    bool gained = false;  // it became the foreground window (else it stopped being it)
    uint32_t other = 0;  // the window that stopped or became the foreground in its place, 0 for none
    template <class V>
    void visit(V& v) {
        v(hwnd);
        v(gained);
        v(other);
    }
};
struct SpyWatchEv {
    std::vector<SpyWatch> windows;
    template <class V>
    void visit(V& v) {
        v(windows);
    }
};

// One message as the window procedure received it. serial numbers the
// program's records from 1, rising; a sent message's result is here when the
// procedure returned before the record went out, else in a later SpyResult.
struct SpyRecord {
    uint32_t serial = 0;
    uint32_t hwnd = 0;
    uint32_t msg = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    uint8_t via = 0;  // SpyVia
    bool hasCode = false;
    uint32_t code = 0;  // WM_NOTIFY: the NMHDR's code, read in the program
    bool hasResult = false;
    int64_t result = 0;
    template <class V>
    void visit(V& v) {
        v(serial);
        v(hwnd);
        v(msg);
        v(wParam);
        v(lParam);
        v(via);
        v(hasCode);
        v(code);
        v(hasResult);
        v(result);
    }
};
struct SpyResult {
    uint32_t serial = 0;
    int64_t result = 0;
    template <class V>
    void visit(V& v) {
        v(serial);
        v(result);
    }
};
struct SpyReportReq {
    std::vector<SpyRecord> records;
    std::vector<SpyResult> results;  // for records that went out before their procedure returned
    template <class V>
    void visit(V& v) {
        v(records);
        v(results);
    }
};

}  // namespace proto

// A control's state for the screen (SetStateReq): one payload per kind of
// control, in a file of its own.
#include "protocol/controlstate.h"

namespace proto {

// ---- the operation table, as types -------------------------------------------

struct NoReply {};
template <class R>
struct Later {
    using type = R;
};

template <Op>
struct OpTypes;
#define OP(name, request, reply) \
    template <>                  \
    struct OpTypes<Op::name> {   \
        using Request = request; \
        using Answer = reply;    \
    };
#include "protocol/ops.def"
#undef OP

template <class A>
struct WireReply {
    using type = A;
};
template <class R>
struct WireReply<Later<R>> {
    using type = R;
};

// What a request carries, and what comes back in its Reply frame (NoReply: none).
template <Op O>
using RequestOf = typename OpTypes<O>::Request;
template <Op O>
using ReplyOf = typename WireReply<typename OpTypes<O>::Answer>::type;
template <Op O>
constexpr bool kHasReply = !std::is_same_v<ReplyOf<O>, NoReply>;

// ---- the event table, as types ------------------------------------------------

template <Op>
struct EventTypes;
#define EVENT(name, payload)        \
    template <>                     \
    struct EventTypes<Op::name> {   \
        using Payload = payload;    \
    };
#include "protocol/events.def"
#undef EVENT

// What an event carries.
template <Op E>
using EventOf = typename EventTypes<E>::Payload;

}  // namespace proto
