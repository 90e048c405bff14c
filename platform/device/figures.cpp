// figures.cpp: see figures.h.
#include "device/figures.h"

namespace dev {

MemoryFigures Figures::memory() const {
    auto figure = [](const std::optional<uint64_t>& v) { return v ? Nullable<uint64_t>(*v) : Nullable<uint64_t>(); };
    return {figure(programTotal_), figure(programFree_), figure(storeTotal_), figure(storeFree_), storeError_};
}

Answer<MemoryFigures> Figures::setMemory(const Pinned& f) {
    auto fits32 = [](const std::optional<uint64_t>& v) { return !v || *v <= 0xFFFFFFFFull; };
    if (!fits32(f.programTotal) || !fits32(f.programFree) || !fits32(f.storeTotal) || !fits32(f.storeFree))
        return refused("memory figures are byte counts from 0 to 4294967295");
    if (!fits32(f.storeError)) return refused("store_error is a Win32 error number");
    programTotal_ = f.programTotal;
    programFree_ = f.programFree;
    storeTotal_ = f.storeTotal;
    storeFree_ = f.storeFree;
    storeError_ = static_cast<uint32_t>(f.storeError.value_or(0));
    return memory();
}

Answer<SnapshotFailures> Figures::failSnapshots(uint32_t count, uint32_t error) {
    if (count > 0 && error == 0) return refused("a failing snapshot needs a Win32 error number");
    snapshotFailures_ = count;
    snapshotError_ = error;
    return SnapshotFailures{snapshotFailures_, snapshotError_};
}

void Figures::apply(proto::MemoryRep& rep) const {
    if (programTotal_) rep.totalPhys = *programTotal_;
    if (programFree_) rep.availPhys = *programFree_;
}

void Figures::apply(proto::StoreRep& rep) const {
    if (storeTotal_) rep.storeSize = *storeTotal_;
    if (storeFree_) rep.freeSize = *storeFree_;
    rep.error = storeError_;
}

uint32_t Figures::takeSnapshotFailure() {
    if (snapshotFailures_ == 0) return 0;
    --snapshotFailures_;
    return snapshotError_;
}

}  // namespace dev
