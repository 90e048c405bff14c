// figures.cpp: see figures.h.
#include "device/figures.h"

namespace dev {

json Figures::memoryJson() const {
    auto figure = [](const std::optional<uint64_t>& v) { return v ? json(*v) : json(nullptr); };
    return {{"program_total", figure(programTotal_)},
            {"program_free", figure(programFree_)},
            {"store_total", figure(storeTotal_)},
            {"store_free", figure(storeFree_)},
            {"store_error", storeError_}};
}

json Figures::setMemory(const json& figures) {
    auto fits32 = [](const json& v) {
        return v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= 0xFFFFFFFFll;
    };
    std::optional<uint64_t> programTotal, programFree, storeTotal, storeFree;
    auto read = [&](const char* name, std::optional<uint64_t>& out) {
        if (!figures.contains(name) || figures[name].is_null()) return true;
        if (!fits32(figures[name])) return false;
        out = figures[name].get<uint64_t>();
        return true;
    };
    if (!read("program_total", programTotal) || !read("program_free", programFree) ||
        !read("store_total", storeTotal) || !read("store_free", storeFree))
        return {{"error", "memory figures are byte counts from 0 to 4294967295"}};
    uint32_t storeError = 0;
    if (figures.contains("store_error")) {
        if (!fits32(figures["store_error"])) return {{"error", "store_error is a Win32 error number"}};
        storeError = figures["store_error"].get<uint32_t>();
    }
    programTotal_ = programTotal;
    programFree_ = programFree;
    storeTotal_ = storeTotal;
    storeFree_ = storeFree;
    storeError_ = storeError;
    return memoryJson();
}

json Figures::failSnapshots(uint32_t count, uint32_t error) {
    if (count > 0 && error == 0) return {{"error", "a failing snapshot needs a Win32 error number"}};
    snapshotFailures_ = count;
    snapshotError_ = error;
    return {{"fail", snapshotFailures_}, {"error_code", snapshotError_}};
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
