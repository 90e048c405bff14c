// requests/memory.cpp: program memory and the object store: the real figures,
// or the test figures set in their place.
#include <algorithm>
#include "device/device.h"

namespace dev {

namespace {
// What is free of `total` when `used` is taken (none when more is).
uint64_t freeOf(uint64_t total, uint64_t used) { return total - std::min(used, total); }
}  // namespace

proto::MemoryRep Device::onMemoryStatus(Caller& c, proto::Empty&) {
    proto::MemoryRep rep;
    rep.totalPhys = folder_.profile().programMemory;
    // A surface is shared memory, which the host's private figure leaves
    // out: it is the program's all the same.
    rep.availPhys = freeOf(rep.totalPhys, procs_.memoryInUse() + surfaces_.totalBytes());
    figures_.apply(rep);
    rep.processBytes = procs_.memoryOf(c.process) + surfaces_.bytesOf(c.process.pid);
    return rep;
}

proto::StoreRep Device::onStoreInfo(Caller&, proto::Empty&) {
    proto::StoreRep rep;
    rep.storeSize = folder_.profile().storageMemory;
    rep.freeSize = freeOf(rep.storeSize, storage_.usedBytes());
    figures_.apply(rep);
    return rep;
}

}  // namespace dev
