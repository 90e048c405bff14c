// queue.cpp: the thread's message queue. Posted messages wait in the queue;
// messages sent from other processes are dispatched inside GetMessageW,
// PeekMessageW and while this thread waits for its own SendMessageW. Timers
// run on the device's clock and arrive as posted WM_TIMER, never more than
// one pending per timer; they come after WM_PAINT, which is made for the
// window with something to paint when no other message waits (paint.cpp).
// The device counts what it posted here against the
// queue's quota until the thread reports it taken: as it retrieves it, and
// (for timers folded into one and foreground events) before it waits.
#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include "common/keychars.h"
#include "common/utf.h"
#include "protocol/messages.h"
#include "runtime.h"
#include "sync.h"

namespace rt {
namespace {

struct QueuedMessage {
    MSG msg;
    bool fromDevice;
    bool typed;     // a key the device typed: for the focus as it is taken
    bool keyboard;  // a key from the device's keyboard, which sent its WM_CHAR along
};
std::deque<QueuedMessage> gPosted;
uint32_t gTakenPosts = 0, gTakenForeground = 0;
std::deque<proto::MessageReq> gSent;
bool gQuit = false;
int gQuitCode = 0;
std::map<std::pair<uint32_t, UINT_PTR>, TIMERPROC> gTimerProcs;
// The innermost DispatchMessageW under way and its serial number (0: none),
// for test programs that tell posted messages from sent ones.
const MSG* gDispatching = nullptr;
unsigned long gDispatchSerial = 0, gDispatchCount = 0;
UINT_PTR gNextThreadTimer = 0x7F00;
// The last key message taken (or peeked) and whether it came from the
// device's keyboard, with its WM_CHAR, which TranslateMessage must not add.
MSG gLastKey{};
bool gLastKeyFromKeyboard = false;

bool matches(const MSG& m, HWND filter, UINT lo, UINT hi) {
    if (filter && m.hwnd != filter) {
        // A filter window also takes its descendants' messages.
        LocalWindow* w = localWindow(m.hwnd);
        bool below = false;
        while (w && w->parent) {
            if (w->parent == filter) {
                below = true;
                break;
            }
            w = localWindow(w->parent);
        }
        if (!below) return false;
    }
    if (lo == 0 && hi == 0) return true;
    return m.message >= lo && m.message <= hi;
}

// The first posted message that matches, timers (timers) or the others. A
// typed key is for the window of this thread that has the focus when it is
// taken, as in Win32, where keys typed ahead follow a focus that the
// messages before them moved; with none focused here, for the window the
// device chose.
bool takePosted(MSG* out, HWND filter, UINT lo, UINT hi, bool remove, bool timers) {
    // Asked before the walk: the device's answer may queue more.
    HWND focus = nullptr;
    if (!timers && std::any_of(gPosted.begin(), gPosted.end(), [](const QueuedMessage& q) { return q.typed; }))
        focus = GetFocus();
    for (auto it = gPosted.begin(); it != gPosted.end(); ++it) {
        if (it->typed && focus) it->msg.hwnd = focus;
        if ((it->msg.message == WM_TIMER) != timers || !matches(it->msg, filter, lo, hi)) continue;
        *out = it->msg;
        if (out->message >= WM_KEYFIRST && out->message <= WM_KEYLAST) {
            gLastKey = *out;
            gLastKeyFromKeyboard = it->keyboard;
        }
        if (remove) {
            bool fromDevice = it->fromDevice;
            gPosted.erase(it);
            noteKeyMessage(*out);
            if (fromDevice) {
                ++gTakenPosts;
                reportTaken();  // a message that leaves the queue frees its place at once
            }
        }
        return true;
    }
    return false;
}

// A WM_PAINT for the next window with something to paint, when the filter
// takes WM_PAINT: made, never queued, so it comes while the window needs it.
bool takePaint(MSG* out, HWND filter, UINT lo, UINT hi) {
    if (!(lo == 0 && hi == 0) && (WM_PAINT < lo || WM_PAINT > hi)) return false;
    HWND h = nullptr;
    if (!nextPaint(filter, h)) return false;
    *out = MSG{};
    out->hwnd = h;
    out->message = WM_PAINT;
    return true;
}

// What the queue hands out next, in Win32's order: posted and input
// messages, then WM_PAINT, then WM_TIMER (sent messages were dispatched
// before). WM_QUIT comes between the posted messages and WM_PAINT;
// PeekMessageW gives it only to an unfiltered call.
bool takeNext(MSG* out, HWND filter, UINT lo, UINT hi, bool remove, bool peek, bool& quit) {
    quit = false;
    if (takePosted(out, filter, lo, hi, remove, false)) return true;
    if (gQuit && !(peek && filter)) {
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = static_cast<WPARAM>(gQuitCode);
        if (remove) gQuit = false;
        quit = true;
        return true;
    }
    return takePaint(out, filter, lo, hi) || takePosted(out, filter, lo, hi, remove, true);
}

}  // namespace

std::deque<proto::MessageReq>& sentQueue() { return gSent; }

void queuePosted(const MSG& m, bool fromDevice, bool typed, bool keyboard) {
    if (m.message == WM_TIMER) {
        for (auto& q : gPosted)
            if (q.msg.message == WM_TIMER && q.msg.hwnd == m.hwnd && q.msg.wParam == m.wParam) {
                gTakenPosts += fromDevice;
                return;
            }
    }
    gPosted.push_back(QueuedMessage{m, fromDevice, typed, keyboard});
}

void foregroundEventTaken() { ++gTakenForeground; }
void postTakenUnseen() { ++gTakenPosts; }

void reportTaken() {
    if (!gTakenPosts && !gTakenForeground) return;
    proto::TakenReq r{gTakenPosts, gTakenForeground};
    gTakenPosts = gTakenForeground = 0;
    notify<proto::Op::Taken>(r);
}

// Runs a message sent from another process: pointer parameters point at
// copies in this process (what the sender's pointer pointed at travelled in
// m.data); messages whose pointers cannot be carried are not dispatched.
static LRESULT runSentMessage(const proto::MessageReq& m, std::vector<uint8_t>& out) {
    HWND h = hwndOf(m.hwnd);
    SentCall call;
    if (!localWindow(h) || !unpackSent(m, call)) return 0;
    LocalWindow* lw = localWindow(h);
    if (!lw || !lw->proc) return 0;
    // Another program's GetWindowLong or SetWindowLong of this window; its
    // procedure is this process's alone.
    if ((m.msg == proto::kGetWindowLongMsg || m.msg == proto::kSetWindowLongMsg) &&
        static_cast<int>(call.wParam) != GWL_WNDPROC)
        return m.msg == proto::kSetWindowLongMsg ? SetWindowLongPtrW(h, static_cast<int>(call.wParam), call.lParam)
                                                 : GetWindowLongPtrW(h, static_cast<int>(call.wParam));
    if (m.msg == proto::kGetWindowLongMsg || m.msg == proto::kSetWindowLongMsg) return 0;
    LRESULT r = callWindowProcedure(lw->proc, h, m.msg, call.wParam, call.lParam, proto::SpyVia::SentOther);
    return packAnswer(m, call, r, out);
}

bool queueHolds(DWORD mask) {
    bool input = false, posted = false, timer = false;
    for (const QueuedMessage& q : gPosted) {
        UINT m = q.msg.message;
        if (m == WM_TIMER)
            timer = true;
        else if ((m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST))
            input = true;
        else
            posted = true;
    }
    HWND paint = nullptr;
    return ((mask & QS_INPUT) && input) || ((mask & QS_POSTMESSAGE) && (posted || gQuit)) ||
           ((mask & QS_TIMER) && timer) || ((mask & QS_SENDMESSAGE) && !gSent.empty()) ||
           ((mask & QS_PAINT) && nextPaint(nullptr, paint));
}

void dispatchSentMessages() {
    while (!gSent.empty()) {
        proto::MessageReq m = std::move(gSent.front());
        gSent.pop_front();
        proto::SendReplyReq reply;
        reply.callId = m.callId;
        reply.result = static_cast<int64_t>(runSentMessage(m, reply.data));
        notify<proto::Op::SendReply>(reply);
    }
}

}  // namespace rt

using namespace rt;

extern "C" {

BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT lo, UINT hi, UINT remove) {
    if (!lpMsg) return FALSE;
    if (!onInterfaceThread()) return workerPeekMessage(lpMsg, lo, hi, remove);
    // A program that peeks in a loop (and sleeps) sees its timers and the
    // messages of other programs as one that waits in GetMessageW does.
    pollEvents();
    dispatchSentMessages();
    applyForegroundEvents();
    bool quit = false;
    bool got = takeNext(lpMsg, hWnd, lo, hi, remove & PM_REMOVE, true, quit);
    if (!got) reportTaken();  // nothing more for this thread now
    return got;
}

BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT lo, UINT hi) {
    if (!lpMsg) {
        setError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (!onInterfaceThread()) return workerGetMessage(lpMsg, lo, hi);
    for (;;) {
        dispatchSentMessages();
        applyForegroundEvents();
        bool quit = false;
        if (takeNext(lpMsg, hWnd, lo, hi, true, false, quit)) return !quit && lpMsg->message != WM_QUIT;
        reportTaken();
        if (!waitForEvent()) return -1;
    }
}

// A WM_KEYDOWN that the device did not type (the program posted it) posts
// the character its key types with the keyboard's state as WM_CHAR; the
// keys the device types already come with theirs. TRUE for key messages.
BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
    if (!lpMsg) return FALSE;
    switch (lpMsg->message) {
    case WM_KEYDOWN: break;
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: return TRUE;
    default: return FALSE;
    }
    const MSG& k = gLastKey;
    bool typed = gLastKeyFromKeyboard && k.message == lpMsg->message && k.hwnd == lpMsg->hwnd &&
                 k.wParam == lpMsg->wParam && k.lParam == lpMsg->lParam;
    if (typed) return TRUE;
    ce::KeyMods mods;
    mods.shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    mods.control = (GetKeyState(VK_CONTROL) & 0x8000) != 0 && !(GetKeyState(VK_MENU) & 0x8000);
    mods.capsLock = (GetKeyState(VK_CAPITAL) & 1) != 0;
    if (char16_t c = ce::keyChar(static_cast<uint32_t>(lpMsg->wParam), mods)) {
        MSG ch = *lpMsg;
        ch.message = WM_CHAR;
        ch.wParam = c;
        queuePosted(ch);
    }
    return TRUE;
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
    const MSG* outer = gDispatching;
    unsigned long outerSerial = gDispatchSerial;
    gDispatching = lpMsg;
    gDispatchSerial = ++gDispatchCount;
    LRESULT r =
        callWindowProcedure(w->proc, lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam, proto::SpyVia::Posted);
    gDispatching = outer;
    gDispatchSerial = outerSerial;
    return r;
}

// For test programs: the innermost DispatchMessageW under way, its serial
// number (0 when none) and, in *msg, the message it hands over.
__attribute__((visibility("default"))) unsigned long CeDiagDispatch(MSG* msg) {
    if (gDispatching && msg) *msg = *gDispatching;
    return gDispatching ? gDispatchSerial : 0;
}

BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // A posted message outlives the call: system messages that carry pointers
    // can only be sent (controls' own messages may be posted within a process).
    if (Msg < WM_USER && proto::carryOf(Msg) != proto::Carry::Value) {
        setError(ERROR_MESSAGE_SYNC_ONLY);
        return FALSE;
    }
    // A worker's post to a window goes through the device like another
    // program's (the windows are the interface thread's); without a window
    // it is a thread message to the worker itself.
    if (!onInterfaceThread() && !hWnd) return PostThreadMessageW(GetCurrentThreadId(), Msg, wParam, lParam);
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
    proto::MessageReq req{wire(hWnd), Msg, wParam, static_cast<int64_t>(lParam), 0, {}};
    auto st = call<proto::Op::PostMessage>(req);
    if (!st) return FALSE;
    if (st->error) {
        setError(st->error);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // The threads of this process: the interface thread's queue is the
    // program's; a worker's exists once it has called a message function.
    MSG m{};
    m.message = Msg;
    m.wParam = wParam;
    m.lParam = lParam;
    if (idThread == GetCurrentProcessId()) {
        if (onInterfaceThread())
            queuePosted(m);
        else
            runOnInterfaceThread([m] { queuePosted(m); });
        return TRUE;
    }
    if (postToWorker(idThread, m)) return TRUE;
    setError(ERROR_INVALID_THREAD_ID);
    return FALSE;
}

LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // A worker's message to the program's own window waits, through the
    // device, for the interface thread to take it.
    if (LocalWindow* w = localWindow(hWnd)) {
        if (!w->proc) return 0;
        return callWindowProcedure(w->proc, hWnd, Msg, wParam, lParam, proto::SpyVia::Sent);
    }
    // Across processes a pointer parameter travels as the data it points at.
    proto::MessageReq req{wire(hWnd), Msg, 0, 0, 0, {}};
    if (!packSent(Msg, wParam, lParam, req)) return 0;
    auto sent = call<proto::Op::SendMessage>(req, true);
    if (!sent) return 0;
    if (sent->error) {
        setError(sent->error);
        return 0;
    }
    return unpackAnswer(req, lParam, *sent);
}

void WINAPI PostQuitMessage(int nExitCode) {
    if (!onInterfaceThread()) return workerPostQuit(nExitCode);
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
    auto st = call<proto::Op::SetTimer>(req);
    if (!st || st->error) {
        setError(st ? st->error : 0);
        return 0;
    }
    if (lpTimerFunc)
        gTimerProcs[{wire(hWnd), id}] = lpTimerFunc;
    else
        gTimerProcs.erase({wire(hWnd), id});
    return hWnd ? (id ? id : 1) : id;
}

BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    proto::TimerReq req{wire(hWnd), uIDEvent, 0};
    auto st = call<proto::Op::KillTimer>(req);
    if (!st) return FALSE;
    gTimerProcs.erase({wire(hWnd), uIDEvent});
    // A WM_TIMER that already waits in the queue goes too.
    for (auto it = gPosted.begin(); it != gPosted.end();) {
        if (it->msg.message == WM_TIMER && it->msg.hwnd == hWnd && it->msg.wParam == uIDEvent) {
            gTakenPosts += it->fromDevice;
            it = gPosted.erase(it);
        } else {
            ++it;
        }
    }
    if (st->error) {
        setError(st->error);
        return FALSE;
    }
    return TRUE;
}

}  // extern "C"
