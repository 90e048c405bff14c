// requests/processes.cpp: processes: starting one, its state, ending it, and
// the snapshot of those running.
#include <signal.h>
#include <unistd.h>
#include <algorithm>
#include <winerror.h>
#include "device/device.h"
#include "device/hostinfo.h"

namespace dev {

Status Device::onCreateProcess(Caller& c, proto::CreateProcessReq& r) {
    uint32_t pid = 0, error = 0;
    if (!spawn(r.path, r.cmdLine, c.client.pid, pid, error)) return {error, 0};
    changed();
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

Status Device::onTerminateProcess(Caller&, proto::PidReq& r) {
    if (r.pid == kShellPid) return {ERROR_ACCESS_DENIED, 0};
    auto it = procs_.all().find(r.pid);
    if (it == procs_.all().end()) return {ERROR_INVALID_HANDLE, 0};
    // As in Win32: a process that has ended cannot be terminated again.
    if (!it->second.running) return {ERROR_ACCESS_DENIED, 0};
    it->second.terminated = true;
    if (it->second.hostPid > 0) ::kill(it->second.hostPid, SIGKILL);
    processEnded(r.pid, r.code);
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
    proto::ProcessEntry nk;
    nk.pid = kShellPid;
    nk.threads = static_cast<uint32_t>(std::max(1, processThreadCount(getpid())));
    nk.exeName = u"NK.EXE";
    rep.processes.push_back(nk);
    for (auto& [pid, p] : procs_.all()) {
        if (!p.running || p.exitReported) continue;
        proto::ProcessEntry e;
        e.pid = pid;
        e.parent = p.parent;
        e.threads = static_cast<uint32_t>(std::max(1, processThreadCount(p.hostPid)));
        e.exeName = p.exeName;
        rep.processes.push_back(e);
    }
    return rep;
}

}  // namespace dev
