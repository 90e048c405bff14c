// journal.h: the device's journal: windows created and destroyed, icons
// added, changed and removed, programs started, ended and dropped, in order.
// It keeps the latest events; each has a number, so a reader asks for what
// came after the last one it saw.
#pragma once
#include <cstdint>
#include <deque>
#include "device/answers.h"

namespace dev {

class Journal {
public:
    static constexpr size_t kKept = 2000;

    // Adds an event; answers it, for the caller to add details to.
    JournalEvent& record(const char* event, uint32_t hwnd, uint32_t pid, int64_t ticks) {
        JournalEvent e;
        e.seq = ++seq_;
        e.event = event;
        e.hwnd = hwnd;
        e.pid = pid;
        e.ticks = ticks;
        events_.push_back(std::move(e));
        if (events_.size() > kKept) events_.pop_front();
        return events_.back();
    }
    // The events numbered after `seq`, and the last number given.
    JournalEvents since(uint64_t seq) const {
        JournalEvents out;
        for (const JournalEvent& e : events_)
            if (e.seq > seq) out.events.push_back(e);
        out.last = seq_;
        return out;
    }

private:
    std::deque<JournalEvent> events_;
    uint64_t seq_ = 0;
};

}  // namespace dev
