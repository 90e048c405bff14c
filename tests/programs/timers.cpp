// timers.cpp: the probe's timer commands: a timer of the main window set and
// killed, and the tick count.
#include <windows.h>
#include "probe.h"

namespace probe {
namespace {

void cmdSetTimer(Line& l) {
    l.r += " " + std::to_string(SetTimer(Main, num(l.arg(1)), static_cast<UINT>(num(l.arg(2))), nullptr));
}

void cmdKillTimer(Line& l) { l.r += " " + std::to_string(KillTimer(Main, num(l.arg(1)))); }

void cmdTicks(Line& l) { l.r += " " + std::to_string(GetTickCount()); }

const Command kCommands[] = {
    {"settimer", cmdSetTimer, "settimer|ID|MS: a timer of the main window"},
    {"killtimer", cmdKillTimer, "killtimer|ID: KillTimer of the main window"},
    {"ticks", cmdTicks, "ticks: GetTickCount"},
};

}  // namespace

std::span<const Command> timersCommands() { return kCommands; }

}  // namespace probe
