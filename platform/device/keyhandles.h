// keyhandles.h: a program's registry handles: the numbers that opening or
// creating a key gives it, each standing for a key of the hive, beside the
// predefined roots that every program has. A program holds at most
// kMaxKeyHandles at once; they go with it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include "device/registry.h"
#include "protocol/protocol.h"

namespace dev {

constexpr size_t kMaxKeyHandles = 4096;

class KeyHandles {
public:
    // The predefined roots (HKEY_CLASSES_ROOT to HKEY_USERS), never opened or closed.
    static bool isRoot(uint32_t handle) { return handle >= HKEY_CLASSES_ROOT_NUMBER && handle <= HKEY_USERS_NUMBER; }
    // The hive's key behind a handle: 0, ERROR_BADKEY (no such root) or
    // ERROR_INVALID_HANDLE; a handle whose key was deleted resolves, and the
    // hive answers ERROR_KEY_DELETED for it.
    uint32_t resolve(const Registry& registry, uint32_t handle, int64_t& key) const;
    // RegOpenKeyEx and RegCreateKeyEx: a new handle for the subkey of a
    // handle's key, or the error.
    proto::RegKeyRep open(Registry& registry, const proto::RegKeyReq& r, bool create);
    // RegCloseKey: 0, or ERROR_INVALID_HANDLE (a root closes as nothing).
    uint32_t close(uint32_t handle);
    void clear() { keys_.clear(); }

private:
    std::map<uint32_t, int64_t> keys_;
    uint32_t next_ = 0x1000;
};

}  // namespace dev
