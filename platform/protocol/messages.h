// messages.h: which window messages carry pointers in their parameters, and
// how each crosses from one process to another. A pointer means nothing in
// another process, so, as in Win32, SendMessageW carries the data it points
// at (text in, text out, a WM_COPYDATA block) and PostMessageW refuses such
// messages with ERROR_MESSAGE_SYNC_ONLY. Pointer messages that cannot be
// carried (structures the receiver fills, control messages with item
// structures) are refused across processes in both directions.
//
// The table is here; the runtime packs and unpacks a sent message and its
// reply in runtime/marshal.cpp, and the device checks what a program sends
// and cuts what it answers with the two functions below.
#pragma once
#include <cstdint>
#include <vector>

namespace proto {

struct MessageReq;

// The runtime's own messages, sent to another program's window for
// GetWindowLong and SetWindowLong (wParam: the index; lParam: the new
// value) and answered by that program's runtime, never by the window
// procedure. They lie in the system's range, which programs do not use.
constexpr uint32_t kGetWindowLongMsg = 0x03F0, kSetWindowLongMsg = 0x03F1;

enum class Carry : uint8_t {
    Value,     // plain numbers and handles: the parameters cross as they are
    TextIn,    // lParam: a terminated string the receiver reads (WM_SETTEXT)
    TextOut,   // wParam: buffer size in characters; lParam: the buffer the receiver fills (WM_GETTEXT)
    CopyData,  // lParam: a COPYDATASTRUCT and the block it points at (WM_COPYDATA)
    Local,     // pointers that only make sense inside the sender's process
};

Carry carryOf(uint32_t msg);

// The message's name as this table takes it (a list view's or a tree view's
// message by its number alone), for refusals; `other` holds a name made up.
const char* carriedMessageName(uint32_t msg, char other[16]);

// What a WM_COPYDATA carries: this head, then the block lpData points at.
#pragma pack(push, 1)
struct CopyDataHead {
    uint64_t dwData;  // the sender's COPYDATASTRUCT.dwData
};
#pragma pack(pop)
static_assert(sizeof(CopyDataHead) == 8);

// The device's check of a sent message from a program: its data has the form
// its carry gives it, and the pointer parameter is cleared (0), else the
// Win32 error to answer with.
uint32_t checkCarried(MessageReq& r);

// What of a receiver's answer goes back to the sender: only a TextOut
// message answers with data, at most the sender's buffer of `capacity`
// characters.
std::vector<uint8_t> carriedAnswer(uint32_t msg, uint64_t capacity, const std::vector<uint8_t>& data);

}  // namespace proto
