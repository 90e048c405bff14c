// marshal.cpp: a message sent to a window of another process, carried across.
// A pointer parameter means nothing in the other process, so what it points
// at travels in the request's data (protocol/messages.h says which messages
// carry what), in four steps: the sender packs its parameters, the receiver
// unpacks them into copies of its own and calls the window procedure, packs
// what the procedure wrote for the sender, and the sender unpacks that into
// the caller's buffer.
#include <algorithm>
#include <cstring>
#include "common/utf.h"
#include "protocol/messages.h"
#include "runtime.h"

namespace rt {

bool packSent(UINT msg, WPARAM wParam, LPARAM lParam, proto::MessageReq& req) {
    req.msg = msg;
    req.wParam = wParam;
    req.lParam = static_cast<int64_t>(lParam);
    req.data.clear();
    switch (proto::carryOf(msg)) {
    case proto::Carry::Value: return true;
    case proto::Carry::TextIn: {
        std::u16string text = fromW(reinterpret_cast<LPCWSTR>(lParam));
        req.data.resize(text.size() * 2);
        if (!text.empty()) std::memcpy(req.data.data(), text.data(), req.data.size());
        req.lParam = 0;
        return true;
    }
    case proto::Carry::TextOut:
        if (!lParam || wParam == 0) return false;  // no room for an answer: 0, as the receiver would say
        req.wParam = std::min<uint64_t>(wParam, proto::kMaxString);
        req.lParam = 0;
        return true;
    case proto::Carry::CopyData: {
        auto cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!cds || cds->cbData > proto::kMaxPayload / 2 || (cds->cbData && !cds->lpData)) {
            setError(ERROR_INVALID_PARAMETER);
            return false;
        }
        proto::CopyDataHead head{static_cast<uint64_t>(cds->dwData)};
        req.data.resize(sizeof head + cds->cbData);
        std::memcpy(req.data.data(), &head, sizeof head);
        if (cds->cbData) std::memcpy(req.data.data() + sizeof head, cds->lpData, cds->cbData);
        req.lParam = 0;
        return true;
    }
    case proto::Carry::Local: break;
    }
    setError(ERROR_INVALID_PARAMETER);  // its pointers mean nothing in the other process
    return false;
}

bool unpackSent(const proto::MessageReq& m, SentCall& call) {
    call.wParam = static_cast<WPARAM>(m.wParam);
    call.lParam = static_cast<LPARAM>(m.lParam);
    switch (proto::carryOf(m.msg)) {
    case proto::Carry::Value: return true;
    case proto::Carry::TextIn:
        call.text.assign(m.data.size() / 2, u'\0');
        if (!call.text.empty()) std::memcpy(call.text.data(), m.data.data(), call.text.size() * 2);
        call.text.resize(ce::u16len(call.text.c_str(), call.text.size()));
        call.lParam = reinterpret_cast<LPARAM>(call.text.c_str());
        return true;
    case proto::Carry::TextOut: {
        size_t capacity = std::min<uint64_t>(m.wParam, proto::kMaxString);
        if (capacity == 0) return false;
        call.text.assign(capacity, u'\0');
        call.wParam = capacity;
        call.lParam = reinterpret_cast<LPARAM>(call.text.data());
        return true;
    }
    case proto::Carry::CopyData: {
        proto::CopyDataHead head{};
        if (m.data.size() < sizeof head) return false;
        std::memcpy(&head, m.data.data(), sizeof head);
        call.block.assign(m.data.begin() + sizeof head, m.data.end());
        call.cds = COPYDATASTRUCT{};
        call.cds.dwData = static_cast<ULONG_PTR>(head.dwData);
        call.cds.cbData = static_cast<DWORD>(call.block.size());
        call.cds.lpData = call.block.empty() ? nullptr : call.block.data();
        call.lParam = reinterpret_cast<LPARAM>(&call.cds);
        return true;
    }
    case proto::Carry::Local: break;
    }
    return false;
}

LRESULT packAnswer(const proto::MessageReq& m, const SentCall& call, LRESULT result, std::vector<uint8_t>& out) {
    out.clear();
    if (proto::carryOf(m.msg) != proto::Carry::TextOut) return result;
    // The text the procedure wrote, up to its terminator or the buffer's last unit.
    size_t n = ce::u16len(call.text.c_str(), call.text.size() - 1);
    out.resize(n * 2);
    if (n) std::memcpy(out.data(), call.text.data(), n * 2);
    return std::min<LRESULT>(result, static_cast<LRESULT>(n));
}

LRESULT unpackAnswer(const proto::MessageReq& req, LPARAM lParam, const proto::SendRep& rep) {
    if (proto::carryOf(req.msg) != proto::Carry::TextOut) return static_cast<LRESULT>(rep.result);
    auto buf = reinterpret_cast<LPWSTR>(lParam);
    size_t n = std::min<size_t>(rep.data.size() / 2, req.wParam - 1);
    if (n) std::memcpy(buf, rep.data.data(), n * 2);
    buf[n] = 0;
    return static_cast<LRESULT>(std::min<int64_t>(rep.result, static_cast<int64_t>(n)));
}

}  // namespace rt
