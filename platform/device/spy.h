// spy.h: message spies. A spy is a listener's subscription to the messages
// one program window (and, when asked, its descendants) receives: the
// window's program reports them (SpyReport) only while some spy watches
// one of its windows, and the device tells it which (EvSpy) whenever that
// set changes. Each spy keeps the latest kRing records in a ring, counting
// those it lost; the device keeps at most kMaxSpies, so what programs make
// it keep is bounded however fast they report. A spy has a lease, counted
// from the end of its latest read's wait: one that nobody reads for that
// long is dropped, and its program told to stop. A spy whose window goes
// ends ("ended") and is kept a short grace (kEndedGraceMs), or until
// stopped, so that its reader learns of it and reads its last records.
// A new spy always starts: when kMaxSpies are kept, it takes the place of
// an ended spy whose reader has been told so, else of the spy read least
// recently, which ends, and whose reader is told it has ended. Every client
// shares the one token on loopback, so no cap per client could tell the
// page from another; taking the place read least recently leaves the
// spies being followed alone. Reports are checked record by record: a
// window that is not the reporter's, or that nobody spies on, keeps nothing.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>
#include "device/answers.h"
#include "device/wintree.h"
#include "protocol/protocol.h"

namespace dev {

class Spies {
public:
    static constexpr size_t kRing = 1000, kMaxSpies = 32;
    // Sent messages whose results a spy awaits at once (nested modal loops).
    static constexpr size_t kMaxAwaited = 64;
    static constexpr int kDefaultLeaseMs = 30000, kMinLeaseMs = 200, kMaxLeaseMs = 600000;
    // How long a spy that has ended is kept for its reader.
    static constexpr int kEndedGraceMs = 5000;

    struct Hooks {
        // Tells a program which of its windows are spied on now.
        std::function<void(uint32_t pid, const proto::SpyWatchEv&)> tell;
        // Wakes the interface's waiting readers (their flags are set first).
        std::function<void()> wake;
    };
    Spies(WindowTree& tree, Hooks hooks) : tree_(tree), hooks_(std::move(hooks)) {}

    // A spy on a program's window, or a refusal.
    Answer<SpyStarted> start(uint32_t hwnd, bool children, int leaseMs);
    using Clock = std::chrono::steady_clock;
    // The spy's records numbered after `since`, for a reader who waits until
    // `until` (its lease renewed from then). When there are none and it has not ended, `waiter`
    // (if any) is set once there are, or once the spy ends or is stopped.
    Answer<SpyRecords> read(uint64_t id, uint64_t since, Clock::time_point until,
                            const std::shared_ptr<std::atomic<bool>>& waiter);
    Answer<Done> stop(uint64_t id);

    // What a program reported.
    void report(uint32_t pid, const proto::SpyReportReq& r);
    // Spies on these windows end.
    void windowsGone(const std::unordered_set<uint32_t>& going);
    void forgetProcess(uint32_t pid);
    // Drops the spies whose lease has passed; how long until the next one
    // passes, at most `cap` ms.
    void expire();
    int msUntilExpiry(int cap) const;

    // Records received from every program since the device started.
    uint64_t received() const { return received_; }

private:
    struct Entry {
        uint64_t seq = 0;
        uint64_t of = 0;  // a late result: the seq of the record it completes
        uint32_t hwnd = 0, msg = 0;
        uint64_t wParam = 0;
        int64_t lParam = 0;
        int64_t result = 0;
        uint32_t code = 0;
        uint8_t via = 0;
        uint8_t family = 0;  // CeMessageFamily of the window's class
        bool hasCode = false, hasResult = false;
        std::optional<std::string> text;  // WM_SETTEXT's, as UTF-8
        bool cut = false;                 // text is its first kSpyTextUnits units only
        std::optional<uint64_t> idFrom;   // WM_NOTIFY's sender id
        int32_t item = -1;                // a list view's notification: its item
        std::string detail;               // what the parameters say, decoded
    };
    struct Awaited {
        uint64_t seq;
        uint32_t hwnd, msg;
        uint8_t family;
    };
    struct Seen {
        std::string name;
        uint8_t family;  // CeMessageFamily
    };
    struct Spy {
        uint64_t id = 0;
        uint32_t hwnd = 0, pid = 0;
        bool children = false, ended = false;
        bool toldEnded = false;  // a reader has been answered that it ended
        std::chrono::milliseconds lease{kDefaultLeaseMs};
        Clock::time_point deadline;
        Clock::time_point readUntil;  // the end of its latest read's wait (its start, before any)
        std::deque<Entry> ring;  // seqs without a gap
        uint64_t last = 0;
        uint64_t lost = 0;       // records that left the ring before a reader was given them
        uint64_t handedOut = 0;  // the last seq a reader was given
        // The class of each window it has recorded, with its message family
        // (they outlive the windows in the ring): at most a program's windows.
        std::map<uint32_t, Seen> classes;
        std::map<uint32_t, Awaited> awaited;  // by the program's serial
        std::vector<std::weak_ptr<std::atomic<bool>>> waiters;
    };

    // A spy that gave its place to a new one: what its reader is told.
    struct Gone {
        uint64_t id, last, lost;
        uint32_t hwnd;
    };

    // Makes room for one more spy (see above).
    void makeRoom();
    bool watches(const Spy& s, uint32_t hwnd);
    // A record, kept by every spy that watches its window; a late result,
    // filled in (and noted) where its record is awaited.
    void take(uint32_t pid, const proto::SpyRecord& rec, std::vector<Spy*>& fed);
    void complete(uint32_t pid, const proto::SpyResult& res, std::vector<Spy*>& fed);
    void add(Spy& s, const Entry& e);
    void wakeReaders(Spy& s);
    SpyLine describe(const Spy& s, const Entry& e);
    std::string detailOf(const Entry& e);
    // The window's class for the spy's records, remembered; its message family.
    uint8_t remember(Spy& s, const Window& w);
    // Makes room in the classes: keeps those of the windows still in the ring
    // or awaited.
    void forgetClasses(Spy& s);
    // Tells the program when the windows spied on have changed.
    void sync(uint32_t pid);

    WindowTree& tree_;
    Hooks hooks_;
    std::map<uint64_t, Spy> spies_;
    std::deque<Gone> gone_;  // the latest kMaxSpies
    std::map<uint32_t, std::vector<proto::SpyWatch>> told_;  // what each program was last told
    uint64_t nextId_ = 1, received_ = 0;
};

}  // namespace dev
