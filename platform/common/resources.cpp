// resources.cpp: reading a compiled .res file.
//
// A .res file is a sequence of DWORD-aligned records:
//   DWORD DataSize, DWORD HeaderSize,
//   TYPE, NAME   (each 0xFFFF + WORD id, or a zero-terminated UTF-16 string),
//   padding to a DWORD,
//   DWORD DataVersion, WORD MemoryFlags, WORD LanguageId,
//   DWORD Version, DWORD Characteristics,
//   then DataSize bytes of data at HeaderSize from the record's start.
// The first record is an empty one (type 0) that marks the file as 32-bit.
#include "common/bytes.h"
#include "common/casefold.h"
#include "common/resources.h"
#include <cstdlib>
#include <cstring>

namespace ce {
namespace {

// Reads a type or name field at p[pos..end); advances pos.
bool readId(const uint8_t* p, size_t end, size_t& pos, ResId& out) {
    if (pos + 2 > end) return false;
    if (rd16(p + pos) == 0xFFFF) {
        if (pos + 4 > end) return false;
        out = ResId::fromInt(rd16(p + pos + 2));
        pos += 4;
        return true;
    }
    std::u16string s;
    for (;;) {
        if (pos + 2 > end) return false;
        char16_t c = rd16(p + pos);
        pos += 2;
        if (c == 0) break;
        s.push_back(c);
    }
    out = ResId::fromName(std::move(s));
    return true;
}

size_t align4(size_t v) { return (v + 3) & ~size_t{3}; }

}  // namespace

ResId ResId::fromInt(uint16_t id) {
    ResId r;
    r.isInt = true;
    r.id = id;
    return r;
}

ResId ResId::fromName(std::u16string name) {
    ResId r;
    r.isInt = false;
    r.name = std::move(name);
    return r;
}

bool ResId::matches(const ResId& other) const {
    if (isInt != other.isInt) return false;
    if (isInt) return id == other.id;
    if (name.size() != other.name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (asciiLower(name[i]) != asciiLower(other.name[i])) return false;
    }
    return true;
}

ResId resIdFromPointer(const char16_t* p) {
    uintptr_t v = reinterpret_cast<uintptr_t>(p);
    if (v < 0x10000) return ResId::fromInt(static_cast<uint16_t>(v));
    std::u16string s(p);
    if (s.size() >= 2 && s.size() <= 6 && s[0] == u'#') {
        uint32_t n = 0;
        bool digits = true;
        for (size_t i = 1; i < s.size(); ++i) {
            if (s[i] < u'0' || s[i] > u'9') {
                digits = false;
                break;
            }
            n = n * 10 + (s[i] - u'0');
        }
        if (digits && n <= 0xFFFF) return ResId::fromInt(static_cast<uint16_t>(n));
    }
    return ResId::fromName(std::move(s));
}

bool ResourceIndex::parse(const uint8_t* data, size_t size) {
    entries_.clear();
    if (!data && size) return false;
    std::vector<ResourceEntry> found;
    size_t pos = 0;
    while (pos < size) {
        // Trailing padding of a file that ends in zeros is tolerated.
        if (size - pos < 8) {
            for (size_t i = pos; i < size; ++i) {
                if (data[i]) return false;
            }
            break;
        }
        uint32_t dataSize = rd32(data + pos);
        uint32_t headerSize = rd32(data + pos + 4);
        // The fixed part after the names takes 16 bytes; names take >= 4.
        if (headerSize < 8 + 4 + 4 + 16 || headerSize > size - pos) return false;
        if (dataSize > size - pos - headerSize) return false;
        size_t headerEnd = pos + headerSize;
        size_t p = pos + 8;
        ResourceEntry e;
        if (!readId(data, headerEnd, p, e.type) || !readId(data, headerEnd, p, e.name)) return false;
        p = align4(p);
        if (p + 16 > headerEnd) return false;
        e.language = rd16(data + p + 6);
        e.data = data + headerEnd;
        e.size = dataSize;
        // Type 0 marks the leading empty record.
        if (!(e.type.isInt && e.type.id == 0)) found.push_back(std::move(e));
        size_t next = headerEnd + dataSize;
        pos = next >= size ? size : align4(next);
    }
    entries_ = std::move(found);
    return true;
}

bool ResourceIndex::hasType(const ResId& type) const {
    for (const auto& e : entries_)
        if (e.type.matches(type)) return true;
    return false;
}

const ResourceEntry* ResourceIndex::find(const ResId& type, const ResId& name, uint16_t language) const {
    const ResourceEntry* best = nullptr;
    int bestRank = 99;
    for (const auto& e : entries_) {
        if (!e.type.matches(type) || !e.name.matches(name)) continue;
        int rank;
        if (language != 0) {
            if (e.language != language) continue;
            return &e;
        }
        if (e.language == kLangJapanese)
            rank = 0;
        else if ((e.language & 0x3FF) == (kLangJapanese & 0x3FF))
            rank = 1;
        else if ((e.language & 0x3FF) == 0)
            rank = 2;
        else
            rank = 3;
        if (rank < bestRank) {
            best = &e;
            bestRank = rank;
        }
    }
    return best;
}

bool ResourceIndex::loadString(uint32_t id, std::u16string& out) const {
    out.clear();
    if (id > 0xFFFF) return false;
    const ResourceEntry* e = find(ResId::fromInt(kRtString), ResId::fromInt(static_cast<uint16_t>(id / 16 + 1)));
    if (!e) return false;
    // A block holds 16 strings, each a WORD length and that many UTF-16 units.
    size_t pos = 0;
    for (uint32_t i = 0; i < 16; ++i) {
        if (pos + 2 > e->size) return false;
        size_t len = rd16(e->data + pos);
        pos += 2;
        if (len * 2 > e->size - pos) return false;
        if (i == id % 16) {
            if (len == 0) return false;
            out.resize(len);
            for (size_t k = 0; k < len; ++k) out[k] = rd16(e->data + pos + 2 * k);
            return true;
        }
        pos += len * 2;
    }
    return false;
}

const ResourceEntry* ResourceIndex::findIcon(const ResId& group, int cx, int cy) const {
    if (cx <= 0) cx = 32;
    if (cy <= 0) cy = 32;
    const ResourceEntry* dir = find(ResId::fromInt(kRtGroupIcon), group);
    if (!dir || dir->size < 6) return nullptr;
    const uint8_t* d = dir->data;
    if (rd16(d) != 0 || rd16(d + 2) != 1) return nullptr;  // reserved, type 1 = icon
    uint16_t count = rd16(d + 4);
    const ResourceEntry* best = nullptr;
    long bestDistance = 0;
    int bestWidth = 0, bestBits = 0;
    for (uint16_t i = 0; i < count; ++i) {
        // GRPICONDIRENTRY: BYTE width, height, colours, reserved; WORD planes,
        // bit count; DWORD bytes; WORD icon id.
        size_t off = 6 + size_t{i} * 14;
        if (off + 14 > dir->size) break;
        int w = d[off] ? d[off] : 256;
        int h = d[off + 1] ? d[off + 1] : 256;
        int bits = rd16(d + off + 6);
        const ResourceEntry* img = find(ResId::fromInt(kRtIcon), ResId::fromInt(rd16(d + off + 12)));
        if (!img) continue;
        long distance = std::labs(static_cast<long>(w) - cx) + std::labs(static_cast<long>(h) - cy);
        bool better = !best || distance < bestDistance ||
                      (distance == bestDistance && (w > bestWidth || (w == bestWidth && bits > bestBits)));
        if (better) {
            best = img;
            bestDistance = distance;
            bestWidth = w;
            bestBits = bits;
        }
    }
    return best;
}

}  // namespace ce
