// requests.cpp: the dispatch of a device program's requests to the handlers
// of protocol/ops.def, one per operation, which live by noun in requests/
// (program, windows, messages, timers, memory, processes, registry, shell).
// The dispatch decodes the request as its operation's type (a payload that
// does not decode, or an operation that does not exist, ends the
// conversation, and the log says which and why) and sends back what the
// handler answers. Handlers trust
// nothing in the request: every handle is looked up and checked against the
// caller.
#include <iterator>
#include <string>
#include "device/device.h"

namespace dev {

template <proto::Op O, auto Handle>
void Device::serve(Caller& c, const std::vector<uint8_t>& payload) {
    proto::RequestOf<O> req;
    if (!proto::decode(payload, req)) {
        misbehaved(c.client, std::string(proto::opName(O)) + ": the request's " + std::to_string(payload.size()) +
                                 " bytes are not a " + proto::opName(O) + " request");
        return;
    }
    using Answer = typename proto::OpTypes<O>::Answer;
    if constexpr (std::is_same_v<Answer, proto::NoReply>) {
        (this->*Handle)(c, req);
    } else if constexpr (std::is_same_v<Answer, proto::ReplyOf<O>>) {
        replyWith(c.client, c.seq, (this->*Handle)(c, req));
    } else if (auto rep = (this->*Handle)(c, req)) {  // answered later unless answered now
        replyWith(c.client, c.seq, *rep);
    }
}

void Device::handleFrame(Client& c, const proto::FrameHeader& h, const std::vector<uint8_t>& payload) {
    using Serve = void (Device::*)(Caller&, const std::vector<uint8_t>&);
    static constexpr Serve kServe[] = {
        nullptr,
#define OP(name, request, reply) &Device::serve<proto::Op::name, &Device::on##name>,
#include "protocol/ops.def"
#undef OP
    };
    static_assert(std::size(kServe) == proto::kRequestCount + 1u);
    // Nonsense ends the conversation.
    auto pit = procs_.all().find(c.pid);
    if (pit == procs_.all().end()) return misbehaved(c, "a request from a process the device does not know");
    if (h.op == 0 || h.op > proto::kRequestCount) {
        const char* name = proto::opName(proto::Op(h.op));
        return misbehaved(c, "operation " + std::to_string(h.op) +
                                 (name ? std::string(" (") + name + ") is not a request" : " does not exist"));
    }
    Caller caller{c, pit->second, h.seq, payload.size()};
    (this->*kServe[h.op])(caller, payload);
    syncForeground(c.pid);
}

Window* Device::ownWindow(const Caller& c, uint32_t hwnd) {
    Window* w = tree_.window(hwnd);
    return w && w->pid == c.client.pid ? w : nullptr;
}

Window* Device::programWindow(uint32_t hwnd) {
    Window* w = tree_.window(hwnd);
    return w && w->pid != kShellPid ? w : nullptr;
}

}  // namespace dev
