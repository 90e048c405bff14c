// limits.cpp: the probe's commands that reach the device's limits: windows,
// nested windows, long texts, timers and notification icons made until one
// is refused.
#include <windows.h>
#include <shellapi.h>
#include <functional>
#include "probe.h"

namespace probe {
namespace {

void cmdFillWindows(Line& l) {
    // Creates hidden windows until the program's quota refuses one.
    static std::vector<HWND> filler;
    HWND h;
    while ((h = CreateWindowExW(0, u"ProbeWindow", u"filler", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, Instance,
                                nullptr)) != nullptr)
        filler.push_back(h);
    l.r += " " + std::to_string(filler.size()) + " " + std::to_string(GetLastError());
    if (!l.arg(1).empty())
        for (int i = 0; i < num(l.arg(1)) && !filler.empty(); ++i) {
            DestroyWindow(filler.back());
            filler.pop_back();
        }
}

void cmdNest(Line& l) {
    HWND parent = Main;
    int made = 0;
    DWORD error = 0;
    for (long long i = 0; i < num(l.arg(1)); ++i) {
        HWND h = CreateWindowExW(0, u"ProbeWindow", u"level", WS_CHILD | WS_VISIBLE, 1, 1, 200, 200, parent, nullptr,
                                 Instance, nullptr);
        if (!h) {
            error = GetLastError();
            break;
        }
        parent = h;
        ++made;
    }
    l.r += " " + std::to_string(made) + " " + std::to_string(error) + " " + hex(parent);
}

// Makes up to arg 1 of something, one by one, until one fails; the result
// is how many were made and the error of the one that failed (0 if none).
void makeUntilFailure(Line& l, const std::function<bool(long long)>& make) {
    int made = 0;
    DWORD error = 0;
    for (long long i = 0; i < num(l.arg(1)); ++i) {
        if (!make(i)) {
            error = GetLastError();
            break;
        }
        ++made;
    }
    l.r += " " + std::to_string(made) + " " + std::to_string(error);
}

void cmdWindows(Line& l) {
    HWND owner = l.arg(2) == "owned" ? Main : nullptr;
    makeUntilFailure(l, [&](long long) {
        return CreateWindowExW(0, u"ProbeWindow", u"many", WS_POPUP, 0, 0, 10, 10, owner, nullptr, Instance, nullptr) !=
               nullptr;
    });
}

void cmdTextWindows(Line& l) {
    // Hidden windows titled with UNITS units of 'x', until one is refused.
    std::u16string title(static_cast<size_t>(num(l.arg(2))), u'x');
    makeUntilFailure(l, [&](long long) {
        return CreateWindowExW(0, u"ProbeWindow", title.c_str(), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, Instance,
                               nullptr) != nullptr;
    });
}

void cmdLongTitle(Line& l) {
    // The main window's text: UNITS units of one character (a code, e.g. 0x3042).
    std::u16string text(static_cast<size_t>(num(l.arg(1))), static_cast<char16_t>(num(l.arg(2))));
    SetLastError(0);
    BOOL ok = SetWindowTextW(Main, text.c_str());
    l.r += " " + std::to_string(ok) + " " + std::to_string(ok ? 0 : GetLastError());
}

void cmdTimers(Line& l) {
    makeUntilFailure(
        l, [](long long i) { return SetTimer(Main, static_cast<UINT_PTR>(1000 + i), 3600000, nullptr) != 0; });
}

void cmdIcons(Line& l) {
    makeUntilFailure(l, [](long long i) {
        NOTIFYICONDATAW nid = {};
        nid.cbSize = sizeof nid;
        nid.hWnd = Main;
        nid.uID = static_cast<UINT>(i + 1);
        nid.uFlags = NIF_MESSAGE;
        nid.uCallbackMessage = WM_APP + 7;
        return Shell_NotifyIconW(NIM_ADD, &nid) != FALSE;
    });
}

const Command kCommands[] = {
    {"fillwindows", cmdFillWindows,
     "fillwindows[|N]: hidden windows until the quota refuses one, then N of them destroyed"},
    {"nest", cmdNest, "nest|N: N child windows, each inside the one before"},
    {"windows", cmdWindows, "windows|N[|owned]: N hidden top-level windows"},
    {"textwindows", cmdTextWindows,
     "textwindows|N|UNITS: up to N hidden windows titled with UNITS units, until one is refused"},
    {"longtitle", cmdLongTitle,
     "longtitle|UNITS|CODE: SetWindowTextW of the main window, UNITS units of character CODE"},
    {"timers", cmdTimers, "timers|N: N timers of the main window, ids from 1000, an hour apart"},
    {"icons", cmdIcons, "icons|N: N notification icons of the main window, ids from 1"},
};

}  // namespace

std::span<const Command> limitsCommands() { return kCommands; }

}  // namespace probe
