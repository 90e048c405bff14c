// messages.h: which window messages carry pointers in their parameters, and
// how each crosses from one process to another. A pointer means nothing in
// another process, so, as in Win32, SendMessageW carries the data it points
// at (text in, text out, a WM_COPYDATA block) and PostMessageW refuses such
// messages with ERROR_MESSAGE_SYNC_ONLY. Pointer messages that cannot be
// carried (structures the receiver fills, control messages with item
// structures) are refused across processes in both directions.
#pragma once
#include <cstdint>

namespace proto {

enum class Carry : uint8_t {
    Value,     // plain numbers and handles: the parameters cross as they are
    TextIn,    // lParam: a terminated string the receiver reads (WM_SETTEXT)
    TextOut,   // wParam: buffer size in characters; lParam: the buffer the receiver fills (WM_GETTEXT)
    CopyData,  // lParam: a COPYDATASTRUCT and the block it points at (WM_COPYDATA)
    Local,     // pointers that only make sense inside the sender's process
};

Carry carryOf(uint32_t msg);

// The message's name where the table knows it, for error texts; else null.
const char* pointerMessageName(uint32_t msg);

}  // namespace proto
