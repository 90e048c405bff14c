// surfaces.h: the pixels of the programs' windows. A program draws into
// shared memory of its own (a sealed memfd per window, passed over its
// socket); the device maps it read-only and is told which rectangles
// changed, never sent the pixels. The bytes count against the program's
// surface budget and the device's; they are freed when the window, the
// program or its connection goes. The page and `cectl shot` read them here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>
#include "device/rect.h"
#include "protocol/protocol.h"

namespace dev {

class WindowTree;

// A window's surface is at most kSurfaceSideFactor times the screen's side
// each way; a program's surfaces take at most kSurfaceScreensPerProcess
// screens' worth of pixels, all programs' together kSurfaceScreensTotal.
constexpr int kSurfaceSideFactor = 2;
constexpr uint64_t kSurfaceScreensPerProcess = 8, kSurfaceScreensTotal = 32;

// The pixels of a window that changed since a reader last saw them, as
// 0x00RRGGBB words row by row per rectangle, or the whole surface.
struct SurfaceUpdate {
    uint64_t serial = 0;  // which surface of the window (a new one when resized)
    uint64_t drawn = 0;   // how many reports it has had
    int width = 0, height = 0;
    bool whole = false;  // the rectangles are the whole surface
    std::vector<Rect> rects;
    std::vector<uint32_t> pixels;  // the rectangles' pixels, one after another
};

// A surface as the screen describes it.
struct SurfaceInfo {
    int width = 0, height = 0;
    uint64_t serial = 0, drawn = 0;
};

// What a reader has seen of one window's surface.
struct SurfaceMark {
    uint64_t serial = 0, drawn = 0;
};

class Surfaces {
public:
    struct Hooks {
        // The pixels of a window on the screen changed: the page looks again.
        std::function<void()> changed;
    };
    Surfaces(WindowTree& tree, Hooks hooks) : tree_(tree), hooks_(std::move(hooks)) {}
    Surfaces(const Surfaces&) = delete;
    Surfaces& operator=(const Surfaces&) = delete;
    ~Surfaces();
    // The screen the limits follow.
    void configure(int screenWidth, int screenHeight);

    // Takes the program's memfd (always closed here) as the window's surface
    // in place of the one before: 0, or a Win32 error with `why` saying what
    // was refused (the window not the caller's, a descriptor that is not a
    // sealed memfd of the size, a size out of bounds, the budget).
    uint32_t attach(uint32_t pid, uint32_t hwnd, int fd, const proto::SurfaceReq& r, std::string& why);
    // The program drew these rectangles of its window: false with `why` when
    // the window has no surface of the caller's.
    bool drawn(uint32_t pid, uint32_t hwnd, const std::vector<proto::Rect>& rects, std::string& why);
    void windowsGone(const std::unordered_set<uint32_t>& going);
    void forgetProcess(uint32_t pid);

    uint64_t bytesOf(uint32_t pid) const;
    uint64_t totalBytes() const { return total_; }
    uint64_t perProcessLimit() const { return perProcess_; }
    bool has(uint32_t hwnd) const { return surfaces_.count(hwnd) > 0; }
    // Every window's surface, for the screen's description.
    std::map<uint32_t, SurfaceInfo> infos() const;
    // What changed since `seen` (the whole surface for a reader that has not
    // seen this one, or is too far behind); false when the window has no
    // surface. An update with no rectangles: nothing changed.
    bool since(uint32_t hwnd, const SurfaceMark& seen, SurfaceUpdate& out) const;

    // For a reader that has seen `marks` (kept up to date here): what changed
    // in the surfaces of the windows on the screen now, each window's at
    // once; a surface not yet drawn in has nothing to show. Marks of
    // surfaces that are gone are forgotten.
    std::vector<std::pair<uint32_t, SurfaceUpdate>> shownUpdates(std::map<uint32_t, SurfaceMark>& marks) const;

    // Reports kept per surface for readers that are behind.
    static constexpr size_t kKeptReports = 32;

private:
    struct Surface {
        uint32_t pid = 0;
        int width = 0, height = 0;
        size_t stride = 0, bytes = 0;
        const uint8_t* map = nullptr;
        uint64_t serial = 0, drawn = 0;
        std::deque<std::vector<Rect>> reports;  // the last kKeptReports, oldest first
    };
    void release(std::map<uint32_t, Surface>::iterator it);

    WindowTree& tree_;
    Hooks hooks_;
    std::map<uint32_t, Surface> surfaces_;
    std::map<uint32_t, uint64_t> bytesOf_;  // per program
    uint64_t total_ = 0;
    uint64_t perProcess_ = 0, totalLimit_ = 0;
    int maxWidth_ = 0, maxHeight_ = 0;
    uint64_t nextSerial_ = 1;
};

}  // namespace dev
