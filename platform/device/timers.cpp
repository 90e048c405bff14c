// timers.cpp: the clock and the timer queue.
#include "device/timers.h"
#include <algorithm>
#include <chrono>
#include <string>
#include <winerror.h>

namespace dev {
namespace {

int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void TimerQueue::boot() { bootMs_ = steadyMs(); }

int64_t TimerQueue::now() const { return (heldAt_ ? *heldAt_ : steadyMs()) - bootMs_ + tickOffset_; }

Ticks TimerQueue::ticks() const { return {static_cast<uint32_t>(now()), now(), held()}; }

void TimerQueue::holdTicks(bool on) {
    if (on && !heldAt_) {
        heldAt_ = steadyMs();
    } else if (!on && heldAt_) {
        // Run on from the held value: the time spent held does not count.
        tickOffset_ -= steadyMs() - *heldAt_;
        heldAt_.reset();
    }
    hooks_.moved();
}

namespace {
std::string tickRange() { return "0 to " + std::to_string(kMaxTicks); }
}  // namespace

Answer<Ticks> TimerQueue::setTicks(int64_t value) {
    if (value < 0 || value > kMaxTicks) return refused("the tick count must be from " + tickRange());
    int64_t delta = value - now();
    tickOffset_ += delta;
    for (auto& t : timers_) t.due += delta;  // timers keep their remaining time
    hooks_.moved();
    return ticks();
}

Answer<Ticks> TimerQueue::advanceTicks(int64_t delta) {
    int64_t at = now();
    if (delta < -at || delta > kMaxTicks - at)
        return refused("advancing by " + std::to_string(delta) + " would take the tick count out of " + tickRange());
    tickOffset_ += delta;
    hooks_.moved();
    return ticks();
}

uint32_t TimerQueue::set(uint32_t pid, uint32_t hwnd, uint64_t id, uint32_t elapse) {
    elapse = std::max<uint32_t>(elapse, 10);
    size_t mine = 0;
    for (auto& t : timers_) {
        if (t.pid != pid) continue;
        ++mine;
        if (t.hwnd == hwnd && t.id == id) {
            t.elapse = elapse;
            t.due = now() + elapse;
            return 0;
        }
    }
    if (timers_.size() >= kMaxTimers || mine >= kMaxTimersPerProcess) return ERROR_NOT_ENOUGH_MEMORY;
    timers_.push_back(Timer{pid, hwnd, id, elapse, now() + elapse});
    return 0;
}

bool TimerQueue::kill(uint32_t pid, uint32_t hwnd, uint64_t id) {
    return std::erase_if(timers_, [&](const Timer& t) { return t.pid == pid && t.hwnd == hwnd && t.id == id; }) > 0;
}

void TimerQueue::forgetProcess(uint32_t pid) {
    std::erase_if(timers_, [&](const Timer& t) { return t.pid == pid; });
}

void TimerQueue::forgetWindows(const std::function<bool(uint32_t)>& gone) {
    std::erase_if(timers_, [&](const Timer& t) { return t.hwnd && gone(t.hwnd); });
}

void TimerQueue::fireDue(const std::function<bool(const Timer&)>& fire) {
    int64_t at = now();
    for (auto& t : timers_) {
        if (t.due > at || !fire(t)) continue;
        t.due += t.elapse;
        if (t.due <= at) t.due = at + t.elapse;
    }
}

int TimerQueue::msUntilNext(int cap, const std::function<bool(uint32_t)>& waiting) const {
    if (timers_.empty() || heldAt_) return cap;
    int64_t at = now();
    int64_t best = at + cap;
    for (auto& t : timers_)
        if (t.due < best && !waiting(t.pid)) best = t.due;
    int64_t wait = best - at;
    if (wait < 0) return 0;
    return static_cast<int>(std::min<int64_t>(wait, 3600000));
}

}  // namespace dev
