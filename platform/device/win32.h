// win32.h: the Win32 numbers the device itself speaks: window styles,
// messages, notification-area requests and error numbers. (The device is
// host code and does not include the programs' windows.h.)
#pragma once
#include <cstdint>

namespace dev::w32 {

// Gives host code typed constants in place of the Win32 macros, grouped by the argument or field
// each belongs to; they hold no state. WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so a
// caption test must compare both bits, not just look for a nonzero result.
constexpr uint32_t WS_POPUP = 0x80000000u, WS_CHILD = 0x40000000u, WS_VISIBLE = 0x10000000u,
                   WS_DISABLED = 0x08000000u, WS_CAPTION = 0x00C00000u, WS_BORDER = 0x00800000u,
                   WS_DLGFRAME = 0x00400000u, WS_SYSMENU = 0x00080000u;
// WS_EX_CAPTIONOKBTN has the same bit as WS_POPUP, so style and extended style words must stay
// apart.
constexpr uint32_t WS_EX_DLGMODALFRAME = 0x1u, WS_EX_TOPMOST = 0x8u, WS_EX_NOACTIVATE = 0x08000000u,
                   WS_EX_CAPTIONOKBTN = 0x80000000u;
// As a signed value this is the lowest int32_t, so compare before clamping.
constexpr int32_t CW_USEDEFAULT = static_cast<int32_t>(0x80000000u);
// The SWP_NO bits switch steps off: zero flags mean move, size and reorder.
constexpr uint32_t SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4, SWP_NOACTIVATE = 0x10,
                   SWP_SHOWWINDOW = 0x40, SWP_HIDEWINDOW = 0x80;

constexpr uint32_t WM_CLOSE = 0x10, WM_KEYDOWN = 0x100, WM_KEYUP = 0x101, WM_CHAR = 0x102, WM_COMMAND = 0x111,
                   WM_TIMER = 0x113, WM_LBUTTONDOWN = 0x201, WM_LBUTTONUP = 0x202, WM_LBUTTONDBLCLK = 0x203,
                   WM_RBUTTONDOWN = 0x204, WM_RBUTTONUP = 0x205;
constexpr uint32_t NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2;
constexpr uint32_t NIF_MESSAGE = 1, NIF_ICON = 2, NIF_TIP = 4;

constexpr uint32_t ERROR_FILE_NOT_FOUND = 2, ERROR_PATH_NOT_FOUND = 3, ERROR_ACCESS_DENIED = 5,
                   ERROR_INVALID_HANDLE = 6, ERROR_NOT_ENOUGH_MEMORY = 8, ERROR_INVALID_PARAMETER = 87,
                   ERROR_INVALID_NAME = 123, ERROR_MESSAGE_SYNC_ONLY = 1159,
                   ERROR_BAD_EXE_FORMAT = 193, ERROR_BADKEY = 1010, ERROR_INVALID_WINDOW_HANDLE = 1400;

}  // namespace dev::w32
