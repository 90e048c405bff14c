// requests/processes.cpp: processes: starting one, its state, ending it, and
// the snapshot of those running.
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
