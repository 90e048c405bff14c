// timers.cpp: the probe's timer commands: a timer of the main window set and
// killed, the tick count and the double-click time.
#include <windows.h>
#include "probe.h"

namespace probe {
namespace {

void cmdSetTimer(Line& l) {
    l.r += " " + std::to_string(SetTimer(Main, num(l.arg(1)), static_cast<UINT>(num(l.arg(2))), nullptr));
}

void cmdKillTimer(Line& l) { l.r += " " + std::to_string(KillTimer(Main, num(l.arg(1)))); }

void cmdTicks(Line& l) { l.r += " " + std::to_string(GetTickCount()); }

// "dblclick": GetDoubleClickTime; "dblclick|MS": SetDoubleClickTime first.
void cmdDoubleClick(Line& l) {
    if (l.a.size() > 1) l.r += " " + std::to_string(SetDoubleClickTime(static_cast<UINT>(num(l.arg(1)))));
    l.r += " " + std::to_string(GetDoubleClickTime());
}

const Command kCommands[] = {
    {"settimer", cmdSetTimer, "settimer|ID|MS: a timer of the main window"},
    {"killtimer", cmdKillTimer, "killtimer|ID: KillTimer of the main window"},
    {"ticks", cmdTicks, "ticks: GetTickCount"},
    {"dblclick", cmdDoubleClick, "dblclick[|MS]: SetDoubleClickTime, then GetDoubleClickTime"},
};

}  // namespace

std::span<const Command> timersCommands() { return kCommands; }

}  // namespace probe
