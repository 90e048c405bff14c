// sendtable.cpp: sent messages and pings waiting for their answers.
#include "device/sendtable.h"
#include <algorithm>
#include <string>
#include <winerror.h>
#include "common/handletext.h"
#include "common/utf.h"
#include "protocol/messages.h"

namespace dev {

uint32_t SendTable::runningProgramOf(const Window& w) {
    if (w.pid == kShellPid) return 0;
    Process* p = procs_.find(w.pid);
    return p && p->clientFd >= 0 ? w.pid : 0;
}

uint32_t SendTable::open(const Pending& p) {
    uint32_t call = nextCall_++;
    calls_[call] = p;
    return call;
}

std::optional<proto::SendRep> SendTable::send(uint32_t callerPid, uint32_t seq, proto::MessageReq& r) {
    Window* w = tree_.window(r.hwnd);
    if (!w) return proto::SendRep{ERROR_INVALID_WINDOW_HANDLE, 0, {}};
    if (uint32_t error = proto::checkCarried(r)) return proto::SendRep{error, 0, {}};
    uint32_t target = runningProgramOf(*w);
    if (!target) return proto::SendRep{};
    size_t waiting = 0, carried = r.data.size();
    for (auto& [id, s] : calls_) {
        waiting += s.callerPid == callerPid;
        if (s.targetPid == target) carried += s.bytes;
    }
    if (waiting >= kMaxPendingSendsPerProcess) return proto::SendRep{ERROR_NOT_ENOUGH_MEMORY, 0, {}};
    // What waits on a program that does not answer stays within its backlog.
    if (carried > kMaxSentBytesPerTarget) return proto::SendRep{ERROR_NOT_ENOUGH_QUOTA, 0, {}};
    r.callId = open(Pending{callerPid, seq, target, r.msg, r.wParam, r.data.size()});
    hooks_.deliver(target, r);
    return std::nullopt;  // the reply waits for the target's answer
}

void SendTable::answered(uint32_t targetPid, const proto::SendReplyReq& r) {
    auto it = calls_.find(r.callId);
    if (it == calls_.end() || it->second.targetPid != targetPid) return;  // not a call made to this program
    Pending ps = it->second;
    calls_.erase(it);
    if (ps.callerPid == 0) {  // a ping
        if (!ps.abandoned) answeredPings_.insert(r.callId);
        hooks_.changed();
        return;
    }
    proto::SendRep rep{0, r.result, proto::carriedAnswer(ps.msg, ps.capacity, r.data)};
    hooks_.answer(ps.callerPid, ps.seq, rep);
}

Answer<PingStart> SendTable::ping(uint32_t hwnd) {
    Window* w = tree_.window(hwnd);
    if (!w) return refused("no window " + ce::handleText(hwnd));
    if (w->pid == kShellPid) return PingStart{0, kShellPid, "NK.EXE"};  // the device's own: it answers itself
    Process* p = procs_.find(w->pid);
    std::string owner = p ? ce::utf16ToUtf8(p->exeName) + " (pid " + std::to_string(w->pid) + ")" : "its program";
    uint32_t target = runningProgramOf(*w);
    if (!target)
        return refused("window " + ce::handleText(hwnd) + " belongs to " + owner +
                       (p && p->running ? ", which has not connected yet" : ", which has ended"));
    // Pings a program has not answered stay few: they wait in its backlog.
    size_t waiting = std::count_if(calls_.begin(), calls_.end(),
                                   [&](auto& kv) { return kv.second.callerPid == 0 && kv.second.targetPid == target; });
    if (waiting >= kMaxPendingSendsPerProcess)
        return refused("window " + ce::handleText(hwnd) + "'s program, " + owner +
                       ", has not answered its last pings");
    uint32_t call = open(Pending{0, 0, target, 0, 0});
    hooks_.deliver(target, proto::MessageReq{hwnd, 0, 0, 0, call, {}});  // WM_NULL
    return PingStart{call, target, ce::utf16ToUtf8(p->exeName)};
}

int SendTable::pingState(uint32_t call, bool giveUp) {
    if (answeredPings_.erase(call)) return 1;
    auto it = calls_.find(call);
    if (it == calls_.end()) return -1;  // its program ended before answering
    // Given up, the ping still waits for its answer (or its program's end),
    // so that the program is owed no more than the limit.
    if (giveUp) it->second.abandoned = true;
    return 0;
}

void SendTable::forgetProcess(uint32_t pid) {
    for (auto s = calls_.begin(); s != calls_.end();) {
        if (s->second.targetPid == pid) {
            if (s->second.callerPid)
                hooks_.answer(s->second.callerPid, s->second.seq, {ERROR_INVALID_WINDOW_HANDLE, 0, {}});
            s = calls_.erase(s);
        } else if (s->second.callerPid == pid) {
            s = calls_.erase(s);
        } else {
            ++s;
        }
    }
}

}  // namespace dev
