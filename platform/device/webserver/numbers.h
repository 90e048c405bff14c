// numbers.h: a registry dword's value as the interface takes it (a field of
// any JSON, since a string value is a text): a JSON integer or a text in
// decimal or 0x hexadecimal, which must fit the wanted type exactly: nothing
// is wrapped, truncated or rounded. The interface's own fields are read as
// webjson.h reads them.
#pragma once
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace dev {

template <class T>
std::optional<T> wholeNumber(const nlohmann::json& v) {
    using L = std::numeric_limits<T>;
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(L::max())) return std::nullopt;
        return static_cast<T>(u);
    }
    if (v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        if (i < 0 ? (!L::is_signed || i < static_cast<int64_t>(L::min()))
                  : static_cast<uint64_t>(i) > static_cast<uint64_t>(L::max()))
            return std::nullopt;
        return static_cast<T>(i);
    }
    if (!v.is_string()) return std::nullopt;
    const std::string& s = v.get_ref<const std::string&>();
    bool negative = !s.empty() && s[0] == '-';
    std::string digits = negative ? s.substr(1) : s;
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits = digits.substr(2);
    }
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
        if (!(c >= '0' && c <= '9') && !(base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))))
            return std::nullopt;
    errno = 0;
    unsigned long long magnitude = std::strtoull(digits.c_str(), nullptr, base);
    if (errno == ERANGE) return std::nullopt;
    if (!negative) {
        if (magnitude > static_cast<unsigned long long>(L::max())) return std::nullopt;
        return static_cast<T>(magnitude);
    }
    if (!L::is_signed) return magnitude == 0 ? std::optional<T>(0) : std::nullopt;
    if (magnitude > static_cast<unsigned long long>(L::max()) + 1ull) return std::nullopt;
    return static_cast<T>(-static_cast<long long>(magnitude - 1) - 1);
}

}  // namespace dev
