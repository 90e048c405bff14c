// tray.cpp: the probe's commands of the library's tray icon service
// (TrayIconCreate, TrayIconCreateEx, TrayIconSwap, TrayIconDelete) and of the
// icons the probe holds.
#include <windows.h>
#include "Quillet.h"
#include "probe.h"

extern "C" int CeDiagIconCount(void);

namespace probe {
namespace {

// The probe's own icon (its icon 1), once loadownicon has loaded it.
HICON OwnIcon;

void cmdTrayIcon(Line& l) {
    // arg 1: own (the probe's icon), none (the library's default); arg 2: tip or "-" for none
    HICON icon = l.arg(1) == "own" ? OwnIcon : nullptr;
    std::u16string tip = wide(l.arg(2));
    int before = CeDiagIconCount();
    int v = l.name() == "traycreate" ? TrayIconCreate(Main, icon, optional(tip)) : TrayIconSwap(icon, optional(tip));
    l.r += " " + std::to_string(v) + " icons " + std::to_string(before) + " " + std::to_string(CeDiagIconCount());
}

void cmdTrayCreateEx(Line& l) {
    // arg 1: "none" for no menu, or the menu's items as id=text,id=text;
    // arg 2: the tip. The probe's window is the owner; the menu is kept.
    HMENU menu = nullptr;
    if (l.arg(1) != "none") {
        menu = CreatePopupMenu();
        for (const std::string& item : split(l.arg(1), ',')) {
            size_t eq = item.find('=');
            std::u16string text = wide(item.substr(eq + 1));
            AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(num(item.substr(0, eq))), text.c_str());
        }
    }
    std::u16string tip = wide(l.arg(2));
    l.r += " " + std::to_string(TrayIconCreateEx(Main, nullptr, tip.c_str(), menu));
}

void cmdTrayCreateNull(Line& l) { l.r += " " + std::to_string(TrayIconCreate(nullptr, nullptr, u"none")); }

void cmdTrayDelete(Line& l) { l.r += " " + std::to_string(TrayIconDelete()); }

void cmdLoadOwnIcon(Line& l) {
    OwnIcon = LoadIconW(Instance, MAKEINTRESOURCEW(1));
    l.r += " " + std::to_string(OwnIcon != nullptr) + " icons " + std::to_string(CeDiagIconCount());
}

void cmdDestroyOwnIcon(Line& l) { l.r += " " + std::to_string(DestroyIcon(OwnIcon)); }

void cmdIconCount(Line& l) { l.r += " " + std::to_string(CeDiagIconCount()); }

const Command kCommands[] = {
    {"traycreate", cmdTrayIcon, "traycreate|own or none|TIP: TrayIconCreate; the icon counts before and after"},
    {"trayswap", cmdTrayIcon, "trayswap|own or none|TIP: TrayIconSwap; the icon counts before and after"},
    {"traycreateex", cmdTrayCreateEx, "traycreateex|none or ID=TEXT,...|TIP: TrayIconCreateEx with that menu"},
    {"traycreate-null", cmdTrayCreateNull, "traycreate-null: TrayIconCreate without an owner window"},
    {"traydelete", cmdTrayDelete, "traydelete: TrayIconDelete"},
    {"loadownicon", cmdLoadOwnIcon, "loadownicon: the probe's icon 1; the icon count"},
    {"destroyownicon", cmdDestroyOwnIcon, "destroyownicon: DestroyIcon of the probe's icon"},
    {"iconcount", cmdIconCount, "iconcount: the icons the probe holds"},
};

}  // namespace

std::span<const Command> trayCommands() { return kCommands; }

}  // namespace probe
