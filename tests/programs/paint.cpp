// paint.cpp: the probe's painting commands: the main window invalidated,
// validated and scrolled, its update rectangle read, UpdateWindow, and the
// queue pumped; with "paintmode|log" the main window paints itself and logs
// each paint as "PAINT fErase left top right bottom". "paintbench" times a
// whole 240 x 320 window's paint, beside pixman filling the same area.
#include <windows.h>
#include <pixman.h>
#include <algorithm>
#include <chrono>
#include <vector>
#include "probe.h"

namespace probe {
namespace {

bool PaintLogged = false;

std::string rectWords(const RECT& r) {
    return " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

// Words i..i+3 as a rectangle; "-" at i stands for none.
const RECT* rectArg(const Line& l, size_t i, RECT& r) {
    if (l.arg(i) == "-") return nullptr;
    r = RECT{static_cast<LONG>(num(l.arg(i))), static_cast<LONG>(num(l.arg(i + 1))),
             static_cast<LONG>(num(l.arg(i + 2))), static_cast<LONG>(num(l.arg(i + 3)))};
    return &r;
}

void cmdInvalidate(Line& l) {
    RECT r;
    const RECT* p = rectArg(l, 1, r);
    l.r += " " + std::to_string(InvalidateRect(Main, p, static_cast<BOOL>(num(l.arg(p ? 5 : 2)))));
}

void cmdValidate(Line& l) {
    RECT r;
    l.r += " " + std::to_string(ValidateRect(Main, rectArg(l, 1, r)));
}

void cmdUpdateRect(Line& l) {
    RECT r{};
    BOOL any = GetUpdateRect(Main, &r, static_cast<BOOL>(num(l.arg(1))));
    l.r += " " + std::to_string(any) + rectWords(r);
}

void cmdUpdateWindow(Line& l) { l.r += " " + std::to_string(UpdateWindow(Main)); }

void cmdScroll(Line& l) {
    RECT r{};
    int type = ScrollWindowEx(Main, static_cast<int>(num(l.arg(1))), static_cast<int>(num(l.arg(2))), nullptr,
                              nullptr, nullptr, &r, static_cast<UINT>(num(l.arg(3))));
    l.r += " " + std::to_string(type) + rectWords(r);
}

// Dispatches what waits in the queue, WM_PAINT and timers included; the
// number of messages dispatched.
void cmdPump(Line& l) {
    MSG m;
    int n = 0;
    while (n < 100 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&m);
        ++n;
    }
    l.r += " " + std::to_string(n);
}

void cmdPaintMode(Line& l) {
    PaintLogged = l.arg(1) == "log";
    l.r += PaintLogged ? " log" : " default";
}

// The benchmark's paint: the whole client area filled, 100 lines and 10
// lines of text.
void paintFigure(HDC dc, const RECT& c) {
    FillRect(dc, &c, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    for (int i = 0; i < 100; ++i) {
        MoveToEx(dc, 0, i * c.bottom / 100, nullptr);
        LineTo(dc, c.right - 1, c.bottom - 1 - i * c.bottom / 100);
    }
    static const WCHAR kText[] = u"The quick brown fox jumps over the lazy dog";
    for (int i = 0; i < 10; ++i)
        ExtTextOutW(dc, 2, 4 + i * 30, 0, nullptr, kText, static_cast<UINT>(std::size(kText) - 1), nullptr);
}

int BenchPaints = 0;  // WM_PAINTs the benchmark's window has painted

LRESULT CALLBACK PaintBenchProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        ++BenchPaints;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT c{};
        GetClientRect(h, &c);
        paintFigure(dc, c);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void cmdPaintBench(Line& l) {
    // A 240 x 320 popup painted N times through GetDC / ReleaseDC and N times
    // by WM_PAINT (InvalidateRect, then UpdateWindow to EndPaint's return),
    // beside N pixman fills of the same area at the window's depth: the
    // medians in microseconds, the depth, the client size, and how many of
    // the N UpdateWindow calls painted.
    int n = static_cast<int>(std::max(1LL, num(l.arg(1))));
    WNDCLASSW wc{};
    wc.lpfnWndProc = PaintBenchProc;
    wc.hInstance = Instance;
    wc.lpszClassName = u"ProbePaintBench";
    RegisterClassW(&wc);  // fails harmlessly when a run before registered it
    HWND h = CreateWindowExW(0, u"ProbePaintBench", u"paintbench", WS_VISIBLE | WS_POPUP, 0, 0, 240, 320, nullptr,
                             nullptr, Instance, nullptr);
    if (!h) {
        l.r += " nowindow " + std::to_string(GetLastError());
        return;
    }
    UpdateWindow(h);
    using Clock = std::chrono::steady_clock;
    auto us = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
    RECT c{};
    GetClientRect(h, &c);
    std::vector<double> byDc, byPaint, byPixman;
    int bpp = 0;
    BenchPaints = 0;
    for (int i = 0; i < n; ++i) {
        auto t0 = Clock::now();
        HDC dc = GetDC(h);
        paintFigure(dc, c);
        if (!bpp) bpp = GetDeviceCaps(dc, BITSPIXEL);
        ReleaseDC(h, dc);
        byDc.push_back(us(Clock::now() - t0));
        InvalidateRect(h, nullptr, TRUE);
        t0 = Clock::now();
        UpdateWindow(h);
        byPaint.push_back(us(Clock::now() - t0));
    }
    int paints = BenchPaints;
    DestroyWindow(h);
    // pixman_fill takes rows in 32-bit words; a depth it cannot fill is
    // filled at 32 bits.
    int depth = bpp == 16 ? 16 : 32;
    int stride = c.right * depth / 32;
    std::vector<uint32_t> pixels(static_cast<size_t>(stride) * c.bottom);
    for (int i = 0; i < n; ++i) {
        auto t0 = Clock::now();
        pixman_fill(pixels.data(), stride, depth, 0, 0, c.right, c.bottom, 0xFFFFFFFFu - static_cast<uint32_t>(i));
        byPixman.push_back(us(Clock::now() - t0));
    }
    char b[160];
    std::snprintf(b, sizeof b, " %d %.1f %.1f %.2f %d %ldx%ld %d", n, medianOf(byDc), medianOf(byPaint),
                  medianOf(byPixman), bpp, static_cast<long>(c.right), static_cast<long>(c.bottom), paints);
    l.r += b;
}

const Command kCommands[] = {
    {"invalidate", cmdInvalidate, "invalidate|L|T|R|B|ERASE or invalidate|-|ERASE: InvalidateRect of the main window"},
    {"validate", cmdValidate, "validate|L|T|R|B or validate|-: ValidateRect of the main window"},
    {"updaterect", cmdUpdateRect, "updaterect|ERASE: GetUpdateRect of the main window"},
    {"updatewindow", cmdUpdateWindow, "updatewindow: UpdateWindow of the main window"},
    {"scroll", cmdScroll, "scroll|DX|DY|FLAGS: ScrollWindowEx of the main window's client area"},
    {"pump", cmdPump, "pump: dispatches every waiting message (WM_PAINT and WM_TIMER too)"},
    {"paintmode", cmdPaintMode, "paintmode|log|default: the main window paints itself and logs it, or leaves it"},
    {"paintbench", cmdPaintBench,
     "paintbench|N: a 240 x 320 window painted N times by GetDC and by WM_PAINT, and N pixman fills of it; N, the "
     "three medians in microseconds, the window's bits per pixel, its client size and the WM_PAINTs painted"},
};

}  // namespace

bool paintedMessage(HWND hwnd, UINT msg) {
    if (!PaintLogged || hwnd != Main || msg != WM_PAINT) return false;
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    logLine("PAINT " + std::to_string(ps.fErase ? 1 : 0) + rectWords(ps.rcPaint));
    EndPaint(hwnd, &ps);
    return true;
}

std::span<const Command> paintCommands() { return kCommands; }

}  // namespace probe
