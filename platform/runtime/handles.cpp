// handles.cpp: the kernel-object handle table.
#include "handles.h"
#include <map>
#include <mutex>

namespace rt {
namespace {
// Maps handle values to shared kernel objects, with one mutex guarding both the map and the
// counter. Values step up by 4 and a released one is not put back for reuse.
std::mutex gTableMutex;
std::map<uintptr_t, std::shared_ptr<KernelObject>>& table() {
    static std::map<uintptr_t, std::shared_ptr<KernelObject>> t;
    return t;
}
uintptr_t nextHandle = 0x1004;
}  // namespace

HANDLE allocHandle(std::shared_ptr<KernelObject> object) {
    std::lock_guard<std::mutex> lk(gTableMutex);
    uintptr_t h = nextHandle;
    nextHandle += 4;
    table()[h] = std::move(object);
    return reinterpret_cast<HANDLE>(h);
}

// The temporary share ends here, so the pointer lasts only while the table or another owner keeps
// the object.
KernelObject* lookupHandle(HANDLE h) { return shareHandle(h).get(); }

std::shared_ptr<KernelObject> shareHandle(HANDLE h) {
    std::lock_guard<std::mutex> lk(gTableMutex);
    auto it = table().find(reinterpret_cast<uintptr_t>(h));
    return it == table().end() ? nullptr : it->second;
}

bool releaseHandle(HANDLE h) {
    // Declared before the lock, so it is destroyed after the unlock; an object whose destructor
    // uses the table would otherwise block on the mutex.
    std::shared_ptr<KernelObject> gone;  // destroyed outside the lock
    std::lock_guard<std::mutex> lk(gTableMutex);
    auto it = table().find(reinterpret_cast<uintptr_t>(h));
    if (it == table().end()) return false;
    gone = std::move(it->second);
    table().erase(it);
    return true;
}

}  // namespace rt
