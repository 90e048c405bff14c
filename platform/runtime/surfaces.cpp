// surfaces.cpp: the windows' pixels, shared with the device. A window's
// surface is a sealed memfd of its client area's size, mapped here for
// drawing and handed to the device over the program's socket (SCM_RIGHTS),
// which maps it read-only: what GDI draws is there for the device at once,
// and only the changed rectangles are reported, once per window before the
// program next waits (beforeNextSend). A client area of another size gets a
// new surface (the old pixels copied where they overlap); the device frees
// the old one when it takes the new.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cerrno>
#include <map>
#include "gdi_private.h"
#include "runtime.h"

namespace rt {
namespace {

constexpr uint32_t kSurfaceReportKey = 0x53524600;  // beforeNextSend's key for the windows' reports

struct SharedSurface {
    uint32_t* bits = nullptr;
    int width = 0, height = 0;
    size_t stride = 0, bytes = 0;
    gdi::Region changed;  // not yet reported
    SharedSurface() = default;
    SharedSurface(const SharedSurface&) = delete;
    SharedSurface& operator=(const SharedSurface&) = delete;
    ~SharedSurface() {
        if (bits) ::munmap(bits, bytes);
    }
};
std::map<HWND, std::unique_ptr<SharedSurface>> gSurfaces;

// A sealed memfd of `bytes` bytes mapped for drawing, white; -1 when the
// host has no memory for it.
int makeSharedPixels(size_t bytes, uint32_t*& bits) {
    int fd = ::memfd_create("ce-surface", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    void* p = MAP_FAILED;
    // Sealed against shrinking, so that the device's mapping never loses
    // its pages under it, and against growing, so that its size stays
    // the one the device checked.
    if (::ftruncate(fd, static_cast<off_t>(bytes)) == 0 &&
        ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) == 0)
        p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        ::close(fd);
        return -1;
    }
    bits = static_cast<uint32_t*>(p);
    std::fill(bits, bits + bytes / 4, 0xFFFFFFu);
    return fd;
}

// Each window's drawn rectangles since its last report, one report each.
void reportChanged() {
    for (auto& [h, s] : gSurfaces) {
        if (s->changed.empty()) continue;
        proto::SurfaceDamageReq req;
        req.hwnd = wire(h);
        for (const gdi::Rect& r : s->changed.rects()) req.rects.push_back(proto::Rect{r.left, r.top, r.right, r.bottom});
        s->changed.clear();
        notify<proto::Op::SurfaceChanged>(req);
    }
}

void copyOverlap(const SharedSurface& from, SharedSurface& to) {
    int w = std::min(from.width, to.width), h = std::min(from.height, to.height);
    for (int y = 0; y < h; ++y)
        std::memcpy(reinterpret_cast<uint8_t*>(to.bits) + static_cast<size_t>(y) * to.stride,
                    reinterpret_cast<const uint8_t*>(from.bits) + static_cast<size_t>(y) * from.stride,
                    static_cast<size_t>(w) * 4);
}

}  // namespace

bool windowPixels(HWND h, WindowPixels& out) {
    RECT rc{};
    if (!GetClientRect(h, &rc)) return false;
    int w = std::max(0, static_cast<int>(rc.right - rc.left)), ht = std::max(0, static_cast<int>(rc.bottom - rc.top));
    auto it = gSurfaces.find(h);
    if (it != gSurfaces.end() && it->second->width == w && it->second->height == ht) {
        const SharedSurface& s = *it->second;
        out = WindowPixels{s.bits, s.width, s.height, s.stride};
        return true;
    }
    if (w == 0 || ht == 0) {
        // Nothing to draw into: no surface (a DC of it draws nothing).
        out = WindowPixels{};
        return true;
    }
    auto s = std::make_unique<SharedSurface>();
    s->width = w;
    s->height = ht;
    s->stride = static_cast<size_t>(w) * 4;
    s->bytes = s->stride * static_cast<size_t>(ht);
    int fd = makeSharedPixels(s->bytes, s->bits);
    if (fd < 0) {
        setError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    proto::SurfaceReq req{wire(h), static_cast<uint32_t>(w), static_cast<uint32_t>(ht),
                          static_cast<uint32_t>(s->stride)};
    auto rep = callPassing<proto::Op::AttachSurface>(req, fd);
    ::close(fd);
    if (!rep || rep->error != 0) {
        // Over the program's budget, most often: the window keeps what it had.
        setError(rep ? rep->error : ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    if (it != gSurfaces.end()) {
        copyOverlap(*it->second, *s);
        it->second = std::move(s);
    } else {
        it = gSurfaces.emplace(h, std::move(s)).first;
    }
    const SharedSurface& now = *it->second;
    out = WindowPixels{now.bits, now.width, now.height, now.stride};
    return true;
}

bool windowHasPixels(HWND h) { return gSurfaces.count(h) != 0; }

void windowPixelsChanged(HWND h, const gdi::Region& changed) {
    auto it = gSurfaces.find(h);
    if (it == gSurfaces.end() || changed.empty()) return;
    SharedSurface& s = *it->second;
    gdi::Region inside = changed;
    inside.intersect(gdi::Rect{0, 0, s.width, s.height});
    if (inside.empty()) return;
    s.changed.unite(inside);
    beforeNextSend(kSurfaceReportKey, reportChanged);
}

void dropWindowPixels(HWND h) {
    // The device frees its side with the window.
    gSurfaces.erase(h);
}

}  // namespace rt
