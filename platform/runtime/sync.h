// sync.h: what threads.cpp and sync.cpp share: objects a thread can wait
// on, and the one lock and condition under which every wait looks at them.
#pragma once
#include <windows.h>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include "handles.h"

namespace rt {

// The pseudo-handle of the calling thread, as GetCurrentThread gives it.
inline HANDLE currentThreadHandle() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x41)); }

// Guards every waitable object's state; syncChanged after a change wakes
// every waiting thread (the interface thread too, in
// MsgWaitForMultipleObjects), each of which looks again.
std::mutex& syncMutex();
void syncChanged();  // with syncMutex held
std::condition_variable& syncCondition();

struct Waitable : KernelObject {
    // Whether a wait by thread `tid` that began at pulse `since` is satisfied
    // (syncMutex held); acquire takes what satisfied it (an auto-reset event
    // resets, a mutex is owned, a semaphore counts down) and answers whether
    // it was an abandoned mutex.
    virtual bool signalled(DWORD tid, uint64_t since) const = 0;
    virtual bool acquire(DWORD tid, uint64_t since) = 0;
    // The pulse count a wait begins at, and the waiters under way.
    virtual uint64_t pulses() const { return 0; }
    int waiting = 0;
};

// A thread of this process: its handle's object (signalled once it ends)
// and, once it calls a message function, its own queue of thread messages.
struct ThreadState : Waitable {
    DWORD id = 0;
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
    DWORD suspendCount = 0;
    int priority = THREAD_PRIORITY_NORMAL;
    bool hasQueue = false;
    std::deque<MSG> queue;
    bool quit = false;
    int quitCode = 0;
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID param = nullptr;
    bool signalled(DWORD, uint64_t) const override { return ended; }
    bool acquire(DWORD, uint64_t) override { return false; }
};

// A process handle's object: signalled once the device has said that the
// process ended. A wait asks the device once (WaitProcess) and collects
// its answer when it comes; `asked` is that request's number while it is
// unanswered.
struct ProcessObject : Waitable {
    uint32_t pid = 0;
    uint32_t asked = 0;
    std::atomic<bool> ended{false};
    DWORD exitCode = 0;
    bool signalled(DWORD, uint64_t) const override { return ended; }
    bool acquire(DWORD, uint64_t) override { return false; }
};

// The calling thread's state (the interface thread's too).
std::shared_ptr<ThreadState> currentThread();
// A live thread of this process by its id, or null (syncMutex held).
ThreadState* threadById(DWORD id);
// Blocks while the calling thread is suspended (syncMutex held in lk).
void stayWhileSuspended(std::unique_lock<std::mutex>& lk);

// A worker's message functions: its own queue of thread messages.
BOOL workerGetMessage(LPMSG msg, UINT lo, UINT hi);
BOOL workerPeekMessage(LPMSG msg, UINT lo, UINT hi, UINT remove);
void workerPostQuit(int code);
// Whether the interface thread's queue holds something the mask names.
bool queueHolds(DWORD wakeMask);

}  // namespace rt
