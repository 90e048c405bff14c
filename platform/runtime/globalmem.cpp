// globalmem.cpp: GlobalAlloc and LocalAlloc memory, one table for both (on
// Windows CE the Global functions are the Local ones). A fixed block's
// handle is its address; a moveable block has a handle of its own, which
// GlobalLock turns into the address while it counts the locks.
#include <map>
#include <memory>
#include <mutex>
#include "runtime.h"

namespace rt {
namespace {

struct Block {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    bool moveable = false;
    unsigned locks = 0;
};

std::mutex gMemoryMutex;
std::map<uintptr_t, Block>& blocks() {
    static std::map<uintptr_t, Block> b;
    return b;
}
uintptr_t gNextMoveable = 0x7A000004;

// The block, or null with ERROR_INVALID_HANDLE.
Block* findBlock(HANDLE h) {
    auto it = blocks().find(reinterpret_cast<uintptr_t>(h));
    if (it != blocks().end()) return &it->second;
    setError(ERROR_INVALID_HANDLE);
    return nullptr;
}

HANDLE allocBlock(UINT flags, size_t size) {
    std::lock_guard<std::mutex> lock(gMemoryMutex);
    Block b;
    b.size = size;
    b.moveable = (flags & GMEM_MOVEABLE) != 0;
    b.bytes.reset(new (std::nothrow) uint8_t[size ? size : 1]());
    if (!b.bytes) {
        setError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    uintptr_t key = b.moveable ? (gNextMoveable += 8) : reinterpret_cast<uintptr_t>(b.bytes.get());
    blocks()[key] = std::move(b);
    return reinterpret_cast<HANDLE>(key);
}

HANDLE freeBlock(HANDLE h) {
    std::lock_guard<std::mutex> lock(gMemoryMutex);
    if (!blocks().erase(reinterpret_cast<uintptr_t>(h))) {
        setError(ERROR_INVALID_HANDLE);
        return h;
    }
    return nullptr;
}

LPVOID lockBlock(HANDLE h) {
    std::lock_guard<std::mutex> lock(gMemoryMutex);
    Block* b = findBlock(h);
    if (!b) return nullptr;
    if (b->moveable) ++b->locks;
    return b->bytes.get();
}

// TRUE while the block stays locked; FALSE with error 0 once it is not,
// ERROR_NOT_LOCKED when it was not.
BOOL unlockBlock(HANDLE h) {
    std::lock_guard<std::mutex> lock(gMemoryMutex);
    Block* b = findBlock(h);
    if (!b) return FALSE;
    if (!b->moveable || !b->locks) {
        setError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--b->locks) return TRUE;
    setError(NO_ERROR);
    return FALSE;
}

SIZE_T sizeOfBlock(HANDLE h) {
    std::lock_guard<std::mutex> lock(gMemoryMutex);
    Block* b = findBlock(h);
    return b ? b->size : 0;
}

}  // namespace
}  // namespace rt

using namespace rt;

extern "C" {

HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) { return allocBlock(uFlags, dwBytes); }
HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) { return freeBlock(hMem); }
LPVOID WINAPI GlobalLock(HGLOBAL hMem) { return lockBlock(hMem); }
BOOL WINAPI GlobalUnlock(HGLOBAL hMem) { return unlockBlock(hMem); }
SIZE_T WINAPI GlobalSize(HGLOBAL hMem) { return sizeOfBlock(hMem); }
HLOCAL WINAPI LocalAlloc(UINT uFlags, UINT uBytes) { return allocBlock(uFlags, uBytes); }
HLOCAL WINAPI LocalFree(HLOCAL hMem) { return freeBlock(hMem); }
LPVOID WINAPI LocalLock(HLOCAL hMem) { return lockBlock(hMem); }
BOOL WINAPI LocalUnlock(HLOCAL hMem) { return unlockBlock(hMem); }
UINT WINAPI LocalSize(HLOCAL hMem) { return static_cast<UINT>(sizeOfBlock(hMem)); }

}  // extern "C"
