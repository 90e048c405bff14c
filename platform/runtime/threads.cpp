// threads.cpp: worker threads. Each is a host thread with its handle's
// object (signalled when it ends, with its exit code), a suspend count, and,
// once it calls a message function, its own queue of thread messages
// (PostThreadMessageW to a thread without one fails, as on Windows CE). The
// windows of a program belong to its interface thread, the one that runs
// WinMain: a worker reaches them through the device with PostMessageW and
// SendMessageW, which are taken in the interface thread's queue like any
// other program's. When the interface thread returns from WinMain or calls
// ExitThread, the process ends with every thread.
#include <pthread.h>
#include <atomic>
#include <map>
#include <thread>
#include "protocol/messages.h"
#include "runtime.h"
#include "sync.h"

namespace rt {
void abandonMutexesOf(DWORD tid);

namespace {

std::map<DWORD, std::weak_ptr<ThreadState>>& liveThreads() {
    static std::map<DWORD, std::weak_ptr<ThreadState>> t;
    return t;
}
thread_local std::shared_ptr<ThreadState> tSelf;
std::atomic<DWORD> gNextWorker{1};

// A worker's id: unique within the process, never the process's own (the
// interface thread's id).
DWORD newWorkerId() { return (deviceInfo().pid << 8) + (gNextWorker++ & 0xFF) + 0x40000000u; }

// Marks the calling worker ended (its exit code kept) when its start
// routine returns or it calls ExitThread, which unwinds through here.
struct EndOfThread {
    std::shared_ptr<ThreadState> self;
    DWORD code = 0;
    ~EndOfThread() {
        std::lock_guard<std::mutex> lk(syncMutex());
        self->ended = true;
        self->exitCode = code;
        abandonMutexesOf(self->id);
        liveThreads().erase(self->id);
        syncChanged();
    }
};
thread_local EndOfThread* tEnd = nullptr;

void* runWorker(void* arg) {
    std::shared_ptr<ThreadState> self(*static_cast<std::shared_ptr<ThreadState>*>(arg));
    delete static_cast<std::shared_ptr<ThreadState>*>(arg);
    tSelf = self;
    EndOfThread end{self, 0};
    tEnd = &end;
    {
        std::unique_lock<std::mutex> lk(syncMutex());
        stayWhileSuspended(lk);  // CREATE_SUSPENDED waits here for ResumeThread
    }
    end.code = self->start(self->param);
    return nullptr;
}

// The thread a handle names (the pseudo-handle too); null, with
// ERROR_INVALID_HANDLE, for one that names none.
std::shared_ptr<ThreadState> threadOfHandle(HANDLE h) {
    auto t = h == currentThreadHandle() ? currentThread() : shareHandleAs<ThreadState>(h);
    if (!t) setError(ERROR_INVALID_HANDLE);
    return t;
}

bool matchesRange(const MSG& m, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (m.message >= lo && m.message <= hi); }

// Takes the first thread message in range (syncMutex held); a WM_QUIT
// comes once the queue holds nothing else.
bool takeThreadMessage(ThreadState& t, LPMSG out, UINT lo, UINT hi, bool remove) {
    for (auto it = t.queue.begin(); it != t.queue.end(); ++it)
        if (matchesRange(*it, lo, hi)) {
            *out = *it;
            if (remove) t.queue.erase(it);
            return true;
        }
    if (t.quit) {
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = static_cast<WPARAM>(t.quitCode);
        if (remove) t.quit = false;
        return true;
    }
    return false;
}

}  // namespace

std::shared_ptr<ThreadState> currentThread() {
    if (!tSelf) {
        // Before the program has connected, only its first thread runs, and
        // the process has no id yet.
        if (!connected()) {
            static std::shared_ptr<ThreadState> early = std::make_shared<ThreadState>();
            return early;
        }
        // The interface thread (or a thread the runtime did not start) is
        // given its state when first asked; the interface thread's id is the
        // process's, and its queue is the program's message queue.
        auto self = std::make_shared<ThreadState>();
        self->id = onInterfaceThread() ? deviceInfo().pid : newWorkerId();
        self->hasQueue = onInterfaceThread();
        std::lock_guard<std::mutex> lk(syncMutex());
        liveThreads()[self->id] = self;
        tSelf = self;
    }
    return tSelf;
}

ThreadState* threadById(DWORD id) {
    auto it = liveThreads().find(id);
    if (it == liveThreads().end()) return nullptr;
    auto t = it->second.lock();
    return t.get();  // kept alive by the thread itself while it is in the table
}

void stayWhileSuspended(std::unique_lock<std::mutex>& lk) {
    ThreadState* self = tSelf.get();
    if (!self) return;
    syncCondition().wait(lk, [&] { return self->suspendCount == 0; });
}

BOOL workerGetMessage(LPMSG msg, UINT lo, UINT hi) {
    auto self = currentThread();
    std::unique_lock<std::mutex> lk(syncMutex());
    self->hasQueue = true;
    syncCondition().wait(lk, [&] { return takeThreadMessage(*self, msg, lo, hi, true); });
    return msg->message != WM_QUIT;
}

BOOL workerPeekMessage(LPMSG msg, UINT lo, UINT hi, UINT remove) {
    auto self = currentThread();
    std::lock_guard<std::mutex> lk(syncMutex());
    self->hasQueue = true;
    return takeThreadMessage(*self, msg, lo, hi, remove & PM_REMOVE);
}

void workerPostQuit(int code) {
    auto self = currentThread();
    std::lock_guard<std::mutex> lk(syncMutex());
    self->hasQueue = true;
    self->quit = true;
    self->quitCode = code;
}

// A thread message for a worker of this process: false when there is no
// such thread or it has no queue.
bool postToWorker(DWORD id, const MSG& m) {
    std::lock_guard<std::mutex> lk(syncMutex());
    ThreadState* t = threadById(id);
    if (!t || !t->hasQueue || t->ended) return false;
    t->queue.push_back(m);
    syncChanged();
    return true;
}

}  // namespace rt

using namespace rt;

extern "C" {

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, DWORD stack, LPTHREAD_START_ROUTINE start, LPVOID param,
                           DWORD flags, LPDWORD id) {
    if (!start) {
        setError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    currentThread();  // the creator has its state (and id) before the worker's
    auto t = std::make_shared<ThreadState>();
    t->id = newWorkerId();
    t->start = start;
    t->param = param;
    t->suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;
    {
        std::lock_guard<std::mutex> lk(syncMutex());
        liveThreads()[t->id] = t;
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (stack >= PTHREAD_STACK_MIN) pthread_attr_setstacksize(&attr, stack);
    pthread_t host;
    auto* arg = new std::shared_ptr<ThreadState>(t);
    int err = pthread_create(&host, &attr, runWorker, arg);
    pthread_attr_destroy(&attr);
    if (err != 0) {
        delete arg;
        std::lock_guard<std::mutex> lk(syncMutex());
        liveThreads().erase(t->id);
        setError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (id) *id = t->id;
    return allocHandle(t);
}

[[noreturn]] void WINAPI ExitThread(DWORD code) {
    if (!tEnd) ExitProcess(code);  // the interface thread: the program ends
    tEnd->code = code;
    pthread_exit(nullptr);  // unwinds through runWorker, which marks the end
}

BOOL WINAPI TerminateThread(HANDLE h, DWORD code) {
    // Only a thread's own end can be had safely here: another thread is
    // stopped where it stands on the device, which would leave the locks
    // it holds (the connection's among them) held for ever.
    auto t = threadOfHandle(h);
    if (!t) return FALSE;
    if (t == tSelf) ExitThread(code);
    setError(ERROR_ACCESS_DENIED);
    return FALSE;
}

BOOL WINAPI GetExitCodeThread(HANDLE h, LPDWORD code) {
    auto t = threadOfHandle(h);
    if (!t) return FALSE;
    if (!code) {
        setError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lk(syncMutex());
    *code = t->ended ? t->exitCode : STILL_ACTIVE;
    return TRUE;
}

HANDLE WINAPI GetCurrentThread(void) { return currentThreadHandle(); }

DWORD WINAPI GetCurrentThreadId(void) { return currentThread()->id; }

DWORD WINAPI SuspendThread(HANDLE h) {
    // Another thread stops at its next wait (a Sleep, a wait function or a
    // message function), never in the middle of the runtime's own work.
    auto t = threadOfHandle(h);
    if (!t) return 0xFFFFFFFF;
    std::unique_lock<std::mutex> lk(syncMutex());
    DWORD previous = t->suspendCount++;
    if (t == tSelf) stayWhileSuspended(lk);
    return previous;
}

DWORD WINAPI ResumeThread(HANDLE h) {
    auto t = threadOfHandle(h);
    if (!t) return 0xFFFFFFFF;
    std::lock_guard<std::mutex> lk(syncMutex());
    DWORD previous = t->suspendCount;
    if (previous > 0 && --t->suspendCount == 0) syncChanged();
    return previous;
}

int WINAPI GetThreadPriority(HANDLE h) {
    auto t = threadOfHandle(h);
    if (!t) return 0x7FFFFFFF;  // THREAD_PRIORITY_ERROR_RETURN
    return t->priority;
}

BOOL WINAPI SetThreadPriority(HANDLE h, int priority) {
    auto t = threadOfHandle(h);
    if (!t) return FALSE;
    t->priority = priority;
    return TRUE;
}

}  // extern "C"
