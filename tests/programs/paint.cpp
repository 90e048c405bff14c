// paint.cpp: the probe's painting commands: the main window invalidated,
// validated and scrolled, its update rectangle read, UpdateWindow, and the
// queue pumped; with "paintmode|log" the main window paints itself and logs
// each paint as "PAINT fErase left top right bottom".
#include <windows.h>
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

const Command kCommands[] = {
    {"invalidate", cmdInvalidate, "invalidate|L|T|R|B|ERASE or invalidate|-|ERASE: InvalidateRect of the main window"},
    {"validate", cmdValidate, "validate|L|T|R|B or validate|-: ValidateRect of the main window"},
    {"updaterect", cmdUpdateRect, "updaterect|ERASE: GetUpdateRect of the main window"},
    {"updatewindow", cmdUpdateWindow, "updatewindow: UpdateWindow of the main window"},
    {"scroll", cmdScroll, "scroll|DX|DY|FLAGS: ScrollWindowEx of the main window's client area"},
    {"pump", cmdPump, "pump: dispatches every waiting message (WM_PAINT and WM_TIMER too)"},
    {"paintmode", cmdPaintMode, "paintmode|log|default: the main window paints itself and logs it, or leaves it"},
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
