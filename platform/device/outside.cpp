// outside.cpp: what the automation interface asks of the device beyond the
// screen and the programs: posting a message from outside.
#include <algorithm>
#include <cstring>
#include <winerror.h>
#include "common/utf.h"
#include "device/device.h"
#include "device/numbers.h"
#include "protocol/messages.h"

namespace dev {

json Device::postFromOutside(uint32_t hwnd, uint32_t msg, uint64_t wp, int64_t lp) {
    Window* w = tree_.window(hwnd);
    if (!w) return {{"error", "no window " + std::to_string(hwnd)}};
    if (proto::carryOf(msg) != proto::Carry::Value) {
        const char* name = proto::pointerMessageName(msg);
        return {{"error", std::string("message ") + (name ? name : std::to_string(msg)) +
                              " carries pointers in its parameters and cannot be posted from outside a program"},
                {"code", ERROR_MESSAGE_SYNC_ONLY}};
    }
    if (uint32_t error = postTo(hwnd, msg, wp, lp, true)) {
        return {{"error", error == ERROR_NOT_ENOUGH_QUOTA ? "the window's message queue is full"
                                                          : "the message could not be posted"},
                {"code", error}};
    }
    return {{"ok", true}};
}

}  // namespace dev
