// interim_surfaces.cpp: INTERIM, replaced by the shared surfaces. A window's
// pixels in this process's own memory, not shown anywhere.
#include <map>
#include <vector>
#include "gdi_private.h"
#include "runtime.h"

namespace rt {
namespace {
std::map<HWND, std::vector<uint32_t>> gInterimPixels;
}

bool windowPixels(HWND h, WindowPixels& out) {
    RECT rc{};
    if (!GetClientRect(h, &rc)) return false;
    auto& buf = gInterimPixels[h];
    int w = rc.right - rc.left, ht = rc.bottom - rc.top;
    buf.resize(static_cast<size_t>(w > 0 ? w : 0) * static_cast<size_t>(ht > 0 ? ht : 0), 0xFFFFFFu);
    out = WindowPixels{buf.data(), w, ht, static_cast<size_t>(w) * 4};
    return true;
}

void windowPixelsChanged(HWND, const gdi::Region&) {}

void dropWindowPixels(HWND h) { gInterimPixels.erase(h); }

}  // namespace rt
