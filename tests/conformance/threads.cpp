// threads.cpp: worker threads and the synchronisation objects: start
// routines, parameters and exit codes, suspended starts, events (manual,
// auto-reset, pulsed, named), mutexes (ownership, recursion, abandonment),
// semaphores, waits on several objects, critical sections, the Interlocked
// functions, thread messages and a worker that posts and sends to the
// interface thread's window. No line depends on how long anything took.
#include "probe.h"

// Runs one section after another on the interface thread, each starting the workers it needs and
// writing what waits, counts and exit codes come to. Workers write no lines themselves: they
// answer through their exit code, which Finish or GetExitCodeThread reads, or through messages to
// gMain and the main thread. WinMain makes the window and both events before the first section,
// since the workers use them. gLock exists just for the length of Critical. The same program,
// started with an argument that begins with c, is the child process that Processes waits for.
static HANDLE gGo;     // a manual-reset event the workers wait for
static HANDLE gReady;  // an auto-reset event a worker sets once it waits
static HWND gMain;
static DWORD gMainThread;
static CRITICAL_SECTION gLock;
// Changed through the Interlocked functions alone while workers run; gGuarded is a plain LONG that
// relies on gLock instead.
static LONG volatile gCounter;
static LONG gGuarded;

// The parameter is a number carried in the pointer, and comes back as the exit code: 42 in, 42
// out.
static DWORD WINAPI ReturnParam(LPVOID p) { return (DWORD)(UINT_PTR)p; }

// gReady is set before the wait begins, so it tells the starter that the worker is about to wait,
// not that it is waiting already. A wait that ends normally gives the parameter back. Any other
// result is moved by 1000 to keep it apart from the 5 and 9 the callers pass; WAIT_FAILED wraps
// round to 999.
static DWORD WINAPI WaitForGo(LPVOID p) {
    SetEvent(gReady);
    DWORD r = WaitForSingleObject(gGo, INFINITE);
    return r == WAIT_OBJECT_0 ? (DWORD)(UINT_PTR)p : 1000 + r;
}

// ExitThread does not return, so 7 is the exit code and an 8 would show that it had.
static DWORD WINAPI CallsExitThread(LPVOID) {
    ExitThread(7);
    return 8;
}

static DWORD WINAPI CountUp(LPVOID) {
    InterlockedIncrement(&gCounter);
    return 0;
}

// Ends with the wait's result: 0 if it got the mutex, 258 (WAIT_TIMEOUT) if another thread holds
// it. It does not release what it gets, so a successful probe leaves the mutex abandoned.
static DWORD WINAPI ProbeMutex(LPVOID m) { return WaitForSingleObject((HANDLE)m, 0); }

static DWORD WINAPI TakeMutexAndEnd(LPVOID m) { return WaitForSingleObject((HANDLE)m, INFINITE); }

// Leaves the section again if it got in, so the probe changes nothing for the threads that follow.
// The exit code is 1 or 0.
static DWORD WINAPI TryCritical(LPVOID) {
    BOOL got = TryEnterCriticalSection(&gLock);
    if (got) LeaveCriticalSection(&gLock);
    return (DWORD)got;
}

static DWORD WINAPI ManyIncrements(LPVOID) {
    for (int i = 0; i < 20000; i++) {
        InterlockedIncrement(&gCounter);
        EnterCriticalSection(&gLock);
        gGuarded++;
        LeaveCriticalSection(&gLock);
    }
    return 0;
}

// A worker with a queue of its own: it answers WM_USER+1 by posting twice
// its wParam to the main window, and ends with WM_QUIT's code.
static DWORD WINAPI MessageWorker(LPVOID) {
    MSG msg;
    // The queue has to exist before gReady is set, because PostThreadMessageW fails for a thread
    // that has none.
    PeekMessageW(&msg, NULL, 0, 0, PM_NOREMOVE);  // makes the thread's queue
    SetEvent(gReady);
    // GetMessageW returns 0 on WM_QUIT and leaves that message in msg, so the wParam returned
    // below is the code posted with it.
    while (GetMessageW(&msg, NULL, 0, 0)) {
        // A thread message has no window. A wParam of 21 is answered twice, with 42 to the main
        // window and 22 to the main thread's queue.
        if (msg.message == WM_USER + 1 && msg.hwnd == NULL) {
            PostMessageW(gMain, WM_USER + 2, msg.wParam * 2, 0);
            PostThreadMessageW(gMainThread, WM_USER + 6, msg.wParam + 1, 0);
        }
    }
    return (DWORD)msg.wParam;
}

// A worker that sends to the main window and ends with the answer.
static DWORD WINAPI SendingWorker(LPVOID) { return (DWORD)SendMessageW(gMain, WM_USER + 3, 4, 0); }

// Counts the WM_USER+2 answers; the loop in Messages reads it to learn that MainProc has run.
static int gAnswers;
// Runs on the interface thread, even for a message a worker sends, and so just while that thread
// is fetching or dispatching messages. The value returned for WM_USER+3 goes back to the sender: 4
// is answered with 5.
static LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER + 2) {
        Put("main window: WM_USER+2 %u", (unsigned)wParam);
        gAnswers++;
        return 0;
    }
    if (msg == WM_USER + 3) {
        Put("main window: WM_USER+3 %u from the worker", (unsigned)wParam);
        return (LRESULT)(wParam + 1);
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Waits without limit, reads the exit code while the handle is still open, then closes it, so the
// caller must not use the handle again. A result of 12345 means that the code could not be read.
// This wait handles no messages, so a worker blocked in SendMessageW to gMain must be served
// before calling it.
static DWORD Finish(HANDLE h) {
    DWORD code = 12345;
    WaitForSingleObject(h, INFINITE);
    GetExitCodeThread(h, &code);
    CloseHandle(h);
    return code;
}

static void Threads(void) {
    Put("-- threads");
    DWORD id = 0;
    HANDLE h = CreateThread(NULL, 0, ReturnParam, (LPVOID)42, 0, &id);
    // Identifiers differ from run to run, so the line records facts about them and not their
    // values.
    Put("CreateThread handle %d id set %d not mine %d", h != NULL, id != 0, id != GetCurrentThreadId());
    Put("wait for its end %u", (unsigned)WaitForSingleObject(h, INFINITE));
    DWORD code = 0;
    BOOL ok = GetExitCodeThread(h, &code);
    Put("GetExitCodeThread %d code %u", ok, (unsigned)code);
    // An ended thread stays signalled, so this wait succeeds as the first did.
    Put("wait again on the ended thread %u", (unsigned)WaitForSingleObject(h, 0));
    BOOL closed = CloseHandle(h);
    // The last error is cleared here, as before the other calls expected to fail, so that the
    // number printed comes from the call and not from an earlier one.
    SetLastError(0);
    BOOL again = CloseHandle(h);
    Put("CloseHandle %d, again %d error %u", closed, again, (unsigned)GetLastError());

    h = CreateThread(NULL, 0, WaitForGo, (LPVOID)5, 0, NULL);
    WaitForSingleObject(gReady, INFINITE);
    // gGo is still unset, so the worker cannot end: the code reads 259 (STILL_ACTIVE) and both
    // waits time out with 258.
    code = 0;
    GetExitCodeThread(h, &code);
    DWORD w0 = WaitForSingleObject(h, 0);
    DWORD w20 = WaitForSingleObject(h, 20);
    Put("while it waits: code %u, wait 0 -> %u, wait 20 -> %u", (unsigned)code, (unsigned)w0, (unsigned)w20);
    SetEvent(gGo);
    Put("after SetEvent: ends with %u", (unsigned)Finish(h));
    // gGo is manual-reset and stays set after releasing the worker. Left so, the next WaitForGo
    // worker would run straight through.
    ResetEvent(gGo);

    h = CreateThread(NULL, 0, CallsExitThread, NULL, 0, NULL);
    Put("ExitThread(7) ends with %u", (unsigned)Finish(h));

    gCounter = 0;
    h = CreateThread(NULL, 0, CountUp, NULL, CREATE_SUSPENDED, &id);
    // The thread has not run yet, so the wait times out and the counter must still be 0.
    w0 = WaitForSingleObject(h, 50);
    Put("suspended: wait 50 -> %u, counter %d", (unsigned)w0, (int)gCounter);
    // SuspendThread and ResumeThread return the count from before the call. The start gave 1 and
    // this makes it 2, so the two resumes return 2 and then 1, and the thread runs after the
    // second.
    Put("SuspendThread again -> %u", (unsigned)SuspendThread(h));
    DWORD r1 = ResumeThread(h);
    DWORD r2 = ResumeThread(h);
    Put("ResumeThread -> %u, then -> %u", (unsigned)r1, (unsigned)r2);
    w0 = WaitForSingleObject(h, INFINITE);
    Put("resumed: wait -> %u, counter %d", (unsigned)w0, (int)gCounter);
    Put("ResumeThread of an ended thread -> %u", (unsigned)ResumeThread(h));
    CloseHandle(h);

    code = 0;
    ok = GetExitCodeThread(GetCurrentThread(), &code);
    Put("GetExitCodeThread(GetCurrentThread()) %d code %u", ok, (unsigned)code);
    SetLastError(0);
    w0 = WaitForSingleObject(NULL, 0);
    // Hexadecimal, so that WAIT_FAILED reads as ffffffff.
    Put("WaitForSingleObject(NULL) %x error %u", (unsigned)w0, (unsigned)GetLastError());
    SetLastError(0);
    ok = GetExitCodeThread(NULL, &code);
    Put("GetExitCodeThread(NULL) %d error %u", ok, (unsigned)GetLastError());
}

static void Events(void) {
    Put("-- events");
    HANDLE manual = CreateEventW(NULL, TRUE, FALSE, NULL);
    Put("manual, unset: wait %u", (unsigned)WaitForSingleObject(manual, 0));
    SetEvent(manual);
    // A manual-reset event stays set through both waits. The auto-reset one below is used up by
    // the first, and the second times out.
    DWORD a1 = WaitForSingleObject(manual, 0);
    DWORD a2 = WaitForSingleObject(manual, 0);
    Put("manual, set: wait %u, wait %u", (unsigned)a1, (unsigned)a2);
    ResetEvent(manual);
    Put("manual, reset: wait %u", (unsigned)WaitForSingleObject(manual, 0));
    HANDLE autoReset = CreateEventW(NULL, FALSE, TRUE, NULL);
    a1 = WaitForSingleObject(autoReset, 0);
    a2 = WaitForSingleObject(autoReset, 0);
    Put("auto, set at start: wait %u, wait %u", (unsigned)a1, (unsigned)a2);
    SetEvent(manual);
    // A pulse leaves the event reset whatever it was before, so the wait that follows times out
    // although the event had been set.
    BOOL pulsed = PulseEvent(manual);
    Put("PulseEvent of a set event with nobody waiting %d: wait %u", pulsed, (unsigned)WaitForSingleObject(manual, 0));
    CloseHandle(manual);
    CloseHandle(autoReset);

    // A pulse releases the thread that waits for it.
    ResetEvent(gGo);
    HANDLE h = CreateThread(NULL, 0, WaitForGo, (LPVOID)9, 0, NULL);
    WaitForSingleObject(gReady, INFINITE);
    // A pulse is lost on a thread that is not yet waiting, and gReady comes just before the wait.
    // Without the pause the pulse could come too early, and Finish would then wait for ever.
    Sleep(100);  // the worker is in its wait by now
    Put("PulseEvent %d", PulseEvent(gGo));
    DWORD ended = Finish(h);
    Put("the pulsed worker ends with %u; the event stays reset: wait %u", (unsigned)ended,
        (unsigned)WaitForSingleObject(gGo, 0));

    SetLastError(0);
    HANDLE a = CreateEventW(NULL, TRUE, FALSE, TEXT("ProbeNamedEvent"));
    // Read at once, before the second CreateEventW replaces it.
    DWORD first = GetLastError();
    // The name exists already, so this opens the same event, with error 183
    // (ERROR_ALREADY_EXISTS), and the request for auto-reset is ignored. That is why both waits
    // through b succeed below.
    HANDLE b = CreateEventW(NULL, FALSE, FALSE, TEXT("ProbeNamedEvent"));
    Put("named: first error %u, second error %u, two handles %d", (unsigned)first, (unsigned)GetLastError(),
        a != NULL && b != NULL && a != b);
    SetEvent(a);
    a1 = WaitForSingleObject(b, 0);
    a2 = WaitForSingleObject(b, 0);
    Put("set through one, wait through the other %u (manual, as made: again %u)", (unsigned)a1, (unsigned)a2);
    SetLastError(0);
    // Tried while a and b are open, because the name disappears with the event's last handle. On
    // the desktop events and mutexes share one set of names, so the call fails there.
    HANDLE m = CreateMutexW(NULL, FALSE, TEXT("ProbeNamedEvent"));
    Put("a mutex of the event's name %d error %u", m != NULL, (unsigned)GetLastError());
    CloseHandle(a);
    CloseHandle(b);
    SetLastError(0);
    BOOL set = SetEvent(NULL);
    Put("SetEvent(NULL) %d error %u", set, (unsigned)GetLastError());
}

static void Mutexes(void) {
    Put("-- mutexes");
    // Creation counts as one acquisition and the wait below as a second, so two releases free the
    // mutex and a third fails, as this thread no longer owns it.
    HANDLE m = CreateMutexW(NULL, TRUE, NULL);
    Put("owned at creation: wait %u (recursion)", (unsigned)WaitForSingleObject(m, 0));
    HANDLE h = CreateThread(NULL, 0, ProbeMutex, m, 0, NULL);
    Put("another thread's wait 0 -> %u", (unsigned)Finish(h));
    BOOL r1 = ReleaseMutex(m);
    BOOL r2 = ReleaseMutex(m);
    Put("ReleaseMutex %d, %d", r1, r2);
    SetLastError(0);
    r1 = ReleaseMutex(m);
    Put("a third ReleaseMutex %d error %u", r1, (unsigned)GetLastError());
    h = CreateThread(NULL, 0, ProbeMutex, m, 0, NULL);
    Put("free: another thread's wait 0 -> %u", (unsigned)Finish(h));
    // The worker above got the mutex and ended without releasing it. This wait returns 80
    // hexadecimal (WAIT_ABANDONED) and still makes this thread the owner, which is why the release
    // after it succeeds.
    Put("the thread ended owning it: wait %x", (unsigned)WaitForSingleObject(m, 0));
    Put("then owned here: ReleaseMutex %d", ReleaseMutex(m));
    h = CreateThread(NULL, 0, TakeMutexAndEnd, m, 0, NULL);
    Put("a thread takes it and ends: %u", (unsigned)Finish(h));
    // The first wait reports the abandonment and takes ownership, the second is an ordinary
    // recursive one and gives 0. Both need a release.
    DWORD w1 = WaitForSingleObject(m, 0);
    DWORD w2 = WaitForSingleObject(m, 0);
    Put("wait on the abandoned mutex %x, again %u", (unsigned)w1, (unsigned)w2);
    r1 = ReleaseMutex(m);
    r2 = ReleaseMutex(m);
    Put("ReleaseMutex %d %d", r1, r2);
    CloseHandle(m);
}

static void Semaphores(void) {
    Put("-- semaphores");
    HANDLE s = CreateSemaphoreW(NULL, 1, 2, NULL);
    DWORD w1 = WaitForSingleObject(s, 0);
    DWORD w2 = WaitForSingleObject(s, 0);
    Put("count 1: wait %u, wait %u", (unsigned)w1, (unsigned)w2);
    LONG previous = -1;
    // The count goes from 0 to its maximum of 2, and previous receives the 0.
    BOOL ok = ReleaseSemaphore(s, 2, &previous);
    Put("ReleaseSemaphore(2) %d previous %d", ok, (int)previous);
    previous = -1;
    SetLastError(0);
    // One more would pass the maximum, so the call fails and the count stays 2. The three waits
    // after it show this: two succeed and the third times out. The -1 put into previous shows
    // whether a failing call writes to it.
    ok = ReleaseSemaphore(s, 1, &previous);
    Put("past the maximum %d error %u previous %d", ok, (unsigned)GetLastError(), (int)previous);
    w1 = WaitForSingleObject(s, 0);
    w2 = WaitForSingleObject(s, 0);
    DWORD w3 = WaitForSingleObject(s, 0);
    Put("waits %u %u %u", (unsigned)w1, (unsigned)w2, (unsigned)w3);
    SetLastError(0);
    ok = ReleaseSemaphore(s, 0, NULL);
    Put("ReleaseSemaphore(0) %d error %u", ok, (unsigned)GetLastError());
    CloseHandle(s);
    SetLastError(0);
    HANDLE bad = CreateSemaphoreW(NULL, 3, 2, NULL);
    Put("initial above maximum %d error %u", bad != NULL, (unsigned)GetLastError());
}

static void Multiple(void) {
    Put("-- waits on several objects");
    HANDLE e[3];
    for (int i = 0; i < 3; i++) e[i] = CreateEventW(NULL, TRUE, FALSE, NULL);
    Put("none set: %u", (unsigned)WaitForMultipleObjects(3, e, FALSE, 0));
    SetEvent(e[2]);
    Put("the third set: %u", (unsigned)WaitForMultipleObjects(3, e, FALSE, 0));
    SetEvent(e[1]);
    // With several objects set, the lowest index is returned, here 1. The events are manual-reset,
    // so the waits do not use them up.
    Put("the second and third: %u", (unsigned)WaitForMultipleObjects(3, e, FALSE, INFINITE));
    HANDLE h = CreateThread(NULL, 0, ReturnParam, (LPVOID)3, 0, NULL);
    ResetEvent(e[1]);
    ResetEvent(e[2]);
    // e[0] is unset, so only the thread's end can finish this wait, and the index is 1.
    HANDLE mixed[2] = {e[0], h};
    Put("an event and a thread that ends: %u", (unsigned)WaitForMultipleObjects(2, mixed, FALSE, INFINITE));
    CloseHandle(h);
    HANDLE bad[2] = {e[0], (HANDLE)(UINT_PTR)0x5554};
    SetLastError(0);
    DWORD r = WaitForMultipleObjects(2, bad, FALSE, 0);
    Put("with a handle that is none: %x error %u", (unsigned)r, (unsigned)GetLastError());
    SetLastError(0);
    r = WaitForMultipleObjects(0, e, FALSE, 0);
    Put("no handles: %x error %u", (unsigned)r, (unsigned)GetLastError());
    SetEvent(e[0]);
    SetEvent(e[1]);
    SetLastError(0);
    // e[2] was reset above, so a wait for all three cannot be met.
    r = WaitForMultipleObjects(3, e, TRUE, 0);
    Put("wait all, two of three set: %x error %u", (unsigned)r, (unsigned)GetLastError());
    for (int i = 0; i < 3; i++) CloseHandle(e[i]);
}

static void Critical(void) {
    Put("-- critical sections");
    InitializeCriticalSection(&gLock);
    EnterCriticalSection(&gLock);
    EnterCriticalSection(&gLock);
    // This third entry succeeds as well, because the owner may enter again. Each entry needs its
    // own leave: after the first of the three the section is still held, and the other thread's
    // try gives 0.
    Put("held twice: TryEnter here %d", TryEnterCriticalSection(&gLock));
    LeaveCriticalSection(&gLock);
    HANDLE h = CreateThread(NULL, 0, TryCritical, NULL, 0, NULL);
    Put("held: TryEnter from another thread %u", (unsigned)Finish(h));
    LeaveCriticalSection(&gLock);
    LeaveCriticalSection(&gLock);
    h = CreateThread(NULL, 0, TryCritical, NULL, 0, NULL);
    Put("left: TryEnter from another thread %u", (unsigned)Finish(h));
    gCounter = 0;
    gGuarded = 0;
    HANDLE workers[4];
    for (int i = 0; i < 4; i++) workers[i] = CreateThread(NULL, 0, ManyIncrements, NULL, 0, NULL);
    // Every worker has ended before the totals are read and the section deleted. With no update
    // lost, both totals are 4 * 20000 = 80000.
    for (int i = 0; i < 4; i++) Finish(workers[i]);
    Put("four threads counted: interlocked %d, guarded %d", (int)gCounter, (int)gGuarded);
    DeleteCriticalSection(&gLock);
}

static void Interlocked(void) {
    Put("-- interlocked");
    // Increment and decrement return the new value, the exchanges the old one. The value goes 5,
    // 6, 5, then 9 (returns 5), then 12 (returns 9). The first compare matches 12 and stores 20;
    // the second finds 20 instead of 1, returns 20 and stores nothing.
    LONG volatile v = 5;
    Put("Increment -> %d", (int)InterlockedIncrement(&v));
    Put("Decrement -> %d", (int)InterlockedDecrement(&v));
    LONG was = InterlockedExchange(&v, 9);
    Put("Exchange(9) -> %d, now %d", (int)was, (int)v);
    was = InterlockedExchangeAdd(&v, 3);
    Put("ExchangeAdd(3) -> %d, now %d", (int)was, (int)v);
    was = InterlockedCompareExchange(&v, 20, 12);
    Put("CompareExchange(20, 12) -> %d, now %d", (int)was, (int)v);
    was = InterlockedCompareExchange(&v, 30, 1);
    Put("CompareExchange(30, 1) -> %d, now %d", (int)was, (int)v);
    v = -1;
    Put("Increment from -1 -> %d", (int)InterlockedIncrement(&v));
}

static void Messages(void) {
    Put("-- thread messages");
    MSG msg;
    while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // A waiting message is reported as the index after the last handle. With no handles that is 0,
    // and 258 means that nothing came. The queue was emptied first so that older messages do not
    // count.
    Put("MsgWait, nothing queued: %u", (unsigned)MsgWaitForMultipleObjects(0, NULL, FALSE, 0, QS_ALLINPUT));
    PostMessageW(gMain, WM_USER + 9, 0, 0);
    Put("MsgWait after a post: %u", (unsigned)MsgWaitForMultipleObjects(0, NULL, FALSE, 0, QS_ALLINPUT));
    while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    HANDLE e = CreateEventW(NULL, TRUE, TRUE, NULL);
    // With one handle, 0 stands for the event and 1 would stand for a message.
    Put("MsgWait on a set event: %u", (unsigned)MsgWaitForMultipleObjects(1, &e, FALSE, 0, QS_ALLINPUT));
    CloseHandle(e);

    DWORD id = 0;
    HANDLE h = CreateThread(NULL, 0, MessageWorker, NULL, 0, &id);
    WaitForSingleObject(gReady, INFINITE);
    Put("PostThreadMessage to the worker %d", PostThreadMessageW(id, WM_USER + 1, 21, 0));
    // Clearing it after the post loses no answer, since MainProc counts one just when this thread
    // dispatches it in the loop below.
    gAnswers = 0;
    int threadMessage = 0;
    // Both answers are needed and may come in either order. The one to the window is counted by
    // MainProc; the thread message has no window to be dispatched to, so its value is picked up
    // here.
    while ((gAnswers == 0 || threadMessage == 0) && GetMessageW(&msg, NULL, 0, 0)) {
        if (msg.hwnd == NULL && msg.message == WM_USER + 6) threadMessage = (int)msg.wParam;
        DispatchMessageW(&msg);
    }
    Put("the worker's thread message to this thread: %d", threadMessage);
    Put("PostThreadMessage(WM_QUIT) %d", PostThreadMessageW(id, WM_QUIT, 5, 0));
    Put("the worker ends with %u", (unsigned)Finish(h));
    SetLastError(0);
    BOOL posted = PostThreadMessageW(id, WM_USER + 1, 1, 0);
    Put("PostThreadMessage to the ended worker %d error %u", posted, (unsigned)GetLastError());
    Put("PostThreadMessage to this thread %d", PostThreadMessageW(GetCurrentThreadId(), WM_USER + 4, 6, 0));
    int got = 0;
    while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
        if (msg.message == WM_USER + 4 && msg.hwnd == NULL) got = (int)msg.wParam;
    Put("this thread's thread message: %d", got);

    // A worker sends to the main window, which answers while this thread
    // waits for the worker and for messages at once.
    h = CreateThread(NULL, 0, SendingWorker, NULL, 0, NULL);
    DWORD r;
    int rounds = 0;
    // The worker stays blocked in SendMessageW until this thread handles the message, so waiting
    // for the thread alone would never end. A result of 1 means there are messages to serve, and
    // PeekMessageW lets the sent one through to MainProc; 0 means the worker has ended. The limit
    // on rounds stops a wait that keeps reporting messages.
    while ((r = MsgWaitForMultipleObjects(1, &h, FALSE, INFINITE, QS_ALLINPUT)) == WAIT_OBJECT_0 + 1 && rounds < 1000) {
        while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        rounds++;
    }
    Put("MsgWait on the sending worker ended %u", (unsigned)r);
    Put("the worker had the answer %u", (unsigned)Finish(h));
}

// A process of this program that ends with a code of its own, and waits
// on it: WaitForSingleObject and, on the interface thread,
// MsgWaitForMultipleObjects.
static void Processes(void) {
    Put("-- processes");
    PROCESS_INFORMATION pi;
    ZeroMemory(&pi, sizeof(pi));
    // The desktop takes the first word for the program's name, Windows CE
    // passes the arguments alone: either way the child's starts "child".
    WCHAR args[] = TEXT("child child");
    // The desktop's CreateProcessW may write to its command line, so args is an array and not a
    // literal.
    BOOL made = CreateProcessW(TEXT("\\Conformance\\threads.exe"), args, NULL, NULL, FALSE, 0, NULL, NULL, NULL, &pi);
    Put("CreateProcess %d", made);
    if (!made) return;
    if (pi.hThread) CloseHandle(pi.hThread);
    // The child sleeps 300 ms before it ends, which is what lets this wait find it running and
    // time out.
    Put("while it runs: wait 0 -> %u", (unsigned)WaitForSingleObject(pi.hProcess, 0));
    Put("wait for its end %u", (unsigned)WaitForSingleObject(pi.hProcess, INFINITE));
    DWORD code = 0;
    BOOL ok = GetExitCodeProcess(pi.hProcess, &code);
    Put("GetExitCodeProcess %d code %u", ok, (unsigned)code);
    Put("wait again on the ended process %u", (unsigned)WaitForSingleObject(pi.hProcess, 0));
    CloseHandle(pi.hProcess);

    made = CreateProcessW(TEXT("\\Conformance\\threads.exe"), args, NULL, NULL, FALSE, 0, NULL, NULL, NULL, &pi);
    if (!made) return;
    if (pi.hThread) CloseHandle(pi.hThread);
    MSG msg;
    DWORD r;
    int rounds = 0;
    // Unlike the wait on the sending worker, this one has a limit: a child that does not end
    // within 10 seconds shows as 258.
    while ((r = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 10000, QS_ALLINPUT)) == WAIT_OBJECT_0 + 1 &&
           rounds < 1000) {
        while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        rounds++;
    }
    Put("MsgWait on the process ended %u", (unsigned)r);
    CloseHandle(pi.hProcess);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR cmdLine, int) {
    // Decided before OpenTranscript, so the child does not touch the transcript its parent is
    // writing. Its 7 is the exit code Processes reports.
    if (cmdLine && cmdLine[0] == 'c') {  // the child of Processes()
        Sleep(300);
        return 7;
    }
    OpenTranscript(TEXT("\\threads.txt"));
    WNDCLASSW wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = MainProc;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("ThreadsProbe");
    RegisterClassW(&wc);
    gMain = CreateWindowExW(0, TEXT("ThreadsProbe"), TEXT("threads"), WS_POPUP, 0, 0, 10, 10, NULL, NULL, instance, NULL);
    NameWindow(gMain, "main");
    gMainThread = GetCurrentThreadId();
    gGo = CreateEventW(NULL, TRUE, FALSE, NULL);
    // Auto-reset, so each wait for a worker uses up that worker's signal and the next one starts
    // unset.
    gReady = CreateEventW(NULL, FALSE, FALSE, NULL);
    Threads();
    Events();
    Mutexes();
    Semaphores();
    Multiple();
    Critical();
    Interlocked();
    Messages();
    Processes();
    DestroyWindow(gMain);
    CloseTranscript();
    return 0;
}
