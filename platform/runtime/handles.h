// handles.h: the process's table of kernel-object handles (process handles,
// find handles, snapshots, threads and synchronisation objects). A HANDLE is
// an index into the table, never a pointer, so a stale or forged handle is
// simply not found. Any thread may use the table.
#pragma once
#include <windows.h>
#include <memory>

namespace rt {

struct KernelObject {
    virtual ~KernelObject() = default;
};

HANDLE allocHandle(std::shared_ptr<KernelObject> object);
KernelObject* lookupHandle(HANDLE h);
template <class T>
T* lookupHandleAs(HANDLE h) {
    return dynamic_cast<T*>(lookupHandle(h));
}
// The object itself, kept alive while the caller holds it even if another
// thread closes the handle meanwhile (a thread waiting on it, say).
std::shared_ptr<KernelObject> shareHandle(HANDLE h);
template <class T>
std::shared_ptr<T> shareHandleAs(HANDLE h) {
    return std::dynamic_pointer_cast<T>(shareHandle(h));
}
// Removes the handle and lets the object go; false when not found.
bool releaseHandle(HANDLE h);

}  // namespace rt
