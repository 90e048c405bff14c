// timers.h: the device's clock (the tick count programs see) and its timer
// queue. The clock runs from boot; a test may hold it still, set it or move
// it on (the automation interface's tick controls), and timers keep their
// remaining time when it is set.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include "device/answers.h"
#include <optional>
#include <vector>

namespace dev {

// The tick count a test may set stays within 0..kMaxTicks (2^53 ms, some
// 285,000 years): far beyond any uptime, exact in the page's JavaScript, and
// with room for timers' due times without overflow.
constexpr int64_t kMaxTicks = int64_t(1) << 53;

// Timers the device keeps at most, and each program at most.
constexpr size_t kMaxTimers = 10000, kMaxTimersPerProcess = 1000;

struct Timer {
    uint32_t pid = 0, hwnd = 0;
    uint64_t id = 0;
    uint32_t elapse = 0;
    int64_t due = 0;
};

class TimerQueue {
public:
    // What the queue tells the device around it.
    struct Hooks {
        // A tick control below has moved, held or freed the clock (timers may have come due).
        std::function<void()> moved;
    };
    explicit TimerQueue(Hooks hooks = {}) : hooks_(std::move(hooks)) {}
    // Starts the clock at 0.
    void boot();
    int64_t now() const;
    bool held() const { return heldAt_.has_value(); }

    // The tick controls: the count now.
    Ticks ticks() const;
    // Both answer the new count, or a refusal when it would leave
    // 0..kMaxTicks. Set moves the timers with the clock; advance brings them due.
    Answer<Ticks> setTicks(int64_t value);
    Answer<Ticks> advanceTicks(int64_t delta);
    // Holds the clock still (only set and advance move it) or lets it run on
    // from where it stands.
    void holdTicks(bool hold);

    // SetTimer: a timer of (pid, hwnd, id) starts again or is added; an
    // error when the device or the program has too many.
    uint32_t set(uint32_t pid, uint32_t hwnd, uint64_t id, uint32_t elapse);
    // KillTimer: false when the program has no such timer.
    bool kill(uint32_t pid, uint32_t hwnd, uint64_t id);
    void forgetProcess(uint32_t pid);
    void forgetWindows(const std::function<bool(uint32_t hwnd)>& gone);
    const std::vector<Timer>& all() const { return timers_; }

    // Hands each due timer to `fire` and schedules its next time; a timer
    // that `fire` declines (false) stays due.
    void fireDue(const std::function<bool(const Timer&)>& fire);
    // How long the loop may sleep before a timer is due, at most `cap` ms
    // (a held clock brings no timer due); the timers of a program that is
    // `waiting` do not count.
    int msUntilNext(int cap, const std::function<bool(uint32_t pid)>& waiting) const;

private:
    std::vector<Timer> timers_;
    int64_t bootMs_ = 0, tickOffset_ = 0;
    std::optional<int64_t> heldAt_;  // the steady clock's reading when the ticks were held
    Hooks hooks_;
};

}  // namespace dev
