// requests/messages.cpp: messages between programs: posted at once; sent and
// answered later, through the send table.
#include <algorithm>
#include <winerror.h>
#include "device/device.h"
#include "protocol/messages.h"

namespace dev {

Status Device::onPostMessage(Caller&, proto::MessageReq& r) {
    if (!tree_.window(r.hwnd)) return {ERROR_INVALID_WINDOW_HANDLE, 0};
    // A posted pointer would point at nothing in the receiver.
    if (proto::carryOf(r.msg) != proto::Carry::Value) return {ERROR_MESSAGE_SYNC_ONLY, 0};
    if (uint32_t error = postTo(r.hwnd, r.msg, r.wParam, r.lParam, true)) return {error, 0};
    return {0, 1};
}

// The program has taken posted messages and foreground events: its queue has
// room again, and once it holds nothing the device posted, its timers may
// fire. Foreground events held back meanwhile are told as their outcome.
void Device::onTaken(Caller& c, proto::TakenReq& r) {
    Client& cl = c.client;
    cl.posted -= std::min(cl.posted, r.posts);
    cl.foregroundUntaken -= std::min(cl.foregroundUntaken, r.foreground);
    if (cl.foregroundStale && cl.foregroundUntaken == 0) {
        cl.foregroundStale = false;
        Window* fg = tree_.window(tree_.foreground());
        if (fg && fg->pid == cl.pid)
            tellForeground(cl, fg->hwnd, true, 0);
        else
            tellForeground(cl, 0, false, fg ? fg->hwnd : 0);  // none of its windows is the foreground
    }
}

std::optional<proto::SendRep> Device::onSendMessage(Caller& c, proto::MessageReq& r) {
    return sends_.send(c.client.pid, c.seq, r);
}

void Device::onSendReply(Caller& c, proto::SendReplyReq& r) { sends_.answered(c.client.pid, r); }

}  // namespace dev
