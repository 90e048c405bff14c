// handles.cpp: the kernel-object handle table.
#include "handles.h"
#include <map>

namespace rt {
namespace {
// Built on the first call, so it is ready whatever the order of static initialisation.
std::map<uintptr_t, std::unique_ptr<KernelObject>>& table() {
    static std::map<uintptr_t, std::unique_ptr<KernelObject>> t;
    return t;
}
// Only moves up, by 4 per allocation (0x1004, then 0x1008), so a released value is not handed out
// again.
uintptr_t nextHandle = 0x1004;
}  // namespace

HANDLE allocHandle(std::unique_ptr<KernelObject> object) {
    uintptr_t h = nextHandle;
    nextHandle += 4;
    table()[h] = std::move(object);
    return reinterpret_cast<HANDLE>(h);
}

// The table keeps ownership: the pointer is good only until releaseHandle erases the entry.
KernelObject* lookupHandle(HANDLE h) {
    auto it = table().find(reinterpret_cast<uintptr_t>(h));
    return it == table().end() ? nullptr : it->second.get();
}

bool releaseHandle(HANDLE h) { return table().erase(reinterpret_cast<uintptr_t>(h)) > 0; }

}  // namespace rt
