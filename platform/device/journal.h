// journal.h: the device's journal: windows created and destroyed, icons
// added, changed and removed, programs started and ended, in order. It keeps
// the latest events; each has a number, so a reader asks for what came after
// the last one it saw.
#pragma once
#include <cstdint>
#include <deque>
#include <nlohmann/json.hpp>

namespace dev {

class Journal {
public:
    using json = nlohmann::json;
    static constexpr size_t kKept = 2000;

    // Adds an event; answers it, for the caller to add details to.
    json& record(const char* event, uint32_t hwnd, uint32_t pid, int64_t ticks) {
        events_.push_back({{"seq", ++seq_}, {"event", event}, {"hwnd", hwnd}, {"pid", pid}, {"ticks", ticks}});
        if (events_.size() > kKept) events_.pop_front();
        return events_.back();
    }
    // The events numbered after `seq`, and the last number given.
    json since(uint64_t seq) const {
        json list = json::array();
        for (auto& e : events_)
            if (e["seq"].get<uint64_t>() > seq) list.push_back(e);
        return {{"events", list}, {"last", seq_}};
    }

private:
    std::deque<json> events_;
    uint64_t seq_ = 0;
};

}  // namespace dev
