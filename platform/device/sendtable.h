// sendtable.h: the cross-process SendMessageW calls waiting for their
// answers, and the pings of the automation interface (a WM_NULL the device
// itself sends). Each call has a number that the target's answer names; the
// caller's request is answered when the answer comes, or with an error when
// the target ends first. What waits on a program that does not answer stays
// bounded: the calls each program may have waiting, and what sent messages
// carry to one program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include "device/answers.h"
#include <optional>
#include <set>
#include "device/proctable.h"
#include "device/wintree.h"
#include "protocol/protocol.h"

namespace dev {

// Cross-process SendMessage calls one program may have waiting at once (and
// pings waiting on one program).
constexpr size_t kMaxPendingSendsPerProcess = 64;
// What sent messages waiting on one program may carry in all (WM_COPYDATA,
// WM_SETTEXT), so that they fit in its connection's backlog.
constexpr size_t kMaxSentBytesPerTarget = 8u << 20;

class SendTable {
public:
    // What the table asks of the device around it.
    struct Hooks {
        // Hands a sent message (its callId set) to the program `pid`.
        std::function<void(uint32_t pid, const proto::MessageReq& m)> deliver;
        // Answers request `seq` of the program `pid`.
        std::function<void(uint32_t pid, uint32_t seq, const proto::SendRep& rep)> answer;
        std::function<void()> changed;  // a ping was answered: its waiter looks again
    };
    SendTable(WindowTree& tree, ProcessTable& procs, Hooks hooks) : tree_(tree), procs_(procs), hooks_(std::move(hooks)) {}

    // SendMessageW to another program's window: none when the message went to
    // the target and the caller waits for its answer; else the answer now (an
    // error, or 0 for a window whose program is not running). What a pointer
    // parameter points at crosses as data (r is changed to say so).
    std::optional<proto::SendRep> send(uint32_t callerPid, uint32_t seq, proto::MessageReq& r);
    // The program `targetPid` answered one of the calls made to it.
    void answered(uint32_t targetPid, const proto::SendReplyReq& r);

    // Whether a window's program still answers: ping sends it WM_NULL as the
    // device (the ping's call and the window's owner, or a refusal); pingState answers 1 when the answer
    // has come, -1 when the program has ended, 0 while it is awaited, and
    // forgets the ping unless it is still awaited and not `giveUp`.
    Answer<PingStart> ping(uint32_t hwnd);
    int pingState(uint32_t call, bool giveUp);

    // The program has gone: calls waiting on it are answered
    // ERROR_INVALID_WINDOW_HANDLE, its own calls are void.
    void forgetProcess(uint32_t pid);

private:
    struct Pending {
        uint32_t callerPid = 0;  // 0: the device itself (a ping)
        uint32_t seq = 0;
        uint32_t targetPid = 0;
        uint32_t msg = 0;
        uint64_t capacity = 0;   // WM_GETTEXT: the most characters the answer may carry
        size_t bytes = 0;        // what it carried to the target
        bool abandoned = false;  // a ping nobody waits for any longer
    };
    // The running program behind a window (not the shell's); 0 when none.
    uint32_t runningProgramOf(const Window& w);
    uint32_t open(const Pending& p);

    WindowTree& tree_;
    ProcessTable& procs_;
    Hooks hooks_;
    std::map<uint32_t, Pending> calls_;
    std::set<uint32_t> answeredPings_;  // pings answered, until their waiter looks
    uint32_t nextCall_ = 1;
};

}  // namespace dev
