// figures.h: the test figures the automation interface pins in place of the
// real ones: the memory and storage figures programs see, and process
// snapshots made to fail.
#pragma once
#include <cstdint>
#include <optional>
#include "device/answers.h"
#include "protocol/protocol.h"

namespace dev {

class Figures {
public:
    // The memory figures set (none where the real one shows).
    MemoryFigures memory() const;
    // The figures to pin, in bytes (none: the real one); storeError, an
    // error GetStoreInformation fails with.
    struct Pinned {
        std::optional<uint64_t> programTotal, programFree, storeTotal, storeFree, storeError;
    };
    // Sets them all; a refusal (and nothing changed) when one does not fit
    // 32 bits.
    Answer<MemoryFigures> setMemory(const Pinned& figures);
    // The next `count` process snapshots fail with `error`.
    Answer<SnapshotFailures> failSnapshots(uint32_t count, uint32_t error);

    // The real figures, with the set ones in their place.
    void apply(proto::MemoryRep& rep) const;
    void apply(proto::StoreRep& rep) const;
    // The error the next process snapshot fails with (counting it down), or 0.
    uint32_t takeSnapshotFailure();

private:
    std::optional<uint64_t> programTotal_, programFree_, storeTotal_, storeFree_;
    uint32_t storeError_ = 0;  // GetStoreInformation fails with this error
    uint32_t snapshotFailures_ = 0, snapshotError_ = 0;
};

}  // namespace dev
