// answers.h: what the window server's nouns answer the automation interface
// (answers.def), as plain values: the web's edge alone makes JSON of them
// (webjson.h).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>
#include "device/rect.h"

namespace dev {

// A value that, holding nothing, is null in the JSON (an optional one is
// left out).
template <class T>
struct Nullable : std::optional<T> {
    using std::optional<T>::optional;
    using std::optional<T>::operator=;
};

// A registry value's data as the interface shows it: a text, a number, or
// its bytes one number each.
using RegistryData = std::variant<std::string, uint32_t, std::vector<uint32_t>>;

#define CE_PAYLOAD_LIST "device/answers.def"
#include "protocol/payloadgen.h"
#undef CE_PAYLOAD_LIST

// An answer, or why there is none.
template <class T>
using Answer = std::variant<T, Refusal>;

inline Refusal refused(std::string why, std::optional<uint32_t> code = std::nullopt) {
    return Refusal{std::move(why), code};
}

}  // namespace dev
