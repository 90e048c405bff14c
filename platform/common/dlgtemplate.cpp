// dlgtemplate.cpp: dialog template parsing.
//
// Classic form:  DWORD style, DWORD exStyle, WORD items, short x, y, cx, cy,
//                menu, class, title, [WORD point size, face name]
//   each item (DWORD-aligned): DWORD style, DWORD exStyle, short x, y, cx, cy,
//                WORD id, class, title, WORD creation-data size, data
// Extended form: WORD version 1, WORD 0xFFFF, DWORD helpId, DWORD exStyle,
//                DWORD style, WORD items, short x, y, cx, cy, menu, class,
//                title, [WORD point size, WORD weight, BYTE italic,
//                BYTE charset, face name]
//   each item (DWORD-aligned): DWORD helpId, DWORD exStyle, DWORD style,
//                short x, y, cx, cy, DWORD id, class, title,
//                WORD creation-data size, data
// Menu, class and title fields are 0x0000 (none), 0xFFFF + WORD (an id or
// atom) or a zero-terminated UTF-16 string. In both forms the creation-data
// WORD counts the bytes that follow it, as the resource compilers write it.
// windres stores control classes given by name ("Button") as upper-case
// strings rather than atoms; callers compare class names case-insensitively. Alignment counts from the start
// of the template, which resources keep DWORD-aligned.
#include "common/dlgtemplate.h"

namespace ce {
namespace {

constexpr uint32_t kDsSetFont = 0x40;

class Reader {
public:
    Reader(const uint8_t* d, size_t n) : d_(d), n_(n) {}
    bool ok() const { return ok_; }
    size_t pos() const { return pos_; }

    uint16_t u16() {
        if (!need(2)) return 0;
        uint16_t v = static_cast<uint16_t>(d_[pos_] | (d_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    uint32_t u32() {
        uint32_t lo = u16();
        uint32_t hi = u16();
        return lo | (hi << 16);
    }
    int16_t s16() { return static_cast<int16_t>(u16()); }
    uint8_t u8() {
        if (!need(1)) return 0;
        return d_[pos_++];
    }
    std::u16string str() {
        std::u16string s;
        while (ok_) {
            char16_t c = u16();
            if (!ok_ || c == 0) break;
            s.push_back(c);
        }
        return s;
    }
    // 0x0000 = nothing (id 0), 0xFFFF + WORD = id, otherwise a string.
    ResId idOrString() {
        if (!need(2)) return {};
        uint16_t first = static_cast<uint16_t>(d_[pos_] | (d_[pos_ + 1] << 8));
        if (first == 0xFFFF) {
            pos_ += 2;
            return ResId::fromInt(u16());
        }
        if (first == 0) {
            pos_ += 2;
            return ResId::fromInt(0);
        }
        return ResId::fromName(str());
    }
    void bytes(size_t n, std::vector<uint8_t>& out) {
        if (!need(n)) return;
        out.assign(d_ + pos_, d_ + pos_ + n);
        pos_ += n;
    }
    void alignDword() {
        size_t p = (pos_ + 3) & ~size_t{3};
        // Padding at the very end may be missing; later reads then fail.
        pos_ = p > n_ ? n_ : p;
    }

private:
    bool need(size_t k) {
        if (!ok_ || k > n_ - pos_) ok_ = false;
        return ok_;
    }
    const uint8_t* d_;
    size_t n_;
    size_t pos_ = 0;
    bool ok_ = true;
};

std::u16string predefinedClass(uint16_t atom) {
    switch (atom) {
    case 0x80: return u"BUTTON";
    case 0x81: return u"EDIT";
    case 0x82: return u"STATIC";
    case 0x83: return u"LISTBOX";
    case 0x84: return u"SCROLLBAR";
    case 0x85: return u"COMBOBOX";
    default: return {};
    }
}

}  // namespace

bool parseDialogTemplate(const uint8_t* data, size_t size, DialogTemplate& out) {
    out = DialogTemplate{};
    if (!data || size < 18) return false;
    Reader r(data, size);
    DialogTemplate t;
    uint16_t count;
    t.extended = data[0] == 1 && data[1] == 0 && data[2] == 0xFF && data[3] == 0xFF;
    if (t.extended) {
        r.u16();
        r.u16();
        t.helpId = r.u32();
        t.exStyle = r.u32();
        t.style = r.u32();
    } else {
        t.style = r.u32();
        t.exStyle = r.u32();
    }
    count = r.u16();
    t.x = r.s16();
    t.y = r.s16();
    t.cx = r.s16();
    t.cy = r.s16();
    t.menu = r.idOrString();
    t.windowClass = r.idOrString();
    t.title = r.str();
    if (t.style & kDsSetFont) {
        t.pointSize = r.u16();
        if (t.extended) {
            t.weight = r.u16();
            t.italic = r.u8() != 0;
            t.charset = r.u8();
        }
        t.faceName = r.str();
    }
    if (!r.ok()) return false;

    // Each item takes at least 24 bytes, which bounds a forged count.
    if (count > size / 24) return false;
    t.items.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        r.alignDword();
        DialogItem item;
        if (t.extended) {
            item.helpId = r.u32();
            item.exStyle = r.u32();
            item.style = r.u32();
        } else {
            item.style = r.u32();
            item.exStyle = r.u32();
        }
        item.x = r.s16();
        item.y = r.s16();
        item.cx = r.s16();
        item.cy = r.s16();
        if (t.extended) {
            item.id = static_cast<int32_t>(r.u32());
        } else {
            // The classic form's id is a WORD: IDC_STATIC (-1) is kept as
            // 65535, which GetDlgCtrlID answers for it.
            item.id = r.u16();
        }
        ResId cls = r.idOrString();
        if (cls.isInt) {
            item.className = predefinedClass(cls.id);
            if (item.className.empty()) return false;  // an unknown atom names no class
        } else {
            item.className = std::move(cls.name);
        }
        item.title = r.idOrString();
        if (item.title.isInt && item.title.id == 0) item.title = ResId::fromName(u"");  // no text: empty
        uint16_t extra = r.u16();
        r.bytes(extra, item.creationData);
        if (!r.ok()) return false;
        t.items.push_back(std::move(item));
    }
    out = std::move(t);
    return true;
}

}  // namespace ce
