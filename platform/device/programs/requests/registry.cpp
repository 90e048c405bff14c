// requests/registry.cpp: the registry: keys opened, created, closed and
// deleted through the program's own handles, values read, written and
// deleted, and a key's subkeys and values enumerated.
#include <winerror.h>
#include "device/device.h"

namespace dev {

// Creating and opening share one path through the caller's own handle table; the last argument
// alone tells them apart.
proto::RegKeyRep Device::onRegCreateKey(Caller& c, proto::RegKeyReq& r) {
    return c.process.regKeys.open(registry_, r, true);
}

proto::RegKeyRep Device::onRegOpenKey(Caller& c, proto::RegKeyReq& r) {
    return c.process.regKeys.open(registry_, r, false);
}

// Closing works on the caller's handle table alone and is not given the registry, so it ends the
// handle and leaves the key stored.
proto::RegKeyRep Device::onRegCloseKey(Caller& c, proto::RegKeyReq& r) {
    proto::RegKeyRep rep;
    rep.error = c.process.regKeys.close(r.key);
    return rep;
}

proto::RegKeyRep Device::onRegDeleteKey(Caller& c, proto::RegKeyReq& r) {
    proto::RegKeyRep rep;
    int64_t parent = -1;
    rep.error = c.process.regKeys.resolve(registry_, r.key, parent);
    // An error from resolving the handle comes first. An empty subKey is then refused here, so a
    // request that names nothing below its handle never reaches deleteKey.
    if (!rep.error) rep.error = r.subKey.empty() ? ERROR_INVALID_PARAMETER : registry_.deleteKey(parent, r.subKey);
    return rep;
}

// The three value requests resolve the key alike and differ only in what
// they do with it.
template <class Act>
proto::RegValueRep Device::onValue(Caller& c, const proto::RegValueReq& r, Act act) {
    proto::RegValueRep rep;
    int64_t key = -1;
    rep.error = c.process.regKeys.resolve(registry_, r.key, key);
    // The action runs only once the handle has resolved, so it never sees the -1 that key starts
    // with. What it returns becomes the reply's error.
    if (!rep.error) rep.error = act(key, rep);
    return rep;
}

proto::RegValueRep Device::onRegQueryValue(Caller& c, proto::RegValueReq& r) {
    // The action writes type and data straight into the reply that onValue returns. Capturing r by
    // reference holds because onValue calls the action before it returns.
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

// The position comes with each request and no cursor is kept here between calls, so a program
// steps through the subkeys by sending a new index each time.
proto::RegEnumRep Device::onRegEnumKey(Caller& c, proto::RegEnumReq& r) {
    proto::RegEnumRep rep;
    int64_t key = -1;
    rep.error = c.process.regKeys.resolve(registry_, r.key, key);
    if (!rep.error) rep.error = registry_.enumKey(key, r.index, rep.name, &rep.className);
    return rep;
}

proto::RegEnumRep Device::onRegEnumValue(Caller& c, proto::RegEnumReq& r) {
    proto::RegEnumRep rep;
    int64_t key = -1;
    rep.error = c.process.regKeys.resolve(registry_, r.key, key);
    if (!rep.error) rep.error = registry_.enumValue(key, r.index, rep.name, rep.type, rep.data);
    return rep;
}

proto::RegInfoRep Device::onRegQueryInfoKey(Caller& c, proto::RegKeyReq& r) {
    proto::RegInfoRep rep;
    int64_t key = -1;
    Registry::KeyInfo info;
    rep.error = c.process.regKeys.resolve(registry_, r.key, key);
    if (!rep.error) rep.error = registry_.queryInfoKey(key, info);
    // The figures are gathered in info and copied only on success, so a failed query answers with
    // its error and the reply's initial values.
    if (rep.error) return rep;
    rep.subKeys = info.subKeys;
    rep.maxSubKeyLen = info.maxSubKeyLen;
    rep.values = info.values;
    rep.maxValueNameLen = info.maxValueNameLen;
    rep.maxValueLen = info.maxValueLen;
    rep.className = info.className;
    rep.maxClassLen = info.maxClassLen;
    return rep;
}

}  // namespace dev
