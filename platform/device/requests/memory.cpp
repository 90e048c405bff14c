// requests/memory.cpp: program memory and the object store: the real figures,
// or the test figures set in their place.
#include <algorithm>
#include "device/device.h"

namespace dev {

proto::MemoryRep Device::onMemoryStatus(Caller& c, proto::Empty&) {
    proto::MemoryRep rep;
    uint64_t used = procs_.memoryInUse();
    rep.totalPhys = profile_.programMemory;
    rep.availPhys = profile_.programMemory - std::min(used, profile_.programMemory);
    figures_.apply(rep);
    rep.processBytes = procs_.memoryOf(c.process);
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
