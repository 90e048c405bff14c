// webjson.h: the automation interface's JSON at the web's edge: an answer of
// the device's nouns (device/answers.def) made JSON, and a request decoded
// into its type (common/apirequests.def), the same way from a POST's JSON
// body, a GET's query and an input on the page's socket. This is the one
// place where the
// interface's field types are read: a whole number is a JSON integer (in a
// query, the whole parameter in decimal) that fits its field, a count one
// from 0, true or false a JSON boolean (in a query: 1, true, 0, false or
// the bare name), a text a JSON string; a null is a field not given. A
// refusal names the route and the field. Fields a route does not define are
// left alone.
#pragma once
#include <charconv>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>
#include "common/apifields.h"
#include "common/apiroutes.h"
#include "common/bytes.h"
#include "common/utf.h"
#include "device/answers.h"
#include "protocol/protocol.h"

namespace dev::web {

using nlohmann::json;

class ArgReader {
public:
    // `route` names the request in refusals ("tap").
    ArgReader(const json& given, std::string route) : given_(given), route_(std::move(route)) {}

    const std::string& error() const { return error_; }

    template <class T>
    void arg(const char* name, ce::api::Type type, T& member) {
        if (!error_.empty()) return;
        const json* v = find(name);
        if (!v) {
            error_ = route_ + " needs " + name + " (" + ce::api::typeName(type) + ")";
            return;
        }
        read(name, type, *v, member);
    }
    template <class T>
    void arg(const char* name, ce::api::Type type, std::optional<T>& member) {
        if (!error_.empty()) return;
        const json* v = find(name);
        if (!v) return;
        T value{};
        if (read(name, type, *v, value)) member = std::move(value);
    }

private:
    const json* find(const char* name) const {
        auto it = given_.find(name);
        return it == given_.end() || it->is_null() ? nullptr : &*it;
    }

    bool refuse(const char* name, ce::api::Type type) {
        error_ = std::string(name) + " must be " + ce::api::typeName(type);
        return false;
    }

    template <class T>
    bool read(const char* name, ce::api::Type type, const json& v, T& out) {
        if (!ce::api::hasType(v, type)) return refuse(name, type);
        if constexpr (std::is_same_v<T, bool>) {
            out = v.get<bool>();
        } else if constexpr (std::is_integral_v<T>) {
            using L = std::numeric_limits<T>;
            bool fits;
            if (v.is_number_unsigned()) {
                fits = v.get<uint64_t>() <= static_cast<uint64_t>(L::max());
            } else {
                int64_t i = v.get<int64_t>();
                fits = i >= static_cast<int64_t>(L::min()) && (i < 0 || static_cast<uint64_t>(i) <= static_cast<uint64_t>(L::max()));
            }
            if (!fits) {
                error_ = std::string(name) + " must be a whole number from " + std::to_string(L::min()) + " to " +
                         std::to_string(L::max());
                return false;
            }
            out = v.is_number_unsigned() ? static_cast<T>(v.get<uint64_t>()) : static_cast<T>(v.get<int64_t>());
        } else if (type == ce::api::Type::Any) {
            out = v.dump();
        } else {
            out = v.get<std::string>();
        }
        return true;
    }

    const json& given_;
    std::string route_;
    std::string error_;
};

// A query parameter as the JSON value its field's type reads: a whole
// number's digits as a number, a boolean's words as true or false; anything
// else stays a text, which the type then refuses.
inline json queryValue(const std::string& text, ce::api::Type type) {
    using ce::api::Type;
    if (type == Type::Int || type == Type::Count) {
        const char* end = text.data() + text.size();
        if (!text.empty() && text[0] != '-') {
            uint64_t u = 0;
            auto [p, ec] = std::from_chars(text.data(), end, u);
            if (ec == std::errc() && p == end) return u;
        } else if (!text.empty()) {
            int64_t i = 0;
            auto [p, ec] = std::from_chars(text.data(), end, i);
            if (ec == std::errc() && p == end) return i;
        }
    } else if (type == Type::Bool) {
        if (text.empty() || text == "1" || text == "true") return true;
        if (text == "0" || text == "false") return false;
    }
    return text;
}

// Decodes a request of type R from its fields given as a JSON object (a
// body, an input, or a query made into one); nothing, with the refusal in
// `error`, when a field is missing or not of its type.
template <class R>
std::optional<R> decodeArgs(const json& given, const std::string& route, std::string& error) {
    if (!given.is_object()) {
        error = "the body must be a JSON object";
        return std::nullopt;
    }
    R request{};
    ArgReader reader(given, route);
    visitArgs(reader, request);
    if (!reader.error().empty()) {
        error = reader.error();
        return std::nullopt;
    }
    return request;
}

// ---- answers -------------------------------------------------------------------

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsVariant : std::false_type {};
template <class... T>
struct IsVariant<std::variant<T...>> : std::true_type {};
template <class T>
struct IsNullable : std::false_type {};
template <class T>
struct IsNullable<Nullable<T>> : std::true_type {};

template <class T>
json toJson(const T& v);

// Makes an object of a value's fields, by their names: an optional field
// that holds nothing is left out.
class JsonWriter {
public:
    json out = json::object();
    template <class T>
    void field(const char* name, const T& v) {
        if constexpr (IsOptional<T>::value) {
            if (v) out[name] = toJson(*v);
        } else {
            out[name] = toJson(v);
        }
    }
};

// A value as the interface's JSON: numbers, true or false and texts as they
// are (UTF-16 as UTF-8), a rectangle as [left, top, right, bottom], bytes in
// base64, a Nullable holding nothing as null, a list as an array, an answer
// as whichever it holds, anything else as the object of its fields.
template <class T>
json toJson(const T& v) {
    if constexpr (std::is_same_v<T, json> || std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
        return v;
    } else if constexpr (std::is_same_v<T, Rect> || std::is_same_v<T, proto::Rect>) {
        return json::array({v.left, v.top, v.right, v.bottom});
    } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
        return ce::base64(v.data(), v.size());
    } else if constexpr (std::is_same_v<T, std::u16string>) {
        return ce::utf16ToUtf8(v);
    } else if constexpr (IsNullable<T>::value) {
        return v ? toJson(*v) : json(nullptr);
    } else if constexpr (IsVector<T>::value) {
        json a = json::array();
        for (const auto& e : v) a.push_back(toJson(e));
        return a;
    } else if constexpr (IsVariant<T>::value) {
        return std::visit([](const auto& held) { return toJson(held); }, v);
    } else {
        JsonWriter w;
        visitFields(w, const_cast<T&>(v));
        return std::move(w.out);
    }
}

}  // namespace dev::web
