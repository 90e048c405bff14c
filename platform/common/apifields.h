// apifields.h: a field of the automation interface (apiroutes.h) against a
// JSON value: whether the value has the field's type, and how that type is
// named in a refusal. The device checks requests with it, the test harness
// its own calls.
#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include "common/apiroutes.h"

namespace ce::api {

inline bool hasType(const nlohmann::json& v, Type t) {
    switch (t) {
    case Type::Int: return v.is_number_integer();
    case Type::Count: return v.is_number_unsigned() || (v.is_number_integer() && v.get<int64_t>() >= 0);
    case Type::Bool: return v.is_boolean();
    case Type::Text: return v.is_string();
    case Type::Any: return true;
    }
    return false;
}

inline const char* typeName(Type t) {
    switch (t) {
    case Type::Int: return "a whole number";
    case Type::Count: return "a whole number from 0";
    case Type::Bool: return "true or false";
    case Type::Text: return "a text";
    case Type::Any: return "a value";
    }
    return "a value";
}

}  // namespace ce::api
