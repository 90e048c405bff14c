// surfaces.cpp: see surfaces.h.
#include "device/surfaces.h"
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <winerror.h>
#include <algorithm>
#include "device/wintree.h"

namespace dev {

// Keeps one read-only mapping of shared pixels per window and tells readers which parts changed.
// attach checks and maps a program's memfd, drawn records the rectangles reported for it, and
// since or shownUpdates copies out the pixels a reader has not seen, judged by its mark of serial
// and report count. Byte totals per program and overall move together with the mappings, so a
// surface that goes before destruction must go through release.
Surfaces::~Surfaces() {
    for (auto& [h, s] : surfaces_) ::munmap(const_cast<uint8_t*>(s.map), s.bytes);
}

// For a 240 x 320 screen, sides may reach 480 x 640. One screen is 307200 bytes, so a program may
// hold 2457600 and all programs together 9830400. Until this has run the limits are zero and
// attach refuses every size.
void Surfaces::configure(int screenWidth, int screenHeight) {
    maxWidth_ = screenWidth * kSurfaceSideFactor;
    maxHeight_ = screenHeight * kSurfaceSideFactor;
    uint64_t screen = uint64_t(screenWidth) * uint64_t(screenHeight) * 4;
    perProcess_ = screen * kSurfaceScreensPerProcess;
    totalLimit_ = screen * kSurfaceScreensTotal;
}

uint32_t Surfaces::attach(uint32_t pid, uint32_t hwnd, int fd, const proto::SurfaceReq& r, std::string& why) {
    // Closes the descriptor on every return, success included; the mapping stays valid without it.
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0) ::close(fd);
        }
    } closer{fd};
    Window* w = tree_.window(hwnd);
    if (!w || w->pid != pid) {
        why = "window " + std::to_string(hwnd) + " is not the caller's";
        return ERROR_INVALID_WINDOW_HANDLE;
    }
    if (r.width == 0 || r.height == 0 || r.width > uint32_t(maxWidth_) || r.height > uint32_t(maxHeight_)) {
        why = std::to_string(r.width) + " x " + std::to_string(r.height) + " pixels is outside 1 x 1 to " +
              std::to_string(maxWidth_) + " x " + std::to_string(maxHeight_);
        return ERROR_INVALID_PARAMETER;
    }
    // Rows must start on a whole pixel and carry at most 64 bytes of padding: 100 pixels allow 400
    // to 464 bytes, in steps of 4.
    if (r.stride < r.width * 4 || r.stride % 4 != 0 || r.stride > r.width * 4 + 64) {
        why = "a row of " + std::to_string(r.stride) + " bytes for " + std::to_string(r.width) + " pixels";
        return ERROR_INVALID_PARAMETER;
    }
    if (fd < 0) {
        why = "no descriptor came with the request";
        return ERROR_INVALID_PARAMETER;
    }
    // Only a memfd sealed against shrinking: the program cannot take the
    // pages from under the device's mapping afterwards.
    int seals = ::fcntl(fd, F_GET_SEALS);
    struct stat st{};
    uint64_t bytes = uint64_t(r.stride) * r.height;
    if (seals < 0 || !(seals & F_SEAL_SHRINK) || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "the descriptor is not a memfd sealed against shrinking";
        return ERROR_INVALID_PARAMETER;
    }
    if (uint64_t(st.st_size) < bytes) {
        why = "the memfd holds " + std::to_string(st.st_size) + " bytes, fewer than the " + std::to_string(bytes) +
              " of its pixels";
        return ERROR_INVALID_PARAMETER;
    }
    auto old = surfaces_.find(hwnd);
    uint64_t replaced = old != surfaces_.end() ? old->second.bytes : 0;
    // The surface being replaced is taken off first, so a resize is judged by its outcome. A
    // program holding 2000000 bytes that swaps 600000 for 900000 is measured at 2300000.
    uint64_t mine = bytesOf(pid) - replaced + bytes, all = total_ - replaced + bytes;
    if (mine > perProcess_ || all > totalLimit_) {
        why = mine > perProcess_ ? "the program's surfaces would take " + std::to_string(mine) +
                                       " bytes, over its budget of " + std::to_string(perProcess_)
                                 : "the programs' surfaces would take " + std::to_string(all) +
                                       " bytes, over the device's budget of " + std::to_string(totalLimit_);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    // Mapped before the old surface is released, so a failure here leaves the window with the
    // surface it had.
    void* map = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        why = "the memfd cannot be mapped";
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (old != surfaces_.end()) release(old);
    Surface& s = surfaces_[hwnd];
    s.pid = pid;
    s.width = int(r.width);
    s.height = int(r.height);
    s.stride = r.stride;
    s.bytes = bytes;
    s.map = static_cast<const uint8_t*>(map);
    // Serials start at 1 and are not reused, so neither a default mark nor one from the previous
    // surface can match this one.
    s.serial = nextSerial_++;
    bytesOf_[pid] += bytes;
    total_ += bytes;
    // Nothing to show until the program reports what it drew (it may be
    // drawing into it now).
    return 0;
}

bool Surfaces::drawn(uint32_t pid, uint32_t hwnd, const std::vector<proto::Rect>& rects, std::string& why) {
    auto it = surfaces_.find(hwnd);
    if (it == surfaces_.end() || it->second.pid != pid) {
        why = "window " + std::to_string(hwnd) + " has no surface of the caller's";
        return false;
    }
    Surface& s = it->second;
    std::vector<Rect> inside;
    for (const proto::Rect& r : rects) {
        // Clipping here is what keeps the copy in since inside the mapping.
        Rect c{std::max(0, r.left), std::max(0, r.top), std::min(s.width, r.right), std::min(s.height, r.bottom)};
        if (c.right > c.left && c.bottom > c.top) inside.push_back(c);
    }
    if (inside.empty()) return true;
    // The count and the list grow together, so the list holds the latest min(drawn, kKeptReports)
    // reports; since relies on this to find its starting point.
    ++s.drawn;
    s.reports.push_back(std::move(inside));
    if (s.reports.size() > kKeptReports) s.reports.pop_front();
    Window* w = tree_.window(hwnd);
    // A hidden window's report is still recorded, and shownUpdates delivers it once the window is
    // visible.
    if (w && tree_.isVisibleOnScreen(*w)) hooks_.changed();
    return true;
}

// Erases the entry, so the iterator and any reference to the surface are dead afterwards.
void Surfaces::release(std::map<uint32_t, Surface>::iterator it) {
    Surface& s = it->second;
    ::munmap(const_cast<uint8_t*>(s.map), s.bytes);
    total_ -= s.bytes;
    auto b = bytesOf_.find(s.pid);
    if (b != bytesOf_.end() && (b->second -= s.bytes) == 0) bytesOf_.erase(b);
    surfaces_.erase(it);
}

void Surfaces::windowsGone(const std::unordered_set<uint32_t>& going) {
    for (uint32_t h : going)
        if (auto it = surfaces_.find(h); it != surfaces_.end()) release(it);
}

void Surfaces::forgetProcess(uint32_t pid) {
    for (auto it = surfaces_.begin(); it != surfaces_.end();) {
        // Taken before release, which invalidates only the erased iterator.
        auto next = std::next(it);
        if (it->second.pid == pid) release(it);
        it = next;
    }
}

uint64_t Surfaces::bytesOf(uint32_t pid) const {
    auto it = bytesOf_.find(pid);
    return it == bytesOf_.end() ? 0 : it->second;
}

std::vector<std::pair<uint32_t, SurfaceUpdate>> Surfaces::shownUpdates(std::map<uint32_t, SurfaceMark>& marks) const {
    std::erase_if(marks, [&](const auto& m) { return !surfaces_.count(m.first); });
    std::vector<std::pair<uint32_t, SurfaceUpdate>> out;
    for (auto& [h, s] : surfaces_) {
        // A new surface gets a zero mark here, and hidden windows keep their old mark, so their
        // changes wait.
        SurfaceMark& seen = marks[h];
        if (s.drawn == 0 || (seen.serial == s.serial && seen.drawn == s.drawn)) continue;
        Window* w = tree_.window(h);
        if (!w || !tree_.isVisibleOnScreen(*w)) continue;
        SurfaceUpdate u;
        since(h, seen, u);
        seen = SurfaceMark{u.serial, u.drawn};
        out.emplace_back(h, std::move(u));
    }
    return out;
}

std::map<uint32_t, SurfaceInfo> Surfaces::infos() const {
    std::map<uint32_t, SurfaceInfo> out;
    for (auto& [h, s] : surfaces_) out[h] = SurfaceInfo{s.width, s.height, s.serial, s.drawn};
    return out;
}

bool Surfaces::since(uint32_t hwnd, const SurfaceMark& seen, SurfaceUpdate& out) const {
    auto it = surfaces_.find(hwnd);
    if (it == surfaces_.end()) return false;
    const Surface& s = it->second;
    out = SurfaceUpdate{s.serial, s.drawn, s.width, s.height, false, {}, {}};
    if (seen.serial == s.serial && seen.drawn == s.drawn) return true;
    // The reports after the reader's, when all of them are still kept.
    uint64_t behind = seen.drawn < s.drawn ? s.drawn - seen.drawn : ~uint64_t(0);
    // With 40 reports drawn and 32 kept, a reader at 35 is 5 behind and starts at index 27, which
    // is report 36. A reader at 8 still gets rectangles; one at 7 is 33 behind and gets the whole
    // surface.
    if (seen.serial == s.serial && behind <= s.reports.size()) {
        for (size_t i = s.reports.size() - behind; i < s.reports.size(); ++i)
            for (const Rect& r : s.reports[i]) out.rects.push_back(r);
    } else {
        out.whole = true;
        out.rects.push_back(Rect{0, 0, s.width, s.height});
    }
    size_t n = 0;
    for (const Rect& r : out.rects) n += size_t(r.width()) * size_t(r.height());
    // On a 100 x 100 surface, two reports of 60 x 100 add up to 12000 pixels, more than the 10000
    // of the whole.
    if (!out.whole && n >= size_t(s.width) * size_t(s.height)) {
        // Reports that overlap as much as the surface holds: the whole is less.
        out.whole = true;
        out.rects.assign(1, Rect{0, 0, s.width, s.height});
        n = size_t(s.width) * size_t(s.height);
    }
    out.pixels.resize(n);
    uint32_t* to = out.pixels.data();
    for (const Rect& r : out.rects)
        for (int y = r.top; y < r.bottom; ++y) {
            // Source rows are `stride` bytes apart, while the output is packed without padding.
            std::memcpy(to, s.map + size_t(y) * s.stride + size_t(r.left) * 4, size_t(r.width()) * 4);
            to += r.width();
        }
    return true;
}

}  // namespace dev
