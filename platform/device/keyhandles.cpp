// keyhandles.cpp: a program's registry handles.
#include "device/keyhandles.h"
#include <winerror.h>

namespace dev {

// Turns handle numbers into hive keys: open resolves the parent handle, has the registry find or
// create the subkey and files the result under a new number, which resolve looks up until close
// erases it; roots bypass the map.
uint32_t KeyHandles::resolve(const Registry& registry, uint32_t handle, int64_t& key) const {
    if (isRoot(handle)) {
        key = registry.rootKey(handle);
        return key < 0 ? ERROR_BADKEY : 0;
    }
    auto it = keys_.find(handle);
    if (it == keys_.end()) return ERROR_INVALID_HANDLE;
    key = it->second;
    return 0;
}

proto::RegKeyRep KeyHandles::open(Registry& registry, const proto::RegKeyReq& r, bool create) {
    proto::RegKeyRep rep;
    int64_t parent = -1;
    rep.error = resolve(registry, r.key, parent);
    if (rep.error) return rep;
    int64_t key = -1;
    bool created = false;
    rep.error =
        create ? registry.createKey(parent, r.subKey, key, created, r.className) : registry.openKey(parent, r.subKey, key);
    if (rep.error) return rep;
    if (keys_.size() >= kMaxKeyHandles) {
        rep.error = ERROR_TOO_MANY_OPEN_FILES;
        return rep;
    }
    // Numbers count up from 0x1000 and closing gives none back: open, close, open yields 0x1000,
    // then 0x1001.
    rep.key = next_++;
    keys_[rep.key] = key;
    rep.created = created;
    return rep;
}

uint32_t KeyHandles::close(uint32_t handle) {
    if (isRoot(handle)) return 0;
    // erase returns how many entries went, so closing the same handle twice gives 0, then
    // ERROR_INVALID_HANDLE.
    return keys_.erase(handle) ? 0u : ERROR_INVALID_HANDLE;
}

}  // namespace dev
