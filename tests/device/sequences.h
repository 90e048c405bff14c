// sequences.h: the message sequences that more than one suite expects:
// what the owner of a notification icon put up by Quillet hears of taps
// on it (WM_COMMAND with the icon's id and the mouse message, posted by
// the shell, or sent on by a relay window), what a window hears when
// it is made, moved and sized, and when it is painted.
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

// A point or a size as WM_MOVE and WM_SIZE carry it: x (or the width) in
// the low 16 bits, y (or the height) in the next 16.
constexpr long long pointParam(int x, int y) {
    return static_cast<long long>(static_cast<uint16_t>(y)) << 16 | static_cast<uint16_t>(x);
}
// WM_MOVE with the client area's new top-left, WM_SIZE with its new size;
// `how` says how they came.
constexpr Msg movedTo(int x, int y, unsigned how) { return {WM_MOVE, how | wparam | lparam, 0, pointParam(x, y)}; }
constexpr Msg sizedTo(int cx, int cy, unsigned how) {
    return {WM_SIZE, how | wparam | lparam, SIZE_RESTORED, pointParam(cx, cy)};
}

// WM_CREATE (its CREATESTRUCT pointer is not compared).
constexpr Msg kCreate = {WM_CREATE, sent | wparam, 0};
// CreateWindowExW of a hidden window: WM_CREATE, then WM_SIZE and WM_MOVE
// with the client area's size and place (the window's own, so their
// lParam is left to the test).
constexpr Msg kCreatedHidden[] = {
    kCreate,
    {WM_SIZE, sent | wparam, SIZE_RESTORED},
    {WM_MOVE, sent | wparam, 0},
};

// WM_PAINT as GetMessageW makes it, and as UpdateWindow sends it.
constexpr Msg kPaint = {WM_PAINT, posted | wparam | lparam, 0, 0};
constexpr Msg kPaintSent = {WM_PAINT, sent | wparam | lparam, 0, 0};
// WM_ERASEBKGND from BeginPaint (its DC is not compared): inside
// DefWindowProcW's WM_PAINT, or from the window's own BeginPaint.
constexpr Msg kEraseByDefault = {WM_ERASEBKGND, sent | defwinproc | lparam, 0, 0};
constexpr Msg kErase = {WM_ERASEBKGND, sent | lparam, 0, 0};
// A window whose procedure leaves WM_PAINT to DefWindowProcW, painted
// with its background erased.
constexpr Msg kPaintedByDefault[] = {kPaint, kEraseByDefault};

// SetWindowPos sends WM_WINDOWPOSCHANGED (its WINDOWPOS pointer is not
// compared); the default handling of that sends WM_MOVE when the window
// moved, and then WM_SIZE when its size changed; a window that grew has
// its new part erased at once. These are a window without a frame (its
// client area is the whole window) placed at (30,40) 100x80 (smaller than
// it was), then moved to (15,25), then sized to 120x90.
constexpr Msg kPosChanged = {WM_WINDOWPOSCHANGED, sent | wparam, 0};
constexpr Msg kMovedAndSized[] = {kPosChanged, movedTo(30, 40, sent | defwinproc), sizedTo(100, 80, sent | defwinproc)};
constexpr Msg kMoved[] = {kPosChanged, movedTo(15, 25, sent | defwinproc)};
constexpr Msg kSized[] = {kPosChanged, sizedTo(120, 90, sent | defwinproc), kErase};

}  // namespace devtest
