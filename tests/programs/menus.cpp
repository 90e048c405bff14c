// menus.cpp: the probe's menu command: a popup menu tracked over the main window.
#include <windows.h>
#include "probe.h"

namespace probe {
namespace {

void cmdMenu(Line& l) {
    HMENU m = CreatePopupMenu();
    UINT id = 0;
    for (size_t i = 4; i < l.a.size(); ++i) {
        if (l.a[i] == "-") {
            AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        bool grayed = !l.a[i].empty() && l.a[i][0] == '~';
        std::u16string text = wide(grayed ? l.a[i].substr(1) : l.a[i]);
        AppendMenuW(m, grayed ? MF_GRAYED : MF_STRING, ++id, text.c_str());
    }
    BOOL v = TrackPopupMenuEx(m, static_cast<UINT>(num(l.arg(1))), static_cast<int>(num(l.arg(2))),
                              static_cast<int>(num(l.arg(3))), Main, nullptr);
    l.r += " " + std::to_string(v) + " " + std::to_string(DestroyMenu(m));
}

const Command kCommands[] = {
    {"menu", cmdMenu, "menu|FLAGS|X|Y|ITEM...: TrackPopupMenuEx (\"-\" a separator, \"~text\" grayed, ids from 1)"},
};

}  // namespace

std::span<const Command> menusCommands() { return kCommands; }

}  // namespace probe
