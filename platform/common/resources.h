// resources.h: an index over a compiled Win32 resource file (.res), the form
// in which a device module carries its dialogs, strings and icons.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ce {

// A resource type or name: a 16-bit id or a string.
struct ResId {
    bool isInt = true;
    uint16_t id = 0;
    std::u16string name;  // when !isInt

    static ResId fromInt(uint16_t id);
    static ResId fromName(std::u16string name);
    // Ids match by value, names case-insensitively (ASCII letters).
    bool matches(const ResId& other) const;
};

// The Win32 convention for a type or name argument: a pointer value below
// 0x10000 is an integer id (MAKEINTRESOURCE), a string "#123" means id 123,
// any other string is a name. Null is id 0.
ResId resIdFromPointer(const char16_t* p);

constexpr uint16_t kRtCursor = 1;
constexpr uint16_t kRtBitmap = 2;
constexpr uint16_t kRtIcon = 3;
constexpr uint16_t kRtMenu = 4;
constexpr uint16_t kRtDialog = 5;
constexpr uint16_t kRtString = 6;
constexpr uint16_t kRtRcData = 10;
constexpr uint16_t kRtGroupCursor = 12;
constexpr uint16_t kRtGroupIcon = 14;
constexpr uint16_t kRtVersion = 16;

constexpr uint16_t kLangJapanese = 0x0411;

struct ResourceEntry {
    ResId type, name;
    uint16_t language = 0;
    const uint8_t* data = nullptr;  // points into the parsed buffer
    uint32_t size = 0;
};

// The index refers to the parsed buffer, which must outlive it.
class ResourceIndex {
public:
    // Reads every record; false (and an empty index) on malformed input.
    bool parse(const uint8_t* data, size_t size);

    // language 0: Japanese (0x0411) first, then any other Japanese, then
    // neutral, then the first entry found. Otherwise the exact language.
    const ResourceEntry* find(const ResId& type, const ResId& name, uint16_t language = 0) const;
    // Whether any resource is of this type.
    bool hasType(const ResId& type) const;

    // A string from the RT_STRING blocks; false when missing or empty.
    bool loadString(uint32_t id, std::u16string& out) const;

    // The RT_ICON image of icon group `group` whose size is cx x cy, else the
    // nearest size (among equals the larger, then the deeper colour). 0 for cx
    // or cy means 32. Null when the group is missing or has no usable image.
    const ResourceEntry* findIcon(const ResId& group, int cx, int cy) const;

    const std::vector<ResourceEntry>& entries() const { return entries_; }

private:
    std::vector<ResourceEntry> entries_;
};

}  // namespace ce
