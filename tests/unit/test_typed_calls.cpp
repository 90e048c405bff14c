// The runtime's requests are typed by the operation table: a call takes
// exactly its operation's request and gives its reply, operations without a
// reply can only be notified, and a deferred reply arrives as its own type.
// These are compile-time checks: a wrong payload must not build.
#include <optional>
#include <type_traits>
#include "runtime.h"

namespace {

using proto::Op;

template <Op O, class T>
concept Calls = requires(const T& t) {
    rt::call<O>(t);
};
template <Op O, class T>
concept Notifies = requires(const T& t) {
    rt::notify<O>(t);
};

static_assert(Calls<Op::CreateWindow, proto::CreateWindowReq>);
static_assert(!Calls<Op::CreateWindow, proto::HwndReq>, "another operation's request");
static_assert(!Calls<Op::SetWindowText, proto::HwndValueReq>);
static_assert(!Calls<Op::GetFocus, proto::HwndReq>, "asking for the focus carries nothing");
static_assert(Calls<Op::SetFocus, proto::HwndReq>);
static_assert(!Calls<Op::SetState, proto::SetStateReq>, "no reply: notify only");
static_assert(Notifies<Op::SetState, proto::SetStateReq>);
static_assert(!Notifies<Op::SetState, proto::SetTextReq>);
static_assert(!Notifies<Op::GetTicks, proto::Empty>, "a reply that would be lost");

static_assert(std::is_same_v<decltype(rt::call<Op::SendMessage>(proto::MessageReq{})), std::optional<proto::SendRep>>);
static_assert(std::is_same_v<decltype(rt::call<Op::RegOpenKey>(proto::RegKeyReq{})), std::optional<proto::RegKeyRep>>);
static_assert(std::is_same_v<decltype(rt::call<Op::EnumWindows>({})), std::optional<proto::WindowList>>);

}  // namespace
