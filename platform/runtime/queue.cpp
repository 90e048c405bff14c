// queue.cpp: the thread's message queue. Posted messages wait in the queue;
// messages sent from other processes are dispatched inside GetMessageW,
// PeekMessageW and while this thread waits for its own SendMessageW. Timers
// run on the device's clock and arrive as posted WM_TIMER, never more than
// one pending per timer.
#include <map>
#include <utility>
#include "runtime.h"

namespace rt {
namespace {

std::deque<MSG> gPosted;
std::deque<proto::MessageReq> gSent;
bool gQuit = false;
int gQuitCode = 0;
std::map<std::pair<uint32_t, UINT_PTR>, TIMERPROC> gTimerProcs;
UINT_PTR gNextThreadTimer = 0x7F00;

bool matches(const MSG& m, HWND filter, UINT lo, UINT hi) {
    if (filter && m.hwnd != filter) {
        // A filter window also takes its descendants' messages.
        LocalWindow* w = localWindow(m.hwnd);
        bool below = false;
        while (w && w->parent) {
            if (w->parent == filter) { below = true; break; }
            w = localWindow(w->parent);
        }
        if (!below) return false;
    }
    if (lo == 0 && hi == 0) return true;
    return m.message >= lo && m.message <= hi;
}

bool takePosted(MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
    for (auto it = gPosted.begin(); it != gPosted.end(); ++it) {
        if (!matches(*it, filter, lo, hi)) continue;
        *out = *it;
        if (remove) gPosted.erase(it);
        return true;
    }
    return false;
}

}  // namespace

std::deque<MSG>& postedQueue() { return gPosted; }
std::deque<proto::MessageReq>& sentQueue() { return gSent; }

void queuePosted(const MSG& m) {
    if (m.message == WM_TIMER) {
        for (auto& q : gPosted)
            if (q.message == WM_TIMER && q.hwnd == m.hwnd && q.wParam == m.wParam) return;
    }
    gPosted.push_back(m);
}

void dispatchSentMessages() {
    while (!gSent.empty()) {
        proto::MessageReq m = gSent.front();
        gSent.pop_front();
        LRESULT r = 0;
        HWND h = hwndOf(m.hwnd);
        if (localWindow(h)) r = SendMessageW(h, m.msg, static_cast<WPARAM>(m.wParam), static_cast<LPARAM>(m.lParam));
        proto::SendReplyReq reply{m.callId, static_cast<int64_t>(r)};
        notify(proto::Op::SendReply, proto::encode(reply));
    }
}

}  // namespace rt

using namespace rt;

extern "C" {

BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT lo, UINT hi, UINT remove) {
    if (!lpMsg) return FALSE;
    dispatchSentMessages();
    if (takePosted(lpMsg, hWnd, lo, hi, remove & PM_REMOVE)) return TRUE;
    if (gQuit && !hWnd) {
        *lpMsg = MSG{};
        lpMsg->message = WM_QUIT;
        lpMsg->wParam = static_cast<WPARAM>(gQuitCode);
        if (remove & PM_REMOVE) gQuit = false;
        return TRUE;
    }
    return FALSE;
}

BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT lo, UINT hi) {
    if (!lpMsg) {
        setError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    for (;;) {
        dispatchSentMessages();
        if (takePosted(lpMsg, hWnd, lo, hi, true)) return lpMsg->message != WM_QUIT;
        if (gQuit) {
            gQuit = false;
            *lpMsg = MSG{};
            lpMsg->message = WM_QUIT;
            lpMsg->wParam = static_cast<WPARAM>(gQuitCode);
            return FALSE;
        }
        if (!waitForEvent()) return -1;
    }
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
    // Keys already arrive with their WM_CHAR from the device.
    return lpMsg && (lpMsg->message == WM_KEYDOWN || lpMsg->message == WM_KEYUP);
}

LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) {
    if (!lpMsg) return 0;
    if (lpMsg->message == WM_TIMER) {
        auto it = gTimerProcs.find({wire(lpMsg->hwnd), lpMsg->wParam});
        if (it != gTimerProcs.end() && it->second) {
            it->second(lpMsg->hwnd, WM_TIMER, static_cast<UINT>(lpMsg->wParam), GetTickCount());
            return 0;
        }
    }
    LocalWindow* w = localWindow(lpMsg->hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd && localWindow(hWnd)) {
        MSG m{};
        m.hwnd = hWnd;
        m.message = Msg;
        m.wParam = wParam;
        m.lParam = lParam;
        queuePosted(m);
        return TRUE;
    }
    if (!hWnd) {  // a thread message to ourselves
        MSG m{};
        m.message = Msg;
        m.wParam = wParam;
        m.lParam = lParam;
        queuePosted(m);
        return TRUE;
    }
    proto::MessageReq req{wire(hWnd), Msg, wParam, static_cast<int64_t>(lParam), 0};
    proto::Status st;
    if (!call(proto::Op::PostMessage, req, st)) return FALSE;
    if (st.error) {
        setError(st.error);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // One thread per process: only this thread's own queue can be reached.
    if (idThread != GetCurrentThreadId()) {
        setError(1444);  // ERROR_INVALID_THREAD_ID
        return FALSE;
    }
    return PostMessageW(nullptr, Msg, wParam, lParam);
}

LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (LocalWindow* w = localWindow(hWnd)) {
        if (!w->proc) return 0;
        return w->proc(hWnd, Msg, wParam, lParam);
    }
    proto::MessageReq req{wire(hWnd), Msg, wParam, static_cast<int64_t>(lParam), 0};
    proto::Status st;
    if (!call(proto::Op::SendMessage, req, st, true)) return 0;
    if (st.error) {
        setError(st.error);
        return 0;
    }
    return static_cast<LRESULT>(st.value);
}

void WINAPI PostQuitMessage(int nExitCode) {
    gQuit = true;
    gQuitCode = nExitCode;
}

UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    if (hWnd && !localWindow(hWnd)) {
        setError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    UINT_PTR id = hWnd ? nIDEvent : ++gNextThreadTimer;
    proto::TimerReq req{wire(hWnd), id, uElapse};
    proto::Status st;
    if (!call(proto::Op::SetTimer, req, st) || st.error) {
        setError(st.error);
        return 0;
    }
    if (lpTimerFunc) gTimerProcs[{wire(hWnd), id}] = lpTimerFunc;
    else gTimerProcs.erase({wire(hWnd), id});
    return hWnd ? (id ? id : 1) : id;
}

BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    proto::TimerReq req{wire(hWnd), uIDEvent, 0};
    proto::Status st;
    if (!call(proto::Op::KillTimer, req, st)) return FALSE;
    gTimerProcs.erase({wire(hWnd), uIDEvent});
    // A WM_TIMER that already waits in the queue goes too.
    for (auto it = gPosted.begin(); it != gPosted.end();) {
        if (it->message == WM_TIMER && it->hwnd == hWnd && it->wParam == uIDEvent) it = gPosted.erase(it);
        else ++it;
    }
    if (st.error) {
        setError(st.error);
        return FALSE;
    }
    return TRUE;
}


}  // extern "C"
