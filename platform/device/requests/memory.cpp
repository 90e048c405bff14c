// requests/memory.cpp: program memory and the object store: the real figures,
// or the test figures set in their place.
#include <algorithm>
#include "device/device.h"
#include "device/hostinfo.h"

namespace dev {

proto::MemoryRep Device::onMemoryStatus(Caller& c, proto::Empty&) {
    proto::MemoryRep rep;
    uint64_t used = 0;
    for (auto& [pid, p] : procs_.all())
        if (p.running && p.hostPid > 0) used += statm_.try_emplace(pid, p.hostPid).first->second.anonymousBytes();
    rep.totalPhys = profile_.programMemory;
    rep.availPhys = profile_.programMemory - std::min(used, profile_.programMemory);
    figures_.apply(rep);
    rep.processBytes = statm_.try_emplace(c.process.pid, c.process.hostPid).first->second.anonymousBytes();
    return rep;
}

proto::StoreRep Device::onStoreInfo(Caller&, proto::Empty&) {
    proto::StoreRep rep;
    uint64_t used = storage_.usedBytes();
    rep.storeSize = profile_.storageMemory;
    rep.freeSize = profile_.storageMemory - std::min(used, profile_.storageMemory);
    figures_.apply(rep);
    return rep;
}

}  // namespace dev
