// sync.cpp: events, mutexes, semaphores, critical sections, the Interlocked
// functions and the waits on them (threads too). Every waitable object's
// state is kept under one lock; a change wakes every waiter, which looks
// again, so a wait on several objects of any kinds is one loop. Named
// objects are shared within the process (one name space for events,
// mutexes and semaphores, as the kernel has it).
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <vector>
#include "protocol/messages.h"
#include "runtime.h"
#include "sync.h"

namespace rt {
namespace {

std::mutex gSync;
std::condition_variable gSyncCv;

struct EventObject : Waitable {
    bool manual = false;
    bool state = false;
    uint64_t pulseCount = 0;  // PulseEvent so far
    int released = 0;         // waiters the last pulse may still release
    bool signalled(DWORD, uint64_t since) const override { return state || (since != pulseCount && released > 0); }
    bool acquire(DWORD, uint64_t) override {
        if (state) {
            if (!manual) state = false;
        } else {
            --released;
        }
        return false;
    }
    uint64_t pulses() const override { return pulseCount; }
};

struct MutexObject : Waitable {
    DWORD owner = 0;
    DWORD count = 0;
    bool abandoned = false;
    bool signalled(DWORD tid, uint64_t) const override { return owner == 0 || owner == tid; }
    bool acquire(DWORD tid, uint64_t) override {
        owner = tid;
        ++count;
        bool was = abandoned;
        abandoned = false;
        return was;
    }
};

struct SemaphoreObject : Waitable {
    LONG count = 0;
    LONG maximum = 0;
    bool signalled(DWORD, uint64_t) const override { return count > 0; }
    bool acquire(DWORD, uint64_t) override {
        --count;
        return false;
    }
};

// The mutexes that exist, so that a thread's end can abandon those it owns.
std::vector<MutexObject*>& mutexes() {
    static std::vector<MutexObject*> m;
    return m;
}
// Named objects by name (syncMutex held).
std::map<std::u16string, std::weak_ptr<Waitable>>& names() {
    static std::map<std::u16string, std::weak_ptr<Waitable>> n;
    return n;
}

// Finds or makes a named object of type T: `made` false when one of that
// name already existed (ERROR_ALREADY_EXISTS), null when it is of another
// kind (ERROR_INVALID_HANDLE).
template <class T, class Make>
HANDLE createNamed(LPCWSTR name, Make make) {
    std::shared_ptr<T> obj;
    {
        std::lock_guard<std::mutex> lk(gSync);
        if (name && *name) {
            auto it = names().find(fromW(name));
            if (it != names().end())
                if (auto existing = it->second.lock()) {
                    obj = std::dynamic_pointer_cast<T>(existing);
                    if (!obj) {
                        setError(ERROR_INVALID_HANDLE);
                        return nullptr;
                    }
                    setError(ERROR_ALREADY_EXISTS);
                }
        }
        if (!obj) {
            obj = make();
            if (name && *name) names()[fromW(name)] = obj;
            setError(ERROR_SUCCESS);
        }
    }
    return allocHandle(obj);
}

DWORD refuse(DWORD error) {
    setError(error);
    return WAIT_FAILED;
}


std::shared_ptr<Waitable> waitableOf(HANDLE h) {
    if (h == currentThreadHandle()) return currentThread();
    return shareHandleAs<Waitable>(h);
}

// Resolves the handles of a wait: false (with the error set) for one that
// names no waitable object or a count out of range.
bool resolve(DWORD n, const HANDLE* handles, std::vector<std::shared_ptr<Waitable>>& out) {
    if (n == 0 || n > MAXIMUM_WAIT_OBJECTS || !handles) {
        setError(ERROR_INVALID_PARAMETER);
        return false;
    }
    for (DWORD i = 0; i < n; i++) {
        auto w = waitableOf(handles[i]);
        if (!w) {
            setError(ERROR_INVALID_HANDLE);
            return false;
        }
        out.push_back(std::move(w));
    }
    return true;
}

// The first object (lowest index) that satisfies the wait, taken; -1 when
// none does. `abandoned` says it was a mutex whose owner ended.
int takeFirst(std::vector<std::shared_ptr<Waitable>>& objs, const std::vector<uint64_t>& since, DWORD tid,
              bool& abandoned) {
    for (size_t i = 0; i < objs.size(); i++)
        if (objs[i]->signalled(tid, since[i])) {
            abandoned = objs[i]->acquire(tid, since[i]);
            return int(i);
        }
    return -1;
}

using Clock = std::chrono::steady_clock;
Clock::time_point deadlineOf(DWORD ms) {
    // Timeouts above 0x7FFFFFFF but INFINITE are 0x7FFFFFFF.
    return Clock::now() + std::chrono::milliseconds(ms > 0x7FFFFFFF ? 0x7FFFFFFF : ms);
}

// The wait of every thread but the interface thread in
// MsgWaitForMultipleObjects: objects, and for a worker with `queueMask`
// its own queue of thread messages (answered as WAIT_OBJECT_0 + n).
DWORD waitObjects(std::vector<std::shared_ptr<Waitable>>& objs, DWORD ms, bool queueToo) {
    DWORD tid = GetCurrentThreadId();
    std::shared_ptr<ThreadState> self = queueToo ? currentThread() : nullptr;
    auto deadline = deadlineOf(ms);
    std::unique_lock<std::mutex> lk(gSync);
    stayWhileSuspended(lk);
    std::vector<uint64_t> since;
    for (auto& o : objs) {
        since.push_back(o->pulses());
        ++o->waiting;
    }
    DWORD result = WAIT_TIMEOUT;
    for (;;) {
        bool abandoned = false;
        int i = takeFirst(objs, since, tid, abandoned);
        if (i >= 0) {
            result = (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + DWORD(i);
            break;
        }
        if (self && (!self->queue.empty() || self->quit)) {
            result = WAIT_OBJECT_0 + DWORD(objs.size());
            break;
        }
        if (ms == 0) break;
        if (ms == INFINITE)
            gSyncCv.wait(lk);
        else if (gSyncCv.wait_until(lk, deadline) == std::cv_status::timeout && Clock::now() >= deadline)
            ms = 0;  // one last look
    }
    for (auto& o : objs) --o->waiting;
    return result;
}

// The processes among a wait's objects: all of them, none, or (with
// other objects) a wait the runtime does not do.
enum class Processes { None, All, Some };
Processes processesIn(const std::vector<std::shared_ptr<Waitable>>& objs) {
    size_t n = 0;
    for (auto& o : objs) n += dynamic_cast<ProcessObject*>(o.get()) != nullptr;
    return n == 0 ? Processes::None : n == objs.size() ? Processes::All : Processes::Some;
}

// A wait on processes alone: the device answers one WaitProcess for each
// when it ends, and the waiting thread reads the connection for those
// answers (the interface thread in MsgWaitForMultipleObjects also for its
// queue: `mask`, answered as WAIT_OBJECT_0 + n).
DWORD waitProcesses(std::vector<std::shared_ptr<Waitable>>& objs, DWORD ms, bool messages, DWORD mask) {
    std::vector<ProcessObject*> procs;
    for (auto& o : objs) procs.push_back(static_cast<ProcessObject*>(o.get()));
    auto deadline = deadlineOf(ms);
    auto firstEnded = [&] {
        for (size_t i = 0; i < procs.size(); i++)
            if (procs[i]->ended) return int(i);
        return -1;
    };
    if (ms == 0) {
        // A look without waiting: the device's answer now.
        for (ProcessObject* p : procs) {
            if (p->ended) continue;
            auto rep = call<proto::Op::ProcessState>(proto::PidReq{p->pid, 0});
            std::lock_guard<std::mutex> lk(gSync);
            if (rep && !rep->error && !rep->running) {
                p->exitCode = rep->exitCode;
                p->ended = true;
            }
        }
        if (int i = firstEnded(); i >= 0) return WAIT_OBJECT_0 + DWORD(i);
        if (messages && queueHolds(mask)) return WAIT_OBJECT_0 + DWORD(procs.size());
        return WAIT_TIMEOUT;
    }
    for (;;) {
        if (int i = firstEnded(); i >= 0) return WAIT_OBJECT_0 + DWORD(i);
        if (messages) {
            sendHeldBack();
            pollEvents();
            if (queueHolds(mask)) return WAIT_OBJECT_0 + DWORD(procs.size());
        }
        std::vector<uint32_t> seqs;
        for (ProcessObject* p : procs) {
            uint32_t seq;
            {
                std::lock_guard<std::mutex> lk(gSync);
                seq = p->asked;
            }
            if (!seq) {
                // Asked outside the lock: the request may first send what
                // the interface thread held back.
                seq = startCall(proto::Op::WaitProcess, proto::encode(proto::PidReq{p->pid, 0}));
                std::lock_guard<std::mutex> lk(gSync);
                if (!p->asked) p->asked = seq;
            }
            seqs.push_back(seq);
        }
        int left = -1;
        if (ms != INFINITE) {
            auto d = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            left = d < 0 ? 0 : int(d);
        }
        int i = awaitReplies(seqs, left, messages, [&] { return firstEnded() >= 0; });
        if (i == -1) return firstEnded() >= 0 ? WAIT_OBJECT_0 + DWORD(firstEnded()) : WAIT_TIMEOUT;
        if (i < 0) continue;
        std::vector<uint8_t> payload;
        proto::ProcessStateRep rep;
        if (!takeReply(seqs[i], payload)) continue;  // another thread took it
        bool decoded = proto::decode(payload, rep);
        {
            std::lock_guard<std::mutex> lk(gSync);
            procs[i]->asked = 0;
            if (decoded && !rep.error && !rep.running) {
                procs[i]->exitCode = rep.exitCode;
                procs[i]->ended = true;
            }
            syncChanged();
        }
        wakeReplyWaiters();
        if (!decoded || rep.error || rep.running) {
            setError(decoded && rep.error ? rep.error : ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }
}

}  // namespace

std::mutex& syncMutex() { return gSync; }
std::condition_variable& syncCondition() { return gSyncCv; }

// The interface thread in MsgWaitForMultipleObjects: only then does a
// change wake its wait for events, so that a worker's events and mutexes
// cost an idle interface thread nothing.
std::atomic<bool> gInterfaceWaits{false};

void syncChanged() {
    gSyncCv.notify_all();
    if (gInterfaceWaits) wakeInterfaceThread();
}

// A thread that ends abandons the mutexes it owns (syncMutex held).
void abandonMutexesOf(DWORD tid) {
    for (MutexObject* m : mutexes())
        if (m->owner == tid) {
            m->owner = 0;
            m->count = 0;
            m->abandoned = true;
        }
}

}  // namespace rt

using namespace rt;

namespace {
struct MutexRegistration : MutexObject {
    MutexRegistration() { mutexes().push_back(this); }
    ~MutexRegistration() override {
        std::lock_guard<std::mutex> lk(syncMutex());
        std::erase(mutexes(), static_cast<MutexObject*>(this));
    }
};
}  // namespace

extern "C" {

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manual, BOOL initial, LPCWSTR name) {
    return createNamed<EventObject>(name, [&] {
        auto e = std::make_shared<EventObject>();
        e->manual = manual;
        e->state = initial;
        return e;
    });
}

static BOOL withEvent(HANDLE h, void (*change)(EventObject&)) {
    auto e = shareHandleAs<EventObject>(h);
    if (!e) {
        setError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lk(syncMutex());
    change(*e);
    syncChanged();
    return TRUE;
}

BOOL WINAPI SetEvent(HANDLE h) {
    return withEvent(h, [](EventObject& e) { e.state = true; });
}

BOOL WINAPI ResetEvent(HANDLE h) {
    return withEvent(h, [](EventObject& e) { e.state = false; });
}

BOOL WINAPI PulseEvent(HANDLE h) {
    // Releases the threads waiting now (one of them for an auto-reset
    // event) and leaves the event reset.
    return withEvent(h, [](EventObject& e) {
        e.state = false;
        if (e.waiting == 0) return;
        ++e.pulseCount;
        e.released = e.manual ? e.waiting : 1;
    });
}

HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
    DWORD tid = GetCurrentThreadId();
    bool made = false;
    HANDLE h = createNamed<MutexObject>(name, [&] {
        made = true;
        return std::make_shared<MutexRegistration>();
    });
    if (h && made && initialOwner) {
        auto m = shareHandleAs<MutexObject>(h);
        std::lock_guard<std::mutex> lk(syncMutex());
        m->owner = tid;
        m->count = 1;
    }
    return h;
}

BOOL WINAPI ReleaseMutex(HANDLE h) {
    auto m = shareHandleAs<MutexObject>(h);
    if (!m) {
        setError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lk(syncMutex());
    if (m->owner != GetCurrentThreadId()) {
        setError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--m->count == 0) m->owner = 0;
    syncChanged();
    return TRUE;
}

HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initial, LONG maximum, LPCWSTR name) {
    if (maximum <= 0 || initial < 0 || initial > maximum) {
        setError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return createNamed<SemaphoreObject>(name, [&] {
        auto s = std::make_shared<SemaphoreObject>();
        s->count = initial;
        s->maximum = maximum;
        return s;
    });
}

BOOL WINAPI ReleaseSemaphore(HANDLE h, LONG n, LPLONG previous) {
    auto s = shareHandleAs<SemaphoreObject>(h);
    if (!s) {
        setError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lk(syncMutex());
    if (n <= 0 || n > s->maximum - s->count) {
        setError(n <= 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    if (previous) *previous = s->count;
    s->count += n;
    syncChanged();
    return TRUE;
}

DWORD WINAPI WaitForMultipleObjects(DWORD n, const HANDLE* handles, BOOL waitAll, DWORD ms) {
    // Windows CE waits for any one of the objects only.
    if (waitAll) return refuse(ERROR_INVALID_PARAMETER);
    std::vector<std::shared_ptr<Waitable>> objs;
    if (!resolve(n, handles, objs)) return WAIT_FAILED;
    switch (processesIn(objs)) {
    case Processes::None: return waitObjects(objs, ms, false);
    case Processes::All: return waitProcesses(objs, ms, false, 0);
    case Processes::Some: break;
    }
    return refuse(ERROR_NOT_SUPPORTED);  // processes beside other objects
}

DWORD WINAPI WaitForSingleObject(HANDLE h, DWORD ms) { return WaitForMultipleObjects(1, &h, FALSE, ms); }

DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD n, const HANDLE* handles, DWORD ms, DWORD mask, DWORD flags) {
    if (flags & MWMO_WAITALL) return refuse(ERROR_INVALID_PARAMETER);
    std::vector<std::shared_ptr<Waitable>> objs;
    if (n > MAXIMUM_WAIT_OBJECTS || (n && !resolve(n, handles, objs))) {
        if (n > MAXIMUM_WAIT_OBJECTS) setError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    switch (processesIn(objs)) {
    case Processes::None: break;
    case Processes::All: return waitProcesses(objs, ms, onInterfaceThread(), mask);
    case Processes::Some: return refuse(ERROR_NOT_SUPPORTED);
    }
    if (!onInterfaceThread()) return waitObjects(objs, ms, true);
    // The interface thread: objects, or something in its queue that the
    // mask names (events from the device are taken into the queue as they
    // come; an object's change wakes the wait).
    DWORD tid = GetCurrentThreadId();
    auto deadline = deadlineOf(ms);
    std::vector<uint64_t> since;
    {
        std::lock_guard<std::mutex> lk(syncMutex());
        for (auto& o : objs) {
            since.push_back(o->pulses());
            ++o->waiting;
        }
        gInterfaceWaits = true;
    }
    DWORD result = WAIT_TIMEOUT;
    for (;;) {
        sendHeldBack();
        pollEvents();
        if (queueHolds(mask)) {
            result = WAIT_OBJECT_0 + n;
            break;
        }
        {
            std::lock_guard<std::mutex> lk(syncMutex());
            bool abandoned = false;
            int i = takeFirst(objs, since, tid, abandoned);
            if (i >= 0) {
                result = (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + DWORD(i);
                break;
            }
        }
        if (ms == 0) break;
        int left = -1;
        if (ms != INFINITE) {
            auto d = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (d <= 0) {
                ms = 0;  // one last look
                continue;
            }
            left = int(d);
        }
        waitForEventFor(left);
    }
    std::lock_guard<std::mutex> lk(syncMutex());
    gInterfaceWaits = false;
    for (auto& o : objs) --o->waiting;
    return result;
}

DWORD WINAPI MsgWaitForMultipleObjects(DWORD n, const HANDLE* handles, BOOL waitAll, DWORD ms, DWORD mask) {
    if (waitAll) return refuse(ERROR_INVALID_PARAMETER);
    return MsgWaitForMultipleObjectsEx(n, handles, ms, mask, 0);
}

// Critical sections: a recursive lock of the process, kept behind hCrit;
// OwnerThread and LockCount say who holds it and how often.
namespace {
struct CritLock {
    std::mutex m;
    std::condition_variable cv;
};
}  // namespace

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs) {
    if (!cs) return;
    cs->LockCount = 0;
    cs->OwnerThread = nullptr;
    cs->hCrit = reinterpret_cast<HANDLE>(new CritLock);
    cs->needtrap = 0;
    cs->dwContentions = 0;
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs) {
    if (!cs || !cs->hCrit) return;
    delete reinterpret_cast<CritLock*>(cs->hCrit);
    cs->hCrit = nullptr;
}

static bool enterCritical(LPCRITICAL_SECTION cs, bool wait) {
    if (!cs || !cs->hCrit) return false;
    auto* lock = reinterpret_cast<CritLock*>(cs->hCrit);
    HANDLE self = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(GetCurrentThreadId()));
    std::unique_lock<std::mutex> lk(lock->m);
    if (cs->OwnerThread && cs->OwnerThread != self) {
        if (!wait) return false;
        ++cs->dwContentions;
        lock->cv.wait(lk, [&] { return cs->OwnerThread == nullptr; });
    }
    cs->OwnerThread = self;
    ++cs->LockCount;
    return true;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs) { enterCritical(cs, true); }
BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION cs) { return enterCritical(cs, false); }

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs) {
    if (!cs || !cs->hCrit) return;
    auto* lock = reinterpret_cast<CritLock*>(cs->hCrit);
    HANDLE self = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(GetCurrentThreadId()));
    std::lock_guard<std::mutex> lk(lock->m);
    if (cs->OwnerThread != self || cs->LockCount == 0) return;  // not held by this thread
    if (--cs->LockCount == 0) {
        cs->OwnerThread = nullptr;
        lock->cv.notify_one();
    }
}

// The Interlocked functions answer the value after the change (Increment,
// Decrement) or before it (Exchange, ExchangeAdd, CompareExchange).
LONG WINAPI InterlockedIncrement(LONG volatile* p) { return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST); }
LONG WINAPI InterlockedDecrement(LONG volatile* p) { return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST); }
LONG WINAPI InterlockedExchange(LONG volatile* p, LONG v) { return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST); }
LONG WINAPI InterlockedExchangeAdd(LONG volatile* p, LONG v) { return __atomic_fetch_add(p, v, __ATOMIC_SEQ_CST); }
LONG WINAPI InterlockedCompareExchange(LONG volatile* p, LONG exchange, LONG comparand) {
    __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}

}  // extern "C"
