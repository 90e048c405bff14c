// requests/registry.cpp: the registry: keys opened, created, closed and
// deleted through the program's own handles, and values read, written and
// deleted.
#include <winerror.h>
#include <winreg.rh>
#include "device/device.h"

namespace dev {

proto::RegKeyRep Device::openKey(Process& proc, const proto::RegKeyReq& r, bool create) {
    proto::RegKeyRep rep;
    int64_t parent = -1;
    rep.error = regResolve(proc, r.key, parent);
    if (rep.error) return rep;
    int64_t key = -1;
    bool created = false;
    rep.error = create ? registry_.createKey(parent, r.subKey, key, created) : registry_.openKey(parent, r.subKey, key);
    if (rep.error) return rep;
    if (proc.regKeys.size() >= 4096) {
        rep.error = ERROR_TOO_MANY_OPEN_FILES;
        return rep;
    }
    rep.key = proc.nextRegKey++;
    proc.regKeys[rep.key] = key;
    rep.created = created;
    return rep;
}

proto::RegKeyRep Device::onRegCreateKey(Caller& c, proto::RegKeyReq& r) { return openKey(c.process, r, true); }

proto::RegKeyRep Device::onRegOpenKey(Caller& c, proto::RegKeyReq& r) { return openKey(c.process, r, false); }

proto::RegKeyRep Device::onRegCloseKey(Caller& c, proto::RegKeyReq& r) {
    proto::RegKeyRep rep;
    if (isRootKey(r.key)) return rep;
    rep.error = c.process.regKeys.erase(r.key) ? 0u : ERROR_INVALID_HANDLE;
    return rep;
}

proto::RegKeyRep Device::onRegDeleteKey(Caller& c, proto::RegKeyReq& r) {
    proto::RegKeyRep rep;
    int64_t parent = -1;
    rep.error = regResolve(c.process, r.key, parent);
    if (!rep.error) rep.error = r.subKey.empty() ? ERROR_INVALID_PARAMETER : registry_.deleteKey(parent, r.subKey);
    return rep;
}

// The three value requests resolve the key alike and differ only in what
// they do with it.
template <class Act>
proto::RegValueRep Device::onValue(Caller& c, const proto::RegValueReq& r, Act act) {
    proto::RegValueRep rep;
    int64_t key = -1;
    rep.error = regResolve(c.process, r.key, key);
    if (!rep.error) rep.error = act(key, rep);
    return rep;
}

proto::RegValueRep Device::onRegQueryValue(Caller& c, proto::RegValueReq& r) {
    return onValue(c, r, [&](int64_t key, proto::RegValueRep& rep) {
        return registry_.queryValue(key, r.name, rep.type, rep.data);
    });
}

proto::RegValueRep Device::onRegSetValue(Caller& c, proto::RegValueReq& r) {
    return onValue(c, r,
                   [&](int64_t key, proto::RegValueRep&) { return registry_.setValue(key, r.name, r.type, r.data); });
}

proto::RegValueRep Device::onRegDeleteValue(Caller& c, proto::RegValueReq& r) {
    return onValue(c, r, [&](int64_t key, proto::RegValueRep&) { return registry_.deleteValue(key, r.name); });
}

uint32_t Device::regResolve(Process& p, uint32_t key, int64_t& id) {
    if (isRootKey(key)) {
        id = registry_.rootKey(key);
        return id < 0 ? ERROR_BADKEY : 0;
    }
    auto it = p.regKeys.find(key);
    if (it == p.regKeys.end()) return ERROR_INVALID_HANDLE;
    id = it->second;
    return 0;
}

}  // namespace dev
