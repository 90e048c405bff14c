// requests/memory.cpp: program memory and the object store: the real figures,
// or the test figures set in their place.
#include <algorithm>
#include "device/device.h"

namespace dev {

proto::MemoryRep Device::onMemoryStatus(Caller& c, proto::Empty&) {
    proto::MemoryRep rep;
    uint64_t used = procs_.memoryInUse();
    uint64_t total = folder_.profile().programMemory;
    rep.totalPhys = total;
    rep.availPhys = total - std::min(used, total);
    figures_.apply(rep);
    rep.processBytes = procs_.memoryOf(c.process);
    return rep;
}

proto::StoreRep Device::onStoreInfo(Caller&, proto::Empty&) {
    proto::StoreRep rep;
    uint64_t used = storage_.usedBytes();
    uint64_t total = folder_.profile().storageMemory;
    rep.storeSize = total;
    rep.freeSize = total - std::min(used, total);
    figures_.apply(rep);
    return rep;
}

}  // namespace dev
