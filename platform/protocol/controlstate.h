// controlstate.h: a control's state for the screen, one of the kinds of
// controlstate.def. Part of protocol.h, which includes it after the kinds.
#pragma once
#include <cstdint>
#include <type_traits>
#include <variant>

namespace proto {

// One of the kinds, sent as its index and then its fields.
struct ControlState {
    std::variant<ButtonState, StaticIconState, ListViewState, TreeViewState, MenuState, ListBoxState, ComboBoxState, EditState> value;

    // Makes the value the kind numbered `kind`; false for a number that is no kind.
    template <size_t I = 0>
    bool emplace(size_t kind) {
        if constexpr (I < std::variant_size_v<decltype(value)>) {
            if (kind == I) {
                value.template emplace<I>();
                return true;
            }
            return emplace<I + 1>(kind);
        } else {
            return false;
        }
    }
};

// On the wire: the kind's index, then its fields.
template <class V>
void visitFields(V& v, ControlState& s) {
    uint8_t kind = static_cast<uint8_t>(s.value.index());
    v.field("kind", kind);
    // Reading: the kind just read chooses the payload.
    if constexpr (std::is_same_v<V, Reader>) {
        if (kind != s.value.index() && !s.emplace(kind)) return v.fail();
    }
    std::visit([&](auto& k) { v.field("state", k); }, s.value);
}

}  // namespace proto
