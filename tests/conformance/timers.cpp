// timers.cpp: timers in a GetMessage loop and in a loop that peeks and
// sleeps, a timer procedure, and killing timers; the double-click time.
#include "probe.h"

// Runs a fixed series of timer checks on one thread and one window and writes what happens to a
// transcript. WinMain goes from a window timer in a GetMessage loop to a peeking loop, a timer
// procedure and a timer without a window, killing each timer before the next section starts. The
// window procedure ends the first loop through a quit message, while the count kept by the timer
// procedure ends the third. The double-click checks come last and need the same window, so it is
// destroyed only after them.
static int gTicks;
static int gProcTicks;

// DispatchMessageW calls this instead of the window procedure, because SetTimer was given its
// address. Only the first tick is printed, so extra ticks cannot change the transcript.
static void CALLBACK TimerProc(HWND hwnd, UINT msg, UINT_PTR id, DWORD) {
    gProcTicks++;
    if (gProcTicks == 1) Put("TimerProc %w %m id %u", hwnd, msg, (unsigned)id);
}

static LRESULT CALLBACK TimerWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER && wParam == 1) {
        gTicks++;
        Put("%w: WM_TIMER %u tick %d", hwnd, (unsigned)wParam, gTicks);
        // The second tick kills the timer, then posts WM_USER, whose handler posts the quit
        // message that makes GetMessageW return 0.
        if (gTicks == 2) {
            Put("KillTimer(1) %d", KillTimer(hwnd, 1));
            PostMessageW(hwnd, WM_USER, 0, 0);
        }
        return 0;
    }
    if (msg == WM_USER) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\timers.txt"));
    WNDCLASSW wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = TimerWindow;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("TimerWindow");
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, TEXT("TimerWindow"), TEXT("t"), WS_POPUP, 0, 0, 10, 10, NULL, NULL, instance, NULL);
    NameWindow(hwnd, "window");

    Put("-- a window timer in a GetMessage loop");
    Put("SetTimer returned %u", (unsigned)SetTimer(hwnd, 1, 30, NULL));
    MSG msg;
    while (GetMessageW(&msg, NULL, 0, 0)) DispatchMessageW(&msg);
    Put("loop ended, wParam %u", (unsigned)msg.wParam);

    Put("-- a timer in a loop that peeks and sleeps");
    SetTimer(hwnd, 2, 20, NULL);
    int seen = 0;
    // Gives up after 200 naps of 10 ms, about two seconds. Messages are inspected here and not
    // dispatched, so TimerWindow never counts timer 2.
    for (int i = 0; i < 200 && !seen; i++) {
        while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_TIMER && msg.wParam == 2) seen = 1;
        }
        Sleep(10);
    }
    Put("timer 2 seen in the peek loop %d", seen);
    Put("KillTimer(2) %d", KillTimer(hwnd, 2));
    Put("KillTimer(2) again %d", KillTimer(hwnd, 2));

    Put("-- a timer procedure");
    UINT_PTR id = SetTimer(hwnd, 3, 20, TimerProc);
    Put("SetTimer with a procedure returned %u", (unsigned)id);
    for (int i = 0; i < 200 && gProcTicks == 0; i++) {
        if (GetMessageW(&msg, NULL, 0, 0)) DispatchMessageW(&msg);
    }
    KillTimer(hwnd, 3);

    Put("-- a thread timer");
    // Without a window the system picks the id, so the transcript records only that it is nonzero.
    UINT_PTR thread = SetTimer(NULL, 0, 20, NULL);
    Put("SetTimer(NULL) returned nonzero %d", thread != 0);
    int threadTick = 0;
    for (int i = 0; i < 200 && !threadTick; i++) {
        if (GetMessageW(&msg, NULL, 0, 0) && msg.message == WM_TIMER && msg.hwnd == NULL && msg.wParam == thread)
            threadTick = 1;
    }
    Put("thread timer ticked %d", threadTick);
    Put("KillTimer(NULL, id) %d", KillTimer(NULL, thread));

    Put("-- the double-click time and box");
    Put("GetDoubleClickTime %u", GetDoubleClickTime());
    Put("SM_CXDOUBLECLK %d SM_CYDOUBLECLK %d", GetSystemMetrics(SM_CXDOUBLECLK), GetSystemMetrics(SM_CYDOUBLECLK));
    // Zero asks for the system default, so the second round also undoes the 300.
    const UINT times[] = {300, 0};
    for (UINT ms : times) {
        BOOL set = SetDoubleClickTime(ms);
        Put("SetDoubleClickTime(%u) %d, then %u", ms, set, GetDoubleClickTime());
    }
    // A program's posted double click stays one, whatever the class's style.
    PostMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(1, 1));
    int posted = 0;
    while (PeekMessageW(&msg, hwnd, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) posted = (int)msg.message;
    Put("a posted WM_LBUTTONDBLCLK to a class without CS_DBLCLKS comes as %m", posted);
    DestroyWindow(hwnd);
    CloseTranscript();
    return 0;
}
