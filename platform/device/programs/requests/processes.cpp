// requests/processes.cpp: processes: starting one, its state, ending it, and
// the snapshot of those running.
#include <cstdio>
#include <winerror.h>
#include "device/device.h"

namespace dev {

Status Device::onCreateProcess(Caller& c, proto::CreateProcessReq& r) {
    uint32_t pid = 0, error = 0;
    if (!procs_.spawn(r.path, r.cmdLine, c.client.pid, pid, error)) return {error, 0};
    return {0, pid};
}

proto::ProcessStateRep Device::onProcessState(Caller&, proto::PidReq& r) {
    proto::ProcessStateRep rep;
    if (r.pid == kShellPid) {
        rep.running = true;
        return rep;
    }
    auto it = procs_.all().find(r.pid);
    if (it == procs_.all().end()) {
        rep.error = ERROR_INVALID_PARAMETER;
    } else {
        rep.running = it->second.running;
        rep.exitCode = it->second.exitCode;
    }
    return rep;
}

// Waits are few per program: each is a request that has not been answered.
constexpr size_t kMaxProcessWaitsPerProgram = 64;

std::optional<proto::ProcessStateRep> Device::onWaitProcess(Caller& c, proto::PidReq& r) {
    proto::ProcessStateRep now = onProcessState(c, r);
    if (now.error || !now.running || r.pid == kShellPid) return now;  // the shell never ends: answered as running
    size_t mine = 0;
    for (auto& [pid, w] : processWaits_) mine += w.first == c.client.pid;
    if (mine >= kMaxProcessWaitsPerProgram) {
        std::fprintf(stderr, "cedevice: refused WaitProcess of program %u: %zu waits already\n", c.client.pid, mine);
        return proto::ProcessStateRep{ERROR_NOT_ENOUGH_MEMORY, true, 0};
    }
    processWaits_.emplace(r.pid, std::make_pair(c.client.pid, c.seq));
    return std::nullopt;
}

Status Device::onTerminateProcess(Caller&, proto::PidReq& r) {
    if (uint32_t error = procs_.terminate(r.pid)) return {error, 0};
    processEnded(r.pid, r.code, "terminated");
    changed();
    return {0, 1};
}

proto::ProcessListRep Device::onProcessList(Caller&, proto::Empty&) {
    // The snapshot is of this moment: programs that have ended or said they
    // are ending are not in it.
    reapChildren();
    proto::ProcessListRep rep;
    if (uint32_t error = figures_.takeSnapshotFailure()) {
        rep.error = error;
        return rep;
    }
    rep.processes = procs_.snapshot();
    return rep;
}

}  // namespace dev
