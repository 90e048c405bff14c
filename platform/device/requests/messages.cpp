// requests/messages.cpp: messages between programs: posted at once; sent and
// answered later, with what a pointer parameter points at carried across.
#include <algorithm>
#include <winerror.h>
#include "device/device.h"
#include "protocol/messages.h"

namespace dev {

Status Device::onPostMessage(Caller&, proto::MessageReq& r) {
    if (!tree_.window(r.hwnd)) return {ERROR_INVALID_WINDOW_HANDLE, 0};
    // A posted pointer would point at nothing in the receiver.
    if (proto::carryOf(r.msg) != proto::Carry::Value) return {ERROR_MESSAGE_SYNC_ONLY, 0};
    if (uint32_t error = postTo(r.hwnd, r.msg, r.wParam, r.lParam, true)) return {error, 0};
    return {0, 1};
}

// The program has taken posted messages and foreground events: its queue has
// room again, and once it holds nothing the device posted, its timers may
// fire. Foreground events held back meanwhile are told as their outcome.
void Device::onTaken(Caller& c, proto::TakenReq& r) {
    Client& cl = c.client;
    cl.posted -= std::min(cl.posted, r.posts);
    cl.foregroundUntaken -= std::min(cl.foregroundUntaken, r.foreground);
    if (cl.foregroundStale && cl.foregroundUntaken == 0) {
        cl.foregroundStale = false;
        Window* fg = tree_.window(tree_.foreground());
        if (fg && fg->pid == cl.pid)
            tellForeground(cl, fg->hwnd, true, 0);
        else
            tellForeground(cl, 0, false, fg ? fg->hwnd : 0);  // none of its windows is the foreground
    }
}

std::optional<proto::SendRep> Device::onSendMessage(Caller& c, proto::MessageReq& r) {
    Window* w = tree_.window(r.hwnd);
    if (!w) return proto::SendRep{ERROR_INVALID_WINDOW_HANDLE, 0, {}};
    if (uint32_t error = checkCarried(r)) return proto::SendRep{error, 0, {}};
    auto tp = procs_.all().find(w->pid);
    if (w->pid == kShellPid || tp == procs_.all().end() || tp->second.clientFd < 0) return proto::SendRep{};
    size_t waiting = 0, carried = r.data.size();
    for (auto& [id, s] : sends_) {
        waiting += s.callerPid == c.client.pid;
        if (s.targetPid == w->pid) carried += s.bytes;
    }
    if (waiting >= kMaxPendingSendsPerProcess) return proto::SendRep{ERROR_NOT_ENOUGH_MEMORY, 0, {}};
    // What waits on a program that does not answer stays within its backlog.
    if (carried > kMaxSentBytesPerTarget) return proto::SendRep{ERROR_NOT_ENOUGH_QUOTA, 0, {}};
    uint32_t call = nextCall_++;
    sends_[call] = PendingSend{c.client.pid, c.seq, w->pid, r.msg, r.wParam, r.data.size()};
    r.callId = call;
    sendEvent(w->pid, proto::Op::EvSend, r);
    return std::nullopt;  // the reply waits for the target's answer
}

uint32_t Device::checkCarried(proto::MessageReq& r) {
    // The device carries what a pointer parameter points at, never the pointer.
    switch (proto::carryOf(r.msg)) {
    case proto::Carry::Value: r.data.clear(); return 0;
    case proto::Carry::TextIn:
        if (r.data.size() % 2 || r.data.size() > size_t(proto::kMaxString) * 2) return ERROR_INVALID_PARAMETER;
        r.lParam = 0;
        return 0;
    case proto::Carry::TextOut:
        if (r.wParam == 0 || r.wParam > proto::kMaxString) return ERROR_INVALID_PARAMETER;
        r.data.clear();
        r.lParam = 0;
        return 0;
    case proto::Carry::CopyData:
        if (r.data.size() < 8) return ERROR_INVALID_PARAMETER;
        r.lParam = 0;
        return 0;
    case proto::Carry::Local: break;
    }
    return ERROR_INVALID_PARAMETER;
}

void Device::onSendReply(Caller& c, proto::SendReplyReq& r) {
    auto it = sends_.find(r.callId);
    if (it == sends_.end() || it->second.targetPid != c.client.pid) return;  // not a call made to this program
    PendingSend ps = it->second;
    sends_.erase(it);
    if (ps.callerPid == 0) {  // a ping
        if (!ps.abandoned) pings_.insert(r.callId);
        changed();
        return;
    }
    // Only WM_GETTEXT answers with data, at most what the caller's buffer holds.
    proto::SendRep rep{0, r.result, {}};
    if (proto::carryOf(ps.msg) == proto::Carry::TextOut)
        rep.data.assign(r.data.begin(), r.data.begin() + long(std::min<uint64_t>(r.data.size() / 2, ps.capacity) * 2));
    if (Client* caller = clientOf(ps.callerPid)) replyWith(*caller, ps.seq, rep);
}

}  // namespace dev
