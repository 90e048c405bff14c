// threads.cpp: the probe's worker-thread commands: workers that wait and
// are let go (the process list counts them), and workers that post and
// send to the probe's window, which its interface thread takes while it
// waits for them in MsgWaitForMultipleObjects.
#include <windows.h>
#include <vector>
#include "probe.h"

namespace probe {
namespace {

HANDLE gGo;  // the waiting workers' manual-reset event
std::vector<HANDLE> gWaiting;

DWORD WINAPI WaitForGo(LPVOID code) {
    WaitForSingleObject(gGo, INFINITE);
    return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(code));
}

// Waits for a worker while the probe's window takes what it is sent and
// posted meanwhile; its exit code.
DWORD finish(HANDLE h) {
    MSG msg;
    while (MsgWaitForMultipleObjects(1, &h, FALSE, 10000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1)
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    DWORD code = 0;
    GetExitCodeThread(h, &code);
    CloseHandle(h);
    return code;
}

void cmdWorkers(Line& l) {
    if (!gGo) gGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(gGo);
    long n = num(l.arg(1));
    for (long i = 0; i < n; i++) {
        HANDLE h = CreateThread(nullptr, 0, WaitForGo, reinterpret_cast<LPVOID>(i + 1), 0, nullptr);
        if (h) gWaiting.push_back(h);
    }
    l.r += " " + std::to_string(gWaiting.size());
}

void cmdEndWorkers(Line& l) {
    if (gGo) SetEvent(gGo);
    DWORD sum = 0;
    for (HANDLE h : gWaiting) sum += finish(h);
    gWaiting.clear();
    l.r += " " + std::to_string(sum);
}

struct PostJob {
    HWND to;
    long count;
};
DWORD WINAPI PostMany(LPVOID p) {
    auto* job = static_cast<PostJob*>(p);
    DWORD failed = 0;
    for (long i = 0; i < job->count; i++) failed += !PostMessageW(job->to, WM_USER + 20, static_cast<WPARAM>(i), 0);
    return failed;
}

void cmdWorkerPost(Line& l) {
    PostJob job{Main, num(l.arg(1))};
    HANDLE h = CreateThread(nullptr, 0, PostMany, &job, 0, nullptr);
    l.r += " " + std::to_string(finish(h));  // the posts that failed
}

DWORD WINAPI SendTextLength(LPVOID) { return static_cast<DWORD>(SendMessageW(Main, WM_GETTEXTLENGTH, 0, 0)); }

void cmdWorkerSend(Line& l) {
    HANDLE h = CreateThread(nullptr, 0, SendTextLength, nullptr, 0, nullptr);
    l.r += " " + std::to_string(finish(h));
}

std::u16string gTitle;
DWORD WINAPI SetTitle(LPVOID) { return static_cast<DWORD>(SetWindowTextW(Main, gTitle.c_str())); }

void cmdWorkerSetText(Line& l) {
    gTitle = wide(l.arg(1));
    HANDLE h = CreateThread(nullptr, 0, SetTitle, nullptr, 0, nullptr);
    l.r += " " + std::to_string(finish(h));
}

struct CallJob {
    long calls;
    LONG volatile* wrong;
};
DWORD WINAPI CallMany(LPVOID p) {
    auto* job = static_cast<CallJob*>(p);
    HWND none = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x7FFF0));
    for (long i = 0; i < job->calls; i++) {
        if (!IsWindow(Main)) InterlockedIncrement(job->wrong);
        if (IsWindow(none)) InterlockedIncrement(job->wrong);
        if (GetTickCount() == 0) InterlockedIncrement(job->wrong);
    }
    return 0;
}

// N workers and the interface thread ask the device at once; the answers
// that were not their own question's.
void cmdWorkerCalls(Line& l) {
    LONG volatile wrong = 0;
    CallJob job{num(l.arg(2)), &wrong};
    std::vector<HANDLE> workers;
    for (long i = 0; i < num(l.arg(1)); i++) workers.push_back(CreateThread(nullptr, 0, CallMany, &job, 0, nullptr));
    HWND none = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x7FFF4));
    MSG msg;
    for (;;) {
        DWORD r = MsgWaitForMultipleObjects(1, &workers[0], FALSE, 0, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0) break;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (GetWindowTextLengthW(Main) == 0 || IsWindow(none)) InterlockedIncrement(&wrong);
    }
    for (HANDLE h : workers) finish(h);
    l.r += " " + std::to_string(wrong);
}

DWORD WINAPI MakeWindow(LPVOID) {
    HWND h = CreateWindowExW(0, u"STATIC", u"worker's", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    return h ? 0 : GetLastError();
}

void cmdWorkerWindow(Line& l) {
    HANDLE h = CreateThread(nullptr, 0, MakeWindow, nullptr, 0, nullptr);
    l.r += " " + std::to_string(finish(h));  // CreateWindowExW's error
}

void cmdWaitProcess(Line& l) {
    HANDLE h = OpenProcess(0, FALSE, static_cast<DWORD>(num(l.arg(1))));
    if (!h) {
        l.r += " fail " + std::to_string(GetLastError());
        return;
    }
    DWORD r = WaitForSingleObject(h, static_cast<DWORD>(num(l.arg(2))));
    DWORD code = 0;
    GetExitCodeProcess(h, &code);
    CloseHandle(h);
    l.r += " " + std::to_string(r) + " " + std::to_string(code);
}

const Command kCommands[] = {
    {"workerwindow", cmdWorkerWindow, "workerwindow: a worker's CreateWindowExW; its error (0: made)"},
    {"waitprocess", cmdWaitProcess, "waitprocess|PID|MS: WaitForSingleObject on the process; its answer and exit code"},
    {"workercalls", cmdWorkerCalls, "workercalls|N|M: N workers each ask the device 3M times; wrong answers"},
    {"workers", cmdWorkers, "workers|N: N worker threads (CreateThread) that wait for endworkers"},
    {"endworkers", cmdEndWorkers, "endworkers: lets the workers go; the sum of their exit codes"},
    {"workerpost", cmdWorkerPost, "workerpost|N: a worker posts WM_USER+20 N times to the window; posts that failed"},
    {"workersend", cmdWorkerSend, "workersend: a worker sends WM_GETTEXTLENGTH to the window; its answer"},
    {"workersettext", cmdWorkerSetText, "workersettext|TEXT: a worker sets the window's title"},
};

}  // namespace

std::span<const Command> threadsCommands() { return kCommands; }

}  // namespace probe
