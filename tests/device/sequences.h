// sequences.h: the message sequences that more than one suite expects:
// what the owner of a notification icon put up by Quillet hears of taps
// on it (WM_COMMAND with the icon's id and the mouse message, posted by
// the shell, or sent on by a relay window).
#pragma once
#include <winuser.rh>
#include "Quillet.h"
#include "messages.h"

namespace devtest {

// One message of the icon's callback, posted by the shell.
constexpr Msg trayPosted(uint32_t mouse) { return {WM_COMMAND, posted | wparam | lparam, TRAY_ICON_ID, mouse}; }
// The same, sent on by the relay window of TrayIconCreateEx.
constexpr Msg trayRelayed(uint32_t mouse) { return {WM_COMMAND, sent | wparam | lparam, TRAY_ICON_ID, mouse}; }

constexpr Msg kTrayTap[] = {trayPosted(WM_LBUTTONDOWN), trayPosted(WM_LBUTTONUP)};
constexpr Msg kTrayRightTap[] = {trayPosted(WM_RBUTTONDOWN), trayPosted(WM_RBUTTONUP)};
// A double tap: the second pen down comes as the double click.
constexpr Msg kTrayDoubleTap[] = {trayPosted(WM_LBUTTONDOWN), trayPosted(WM_LBUTTONUP), trayPosted(WM_LBUTTONDBLCLK),
                                  trayPosted(WM_LBUTTONUP)};

constexpr Msg kRelayedTap[] = {trayRelayed(WM_LBUTTONDOWN), trayRelayed(WM_LBUTTONUP)};
constexpr Msg kRelayedRightTap[] = {trayRelayed(WM_RBUTTONDOWN), trayRelayed(WM_RBUTTONUP)};

}  // namespace devtest
