// messages.cpp: the probe's message commands: posts and sends (with text and
// data that cross processes), floods of posts, the message counted instead
// of logged, round trips timed, and the quit message.
#include <windows.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <unistd.h>
#include "probe_messages.h"
#include "probe.h"

namespace probe {
namespace {

// The message countmsg counts (not logged), how long each takes, how many
// came and whether their wParams ran 0, 1, 2, ...
UINT CountedMsg;
long long CountDelayUs, Counted;
bool CountedInOrder = true;

void cmdPost(Line& l) {
    BOOL ok = PostMessageW(window(l.arg(1)), static_cast<UINT>(num(l.arg(2))), num(l.arg(3)), num(l.arg(4)));
    l.r += " " + std::to_string(ok) + " " + std::to_string(ok ? 0 : GetLastError());
}

void cmdSend(Line& l) {
    LRESULT v = SendMessageW(window(l.arg(1)), static_cast<UINT>(num(l.arg(2))), num(l.arg(3)), num(l.arg(4)));
    l.r += " " + std::to_string(v);
}

void cmdRawSend(Line& l) {
    SetLastError(0);
    LRESULT v = SendMessageW(window(l.arg(1)), static_cast<UINT>(num(l.arg(2))), num(l.arg(3)), num(l.arg(4)));
    l.r += " " + std::to_string(v) + " " + std::to_string(GetLastError());
}

void cmdSetText(Line& l) {
    std::u16string t = wide(l.arg(2));
    SetLastError(0);
    LRESULT v = SendMessageW(window(l.arg(1)), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
    l.r += " " + std::to_string(v) + " " + std::to_string(GetLastError());
}

void cmdSendText(Line& l) {
    std::u16string t = wide(l.arg(4));
    SetLastError(0);
    LRESULT v = SendMessageW(window(l.arg(1)), static_cast<UINT>(num(l.arg(2))), num(l.arg(3)),
                             reinterpret_cast<LPARAM>(t.c_str()));
    l.r += " " + std::to_string(v) + " " + std::to_string(GetLastError());
}

void cmdSendGetText(Line& l) {
    WCHAR buf[128];
    for (auto& ch : buf) ch = u'#';
    int size = static_cast<int>(num(l.arg(2)));
    LRESULT v = SendMessageW(window(l.arg(1)), WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buf));
    buf[127] = 0;
    l.r +=
        " " + std::to_string(v) + " [" + narrow(buf) + "] " + (size < 127 && buf[size] == u'#' ? "intact" : "overrun");
}

void cmdCopyData(Line& l) {
    std::string text = l.arg(3);
    COPYDATASTRUCT cds = {};
    cds.dwData = static_cast<ULONG_PTR>(num(l.arg(2)));
    cds.cbData = static_cast<DWORD>(text.size());
    cds.lpData = text.empty() ? nullptr : text.data();
    l.r += " " + std::to_string(SendMessageW(window(l.arg(1)), WM_COPYDATA, reinterpret_cast<WPARAM>(Main),
                                             reinterpret_cast<LPARAM>(&cds)));
}

void cmdEchoLoop(Line& l) {
    // WM_PROBE_ECHO sent to another program's window again and again for MS
    // milliseconds: how many sends, how many answered right, and the three
    // longest round trips in microseconds, longest first.
    HWND to = window(l.arg(1));
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(num(l.arg(2)));
    long long n = 0, right = 0, longest[3] = {0, 0, 0};
    while (std::chrono::steady_clock::now() < end) {
        auto t0 = std::chrono::steady_clock::now();
        LRESULT r = SendMessageW(to, WM_PROBE_ECHO, static_cast<WPARAM>(n), 0);
        long long us =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
        right += r == static_cast<LRESULT>(n * 2 + 1);
        if (us > longest[2]) {
            longest[2] = us;
            std::sort(longest, longest + 3, std::greater<long long>());
        }
        ++n;
    }
    l.r += " " + std::to_string(n) + " " + std::to_string(right);
    for (long long us : longest) l.r += " " + std::to_string(us);
}

void cmdFlood(Line& l) {
    // COUNT posts, wParam numbering them: how many were taken, how many
    // refused, the first refused and its error.
    HWND to = window(l.arg(1));
    UINT msg = static_cast<UINT>(num(l.arg(2)));
    long long count = num(l.arg(3)), taken = 0, refused = 0, first = -1;
    DWORD error = 0;
    for (long long i = 0; i < count; ++i) {
        if (PostMessageW(to, msg, static_cast<WPARAM>(taken), 0)) {
            ++taken;
            continue;
        }
        error = GetLastError();
        if (first < 0) first = i;
        ++refused;
    }
    l.r += " " + std::to_string(taken) + " " + std::to_string(refused) + " " + std::to_string(first) + " " +
           std::to_string(error);
}

void cmdCountMsg(Line& l) {
    CountedMsg = static_cast<UINT>(num(l.arg(1)));
    CountDelayUs = num(l.arg(2));
    Counted = 0;
    CountedInOrder = true;
}

void cmdCounted(Line& l) { l.r += " " + std::to_string(Counted) + " " + (CountedInOrder ? "inorder" : "disorder"); }

void cmdMsgLoop(Line& l) {
    // N messages posted to the main window and dispatched, each handler
    // sending one more to it; then 2N direct calls of the window procedure.
    long long n = num(l.arg(1));
    auto t0 = std::chrono::steady_clock::now();
    MSG m;
    for (long long i = 0; i < n; ++i) {
        PostMessageW(Main, WM_PROBE_LOOP_POSTED, static_cast<WPARAM>(i), 0);
        while (PeekMessageW(&m, Main, WM_PROBE_LOOP_POSTED, WM_PROBE_LOOP_POSTED, PM_REMOVE)) DispatchMessageW(&m);
    }
    auto t1 = std::chrono::steady_clock::now();
    WNDPROC proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(Main, GWL_WNDPROC));
    LRESULT sum = 0;
    for (long long i = 0; i < 2 * n; ++i) sum += proc(Main, WM_PROBE_LOOP_SENT, static_cast<WPARAM>(i), 0);
    auto t2 = std::chrono::steady_clock::now();
    auto us = [](auto d) { return std::chrono::duration_cast<std::chrono::microseconds>(d).count(); };
    l.r += " " + std::to_string(n) + " " + std::to_string(us(t1 - t0)) + " " + std::to_string(us(t2 - t1)) +
           (sum ? "" : " none");
}

void cmdQuit(Line& l) { PostQuitMessage(static_cast<int>(num(l.arg(1)))); }

const Command kCommands[] = {
    {"post", cmdPost, "post|HWND|MSG|WPARAM|LPARAM: PostMessageW; the result and the error"},
    {"send", cmdSend, "send|HWND|MSG|WPARAM|LPARAM: SendMessageW's result"},
    {"rawsend", cmdRawSend, "rawsend|HWND|MSG|WPARAM|LPARAM: SendMessageW; the result and the error"},
    {"settext", cmdSetText, "settext|HWND|TEXT: WM_SETTEXT; the result and the error"},
    {"sendtext", cmdSendText,
     "sendtext|HWND|MSG|WPARAM|TEXT: SendMessageW with TEXT in lParam (LB_ADDSTRING, ...); the result and the error"},
    {"sendgettext", cmdSendGetText,
     "sendgettext|HWND|SIZE: WM_GETTEXT into a SIZE-character buffer; whether it overran"},
    {"copydata", cmdCopyData, "copydata|HWND|TAG|TEXT: WM_COPYDATA with TEXT's UTF-8 bytes"},
    {"echoloop", cmdEchoLoop,
     "echoloop|HWND|MS: WM_PROBE_ECHO sent for MS ms; sends, right answers, the three longest round trips in us"},
    {"flood", cmdFlood,
     "flood|HWND|MSG|COUNT: COUNT posts numbered in wParam; taken, refused, the first refused, its error"},
    {"countmsg", cmdCountMsg, "countmsg|MSG|US: counts MSG on the main window (unlogged), each taking US microseconds"},
    {"counted", cmdCounted, "counted: how many countmsg counted, and whether in order"},
    {"quit", cmdQuit, "quit|CODE: PostQuitMessage"},
    {"msgloop", cmdMsgLoop,
     "msgloop|N: N posted messages dispatched, each sending one more (unlogged); N, their microseconds, and those "
     "of 2N direct calls of the window procedure"},
};

}  // namespace

std::span<const Command> messagesCommands() { return kCommands; }

bool countedMessage(HWND hwnd, UINT msg, WPARAM wParam) {
    if (!CountedMsg || msg != CountedMsg || hwnd != Main) return false;
    if (static_cast<long long>(wParam) != Counted) CountedInOrder = false;
    ++Counted;
    if (CountDelayUs) usleep(static_cast<useconds_t>(CountDelayUs));
    return true;
}

}  // namespace probe
