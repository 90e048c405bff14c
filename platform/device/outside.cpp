// outside.cpp: what the automation interface asks of the device beyond the
// screen and the programs: posting a message from outside and registry
// values by path.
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

json Device::regGet(const std::u16string& path, const std::u16string& name) {
    int64_t key = -1;
    uint32_t e = registry_.resolvePath(path, false, key);
    if (e) return {{"error", "no such key"}, {"code", e}};
    uint32_t type = 0;
    std::vector<uint8_t> data;
    e = registry_.queryValue(key, name, type, data);
    if (e) return {{"error", "no such value"}, {"code", e}};
    json value;
    if (type == 1 || type == 2) {
        std::u16string s(data.size() / 2, u'\0');
        std::memcpy(s.data(), data.data(), s.size() * 2);
        while (!s.empty() && s.back() == 0) s.pop_back();
        value = ce::utf16ToUtf8(s);
    } else if (type == 4 && data.size() == 4) {
        uint32_t v;
        std::memcpy(&v, data.data(), 4);
        value = v;
    } else {
        value = json::array();
        for (uint8_t b : data) value.push_back(b);
    }
    return {{"type", type == 1 ? "sz" : type == 2 ? "expand_sz" : type == 4 ? "dword" : "binary"}, {"value", value}};
}

json Device::regSet(const std::u16string& path, const std::u16string& name, const json& value,
                    const std::string& type) {
    int64_t key = -1;
    uint32_t e = registry_.resolvePath(path, true, key);
    if (e) return {{"error", "cannot create the key"}, {"code", e}};
    std::vector<uint8_t> data;
    uint32_t t = 1;
    if (type == "dword") {
        t = 4;
        auto number = wholeNumber<uint32_t>(value);
        if (!number)
            return {{"error", "a dword value must be a whole number from 0 to 4294967295 (0xFFFFFFFF), not " +
                                  value.dump().substr(0, 40)}};
        uint32_t v = *number;
        data.resize(4);
        std::memcpy(data.data(), &v, 4);
    } else if (type == "sz" || type.empty()) {
        if (!value.is_string()) return {{"error", "a string value must be a string"}};
        std::u16string s = ce::utf8ToUtf16(value.get<std::string>());
        data.resize((s.size() + 1) * 2);
        std::memcpy(data.data(), s.c_str(), data.size());
    } else {
        return {{"error", "type must be sz or dword"}};
    }
    e = registry_.setValue(key, name, t, data);
    if (e) return {{"error", "cannot write the value"}, {"code", e}};
    return {{"ok", true}};
}

json Device::regDelete(const std::u16string& path, const std::optional<std::u16string>& name) {
    int64_t key = -1;
    uint32_t e = registry_.resolvePath(path, false, key);
    if (e) return {{"error", "no such key"}, {"code", e}};
    e = name ? registry_.deleteValue(key, *name) : registry_.deleteKey(key, u"");
    if (e) return {{"error", "cannot delete"}, {"code", e}};
    return {{"ok", true}};
}

}  // namespace dev
