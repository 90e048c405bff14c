// webroutes.cpp: the automation interface's routes, one function each, and
// the table that gives each route of the interface's definition
// (common/apiroutes.h) its function. Each runs device work on the device's
// loop.
#include <algorithm>
#include <chrono>
#include "common/utf.h"
#include "device/webapi.h"

namespace dev::web {

namespace {

// How long a page's poll is held after a change that shows nothing new.
constexpr int kHoldUnchangedMs = 100;

// The screen, copied on the loop and described here.
json describeScreen(Device& d) {
    auto snap = d.runOnLoop([&d] { return d.automation().snapshot(); });
    return Automation::describe(*snap);
}

}  // namespace

// A change the page's screen already shows (an input's own version step, a
// report of an unchanged control) is held back a little while: the visible
// change an input causes usually follows within milliseconds and then goes
// out alone, saving the page a round trip and a redraw.
json screenAnswer(Api& a, uint64_t since, const std::string& base, Clock::time_point until,
                  const std::atomic<bool>* cancel) {
    Device& d = a.d;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        d.waitForChange(since, static_cast<int>(std::max<long long>(0, left.count())), cancel);
        bool moved = d.screenVersion() != since && !d.stopping() && !(cancel && *cancel);
        json screen = describeScreen(d);
        json answer = moved ? a.feed.answerIfChanged(screen, base) : a.feed.answer(screen, base);
        if (!answer.is_null()) return answer;
        since = screen.value("version", since);
        until = std::min(until, Clock::now() + std::chrono::milliseconds(kHoldUnchangedMs));
    }
}

namespace {

// The screen, at once or (with since) once it differs from that version.
// The page asks for what changed since the screen it has (delta=1, base=its
// id), icons by hash; everyone else gets the whole screen.
void getScreen(Api& a, const Request& req, Response& res) {
    Device& d = a.d;
    res.setHeader("X-CE-Wait-Limit", std::to_string(kLongestWaitMs));
    bool delta = req.hasParam("delta");
    std::string base = req.param("base");
    if (!req.hasParam("since")) {
        json screen = describeScreen(d);
        return sendJson(req, res, delta ? a.feed.answer(screen, base) : screen);
    }
    uint64_t since = query<uint64_t>(req, "since").value_or(0);
    int waitMs = std::clamp(query<int>(req, "wait").value_or(kLongestWaitMs), 0, kLongestWaitMs);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // A poll whose place another client wants is answered with the screen as it is.
    if (!delta) {
        d.waitForChange(since, waitMs, req.hurry);
        return sendJson(req, res, describeScreen(d));
    }
    sendJson(req, res, screenAnswer(a, since, base, until, req.hurry));
}

// One window with its styles by name (the page's inspector).
void getWindow(Api& a, const Request& req, Response& res) {
    auto hwnd = query<uint32_t>(req, "hwnd");
    if (!hwnd) return sendJson(res, {{"error", "window needs hwnd, a window's handle"}});
    sendJson(req, res, a.d.runOnLoop([&] { return a.d.automation().window(*hwnd); }));
}

void getEvents(Api& a, const Request& req, Response& res) {
    uint64_t since = query<uint64_t>(req, "since").value_or(0);
    sendJson(res, a.d.runOnLoop([&] { return a.d.journal().since(since); }));
}

void postTap(Api& a, const Request& req, Response& res) {
    json b = body(req);
    auto x = field<int>(b, "x"), y = field<int>(b, "y");
    if (!x || !y) return sendJson(res, {{"error", "tap needs x and y"}});
    bool right = field<std::string>(b, "button").value_or("") == "right";
    sendJson(res, a.d.runOnLoop([&] { return a.d.automation().tap(*x, *y, right); }));
}

void postKey(Api& a, const Request& req, Response& res) {
    auto k = field<std::string>(body(req), "key");
    if (!k) return sendJson(res, {{"error", "key needs a name"}});
    sendJson(res, a.d.runOnLoop([&] { return a.d.automation().key(*k); }));
}

void postPress(Api& a, const Request& req, Response& res) {
    auto t = field<std::string>(body(req), "text");
    if (!t) return sendJson(res, {{"error", "press needs a text"}});
    std::u16string text = ce::utf8ToUtf16(*t);
    sendJson(res, a.d.runOnLoop([&] { return a.d.automation().press(text); }));
}

void postTrayTap(Api& a, const Request& req, Response& res) {
    json b = body(req);
    auto i = field<int>(b, "index");
    if (!i) return sendJson(res, {{"error", "tray-tap needs an index"}});
    bool right = field<bool>(b, "right").value_or(false), twice = field<bool>(b, "double").value_or(false);
    sendJson(res, a.d.runOnLoop([&] { return a.d.automation().trayTap(*i, right, twice); }));
}

void postLaunch(Api& a, const Request& req, Response& res) {
    json b = body(req);
    auto p = field<std::string>(b, "path");
    if (!p) return sendJson(res, {{"error", "launch needs a device path"}});
    std::u16string path = ce::utf8ToUtf16(*p), args = ce::utf8ToUtf16(field<std::string>(b, "args").value_or(""));
    sendJson(res, a.d.runOnLoop([&] { return a.d.processes().launch(path, args); }));
}

void getProcesses(Api& a, const Request&, Response& res) {
    sendJson(res, a.d.runOnLoop([&] { return a.d.processes().describe(a.d.timers().all()); }));
}

void postMessage(Api& a, const Request& req, Response& res) {
    json b = body(req);
    auto h = field<uint32_t>(b, "hwnd");
    auto m = field<uint32_t>(b, "msg");
    auto wp = field<uint64_t>(b, "wparam");
    auto lp = field<int64_t>(b, "lparam");
    if (!h || !m) return sendJson(res, {{"error", "post needs hwnd and msg"}});
    sendJson(res, a.d.runOnLoop([&] { return a.d.automation().post(*h, *m, wp.value_or(0), lp.value_or(0)); }));
}

// Whether the window's program still takes sent messages, within the
// timeout; one whose place another client wants answers with what it knows
// by then.
void postPing(Api& a, const Request& req, Response& res) {
    Device& d = a.d;
    json b = body(req);
    auto h = field<uint32_t>(b, "hwnd");
    int timeoutMs = std::clamp(field<int>(b, "timeout").value_or(5000), 0, 30000);
    if (!h) return sendJson(res, {{"error", "ping needs hwnd"}});
    json started = d.runOnLoop([&] { return d.sends().ping(*h); });
    if (started.contains("error")) return sendJson(res, started);
    uint32_t call = started["call"].get<uint32_t>();
    auto begin = std::chrono::steady_clock::now();
    auto deadline = begin + std::chrono::milliseconds(timeoutMs);
    int state = 0;
    for (;;) {
        uint64_t seen = d.screenVersion();
        bool late = std::chrono::steady_clock::now() >= deadline || req.hurried();
        state = d.runOnLoop([&] { return d.sends().pingState(call, late); });
        if (state != 0 || late || d.stopping()) break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        d.waitForChange(seen, static_cast<int>(std::max<long long>(1, left.count())), req.hurry);
    }
    long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
    sendJson(res, {{"answered", state == 1}, {"ended", state == -1}, {"ms", ms}});
}

void getTicks(Api& a, const Request&, Response& res) {
    sendJson(res, a.d.runOnLoop([&] { return a.d.timers().ticksJson(); }));
}

void postTicks(Api& a, const Request& req, Response& res) {
    Device& d = a.d;
    json b = body(req);
    auto set = field<int64_t>(b, "set"), adv = field<int64_t>(b, "advance");
    auto hold = field<bool>(b, "hold");
    if ((b.contains("set") && !set) || (b.contains("advance") && !adv))
        return sendJson(res, {{"error", "ticks: set and advance take a whole number of milliseconds"}});
    if (b.contains("hold") && !hold) return sendJson(res, {{"error", "ticks: hold is true or false"}});
    if (!set && !adv && !hold) return sendJson(res, {{"error", "ticks needs set, advance or hold"}});
    sendJson(res, d.runOnLoop([&] {
        TimerQueue& clock = d.timers();
        if (hold) clock.holdTicks(*hold);
        json r = set ? clock.setTicks(*set) : clock.ticksJson();
        if (adv && !r.contains("error")) r = clock.advanceTicks(*adv);
        return r;
    }));
}

void getMemory(Api& a, const Request&, Response& res) {
    sendJson(res, a.d.runOnLoop([&] { return a.d.figures().memoryJson(); }));
}

void postMemory(Api& a, const Request& req, Response& res) {
    json b = body(req);
    if (!b.is_object()) return sendJson(res, {{"error", "memory needs an object of figures"}});
    sendJson(res, a.d.runOnLoop([&] { return a.d.figures().setMemory(b); }));
}

void postSnapshot(Api& a, const Request& req, Response& res) {
    json b = body(req);
    auto count = field<uint32_t>(b, "fail"), error = field<uint32_t>(b, "error");
    if (!count) return sendJson(res, {{"error", "snapshot needs fail (a count) and error (a Win32 error number)"}});
    sendJson(res, a.d.runOnLoop([&] { return a.d.figures().failSnapshots(*count, error.value_or(0)); }));
}

void getRegistry(Api& a, const Request& req, Response& res) {
    std::u16string path = ce::utf8ToUtf16(req.param("path"));
    std::u16string name = ce::utf8ToUtf16(req.param("name"));
    sendJson(res, a.d.runOnLoop([&] { return a.d.registry().getAt(path, name); }));
}

void postRegistry(Api& a, const Request& req, Response& res) {
    Device& d = a.d;
    json b = body(req);
    auto op = field<std::string>(b, "op");
    auto path = field<std::string>(b, "path");
    if (!op || !path) return sendJson(res, {{"error", "reg needs op and path"}});
    std::u16string p = ce::utf8ToUtf16(*path);
    std::optional<std::u16string> name;
    if (auto n = field<std::string>(b, "name")) name = ce::utf8ToUtf16(*n);
    if (*op == "set") {
        json value = b.contains("value") ? b["value"] : json(nullptr);
        std::string type = field<std::string>(b, "type").value_or("sz");
        return sendJson(res, d.runOnLoop([&] { return d.registry().setAt(p, name.value_or(u""), value, type); }));
    }
    if (*op == "delete") return sendJson(res, d.runOnLoop([&] { return d.registry().deleteAt(p, name); }));
    sendJson(res, {{"error", "op must be set or delete"}});
}

// A spy on a window's messages: started, read (a long poll with since and
// wait, like the screen's), stopped. Reading renews its lease.
void postSpy(Api& a, const Request& req, Response& res) {
    json b = body(req);
    auto h = field<uint32_t>(b, "hwnd");
    if (!h) return sendJson(res, {{"error", "spy needs hwnd"}});
    bool children = field<bool>(b, "children").value_or(false);
    int lease = field<int>(b, "lease").value_or(Spies::kDefaultLeaseMs);
    sendJson(res, a.d.runOnLoop([&] { return a.d.spies().start(*h, children, lease); }));
}

void getSpy(Api& a, const Request& req, Response& res) {
    Device& d = a.d;
    auto id = query<uint64_t>(req, "id"), since = query<uint64_t>(req, "since");
    auto wait = query<int>(req, "wait");
    if (!id || (req.hasParam("since") && !since) || (req.hasParam("wait") && !wait))
        return sendJson(res, {{"error", "spy takes id, since and wait as whole numbers"}});
    int waitMs = std::clamp(wait.value_or(0), 0, kLongestWaitMs);
    auto until = Clock::now() + std::chrono::milliseconds(waitMs);
    auto waiter = std::make_shared<std::atomic<bool>>(false);
    for (;;) {
        uint64_t seen = d.screenVersion();
        bool last = Clock::now() >= until || d.stopping() || req.hurried();
        json answer =
            d.runOnLoop([&] { return d.spies().read(*id, since.value_or(0), until, last ? nullptr : waiter); });
        if (last || answer.contains("error") || !answer["records"].empty() || answer["ended"].get<bool>())
            return sendJson(res, answer);
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        d.waitForChange(seen, static_cast<int>(std::max<long long>(1, left.count())), waiter.get(), req.hurry);
    }
}

void postSpyStop(Api& a, const Request& req, Response& res) {
    auto id = field<uint64_t>(body(req), "id");
    if (!id) return sendJson(res, {{"error", "spy-stop needs id"}});
    sendJson(res, a.d.runOnLoop([&] { return a.d.spies().stop(*id); }));
}

const RouteFunction kFunctions[] = {
    {Method::Get, "/api/screen", getScreen},       {Method::Get, "/api/events", getEvents},
    {Method::Post, "/api/tap", postTap},           {Method::Post, "/api/key", postKey},
    {Method::Post, "/api/press", postPress},       {Method::Post, "/api/tray-tap", postTrayTap},
    {Method::Post, "/api/launch", postLaunch},     {Method::Get, "/api/ps", getProcesses},
    {Method::Post, "/api/post", postMessage},      {Method::Post, "/api/ping", postPing},
    {Method::Get, "/api/ticks", getTicks},         {Method::Post, "/api/ticks", postTicks},
    {Method::Get, "/api/memory", getMemory},       {Method::Post, "/api/memory", postMemory},
    {Method::Post, "/api/snapshot", postSnapshot}, {Method::Get, "/api/reg", getRegistry},
    {Method::Post, "/api/reg", postRegistry},      {Method::Get, "/api/window", getWindow},
    {Method::Post, "/api/spy", postSpy},           {Method::Get, "/api/spy", getSpy},
    {Method::Post, "/api/spy-stop", postSpyStop},
};

}  // namespace

std::span<const RouteFunction> interfaceFunctions() { return kFunctions; }

}  // namespace dev::web
