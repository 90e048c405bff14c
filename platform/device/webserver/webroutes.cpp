// webroutes.cpp: the automation interface's routes, one function each, and
// the table that gives each route of the interface's definition
// (common/apiroutes.h) its function. Each runs device work on the device's
// loop.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <winreg.rh>
#include "common/utf.h"
#include "device/webserver/numbers.h"
#include "common/handletext.h"
#include "device/devicefiles.h"
#include "device/webserver/png.h"
#include "device/webserver/screenjson.h"
#include "device/webserver/webapi.h"

namespace dev::web {

namespace {

// The longest a ping waits for its answer.
constexpr int kLongestPingMs = 30000;

// How long a page's poll is held after a change that shows nothing new.
constexpr int kHoldUnchangedMs = 100;

// The screen, copied on the loop and described here.
json describeScreen(Device& d) {
    auto snap = d.runOnLoop([&d] { return d.screen().snapshot(); });
    return describeScreen(*snap);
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

using namespace ce::api;

// The screen, at once or (with since) once it differs from that version.
// The page asks for what changed since the screen it has (delta=1, base=its
// id), icons by hash; everyone else gets the whole screen.
void getScreen(Api& a, const ScreenRequest& r, const Request& req, Response& res) {
    Device& d = a.d;
    res.setHeader("X-CE-Wait-Limit", std::to_string(kLongestWaitMs));
    bool delta = r.delta.has_value();
    std::string base = r.base.value_or("");
    if (!r.since) {
        json screen = describeScreen(d);
        return sendJson(req, res, delta ? a.feed.answer(screen, base) : screen);
    }
    int waitMs = std::clamp(r.wait.value_or(kLongestWaitMs), 0, kLongestWaitMs);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // A poll whose place another client wants is answered with the screen as it is.
    if (!delta) {
        d.waitForChange(*r.since, waitMs, req.hurry);
        return sendJson(req, res, describeScreen(d));
    }
    sendJson(req, res, screenAnswer(a, *r.since, base, until, req.hurry));
}

// One window with its styles by name (the page's inspector).
void getWindow(Api& a, const WindowRequest& r, const Request& req, Response& res) {
    sendJson(req, res, a.d.runOnLoop([&] { return describeWindow(a.d.tree(), a.d.screen(), r.hwnd); }));
}

JournalEvents getEvents(Api& a, const EventsRequest& r) {
    return a.d.runOnLoop([&] { return a.d.journal().since(r.since.value_or(0)); });
}

Answer<InputOutcome> postTap(Api& a, const TapRequest& r) {
    bool right = r.button.value_or("") == "right";
    if (r.toX.has_value() != r.toY.has_value()) return refused("a drag needs both toX and toY");
    std::optional<std::pair<int, int>> to;
    if (r.toX) to = std::make_pair(*r.toX, *r.toY);
    return a.d.runOnLoop([&] { return a.d.input().tap(r.x, r.y, right, to); });
}

Answer<InputOutcome> postKey(Api& a, const KeyRequest& r) {
    return a.d.runOnLoop([&] { return a.d.input().key(r.key); });
}

Answer<InputOutcome> postPress(Api& a, const PressRequest& r) {
    std::u16string text = ce::utf8ToUtf16(r.text);
    return a.d.runOnLoop([&] { return a.d.input().press(text); });
}

Answer<TrayTapped> postTrayTap(Api& a, const TrayTapRequest& r) {
    bool right = r.right.value_or(false), twice = r.twice.value_or(false);
    return a.d.runOnLoop([&] { return a.d.input().trayTap(r.index, right, twice); });
}

Answer<Launched> postLaunch(Api& a, const LaunchRequest& r) {
    std::u16string path = ce::utf8ToUtf16(r.path), args = ce::utf8ToUtf16(r.args.value_or(""));
    return a.d.runOnLoop([&] { return a.d.processes().launch(path, args); });
}

ProcessList getProcesses(Api& a, const ProcessesRequest&) {
    return a.d.runOnLoop([&] {
        ProcessList list = a.d.processes().describe(a.d.timers().all());
        for (ProcessInfo& p : list.processes)
            if (p.path) p.surface_bytes = a.d.surfaces().bytesOf(p.pid);
        return list;
    });
}

Answer<Done> postMessage(Api& a, const PostRequest& r) {
    return a.d.runOnLoop(
        [&] { return a.d.input().post(r.hwnd, r.msg, r.wparam.value_or(0), r.lparam.value_or(0)); });
}

// Whether the window's program still takes sent messages, within the
// timeout; one whose place another client wants answers with what it knows
// by then.
void postPing(Api& a, const PingRequest& r, const Request& req, Response& res) {
    Device& d = a.d;
    int timeoutMs = r.timeout.value_or(5000);
    if (timeoutMs < 0 || timeoutMs > kLongestPingMs)
        return sendJson(res, toJson(refused("ping's timeout is from 0 to " + std::to_string(kLongestPingMs) +
                                            " ms, not " + std::to_string(timeoutMs))));
    Answer<PingStart> started = d.runOnLoop([&] { return d.sends().ping(r.hwnd); });
    if (auto* no = std::get_if<Refusal>(&started)) return sendJson(res, toJson(*no));
    const PingStart& ping = std::get<PingStart>(started);
    if (!ping.call) return sendJson(res, toJson(PingAnswer{true, false, false, 0, ping.pid, ping.process}));
    uint32_t call = ping.call;
    auto begin = std::chrono::steady_clock::now();
    auto deadline = begin + std::chrono::milliseconds(timeoutMs);
    int state = 0;
    bool hurried = false;
    for (;;) {
        uint64_t seen = d.screenVersion();
        hurried = req.hurried() && std::chrono::steady_clock::now() < deadline;
        bool late = std::chrono::steady_clock::now() >= deadline || hurried;
        state = d.runOnLoop([&] { return d.sends().pingState(call, late); });
        if (state != 0 || late || d.stopping()) break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        d.waitForChange(seen, static_cast<int>(std::max<long long>(1, left.count())), req.hurry);
    }
    long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
    sendJson(res, toJson(PingAnswer{state == 1, state == -1, state == 0 && hurried, ms, ping.pid, ping.process}));
}

Ticks getTicks(Api& a, const NoRequest&) {
    return a.d.runOnLoop([&] { return a.d.timers().ticks(); });
}

Answer<Ticks> postTicks(Api& a, const SetTicksRequest& r) {
    Device& d = a.d;
    if (!r.set && !r.advance && !r.hold) return refused("ticks needs set, advance or hold");
    return d.runOnLoop([&] {
        TimerQueue& clock = d.timers();
        if (r.hold) clock.holdTicks(*r.hold);
        Answer<Ticks> now = r.set ? clock.setTicks(*r.set) : Answer<Ticks>(clock.ticks());
        if (r.advance && std::holds_alternative<Ticks>(now)) now = clock.advanceTicks(*r.advance);
        return now;
    });
}

MemoryFigures getMemory(Api& a, const NoRequest&) {
    return a.d.runOnLoop([&] { return a.d.figures().memory(); });
}

Answer<MemoryFigures> postMemory(Api& a, const SetMemoryRequest& r) {
    Figures::Pinned pinned{r.program_total, r.program_free, r.store_total, r.store_free, r.store_error};
    return a.d.runOnLoop([&] { return a.d.figures().setMemory(pinned); });
}

Answer<SnapshotFailures> postSnapshot(Api& a, const SnapshotRequest& r) {
    return a.d.runOnLoop([&] { return a.d.figures().failSnapshots(r.fail, r.error.value_or(0)); });
}

Answer<RegistryValue> getRegistry(Api& a, const RegGetRequest& r) {
    std::u16string path = ce::utf8ToUtf16(r.path), name = ce::utf8ToUtf16(r.name.value_or(""));
    return a.d.runOnLoop([&] { return a.d.registry().getAt(path, name); });
}

// A value to write, of type "sz" (a text; also when no type is given) or
// "dword" (a whole number from 0 to 4294967295, a JSON number or a text in
// decimal or 0x hex), as its REG_ type and data; a refusal for anything else.
using RegistryWrite = std::pair<uint32_t, std::vector<uint8_t>>;  // a REG_ type and its data

Answer<RegistryWrite> registryData(const json& value, const std::string& type) {
    if (type == "dword") {
        auto number = wholeNumber<uint32_t>(value);
        if (!number)
            return refused("a dword value must be a whole number from 0 to 4294967295 (0xFFFFFFFF), not " +
                           value.dump().substr(0, 40));
        std::vector<uint8_t> data(4);
        std::memcpy(data.data(), &*number, 4);
        return RegistryWrite{REG_DWORD, std::move(data)};
    }
    if (type == "sz" || type.empty()) {
        if (!value.is_string()) return refused("a string value must be a string");
        return RegistryWrite{REG_SZ, Registry::stringData(ce::utf8ToUtf16(value.get<std::string>()))};
    }
    return refused("type must be sz or dword");
}

// reg set and reg delete share the route; op chooses (RegSetRequest holds
// the fields of both). A value is checked before anything is written, so
// that a refused one leaves no key behind.
Answer<Done> postRegistry(Api& a, const RegSetRequest& r) {
    Device& d = a.d;
    std::u16string path = ce::utf8ToUtf16(r.path);
    std::optional<std::u16string> name;
    if (r.name) name = ce::utf8ToUtf16(*r.name);
    if (r.op == "set") {
        auto data = registryData(r.value ? json::parse(*r.value) : json(nullptr), r.type.value_or("sz"));
        if (auto* no = std::get_if<Refusal>(&data)) return *no;
        auto& [type, bytes] = std::get<0>(data);
        return d.runOnLoop([&] { return d.registry().setAt(path, name.value_or(u""), type, bytes); });
    }
    if (r.op == "delete") return d.runOnLoop([&] { return d.registry().deleteAt(path, name); });
    return refused("op must be set or delete");
}

// ---- files in and out, the registry listed ----
// They reach only the host's file system (devicefiles.h) or the hive, so
// the files' run on the web's thread. A refusal names the route and the path
// as well as why, in the answer and the device's log.

template <class T>
Answer<T> named(const char* route, const std::string& path, Answer<T> answer) {
    if (auto* no = std::get_if<Refusal>(&answer)) {
        no->error = std::string(route) + " " + path + ": " + no->error;
        std::fprintf(stderr, "cedevice: refused %s\n", no->error.c_str());
    }
    return answer;
}

Answer<FolderListing> getFiles(Api& a, const ListFilesRequest& r) {
    return named("ls", r.path, listFolder(a.d.root(), ce::utf8ToUtf16(r.path)));
}

Answer<Done> postRemoveFile(Api& a, const RemoveFileRequest& r) {
    return named("rm", r.path, removeDeviceFile(a.d.root(), ce::utf8ToUtf16(r.path)));
}

// A file's bytes, as a download named after the file (its name's ASCII;
// the page names its downloads itself).
void getFile(Api& a, const PullRequest& r, const Request&, Response& res) {
    Answer<std::string> bytes = named("pull", r.path, readDeviceFile(a.d.root(), ce::utf8ToUtf16(r.path)));
    if (auto* no = std::get_if<Refusal>(&bytes)) return sendJson(res, toJson(*no));
    std::string name = r.path.substr(r.path.find_last_of("\\/") + 1);
    std::string ascii;
    for (char c : name) ascii += (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') ? c : '_';
    res.setHeader("Content-Disposition", "attachment; filename=\"" + ascii + "\"");
    res.setHeader("Cache-Control", "no-store");
    res.setBody(std::move(std::get<std::string>(bytes)), "application/octet-stream");
}

void postFile(Api& a, const PushRequest& r, const Request& req, Response& res) {
    sendJson(res, toJson(named("push", r.path, writeDeviceFile(a.d.root(), ce::utf8ToUtf16(r.path), req.body))));
}

Answer<RegistryListing> getRegistryKey(Api& a, const RegListRequest& r) {
    std::u16string path = ce::utf8ToUtf16(r.path);
    return named("reg ls", r.path, a.d.runOnLoop([&] { return a.d.registry().listAt(path); }));
}

// A spy on a window's messages: started, read (a long poll with since and
// wait, like the screen's), stopped. Reading renews its lease.
Answer<SpyStarted> postSpy(Api& a, const SpyStartRequest& r) {
    bool children = r.children.value_or(false);
    int lease = r.lease.value_or(Spies::kDefaultLeaseMs);
    return a.d.runOnLoop([&] { return a.d.spies().start(r.hwnd, children, lease); });
}

// A long poll of a reader's records: read(until, waiter) answers what
// there is now (on the loop) and whether that is worth answering at once;
// while it is not, it is given a waiter (set once there is more) and the
// request waits for it, for a change, or until `waitMs` has passed, and
// then answers what there is.
template <class Read>
void longPoll(Device& d, int waitMs, const Request& req, Response& res, Read read) {
    auto until = Clock::now() + std::chrono::milliseconds(std::clamp(waitMs, 0, kLongestWaitMs));
    auto waiter = std::make_shared<std::atomic<bool>>(false);
    for (;;) {
        uint64_t seen = d.screenVersion();
        bool last = Clock::now() >= until || d.stopping() || req.hurried();
        auto [answer, ready] = d.runOnLoop([&] { return read(until, last ? nullptr : waiter); });
        if (last || ready) return sendJson(res, toJson(answer));
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        d.waitForChange(seen, static_cast<int>(std::max<long long>(1, left.count())), waiter.get(), req.hurry);
    }
}

void getSpy(Api& a, const SpyReadRequest& r, const Request& req, Response& res) {
    longPoll(a.d, r.wait.value_or(0), req, res, [&](Clock::time_point until, const auto& waiter) {
        Answer<SpyRecords> answer = a.d.spies().read(r.id, r.since.value_or(0), until, waiter);
        const SpyRecords* got = std::get_if<SpyRecords>(&answer);
        bool ready = !got || !got->records.empty() || got->ended;
        return std::make_pair(std::move(answer), ready);
    });
}

Answer<Done> postSpyStop(Api& a, const SpyStopRequest& r) {
    return a.d.runOnLoop([&] { return a.d.spies().stop(r.id); });
}

// The programs' debug output after `since`: a long poll with since and
// wait, like the spy's.
void getDebug(Api& a, const DebugRequest& r, const Request& req, Response& res) {
    longPoll(a.d, r.wait.value_or(0), req, res, [&](Clock::time_point, const auto& waiter) {
        DebugLines got = a.d.debugLog().read(r.since.value_or(0), r.pid, waiter);
        bool ready = !got.lines.empty();
        return std::make_pair(std::move(got), ready);
    });
}

// A window's client area as PNG: the pixels it painted, or where it has not
// painted (no surface yet) its client area in white, as the page shows it.
void getShot(Api& a, const ShotRequest& r, const Request& req, Response& res) {
    Device& d = a.d;
    SurfaceUpdate shot;
    std::string missing;
    d.runOnLoop([&] {
        Window* w = d.tree().window(r.hwnd);
        if (!w) {
            missing = "no such window: " + ce::handleText(r.hwnd);
            return;
        }
        if (d.surfaces().since(r.hwnd, SurfaceMark{}, shot)) return;
        Rect client = d.tree().clientRect(*w);
        shot.width = std::max(0, client.width());
        shot.height = std::max(0, client.height());
        shot.pixels.assign(size_t(shot.width) * size_t(shot.height), 0xFFFFFFu);
    });
    if (!missing.empty()) return sendJson(req, res, json{{"error", missing}});
    if (shot.width == 0 || shot.height == 0)
        return sendJson(req, res, json{{"error", "window " + ce::handleText(r.hwnd) + " has no client area"}});
    std::string png;
    if (!encodePng(shot.pixels.data(), shot.width, shot.height, png))
        return sendJson(req, res, json{{"error", "the picture could not be made"}});
    res.setHeader("Cache-Control", "no-store");
    res.setBody(std::move(png), "image/png");
}

// Each route with its request type and function.
const RouteFunction kFunctions[] = {
    route<ScreenRequest, getScreen>(Method::Get, "/api/screen"),
    route<EventsRequest, getEvents>(Method::Get, "/api/events"),
    route<TapRequest, postTap>(Method::Post, "/api/tap"),
    route<KeyRequest, postKey>(Method::Post, "/api/key"),
    route<PressRequest, postPress>(Method::Post, "/api/press"),
    route<TrayTapRequest, postTrayTap>(Method::Post, "/api/tray-tap"),
    route<LaunchRequest, postLaunch>(Method::Post, "/api/launch"),
    route<ProcessesRequest, getProcesses>(Method::Get, "/api/ps"),
    route<PostRequest, postMessage>(Method::Post, "/api/post"),
    route<PingRequest, postPing>(Method::Post, "/api/ping"),
    route<NoRequest, getTicks>(Method::Get, "/api/ticks"),
    route<SetTicksRequest, postTicks>(Method::Post, "/api/ticks"),
    route<NoRequest, getMemory>(Method::Get, "/api/memory"),
    route<SetMemoryRequest, postMemory>(Method::Post, "/api/memory"),
    route<SnapshotRequest, postSnapshot>(Method::Post, "/api/snapshot"),
    route<RegGetRequest, getRegistry>(Method::Get, "/api/reg"),
    route<RegSetRequest, postRegistry>(Method::Post, "/api/reg"),
    route<WindowRequest, getWindow>(Method::Get, "/api/window"),
    route<SpyStartRequest, postSpy>(Method::Post, "/api/spy"),
    route<SpyReadRequest, getSpy>(Method::Get, "/api/spy"),
    route<DebugRequest, getDebug>(Method::Get, "/api/debug"),
    route<SpyStopRequest, postSpyStop>(Method::Post, "/api/spy-stop"),
    route<ShotRequest, getShot>(Method::Get, "/api/shot"),
    // files in and out, the registry listed
    route<ListFilesRequest, getFiles>(Method::Get, "/api/ls"),
    route<RemoveFileRequest, postRemoveFile>(Method::Post, "/api/rm"),
    route<PullRequest, getFile>(Method::Get, "/api/file"),
    route<PushRequest, postFile>(Method::Post, "/api/file"),
    route<RegListRequest, getRegistryKey>(Method::Get, "/api/reg-ls"),
};

}  // namespace

std::span<const RouteFunction> interfaceFunctions() { return kFunctions; }

}  // namespace dev::web
