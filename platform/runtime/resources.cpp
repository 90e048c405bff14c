// resources.cpp: finding and loading a module's resources (the .res file the
// build embedded in it) and the icons made from them.
#include <cmath>
#include <cstring>
#include <algorithm>
#include "common/bytes.h"
#include "runtime.h"

namespace rt {
namespace {

// Answers Win32's resource calls from a module's resource index and keeps a process-wide table of
// icons under made-up handle numbers. A raw resource goes through FindResourceW, whose handle is
// the address of an index entry, then LoadResource, which checks that address before reading the
// entry. Icons come either from a group in the index (loadIconGroup) or from the drawing code
// (systemIcon), and both paths end in createIcon, which files them in gIcons. System icons are
// listed in gSystemIcons as well, and DestroyIcon and CeDiagIconCount rely on that double entry.
std::map<uintptr_t, Icon> gIcons;
std::map<uintptr_t, HICON> gSystemIcons;  // by IDI_ number; shared, never destroyed
uintptr_t gNextIcon = 0x20000;

// An HRSRC is a bare pointer supplied by the program, so it must be shown to lie within this
// module's entry array before anything reads through it. An entry of another module fails the
// test.
bool ownsEntry(const ce::ResourceIndex* idx, const ce::ResourceEntry* e) {
    if (!idx || !e) return false;
    const auto& v = idx->entries();
    return !v.empty() && e >= v.data() && e < v.data() + v.size();
}

// The system icons: simple round or triangular signs drawn at 32x32.
ce::IconImage drawSystemIcon(uintptr_t id) {
    ce::IconImage img;
    img.width = img.height = 32;
    // All zero means transparent; put() makes a pixel opaque, so only what is drawn shows.
    img.rgba.assign(32 * 32 * 4, 0);
    auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        if (x < 0 || y < 0 || x >= 32 || y >= 32) return;
        uint8_t* p = &img.rgba[size_t(y * 32 + x) * 4];
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = 255;
    };
    bool triangle = id == 32515;
    uint8_t r = 0, g = 0, b = 200;
    if (id == 32513) {
        r = 210;
        g = 0;
        b = 0;
    }
    if (triangle) {
        r = 250;
        g = 210;
        b = 0;
    }
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The triangle widens by one pixel on each side every two rows: row 2 holds only x =
            // 16, row 30 holds x = 2 to 30. The disc is centred between pixels at 15.5, so it is
            // symmetric: rows 0 and 31 stay empty and row 1 covers x = 12 to 19.
            bool in;
            if (triangle)
                in = y >= 2 && y <= 30 && std::abs(x - 16) * 2 <= (y - 2) + 1;
            else
                in = (x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5) <= 15.0 * 15.0;
            if (in) put(x, y, r, g, b);
        }
    uint8_t fr = triangle ? 0 : 255, fg = fr, fb = fr;
    if (id == 32513) {  // a cross
        for (int i = 9; i <= 22; ++i)
            for (int d = -1; d <= 1; ++d) {
                // Both strokes are three pixels wide, the second mirrored about the centre: row 9
                // gets x = 8 to 10 and x = 21 to 23.
                put(i + d, i, fr, fg, fb);
                put(31 - i + d, i, fr, fg, fb);
            }
    } else if (id == 32515) {  // an exclamation mark
        for (int y = 10; y <= 22; ++y)
            for (int x = 15; x <= 16; ++x) put(x, y, fr, fg, fb);
        for (int y = 25; y <= 27; ++y)
            for (int x = 15; x <= 16; ++x) put(x, y, fr, fg, fb);
    } else if (id == 32516) {  // "i"
        for (int y = 8; y <= 10; ++y)
            for (int x = 14; x <= 17; ++x) put(x, y, fr, fg, fb);
        for (int y = 13; y <= 24; ++y)
            for (int x = 14; x <= 17; ++x) put(x, y, fr, fg, fb);
    } else if (id == 32514) {  // "?"
        for (int x = 12; x <= 19; ++x) {
            put(x, 7, fr, fg, fb);
            put(x, 8, fr, fg, fb);
        }
        for (int y = 8; y <= 14; ++y) {
            put(19, y, fr, fg, fb);
            put(20, y, fr, fg, fb);
        }
        for (int x = 15; x <= 20; ++x) put(x, 15, fr, fg, fb);
        for (int y = 15; y <= 19; ++y) {
            put(15, y, fr, fg, fb);
            put(16, y, fr, fg, fb);
        }
        for (int y = 22; y <= 24; ++y) {
            put(15, y, fr, fg, fb);
            put(16, y, fr, fg, fb);
        }
    } else {  // an application window
        // Rows 6 to 9 form a dark blue title bar and the rest is white; the blue disc stays
        // visible around the window.
        for (int y = 6; y <= 25; ++y)
            for (int x = 4; x <= 27; ++x) put(x, y, y < 10 ? 0 : 255, y < 10 ? 0 : 255, y < 10 ? 128 : 255);
    }
    return img;
}

HICON loadIconGroup(HINSTANCE hInst, LPCWSTR name, int cx, int cy) {
    const ce::ResourceIndex* idx = resourcesOf(hInst);
    if (!idx) {
        setError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ce::ResId group = ce::resIdFromPointer(reinterpret_cast<const char16_t*>(name));
    // Checked separately so that a missing group and a group without a decodable image report
    // different errors.
    if (!idx->find(ce::ResId::fromInt(ce::kRtGroupIcon), group)) {
        setError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    Icon icon;
    std::vector<const ce::ResourceEntry*> seen;
    // The requested size goes first, then the two usual ones, so an icon holds at most three
    // images. When one entry answers several sizes it is kept once.
    for (auto [w, h] : {std::pair{cx, cy}, std::pair{16, 16}, std::pair{32, 32}}) {
        const ce::ResourceEntry* e = idx->findIcon(group, w, h);
        if (!e || std::find(seen.begin(), seen.end(), e) != seen.end()) continue;
        ce::IconImage img;
        if (!ce::decodeIconImage(e->data, e->size, img)) continue;
        seen.push_back(e);
        icon.images.push_back(std::move(img));
    }
    if (icon.images.empty()) {
        setError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // Index 0 is the image found for cx by cy or, if that one could not be decoded, the next that
    // could.
    icon.preferred = 0;
    return createIcon(std::move(icon));
}

}  // namespace

// Handle numbers only go up (0x20000, 0x20004, ...), so a destroyed icon's handle does not come to
// mean a newer icon.
HICON createIcon(Icon icon) {
    uintptr_t h = gNextIcon;
    gNextIcon += 4;
    gIcons[h] = std::move(icon);
    return reinterpret_cast<HICON>(h);
}

// The pointer stays good while other icons are added or removed, but not after this one is
// destroyed.
Icon* iconOf(HICON h) {
    auto it = gIcons.find(reinterpret_cast<uintptr_t>(h));
    return it == gIcons.end() ? nullptr : &it->second;
}

// Only an exact square match counts; otherwise the preferred image is used, unscaled. The cast
// turns a negative index into a huge one, which falls back to 0 like any other out of range.
const ce::IconImage* iconImageForSize(const Icon& icon, int size) {
    for (auto& img : icon.images)
        if (img.width == size && img.height == size) return &img;
    if (icon.images.empty()) return nullptr;
    return &icon.images[size_t(icon.preferred) < icon.images.size() ? size_t(icon.preferred) : 0];
}

// Each id is drawn on first use and its handle kept, so repeated loads share one icon. Ids outside
// 32512 to 32516 get the icon of 32512.
HICON systemIcon(uintptr_t id) {
    if (id < 32512 || id > 32516) id = 32512;
    auto it = gSystemIcons.find(id);
    if (it != gSystemIcons.end()) return it->second;
    Icon icon;
    icon.images.push_back(drawSystemIcon(id));
    HICON h = createIcon(std::move(icon));
    gSystemIcons[id] = h;
    return h;
}

}  // namespace rt

using namespace rt;

extern "C" {

HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
    const ce::ResourceIndex* idx = resourcesOf(hModule);
    if (!idx || !lpName || !lpType) {
        setError(idx ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ce::ResId type = ce::resIdFromPointer(reinterpret_cast<const char16_t*>(lpType));
    const ce::ResourceEntry* e = idx->find(type, ce::resIdFromPointer(reinterpret_cast<const char16_t*>(lpName)));
    if (!e) {
        // Tells a type the module lacks from a name missing within a type it has.
        setError(idx->hasType(type) ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HRSRC>(const_cast<ce::ResourceEntry*>(e));
}

// The handle returned is the address of the resource's bytes themselves, which is why LockResource
// can hand it straight back.
HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo) {
    auto e = reinterpret_cast<const ce::ResourceEntry*>(hResInfo);
    if (!ownsEntry(resourcesOf(hModule), e)) {
        setError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return const_cast<uint8_t*>(e->data);
}

LPVOID WINAPI LockResource(HGLOBAL hResData) { return hResData; }

DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo) {
    auto e = reinterpret_cast<const ce::ResourceEntry*>(hResInfo);
    return ownsEntry(resourcesOf(hModule), e) ? e->size : 0;
}

int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
    const ce::ResourceIndex* idx = resourcesOf(hInstance);
    std::u16string s;
    if (!idx || !lpBuffer || cchBufferMax <= 0 || !idx->loadString(uID, s)) {
        if (lpBuffer && cchBufferMax > 0) lpBuffer[0] = 0;
        setError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // One character is reserved for the terminator: "Hello" into a buffer of 4 gives "Hel" and
    // returns 3.
    size_t n = std::min(s.size(), size_t(cchBufferMax - 1));
    std::memcpy(lpBuffer, s.data(), n * 2);
    lpBuffer[n] = 0;
    return static_cast<int>(n);
}

HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
    if (!hInstance) {
        // System icons are known by number only; a string name fails here without setting an
        // error.
        if (!IS_INTRESOURCE(lpIconName)) return nullptr;
        return systemIcon(reinterpret_cast<uintptr_t>(lpIconName));
    }
    return loadIconGroup(hInstance, lpIconName, 32, 32);
}

HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT) {
    if (type != IMAGE_ICON) {
        setError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    if (cx <= 0) cx = 32;
    // Must follow the default for cx, which it copies: 16 by 0 becomes 16 by 16, and 0 by 0
    // becomes 32 by 32.
    if (cy <= 0) cy = cx;
    if (!hInst) return LoadIconW(nullptr, name);
    return loadIconGroup(hInst, name, cx, cy);
}

HCURSOR WINAPI LoadCursorW(HINSTANCE, LPCWSTR) { return nullptr; }

BOOL WINAPI DestroyIcon(HICON hIcon) {
    uintptr_t h = reinterpret_cast<uintptr_t>(hIcon);
    // Has to come before the erase: removing a shared icon would leave its dead handle in
    // gSystemIcons for later loads.
    for (auto& [id, sys] : gSystemIcons)
        if (sys == hIcon) return TRUE;  // shared icons stay
    if (!gIcons.erase(h)) {
        setError(ERROR_INVALID_ICON_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// Only fIcon is filled in; the hot spot and both bitmaps stay zero, so the caller receives no
// bitmaps to delete.
BOOL WINAPI GetIconInfo(HICON hIcon, PICONINFO info) {
    if (!iconOf(hIcon) || !info) {
        setError(ERROR_INVALID_ICON_HANDLE);
        return FALSE;
    }
    *info = ICONINFO{};
    info->fIcon = TRUE;
    return TRUE;
}

// For test programs: how many icons this process holds.
__attribute__((visibility("default"))) int CeDiagIconCount(void) {
    // System icons sit in both maps, so the difference is the icons made otherwise: three loaded
    // and two system icons give 5 - 2 = 3.
    return static_cast<int>(gIcons.size() - gSystemIcons.size());
}

}  // extern "C"
