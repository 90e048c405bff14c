// protocol.h: the one definition of what a device program's runtime and the
// device say to each other over the device's Unix-domain socket.
//
// A frame is a 12-byte header (payload length, operation, flags, sequence
// number) and a payload. Requests carry a sequence number and get exactly one
// Reply frame with the same number; events (events.def) flow from the device
// to a program at any time. Every payload type lists its fields once, in
// payloads.def, which both the writer and the reader follow; the reader
// checks every length against the frame and never reads past it.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace proto {

constexpr uint32_t kVersion = 23;
// The device's own windows (the shell's) belong to NK.EXE, this process.
constexpr uint32_t kShellPid = 1;
// The most of a text a spy record carries (WM_SETTEXT's), in UTF-16 units.
constexpr uint32_t kSpyTextUnits = 256;

// What SetWindowPos changed, in its reply's value.
constexpr uint32_t kPosMoved = 1, kPosSized = 2, kPosZOrder = 4, kPosShown = 8, kPosHidden = 16;
constexpr uint32_t kMaxPayload = 4u << 20;
constexpr uint32_t kMaxString = 64u << 10;  // UTF-16 units
constexpr uint32_t kMaxList = 1u << 16;
// UTF-16 units of one OutputDebugStringW call sent and looked at.
constexpr uint32_t kDebugStringUnits = 64u << 10;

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
    auto operator()(const T& v) -> decltype(visitFields(*this, const_cast<T&>(v)), void()) {
        visitFields(*this, const_cast<T&>(v));
    }
    template <class T>
    void field(const char*, const T& v) {
        (*this)(v);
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
    auto operator()(T& v) -> decltype(visitFields(*this, v), void()) {
        visitFields(*this, v);
    }
    template <class T>
    void field(const char*, T& v) {
        (*this)(v);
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

// ---- payloads -----------------------------------------------------------------

// How a window procedure got a message (SpyRecord's via).
enum class SpyVia : uint8_t {
    Posted,     // handed over by DispatchMessageW
    Sent,       // SendMessageW from the same thread
    SentOther,  // sent from another program (or the device)
};

// Each payload lists its fields once, in controlstate.def and payloads.def;
// the structs and their walks come from the lists (payloadgen.h). The frame
// writer and reader above, and the web's JSON writer and reader, walk
// payloads so.
#define CE_PAYLOAD_LIST "protocol/controlstate.def"
#include "protocol/payloadgen.h"
#undef CE_PAYLOAD_LIST

}  // namespace proto

// A control's state for the screen: one of the kinds above.
#include "protocol/controlstate.h"

namespace proto {

#define CE_PAYLOAD_LIST "protocol/payloads.def"
#include "protocol/payloadgen.h"
#undef CE_PAYLOAD_LIST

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
