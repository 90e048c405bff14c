// paint.cpp: invalidation and painting: WM_PAINT and WM_ERASEBKGND after
// InvalidateRect and ValidateRect, what BeginPaint answers (fErase and
// rcPaint), GetUpdateRect, UpdateWindow, WM_PAINT's place after posted
// messages and before WM_TIMER, a parent and its child, a child hidden,
// a class brush, ScrollWindowEx, regions, and a window uncovered by another.
#include "probe.h"

// What the painting windows do with WM_PAINT: paint (BeginPaint and
// EndPaint, logging what BeginPaint answers) or leave it (return 0 without
// validating).
static bool gLeavePaint;

// Logs painting, erasing, timers and private messages for the windows of this probe. The order of
// its lines is the result being tested, so each case writes exactly when its message arrives.
static LRESULT CALLBACK PaintProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        // Without BeginPaint the update region stays as it was, and the system makes another
        // WM_PAINT for as long as that lasts.
        if (gLeavePaint) {
            Put("%w: %m left alone", hwnd, msg);
            return 0;
        }
        Put("%w: %m", hwnd, msg);
        PAINTSTRUCT ps;
        // BeginPaint validates the window and, if an erase is pending, sends WM_ERASEBKGND before
        // it returns. The erase line therefore stands between the WM_PAINT line and this one's.
        BeginPaint(hwnd, &ps);
        Put("%w: BeginPaint fErase %d rcPaint %d,%d %d,%d", hwnd, ps.fErase ? 1 : 0, (int)ps.rcPaint.left,
            (int)ps.rcPaint.top, (int)ps.rcPaint.right, (int)ps.rcPaint.bottom);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        // DefWindowProcW fills with the class brush and answers nonzero. For a class with no brush
        // it answers 0, and BeginPaint then reports fErase 1, leaving the erasing to the painter.
        LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
        Put("%w: %m erased %d", hwnd, msg, r ? 1 : 0);
        return r;
    }
    case WM_TIMER: Put("%w: %m %u", hwnd, msg, (unsigned)wParam); return 0;
    default:
        // Private messages are logged and end here. From 0xC000 on the numbers belong to
        // registered messages, which go to the default procedure.
        if (msg >= WM_USER && msg < 0xC000) {
            Put("%w: %m", hwnd, msg);
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

static void PutUpdateRect(HWND hwnd) {
    RECT r;
    // FALSE keeps the query from sending WM_ERASEBKGND, which would add lines and change the state
    // being read.
    BOOL any = GetUpdateRect(hwnd, &r, FALSE);
    Put("GetUpdateRect(%w) %d %d,%d %d,%d", hwnd, any ? 1 : 0, (int)r.left, (int)r.top, (int)r.right, (int)r.bottom);
}

static HWND Make(HINSTANCE instance, const WCHAR* cls, const char* name, DWORD style, int x, int y, int cx, int cy,
                 HWND parent) {
    // Messages sent during creation arrive before the handle is returned, so the name is set aside
    // first; NameWindow then ties it to the handle.
    Expect(name);
    HWND h = CreateWindowExW(0, cls, TEXT("p"), style, x, y, cx, cy, parent, NULL, instance, NULL);
    NameWindow(h, name);
    return h;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\paint.txt"));
    WNDCLASSW wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = PaintProc;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("PaintWindow");
    RegisterClassW(&wc);
    // The same structure is filled again for each class, so only the fields that differ are set.
    // The brush set here has to be cleared again for RedrawWindow below.
    wc.lpszClassName = TEXT("BrushWindow");
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    RegisterClassW(&wc);
    wc.lpszClassName = TEXT("RedrawWindow");
    wc.hbrBackground = NULL;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    RegisterClassW(&wc);

    Put("-- a window shown is painted whole, erased");
    // A popup without a border, so its client area is the full 100 x 80 and starts at the window's
    // own corner.
    HWND main = Make(instance, TEXT("PaintWindow"), "main", WS_POPUP | WS_VISIBLE, 20, 40, 100, 80, NULL);
    PutUpdateRect(main);
    Pump();
    PutUpdateRect(main);

    Put("-- two invalidations, one erasing: one paint of their bounds");
    // Invalidating and validating the whole window leaves an empty update region, so the next
    // rectangles are measured alone.
    InvalidateRect(main, NULL, FALSE);
    ValidateRect(main, NULL);
    RECT a = {10, 20, 30, 40}, b = {50, 60, 70, 80};
    // The bounds of a and b are 10,20 70,80. The erase asked for with a stays pending when b is
    // added without one.
    InvalidateRect(main, &a, TRUE);
    InvalidateRect(main, &b, FALSE);
    PutUpdateRect(main);
    Pump();
    Put("-- without erasing");
    InvalidateRect(main, &a, FALSE);
    Pump();
    Put("-- validated before the loop: nothing");
    InvalidateRect(main, &a, TRUE);
    ValidateRect(main, NULL);
    Pump();
    Put("-- validated in part");
    RECT top = {0, 0, 100, 30};
    InvalidateRect(main, NULL, FALSE);
    // Taking rows 0 to 30 out of the 100 x 80 client area leaves 0,30 100,80.
    ValidateRect(main, &top);
    PutUpdateRect(main);
    Pump();
    Put("-- beyond the client area");
    RECT outside = {-50, -50, -1, -1};
    InvalidateRect(main, &outside, TRUE);
    PutUpdateRect(main);

    Put("-- UpdateWindow paints at once");
    InvalidateRect(main, &a, FALSE);
    // UpdateWindow sends WM_PAINT straight to the procedure, past the queue, so the paint is
    // logged before this result. The second call finds an empty region and sends nothing.
    Put("UpdateWindow %d", UpdateWindow(main) ? 1 : 0);
    Put("UpdateWindow again %d", UpdateWindow(main) ? 1 : 0);
    Pump();

    Put("-- posted messages first, then WM_PAINT, then WM_TIMER");
    SetTimer(main, 5, 10, NULL);
    // Waits well past the 10 ms period, so the timer is already due when the paint and the posted
    // message join it. Only then does the order show priority and not timing.
    Sleep(60);
    InvalidateRect(main, &a, FALSE);
    PostMessageW(main, WM_USER + 1, 0, 0);
    MSG m;
    // Three messages are due, one of each kind. The limit matters because GetMessageW would wait
    // for the next tick once they are gone.
    for (int n = 0; n < 3 && GetMessageW(&m, NULL, 0, 0); n++) DispatchMessageW(&m);
    KillTimer(main, 5);
    Pump();

    Put("-- an internal paint: one WM_PAINT with nothing to paint, which validating keeps");
    RedrawWindow(main, NULL, NULL, RDW_INTERNALPAINT);
    ValidateRect(main, NULL);
    PutUpdateRect(main);
    Pump();
    // The second Pump shows that the internal paint was delivered once and not repeated.
    Pump();
    RedrawWindow(main, NULL, NULL, RDW_INTERNALPAINT);
    // Withdraws the request before it is delivered, so the Pump after it should find no WM_PAINT.
    RedrawWindow(main, NULL, NULL, RDW_NOINTERNALPAINT);
    Pump();

    Put("-- a procedure that leaves WM_PAINT gets it again");
    gLeavePaint = true;
    InvalidateRect(main, &a, FALSE);
    // The count bounds the loop: with WM_PAINT never validated, Pump would not end. For the same
    // reason gLeavePaint goes back to false before the next Pump.
    for (int n = 0; n < 3 && PeekMessageW(&m, NULL, 0, 0, PM_REMOVE); n++) DispatchMessageW(&m);
    gLeavePaint = false;
    Pump();

    Put("-- a hidden window: invalidated, it has nothing to paint until shown");
    HWND hidden = Make(instance, TEXT("PaintWindow"), "hidden", WS_POPUP, 130, 140, 30, 20, NULL);
    Put("InvalidateRect(hidden) %d", InvalidateRect(hidden, NULL, TRUE) ? 1 : 0);
    PutUpdateRect(hidden);
    Pump();
    ShowWindow(hidden, SW_SHOWNOACTIVATE);
    PutUpdateRect(hidden);
    Pump();
    // The reverse order: invalidated while visible, then hidden with the paint still owed.
    InvalidateRect(hidden, NULL, FALSE);
    ShowWindow(hidden, SW_HIDE);
    PutUpdateRect(hidden);
    Pump();
    DestroyWindow(hidden);

    Put("-- a class brush erases");
    HWND brushed = Make(instance, TEXT("BrushWindow"), "brushed", WS_POPUP | WS_VISIBLE, 130, 40, 60, 60, NULL);
    Pump();
    // The white brush lets the erase succeed, so here fErase is 0, unlike for the windows of
    // PaintWindow.
    InvalidateRect(brushed, NULL, TRUE);
    Pump();
    DestroyWindow(brushed);
    Pump();

    Put("-- a parent and its child: the parent first");
    HWND child = Make(instance, TEXT("PaintWindow"), "child", WS_CHILD | WS_VISIBLE, 10, 10, 30, 30, main);
    Pump();
    // The parent has no WS_CLIPCHILDREN, so the area under the child is invalidated along with its
    // own.
    InvalidateRect(main, NULL, TRUE);
    Pump();
    Put("-- a filter for the child takes its WM_PAINT alone, and leaves it when peeking");
    InvalidateRect(main, NULL, FALSE);
    InvalidateRect(child, NULL, FALSE);
    MSG peeked;
    BOOL taken = PeekMessageW(&peeked, child, WM_PAINT, WM_PAINT, PM_NOREMOVE);
    // The message is read only if one was found, since peeked is not filled in otherwise.
    Put("PeekMessage(child, PM_NOREMOVE) %d %w %m", taken ? 1 : 0, taken ? peeked.hwnd : NULL, taken ? peeked.message : 0);
    taken = PeekMessageW(&peeked, child, WM_PAINT, WM_PAINT, PM_REMOVE);
    Put("PeekMessage(child, PM_REMOVE) %d %w %m", taken ? 1 : 0, taken ? peeked.hwnd : NULL, taken ? peeked.message : 0);
    // PM_REMOVE does not take a WM_PAINT away for good; the BeginPaint reached through this
    // dispatch does.
    if (taken) DispatchMessageW(&peeked);
    // The parent's paint is still owed, but the filter must pass over it, and the timer was
    // stopped earlier.
    taken = PeekMessageW(&peeked, NULL, WM_TIMER, WM_TIMER, PM_REMOVE);
    Put("PeekMessage(WM_TIMER only) %d", taken ? 1 : 0);
    Pump();
    Put("-- the child hidden: its place is the parent's");
    ShowWindow(child, SW_HIDE);
    Pump();
    Put("-- the child moved: the place it left");
    ShowWindow(child, SW_SHOW);
    Pump();
    // Ten to the right, so the child uncovers the strip 10,10 20,40 of its parent.
    SetWindowPos(child, NULL, 20, 10, 30, 30, SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    DestroyWindow(child);
    Pump();

    Put("-- sized: the new part, or the whole with CS_HREDRAW");
    // The width goes from 100 to 120, which makes the new part 100,0 120,80. SWP_NOMOVE makes the
    // two zeros before the size ignored.
    SetWindowPos(main, NULL, 0, 0, 120, 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    HWND redraw = Make(instance, TEXT("RedrawWindow"), "redraw", WS_POPUP | WS_VISIBLE, 130, 140, 60, 60, NULL);
    Pump();
    // Also wider by 10, but the class has CS_HREDRAW, so the whole 70 x 60 is due and not just the
    // new strip.
    SetWindowPos(redraw, NULL, 0, 0, 70, 60, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    DestroyWindow(redraw);
    Pump();

    Put("-- scrolled up by 10, the strip left invalidated and erased");
    RECT left;
    // The window is 120 x 80 by now, so moving up by 10 leaves the strip 0,70 120,80. SW_ERASE
    // works only together with SW_INVALIDATE.
    int type = ScrollWindowEx(main, 0, -10, NULL, NULL, NULL, &left, SW_INVALIDATE | SW_ERASE);
    Put("ScrollWindowEx %d %d,%d %d,%d", type, (int)left.left, (int)left.top, (int)left.right, (int)left.bottom);
    Pump();

    Put("-- regions invalidated, read and validated");
    HRGN part = CreateRectRgn(5, 5, 25, 15);
    // GetUpdateRgn fills an existing region and does not make one, so an empty one is created to
    // receive the answer.
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    RECT box;
    Put("InvalidateRgn %d", InvalidateRgn(main, part, TRUE) ? 1 : 0);
    int kind = GetUpdateRgn(main, got, FALSE);
    GetRgnBox(got, &box);
    Put("GetUpdateRgn %d box %d,%d %d,%d", kind, (int)box.left, (int)box.top, (int)box.right, (int)box.bottom);
    Put("ValidateRgn %d", ValidateRgn(main, part) ? 1 : 0);
    Put("GetUpdateRgn %d", GetUpdateRgn(main, got, FALSE));
    HRGN second = CreateRectRgn(40, 30, 50, 40);
    InvalidateRgn(main, part, FALSE);
    InvalidateRgn(main, second, FALSE);
    // Two separate rectangles make a complex region (3), while their box is 5,5 50,40.
    kind = GetUpdateRgn(main, got, FALSE);
    GetRgnBox(got, &box);
    Put("two parts: GetUpdateRgn %d box %d,%d %d,%d", kind, (int)box.left, (int)box.top, (int)box.right,
        (int)box.bottom);
    Pump();
    DeleteObject(part);
    DeleteObject(second);
    DeleteObject(got);

    Put("-- scrolled with its children");
    HWND scrolled = Make(instance, TEXT("PaintWindow"), "scrolled", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, main);
    Pump();
    ScrollWindowEx(main, 5, 0, NULL, NULL, NULL, NULL, SW_SCROLLCHILDREN);
    RECT outer, inner;
    GetWindowRect(main, &outer);
    GetWindowRect(scrolled, &inner);
    // Scrolling by 5 should take the child from 10,10 to 15,10. Window rectangles can be
    // subtracted here because the parent has no border.
    Put("child at %d,%d", (int)(inner.left - outer.left), (int)(inner.top - outer.top));
    DestroyWindow(scrolled);
    ValidateRect(main, NULL);
    Pump();

    Put("-- ScrollDC answers what the scroll left and invalidates nothing");
    HDC dc = GetDC(main);
    RECT scroll = {0, 0, 50, 50}, clip = {0, 0, 60, 40};
    HRGN leftRgn = CreateRectRgn(0, 0, 0, 0);
    RECT leftBox;
    // Moving the 50 x 50 square right by 5 uncovers a strip 5 wide at its left edge.
    Put("ScrollDC %d", ScrollDC(dc, 5, 0, &scroll, NULL, leftRgn, &leftBox) ? 1 : 0);
    Put("left %d,%d %d,%d", (int)leftBox.left, (int)leftBox.top, (int)leftBox.right, (int)leftBox.bottom);
    // The clip ends at row 40, above the square's bottom at 50, so the last ten rows lie outside
    // what may be drawn.
    ScrollDC(dc, 0, -10, &scroll, &clip, leftRgn, &leftBox);
    Put("clipped: left %d,%d %d,%d", (int)leftBox.left, (int)leftBox.top, (int)leftBox.right, (int)leftBox.bottom);
    ScrollDC(dc, 0, -10, NULL, NULL, leftRgn, &leftBox);
    Put("whole: left %d,%d %d,%d", (int)leftBox.left, (int)leftBox.top, (int)leftBox.right, (int)leftBox.bottom);
    ReleaseDC(main, dc);
    DeleteObject(leftRgn);
    // An empty rectangle here is the evidence that the three scrolls invalidated nothing.
    PutUpdateRect(main);

    Put("-- a window above hidden: the part it covered");
    HWND beneath = Make(instance, TEXT("PaintWindow"), "beneath", WS_POPUP | WS_VISIBLE, 20, 140, 100, 80, NULL);
    Pump();
    HWND above = Make(instance, TEXT("PaintWindow"), "above", WS_POPUP | WS_VISIBLE, 40, 160, 40, 30, NULL);
    Pump();
    // In the lower window's coordinates the covered part is 20,20 60,50, from 40,160 less 20,140
    // and the size 40 x 30.
    ShowWindow(above, SW_HIDE);
    Pump();
    DestroyWindow(above);
    DestroyWindow(beneath);
    Pump();

    DestroyWindow(main);
    CloseTranscript();
    return 0;
}
