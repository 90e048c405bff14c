// spy.cpp: the message spies (spy.h): their rings, leases, and what the
// programs are told to report.
#include "device/spy.h"
#include <winuser.rh>
#include <commctrl.rh>
#include <algorithm>
#include <cstdio>
#include <string>
#include <winerror.h>
#include "common/casefold.h"
#include "common/handletext.h"
#include "common/msgnames.h"
#include "common/utf.h"

namespace dev {

namespace {

// Only Posted is told apart here, so Sent and SentOther both read "sent"; describe() adds "thread"
// or "other" to separate them.
const char* viaName(uint8_t via) { return via == uint8_t(proto::SpyVia::Posted) ? "posted" : "sent"; }

}  // namespace

// Refuses a window that is unknown or the shell's own, then registers the spy and tells the
// window's program through sync(). The lease is clamped, so a request of 50 ms gets kMinLeaseMs,
// 200.
Answer<SpyStarted> Spies::start(uint32_t hwnd, bool children, int leaseMs) {
    Window* w = tree_.window(hwnd);
    if (!w) return refused("no window " + ce::handleText(hwnd), ERROR_INVALID_WINDOW_HANDLE);
    if (w->pid == kShellPid) return refused("the shell's own windows run no window procedure to spy on");
    // Room is made before the new spy enters the map, so the newcomer can't be picked as the one
    // to go.
    if (spies_.size() >= kMaxSpies) makeRoom();
    // Ids count up from 1 and are not reused, so a reader holding the id of a spy that has gone
    // can't reach a newer one.
    Spy& s = spies_[nextId_];
    s.id = nextId_++;
    s.hwnd = hwnd;
    s.pid = w->pid;
    s.children = children;
    s.lease = std::chrono::milliseconds(std::clamp(leaseMs, kMinLeaseMs, kMaxLeaseMs));
    // With no read yet, the start time stands in for one; makeRoom() compares this value, and a
    // zero time would make a new spy the first to go.
    s.readUntil = Clock::now();
    s.deadline = s.readUntil + s.lease;
    // sync() reads the spy's window, pid and children from the map, so it runs once they are set.
    sync(s.pid);
    return SpyStarted{s.id, hwnd, s.pid, s.lease.count(), received_};
}

// Picks the smallest spy by two keys: ended and told first, then the earliest readUntil. With A
// live and read until 10 s, B ended and told at 50 s, and C live at 20 s, B goes; without B, A
// goes.
void Spies::makeRoom() {
    auto first = [](const Spy& s) { return s.ended && s.toldEnded; };
    auto victim = std::min_element(spies_.begin(), spies_.end(), [&](const auto& a, const auto& b) {
        if (first(a.second) != first(b.second)) return first(a.second);
        return a.second.readUntil < b.second.readUntil;
    });
    if (victim == spies_.end()) return;
    Spy& s = victim->second;
    if (!first(s)) {
        // Its reader is told that it ended; what it had not read yet is lost.
        uint64_t unread = 0;
        // The comparison adds 1 for each record past handedOut. A ring holding 5 to 9 with
        // handedOut at 7 gives 2 unread, which join those already lost.
        for (const Entry& e : s.ring) unread += e.seq > s.handedOut;
        if (gone_.size() >= kMaxSpies) gone_.pop_front();
        gone_.push_back({s.id, s.last, s.lost + unread, s.hwnd});
        std::fprintf(stderr, "cedevice: spy %llu on window %s ended to make room for a new one (read least recently)\n",
                     static_cast<unsigned long long>(s.id), ce::handleText(s.hwnd).c_str());
    }
    // The pid is copied and the waiting flags are set while the spy still exists, as the erase
    // destroys both. sync() follows the erase so that it counts only the spies left.
    uint32_t pid = s.pid;
    wakeReaders(s);
    spies_.erase(victim);
    sync(pid);
    hooks_.wake();
}

Answer<SpyRecords> Spies::read(uint64_t id, uint64_t since, Clock::time_point until,
                               const std::shared_ptr<std::atomic<bool>>& waiter) {
    // A spy that gave its place up is answered from gone_ with no records and ended set. Its entry
    // stays there, so asking again gets the same answer until stop() or newer entries remove it.
    auto it = spies_.find(id);
    if (it == spies_.end()) {
        for (const Gone& g : gone_)
            if (g.id == id)
                return SpyRecords{g.id, g.hwnd, {}, g.last, g.lost, true, received_};
        return refused("no spy " + std::to_string(id) + " (stopped, or its lease passed)");
    }
    Spy& s = it->second;
    // The lease runs from the end of the reader's wait: a spy being read
    // outlives its reader's poll, and one abandoned after it goes a lease
    // later. An ended spy keeps its grace.
    if (!s.ended) {
        // An `until` already past counts as now. With a 30 s lease and a wait of 20 s, the
        // deadline is 50 s from now.
        s.readUntil = std::max(Clock::now(), until);
        s.deadline = s.readUntil + s.lease;
    }
    // The answer below carries the ended flag, so from here on makeRoom() may take this spy first.
    s.toldEnded |= s.ended;
    std::vector<SpyLine> records;
    if (!s.ring.empty() && since < s.last) {
        // Seqs have no gap, so a record's index is its seq less the front's. With 101 at the
        // front, since 150 starts at index 50, which is seq 151; since 40 starts at 0, the oldest
        // record still kept.
        size_t from = since < s.ring.front().seq ? 0 : size_t(since + 1 - s.ring.front().seq);
        for (size_t i = from; i < s.ring.size(); ++i) records.push_back(describe(s, s.ring[i]));
        // All up to `last` now counts as given: add() no longer counts those records as lost, and
        // complete() sends their late results as notes.
        s.handedOut = std::max(s.handedOut, s.last);
    }
    if (records.empty() && !s.ended && waiter) {
        // The flag is cleared before it is listed; clearing it afterwards could wipe out a
        // wake-up.
        waiter->store(false);
        // Readers that gave up leave expired pointers behind; dropping them here keeps repeated
        // polls from growing the list.
        std::erase_if(s.waiters, [](const auto& w) { return w.expired(); });
        // A reader woken by something else (the screen) reads again: it is
        // kept once.
        bool kept = std::any_of(s.waiters.begin(), s.waiters.end(), [&](const auto& w) { return w.lock() == waiter; });
        if (!kept) s.waiters.push_back(waiter);
    }
    return SpyRecords{s.id, s.hwnd, std::move(records), s.last, s.lost, s.ended, received_};
}

Answer<Done> Spies::stop(uint64_t id) {
    auto it = spies_.find(id);
    if (it == spies_.end()) {
        // One that gave its place up has ended already.
        auto g = std::find_if(gone_.begin(), gone_.end(), [&](const Gone& g) { return g.id == id; });
        if (g == gone_.end()) return refused("no spy " + std::to_string(id));
        // With the entry gone, a second stop of the same id is refused, as it is for a spy that
        // was still kept.
        gone_.erase(g);
        return Done{};
    }
    uint32_t pid = it->second.pid;
    wakeReaders(it->second);
    spies_.erase(it);
    sync(pid);
    hooks_.wake();  // its readers learn that it has gone
    return Done{};
}

// Climbs from the window through its parents until it meets the spied one. For a spy on A with A >
// B > C, C's parent B doesn't match, then B's parent A does. The depth limit ends the climb even
// if the parents formed a loop.
bool Spies::watches(const Spy& s, uint32_t hwnd) {
    if (s.ended) return false;
    if (s.hwnd == hwnd) return true;
    if (!s.children) return false;
    const Window* w = tree_.window(hwnd);
    for (int depth = 0; w && w->parent && depth <= kMaxNesting; ++depth) {
        if (w->parent == s.hwnd) return true;
        w = tree_.window(w->parent);
    }
    return false;
}

void Spies::add(Spy& s, const Entry& e) {
    Entry& kept = s.ring.emplace_back(e);
    // The seq is the spy's own, so one entry copied to several spies gets a different number in
    // each. This is what keeps the ring free of gaps, which read() and complete() need to compute
    // indexes.
    kept.seq = ++s.last;
    // One record enters and at most one leaves: the 1001st pushes out seq 1, and `lost` grows only
    // if handedOut is still 0.
    if (s.ring.size() > kRing) {
        // Lost: gone before any reader was given it.
        if (s.ring.front().seq > s.handedOut) ++s.lost;
        s.ring.pop_front();
    }
}

void Spies::report(uint32_t pid, const proto::SpyReportReq& r) {
    // Counted before the check below, so records that no spy keeps are in the total too.
    received_ += r.records.size();
    bool any = false;
    for (auto& [id, s] : spies_) any |= s.pid == pid && !s.ended;
    if (!any) return;  // nobody listens: nothing is kept
    // A spy is listed once per record it got; waking it again does nothing, as its waiters are
    // already cleared. The pointers stay valid because take() and complete() neither add nor erase
    // spies.
    std::vector<Spy*> fed;
    for (const proto::SpyRecord& rec : r.records) take(pid, rec, fed);
    // Results come after records, so a result that arrives in the same report as its message finds
    // it awaited.
    for (const proto::SpyResult& res : r.results) complete(pid, res, fed);
    for (Spy* s : fed) wakeReaders(*s);
    if (!fed.empty()) hooks_.wake();
}

namespace {

// A WM_COMMAND's notification code by the class of the control that sent it.
const char* commandCodeName(const std::u16string& cls, uint32_t code) {
    // The class is needed because codes overlap: BN_CLICKED and STN_CLICKED are both 0.
    if (ce::asciiEqualNoCase(cls, u"Button") && code == BN_CLICKED) return "BN_CLICKED";
    if (ce::asciiEqualNoCase(cls, u"Static") && code == STN_CLICKED) return "STN_CLICKED";
    if (ce::asciiEqualNoCase(cls, u"Edit")) {
        switch (code) {
        case EN_SETFOCUS: return "EN_SETFOCUS";
        case EN_KILLFOCUS: return "EN_KILLFOCUS";
        case EN_CHANGE: return "EN_CHANGE";
        case EN_UPDATE: return "EN_UPDATE";
        }
    }
    return nullptr;
}

// A key's name: VK_RETURN, or the letter or digit it is.
std::string keyName(uint64_t vk) {
    static const CeNamedNumber names[] = {CE_KEY_NAMES(CE_NAMED_NUMBER)};
    if (const char* n = CeFindName(names, sizeof names / sizeof names[0], static_cast<unsigned>(vk))) return n;
    // Virtual key codes of digits and capital letters equal their ASCII codes, so 0x41 gives 'A'.
    // A key with neither a name nor such a code is shown in hex.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::string("'") + char(vk) + "'";
    char b[16];
    std::snprintf(b, sizeof b, "0x%02llx", static_cast<unsigned long long>(vk));
    return b;
}

// The family a message belongs to, for a log's filter.
const char* familyOf(uint32_t msg) {
    if (msg >= WM_MOUSEMOVE && msg <= WM_RBUTTONDBLCLK) return "mouse";
    if (msg >= WM_KEYDOWN && msg <= WM_SYSCHAR) return "keys";
    if (msg == WM_NOTIFY || msg == WM_COMMAND) return "notify";
    // Common controls' own messages, such as the list view's from 0x1000, fall in this range;
    // WM_APP starts at 0x8000 and is left out.
    if (msg >= WM_USER && msg < 0x8000) return "control";
    return nullptr;
}

}  // namespace

// What a record's parameters say, decoded for people: WM_SETTEXT's text,
// WM_COMMAND's id, code and control, WM_NOTIFY's sender and item, the pen's
// place, a key's name, a character.
std::string Spies::detailOf(const Entry& e) {
    char b[160];
    if (e.msg == WM_SETTEXT && e.text) return "\"" + *e.text + (e.cut ? "…\"" : "\"");
    if (e.msg == WM_COMMAND) {
        // The low word is the id and the high word the code: 0x03000065 is id 101 with code
        // 0x0300, EN_CHANGE for an Edit.
        uint32_t id = e.wParam & 0xFFFF, code = (e.wParam >> 16) & 0xFFFF;
        uint32_t control = static_cast<uint32_t>(e.lParam);
        // No control handle means a menu or an accelerator, told apart by the code.
        if (!control) {
            std::snprintf(b, sizeof b, "id=%u %s", id, code == 1 ? "accelerator" : "menu");
            return b;
        }
        // The control may be gone by now; the text then has the plain code and the handle without
        // a class.
        Window* w = tree_.window(control);
        const char* codeName = w ? commandCodeName(w->className, code) : nullptr;
        std::string codeText = codeName ? codeName : "code=" + std::to_string(code);
        return "id=" + std::to_string(id) + " " + codeText + " from " +
               (w ? ce::utf16ToUtf8(w->className) + " " : std::string()) + ce::handleText(control);
    }
    if (e.msg == WM_NOTIFY && e.idFrom) {
        std::string d = "idFrom=" + std::to_string(*e.idFrom) + " " + NotifyName(e.code);
        if (e.item >= 0) d += " item=" + std::to_string(e.item);
        return d;
    }
    if (e.msg >= WM_MOUSEMOVE && e.msg <= WM_RBUTTONDBLCLK) {
        // Each half is read as signed, since a captured pen can leave the window: 0xFFF60014 gives
        // x=20 y=-10.
        std::snprintf(b, sizeof b, "x=%d y=%d", static_cast<int16_t>(e.lParam & 0xFFFF),
                      static_cast<int16_t>((e.lParam >> 16) & 0xFFFF));
        return b;
    }
    if (e.msg == WM_KEYDOWN || e.msg == WM_KEYUP || e.msg == WM_SYSKEYDOWN || e.msg == WM_SYSKEYUP)
        return keyName(e.wParam);
    if (e.msg == WM_CHAR || e.msg == WM_SYSCHAR) {
        // Only printable ASCII is quoted; Enter's 0x0D becomes U+000D.
        if (e.wParam >= 0x20 && e.wParam < 0x7F) return std::string("'") + char(e.wParam) + "'";
        std::snprintf(b, sizeof b, "U+%04llX", static_cast<unsigned long long>(e.wParam));
        return b;
    }
    return {};
}

void Spies::take(uint32_t pid, const proto::SpyRecord& rec, std::vector<Spy*>& fed) {
    Window* w = tree_.window(rec.hwnd);
    // The window must be in the tree and belong to the reporting program. The via check also lets
    // later code treat a value that isn't Posted as one of the sent kinds.
    if (!w || w->pid != pid || rec.via > uint8_t(proto::SpyVia::SentOther)) return;
    bool posted = rec.via == uint8_t(proto::SpyVia::Posted);
    Entry e;
    e.hwnd = rec.hwnd;
    e.msg = rec.msg;
    e.wParam = rec.wParam;
    e.lParam = rec.lParam;
    e.via = rec.via;
    e.hasCode = rec.msg == WM_NOTIFY && rec.hasCode;
    e.code = e.hasCode ? rec.code : 0;
    // A posted message has no result to wait for, so one reported with it is ignored.
    e.hasResult = !posted && rec.hasResult;
    e.result = e.hasResult ? rec.result : 0;
    if (rec.msg == WM_SETTEXT && rec.hasText) {
        e.text = ce::utf16ToUtf8Cut(rec.text, proto::kSpyTextUnits);
        e.cut = rec.text.size() >= proto::kSpyTextUnits;
    }
    if (rec.msg == WM_NOTIFY && rec.hasIdFrom) {
        e.idFrom = rec.idFrom;
        e.item = rec.item;
    }
    // Decoded on arrival, once the fields are filled, because the text may name a control that no
    // longer exists when a reader asks.
    e.detail = detailOf(e);
    for (auto& [id, s] : spies_) {
        if (s.pid != pid || !watches(s, rec.hwnd)) continue;
        e.family = remember(s, *w);
        add(s, e);
        // Only a sent message without its result is awaited. When the table is full the entry with
        // the lowest serial goes, and a result for it is then ignored.
        if (!posted && !e.hasResult) {
            if (s.awaited.size() >= kMaxAwaited) s.awaited.erase(s.awaited.begin());
            // s.last is the seq that add() has just given this record, so this must follow it.
            s.awaited[rec.serial] = Awaited{s.last, e.hwnd, e.msg, e.family};
        }
        fed.push_back(&s);
    }
}

void Spies::complete(uint32_t pid, const proto::SpyResult& res, std::vector<Spy*>& fed) {
    for (auto& [id, s] : spies_) {
        if (s.pid != pid) continue;
        auto a = s.awaited.find(res.serial);
        if (a == s.awaited.end()) continue;
        Awaited done = a->second;
        s.awaited.erase(a);
        // The record may have left the ring. With 201 at the front, seq 250 is at index 49, while
        // 150 is gone and only a note can carry its result.
        if (!s.ring.empty() && done.seq >= s.ring.front().seq) {
            Entry& kept = s.ring[size_t(done.seq - s.ring.front().seq)];
            kept.hasResult = true;
            kept.result = res.result;
        }
        // A reader who has had the record gets its result in a note.
        if (done.seq > s.handedOut) continue;
        Entry note;
        note.of = done.seq;
        note.hwnd = done.hwnd;
        note.msg = done.msg;
        note.family = done.family;
        note.via = uint8_t(proto::SpyVia::Sent);
        note.hasResult = true;
        note.result = res.result;
        // The note gets a new seq, so a reader asking for what came after the record finds it.
        add(s, note);
        fed.push_back(&s);
    }
}

// Only sets flags; the caller runs hooks_.wake() afterwards. The list is emptied, so a reader that
// wants to wait again is listed by its next read().
void Spies::wakeReaders(Spy& s) {
    for (auto& w : s.waiters)
        if (auto flag = w.lock()) flag->store(true);
    s.waiters.clear();
}

uint8_t Spies::remember(Spy& s, const Window& w) {
    auto it = s.classes.find(w.hwnd);
    if (it == s.classes.end()) {
        // Pruning comes before the insert, and `it` is set anew by the emplace, so nothing erased
        // is used.
        if (s.classes.size() >= kMaxWindowsPerProcess) forgetClasses(s);
        std::string name = ce::utf16ToUtf8Cut(w.className, 256);
        auto family = static_cast<uint8_t>(MessageFamilyOf(name.c_str()));
        it = s.classes.emplace(w.hwnd, Seen{std::move(name), family}).first;
    }
    return it->second.family;
}

void Spies::forgetClasses(Spy& s) {
    std::unordered_set<uint32_t> kept;
    for (const Entry& e : s.ring) kept.insert(e.hwnd);
    // An awaited message may have left the ring, yet its late note will still need the window's
    // class name.
    for (const auto& [serial, a] : s.awaited) kept.insert(a.hwnd);
    std::erase_if(s.classes, [&](const auto& c) { return !kept.count(c.first); });
}

SpyLine Spies::describe(const Spy& s, const Entry& e) {
    char other[16];
    SpyLine line;
    line.seq = e.seq;
    line.hwnd = e.hwnd;
    line.msg = e.msg;
    line.name = MessageNameIn(e.msg, static_cast<CeMessageFamily>(e.family), other);
    if (auto c = s.classes.find(e.hwnd); c != s.classes.end()) line.className = c->second.name;
    // A late result carries only the seq it completes and the value; the message's parameters went
    // out with the record.
    if (e.of) {
        line.of = e.of;
        line.result = Nullable<int64_t>(e.result);
        return line;
    }
    bool posted = e.via == uint8_t(proto::SpyVia::Posted);
    line.via = viaName(e.via);
    if (!posted) line.from = e.via == uint8_t(proto::SpyVia::Sent) ? "thread" : "other";
    line.wparam = e.wParam;
    line.lparam = e.lParam;
    if (e.hasCode) {
        // Notification codes are negative numbers sent unsigned: 0xFFFFFFFE is shown as -2,
        // NM_CLICK.
        line.code = static_cast<int32_t>(e.code);
        line.notify = NotifyName(e.code);
    }
    line.text = e.text;
    line.idFrom = e.idFrom;
    if (e.idFrom && e.item >= 0) line.item = e.item;
    if (!e.detail.empty()) line.detail = e.detail;
    if (const char* f = familyOf(e.msg)) line.family = f;
    // Three cases: a posted message leaves the field unset, a sent one still waiting gets an empty
    // Nullable, and a finished one its value.
    if (!posted) line.result = e.hasResult ? Nullable<int64_t>(e.result) : Nullable<int64_t>();
    return line;
}

void Spies::windowsGone(const std::unordered_set<uint32_t>& going) {
    std::vector<uint32_t> pids;
    for (auto& [id, s] : spies_) {
        // Only the spied window itself counts; losing a descendant ends nothing. A spy already
        // ended is skipped, so its grace isn't counted anew.
        if (s.ended || !going.count(s.hwnd)) continue;
        s.ended = true;
        // The grace can only shorten what is left: 30 s becomes 5 s, while 2 s stays 2 s.
        s.deadline = std::min(s.deadline, Clock::now() + std::chrono::milliseconds(kEndedGraceMs));
        s.awaited.clear();
        wakeReaders(s);
        pids.push_back(s.pid);
    }
    // Synced after the loop, when all the spies concerned are marked, so a program losing several
    // windows is told once; a repeated pid finds nothing changed.
    for (uint32_t pid : pids) sync(pid);
    if (!pids.empty()) hooks_.wake();
}

// Forgets what the program was told without telling it anything, so a later program with the same
// pid starts from an empty list.
void Spies::forgetProcess(uint32_t pid) { told_.erase(pid); }

void Spies::expire() {
    auto now = Clock::now();
    std::vector<uint32_t> pids;
    for (auto it = spies_.begin(); it != spies_.end();) {
        if (now < it->second.deadline) {
            ++it;
            continue;
        }
        pids.push_back(it->second.pid);
        // erase() gives the next spy, so the loop goes on without touching the erased one.
        it = spies_.erase(it);
    }
    for (uint32_t pid : pids) sync(pid);
}

int Spies::msUntilExpiry(int cap) const {
    auto now = Clock::now();
    int ms = cap;
    for (auto& [id, s] : spies_) {
        // Rounded up so that a wait of this length doesn't end before the deadline: 0.3 ms left
        // gives 1, not 0. A deadline already past gives 0, and no spies give `cap`.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(s.deadline - now).count();
        ms = std::min<long long>(ms, std::max<long long>(0, left));
    }
    return ms;
}

// Builds the program's list afresh from the live spies and sends it only if it differs from the
// last one told. Call it after changing spies_, never before.
void Spies::sync(uint32_t pid) {
    std::vector<proto::SpyWatch> now;
    for (auto& [id, s] : spies_) {
        if (s.pid != pid || s.ended) continue;
        // Spies on the same window share one entry, with children set if one of them asks for it.
        // Stopping a spy without children while another with them watches the same window leaves
        // the entry as it was.
        auto same = std::find_if(now.begin(), now.end(), [&](const proto::SpyWatch& w) { return w.hwnd == s.hwnd; });
        if (same == now.end())
            now.push_back({s.hwnd, s.children});
        else
            same->children |= s.children;
    }
    std::vector<proto::SpyWatch>& before = told_[pid];
    auto equal = [](const proto::SpyWatch& a, const proto::SpyWatch& b) {
        return a.hwnd == b.hwnd && a.children == b.children;
    };
    if (std::equal(now.begin(), now.end(), before.begin(), before.end(), equal)) {
        // The lookup above creates an entry for an unknown pid; an empty one is removed so that
        // told_ holds only programs being spied on.
        if (now.empty()) told_.erase(pid);
        return;
    }
    before = now;
    // An empty list is sent too: it is how the program learns to stop reporting.
    hooks_.tell(pid, proto::SpyWatchEv{now});
    if (now.empty()) told_.erase(pid);
}

}  // namespace dev
