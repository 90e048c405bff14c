// paintbox.cpp: a window that paints through GetDC at once, for the page's
// tests and benchmarks: its client area in 4 x 4 cells of many colours,
// then, for each WM_APP posted to it, a 10 x 10 square at
// (LOWORD(wParam), HIWORD(wParam)) in the colour lParam (a COLORREF); for
// WM_APP + 1 the same square in the colour that is the wall clock's
// microseconds (their low 24 bits) as it paints, so that the page can tell
// how long the pixels took to show.
#include <windows.h>
#include <sys/time.h>

namespace {

void square(HWND h, int x, int y, int size, COLORREF colour) {
    HDC dc = GetDC(h);
    if (!dc) return;
    RECT r{x, y, x + size, y + size};
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
    ReleaseDC(h, dc);
}

void cells(HWND h) {
    HDC dc = GetDC(h);
    if (!dc) return;
    RECT c{};
    GetClientRect(h, &c);
    unsigned seed = 12345;
    for (int y = 0; y < c.bottom; y += 4)
        for (int x = 0; x < c.right; x += 4) {
            seed = seed * 1103515245u + 12345u;
            RECT r{x, y, x + 4, y + 4};
            HBRUSH b = CreateSolidBrush(RGB((seed >> 8) & 0xFF, (seed >> 16) & 0xFF, (seed >> 24) & 0xFF));
            FillRect(dc, &r, b);
            DeleteObject(b);
        }
    ReleaseDC(h, dc);
}

LRESULT CALLBACK PaintBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_APP:
        square(h, LOWORD(wp), HIWORD(wp), 10, static_cast<COLORREF>(lp));
        return 0;
    case WM_APP + 1: {
        timeval tv{};
        gettimeofday(&tv, nullptr);
        unsigned us = static_cast<unsigned>(tv.tv_sec * 1000000ull + static_cast<unsigned>(tv.tv_usec)) & 0xFFFFFFu;
        square(h, LOWORD(wp), HIWORD(wp), 10, RGB(us >> 16, (us >> 8) & 0xFF, us & 0xFF));
        return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PaintBoxProc;
    wc.hInstance = instance;
    wc.lpszClassName = u"PaintBox";
    RegisterClassW(&wc);
    HWND h = CreateWindowExW(0, u"PaintBox", u"paintbox", WS_VISIBLE | WS_POPUP, 20, 60, 200, 150, nullptr, nullptr,
                             instance, nullptr);
    if (!h) return 1;
    cells(h);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
    return 0;
}
