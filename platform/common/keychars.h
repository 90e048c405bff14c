// keychars.h: the character a virtual key types on the device's keyboard
// (a US layout), as WM_CHAR carries it: the device sends it with each key
// it types, and TranslateMessage makes it from a key a program posted.
#pragma once
#include <cstdint>

namespace ce {

struct KeyMods {
    bool shift = false, control = false, capsLock = false;
};

// 0 for a key that types nothing (arrows, function keys, Ctrl with a digit).
constexpr char16_t keyChar(uint32_t vk, KeyMods m = {}) {
    constexpr uint32_t kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kEscape = 0x1B, kSpace = 0x20;
    switch (vk) {
    case kBack: return m.control ? 0x7F : 0x08;
    case kTab: return m.control ? 0 : 0x09;
    case kReturn: return m.control ? 0x0A : 0x0D;
    case kEscape: return 0x1B;
    case kSpace: return u' ';
    default: break;
    }
    if (vk >= 'A' && vk <= 'Z') {
        if (m.control) return static_cast<char16_t>(vk - 'A' + 1);
        return static_cast<char16_t>(m.shift != m.capsLock ? vk : vk + 0x20);
    }
    if (m.control) return 0;
    if (vk >= '0' && vk <= '9') return m.shift ? u")!@#$%^&*("[vk - '0'] : static_cast<char16_t>(vk);
    if (vk >= 0x60 && vk <= 0x69) return static_cast<char16_t>(u'0' + (vk - 0x60));  // the number pad's digits
    struct Pair {
        uint32_t vk;
        char16_t plain, shifted;
    };
    // The number pad's operators, then the punctuation keys.
    constexpr Pair kOthers[] = {{0x6A, u'*', u'*'}, {0x6B, u'+', u'+'}, {0x6D, u'-', u'-'}, {0x6E, u'.', u'.'},
                                {0x6F, u'/', u'/'}, {0xBA, u';', u':'}, {0xBB, u'=', u'+'}, {0xBC, u',', u'<'},
                                {0xBD, u'-', u'_'}, {0xBE, u'.', u'>'}, {0xBF, u'/', u'?'}, {0xC0, u'`', u'~'},
                                {0xDB, u'[', u'{'}, {0xDC, u'\\', u'|'}, {0xDD, u']', u'}'}, {0xDE, u'\'', u'"'}};
    for (const Pair& p : kOthers)
        if (p.vk == vk) return m.shift ? p.shifted : p.plain;
    return 0;
}

}  // namespace ce
