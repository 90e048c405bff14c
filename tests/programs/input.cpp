// input.cpp: the probe's input commands: the foreground and active window, the
// keyboard focus and the pen capture.
#include <windows.h>
#include "probe.h"

namespace probe {
namespace {

void cmdForeground(Line& l) { l.r += " " + std::to_string(SetForegroundWindow(window(l.arg(1)))); }

void cmdGetForeground(Line& l) { l.r += " " + hex(GetForegroundWindow()); }

void cmdGetActive(Line& l) { l.r += " " + hex(GetActiveWindow()); }

void cmdSetFocus(Line& l) {
    SetLastError(0);
    HWND prev = SetFocus(window(l.arg(1)));
    l.r += " " + hex(prev) + " " + std::to_string(GetLastError());
}

void cmdGetFocus(Line& l) { l.r += " " + hex(GetFocus()); }

void cmdSetCapture(Line& l) { l.r += " " + hex(SetCapture(window(l.arg(1)))); }

void cmdReleaseCapture(Line& l) { l.r += " " + std::to_string(ReleaseCapture()); }

const Command kCommands[] = {
    {"foreground", cmdForeground, "foreground|HWND: SetForegroundWindow"},
    {"getforeground", cmdGetForeground, "getforeground: GetForegroundWindow"},
    {"getactive", cmdGetActive, "getactive: GetActiveWindow"},
    {"setfocus", cmdSetFocus, "setfocus|HWND: SetFocus; the window it returned and the error"},
    {"getfocus", cmdGetFocus, "getfocus: GetFocus"},
    {"setcapture", cmdSetCapture, "setcapture|HWND: SetCapture; the window it returned"},
    {"releasecapture", cmdReleaseCapture, "releasecapture: ReleaseCapture"},
};

}  // namespace

std::span<const Command> inputCommands() { return kCommands; }

}  // namespace probe
