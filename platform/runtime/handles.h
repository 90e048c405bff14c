// handles.h: the process's table of kernel-object handles (process handles,
// find handles, snapshots). A HANDLE is an index into the table, never a
// pointer, so a stale or forged handle is simply not found.
#pragma once
#include <windows.h>
#include <memory>

namespace rt {

struct KernelObject {
    virtual ~KernelObject() = default;
};

HANDLE allocHandle(std::unique_ptr<KernelObject> object);
KernelObject* lookupHandle(HANDLE h);
template <class T>
T* lookupHandleAs(HANDLE h) {
    return dynamic_cast<T*>(lookupHandle(h));
}
// Removes the handle and destroys the object; false when not found.
bool releaseHandle(HANDLE h);

}  // namespace rt
