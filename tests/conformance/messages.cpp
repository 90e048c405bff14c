// messages.cpp: posted and sent messages, their order, filters, PeekMessage
// with and without removing, the characters TranslateMessage makes of
// posted keys, and WM_QUIT.
#include "probe.h"

// The target of the posts in Translate and WinMain; it must be created before either posts to it.
static HWND gWindow;

// The answer is ten times wParam, so a sender can tell that its own message was answered: 3 gives
// 30, and the nested 7 gives 70.
static LRESULT CALLBACK Window(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg >= WM_USER && msg < WM_USER + 100) {
        Put("%w: %m %d", hwnd, msg, (int)wParam);
        if (msg == WM_USER + 1) {
            // A message sent while handling a posted one is handled at once.
            LRESULT r = SendMessageW(hwnd, WM_USER + 50, 7, 0);
            Put("nested send returned %d", (int)r);
        }
        return (LRESULT)(wParam * 10);
    }
    if (msg == WM_CHAR) Put("%w: %m %x", hwnd, msg, (unsigned)wParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A key posted, taken and translated: TranslateMessage's answer, and the
// message that comes next (the WM_CHAR it posted, when the key types one).
static void Translate(UINT message, WPARAM vk) {
    // The lParam follows the keyboard's layout: a repeat count of 1, and for a key going up also
    // the two top bits, previously down and now released.
    PostMessageW(gWindow, message, vk, message == WM_KEYDOWN ? 1 : 0xC0000001);
    MSG msg;
    // This takes whatever is first in the queue, so the queue must be empty when Translate is
    // called. The last lines of Translate keep it so by taking the character as well.
    if (!GetMessageW(&msg, NULL, 0, 0)) return;
    BOOL translated = TranslateMessage(&msg);
    DispatchMessageW(&msg);
    BOOL next = PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE);
    // When the peek finds nothing, msg isn't a new message, so zeros are printed in place of its
    // fields.
    Put("%m %x: translate %d, next %d %m %x", message, (unsigned)vk, translated, next, next ? msg.message : 0,
        next ? (unsigned)msg.wParam : 0);
    if (next) DispatchMessageW(&msg);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\messages.txt"));
    WNDCLASSW wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = Window;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("MessageWindow");
    RegisterClassW(&wc);
    gWindow = CreateWindowExW(0, TEXT("MessageWindow"), TEXT("m"), WS_POPUP, 0, 0, 10, 10, NULL, NULL, instance, NULL);
    NameWindow(gWindow, "window");
    Pump();

    Put("-- posted in order, a send in between");
    PostMessageW(gWindow, WM_USER + 1, 1, 0);
    PostMessageW(gWindow, WM_USER + 2, 2, 0);
    // A send within the thread calls the window procedure directly, ahead of the two posted
    // messages. The order is +3, its answer 30, then in Pump +1 with the nested +50, and last +2.
    Put("SendMessage returned %d", (int)SendMessageW(gWindow, WM_USER + 3, 3, 0));
    Pump();

    Put("-- PeekMessage without removing, with a filter");
    PostMessageW(gWindow, WM_USER + 4, 4, 0);
    PostMessageW(gWindow, WM_USER + 5, 5, 0);
    MSG msg;
    // The filter passes over WM_USER+4, and PM_NOREMOVE leaves +5 queued. The next peek therefore
    // finds +5 again and removes it, the one after finds none, and the unfiltered one gets +4.
    BOOL got = PeekMessageW(&msg, NULL, WM_USER + 5, WM_USER + 5, PM_NOREMOVE);
    Put("peek WM_USER+5 %d", got);
    Put("peeked %m %d", msg.message, (int)msg.wParam);
    Put("peek remove WM_USER+5 %d", PeekMessageW(&msg, NULL, WM_USER + 5, WM_USER + 5, PM_REMOVE));
    Put("peek remove WM_USER+5 again %d", PeekMessageW(&msg, NULL, WM_USER + 5, WM_USER + 5, PM_REMOVE));
    got = PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE);
    Put("peek any %d %m", got, msg.message);
    Put("peek on an empty queue %d", PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE));

    Put("-- thread messages");
    Put("PostThreadMessage %d", PostThreadMessageW(GetCurrentThreadId(), WM_USER + 6, 6, 0));
    // A thread message has no window, so its hwnd is null and DispatchMessageW would have no
    // procedure to call; it is read straight from the queue.
    got = PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE);
    Put("peek %d hwnd %w %m", got, msg.hwnd, msg.message);

    Put("-- posting to no window");
    // The error is cleared first, so that the value printed can't be left over from an earlier
    // call.
    SetLastError(0);
    BOOL posted = PostMessageW((HWND)(INT_PTR)0x12340, WM_USER, 0, 0);
    Put("PostMessage(bad) %d error %u", posted, GetLastError());
    SetLastError(0);
    LRESULT sent = SendMessageW((HWND)(INT_PTR)0x12340, WM_USER, 0, 0);
    Put("SendMessage(bad) %d error %u", (int)sent, GetLastError());

    Put("-- TranslateMessage of posted keys");
    static const WPARAM keys[] = {'A', 'Z', '0', '5', VK_SPACE, VK_RETURN, VK_BACK, VK_TAB, VK_ESCAPE, VK_LEFT, VK_F1};
    for (WPARAM vk : keys) Translate(WM_KEYDOWN, vk);
    Translate(WM_KEYUP, 'A');
    // This isn't a key message, so TranslateMessage has nothing to translate and answers 0.
    MSG other = {gWindow, WM_USER + 9, 0, 0, 0, {0, 0}};
    Put("TranslateMessage(WM_USER+9) %d", TranslateMessage(&other));

    Put("-- WM_QUIT");
    PostMessageW(gWindow, WM_USER + 7, 7, 0);
    // WM_QUIT is held back until the posted messages have been taken, so WM_USER+8 still arrives
    // although it is posted later. GetMessageW then answers 0, with the exit code 5 in wParam.
    PostQuitMessage(5);
    PostMessageW(gWindow, WM_USER + 8, 8, 0);
    while ((got = GetMessageW(&msg, NULL, 0, 0)) != 0) {
        Put("GetMessage %d %m", got, msg.message);
        DispatchMessageW(&msg);
    }
    Put("GetMessage 0 %m wParam %u", msg.message, (unsigned)msg.wParam);
    // Taking WM_QUIT uses it up; this peek shows whether anything is left after it.
    got = PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE);
    Put("after WM_QUIT peek %d %m", got, msg.message);
    DestroyWindow(gWindow);
    CloseTranscript();
    return 0;
}
