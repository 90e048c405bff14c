// gremlins.cpp: random input against the real programs. The stream depends
// only on the seed: each event is a tap anywhere on the screen (now and then
// with the right button), a tap on one of the first notification icons, or
// a key. Every so often the programs are checked: one that has ended by a
// host signal has crashed, and one whose window does not answer a sent
// message within five seconds has hung. Either is reported with the seed
// and the event that came before.
#include "gremlins.h"
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <vector>
#include "common/exitcodes.h"
#include "loopback_http.h"

namespace cectl {
namespace {

using json = nlohmann::json;

struct Client {
    const GremlinsOptions& o;
    bool lost = false;
    json call(const std::string& method, const std::string& path, const json& body = nullptr, int timeoutSec = 30) {
        HttpReply r;
        std::string error;
        if (!interfaceRequest(o.port, o.token, method, path, body.dump(), timeoutSec, r, error)) {
            lost = true;
            return json::object();
        }
        json j = json::parse(r.body, nullptr, false);
        return j.is_object() ? j : json::object();  // a refused event (400) is part of the game
    }
};

const char* const kKeys[] = {"Enter", "Escape", "Tab", "Up", "Down", "Left", "Right", "Backspace", "Delete",
                             "Space", "Home",   "End", "a",  "z",    "0",    "9",     "ｱ",         "あ"};

unsigned long long ull(uint64_t v) { return static_cast<unsigned long long>(v); }

// One run: the stream of events, what was counted, and what was reported.
class Gremlins {
public:
    explicit Gremlins(const GremlinsOptions& o) : o_(o), c_{o}, rng_(o.seed) {}

    // Reads the screen's size; false when the device does not answer.
    bool start() {
        json screen = c_.call("GET", "/api/screen");
        if (c_.lost || !screen.contains("width")) return false;
        width_ = screen["width"].get<int>();
        height_ = screen["height"].get<int>();
        std::printf("gremlins: seed %llu, %llu events on a %dx%d screen\n", ull(o_.seed), ull(o_.events), width_,
                    height_);
        return true;
    }
    bool lost() const { return c_.lost; }

    // Event i, and the checks that fall due after it.
    void step(uint64_t i) {
        lastWhat_ = randomEvent();
        lastEvent_ = i;
        if (i % 50 == 0 || i == o_.events) checkCrashes();
        if (i % 500 == 0 || i == o_.events) checkHangs();
    }

    // Prints the summary; the exit status.
    int finish() {
        if (c_.lost) {
            std::printf("LOST: the device stopped answering after event %llu (%s); seed %llu\n", ull(lastEvent_),
                        lastWhat_.c_str(), ull(o_.seed));
            return 2;
        }
        std::printf("gremlins: %llu taps, %llu tray taps, %llu keys; %d crashed, %d hung (seed %llu)\n", ull(taps_),
                    ull(trayTaps_), ull(keys_), crashes_, hangs_, ull(o_.seed));
        return crashes_ || hangs_ ? 1 : 0;
    }

private:
    // A tap anywhere (now and then with the right button), a tap on one of
    // the first notification icons, or a key; what it was.
    std::string randomEvent() {
        uint64_t kind = rng_() % 100;
        char what[96];
        if (kind < 70) {
            int x = static_cast<int>(rng_() % uint64_t(width_)), y = static_cast<int>(rng_() % uint64_t(height_));
            bool right = rng_() % 10 == 0;
            std::snprintf(what, sizeof what, "tap %d %d%s", x, y, right ? " right" : "");
            c_.call("POST", "/api/tap", {{"x", x}, {"y", y}, {"button", right ? "right" : "left"}});
            ++taps_;
        } else if (kind < 80) {
            int index = static_cast<int>(rng_() % 4);
            uint64_t how = rng_() % 6;
            std::snprintf(what, sizeof what, "tray-tap %d%s", index, how == 0 ? " right" : how == 1 ? " double" : "");
            c_.call("POST", "/api/tray-tap", {{"index", index}, {"right", how == 0}, {"double", how == 1}});
            ++trayTaps_;
        } else {
            const char* key = kKeys[rng_() % (sizeof kKeys / sizeof kKeys[0])];
            std::snprintf(what, sizeof what, "key %s", key);
            c_.call("POST", "/api/key", {{"key", key}});
            ++keys_;
        }
        return what;
    }

    // A program ended by a fault (not by itself, TerminateProcess or a
    // failed start) has crashed.
    void checkCrashes() {
        json ps = c_.call("GET", "/api/ps");
        for (auto& p : ps.value("processes", json::array())) {
            if (p["running"].get<bool>() || p["exit_code"].is_null()) continue;
            uint32_t pid = p["pid"].get<uint32_t>();
            std::string why = p.value("end_reason", "exited");
            if (!ce::endedByFault(why) || reported_.count(pid)) continue;
            reported_.insert(pid);
            ++crashes_;
            std::printf(
                "CRASH: %s (pid %u) ended %s (%s) by event %llu (%s); reproduce with --seed %llu --events %llu\n",
                p["name"].get<std::string>().c_str(), pid, p.value("exit_hex", "").c_str(), why.c_str(),
                ull(lastEvent_), lastWhat_.c_str(), ull(o_.seed), ull(lastEvent_));
        }
    }

    // A program whose visible window does not answer a ping in 5 s has hung.
    void checkHangs() {
        json s = c_.call("GET", "/api/screen");
        std::set<uint32_t> asked;
        for (auto& w : s.value("windows", json::array())) {
            uint32_t pid = w["pid"].get<uint32_t>();
            if (pid == 1 || !w["visible"].get<bool>() || asked.count(pid) || reported_.count(pid)) continue;
            asked.insert(pid);
            json r = c_.call("POST", "/api/ping", {{"hwnd", w["hwnd"]}, {"timeout", 5000}});
            if (r.value("answered", true) || r.value("ended", false)) continue;
            reported_.insert(pid);
            ++hangs_;
            std::printf(
                "HUNG: %s (pid %u), window 0x%x \"%s\" did not answer within 5 s after event %llu (%s); seed %llu\n",
                w["process"].get<std::string>().c_str(), pid, w["hwnd"].get<uint32_t>(),
                w["title"].get<std::string>().c_str(), ull(lastEvent_), lastWhat_.c_str(), ull(o_.seed));
        }
    }

    const GremlinsOptions& o_;
    Client c_;
    std::mt19937_64 rng_;
    int width_ = 0, height_ = 0;
    std::set<uint32_t> reported_;                  // processes already reported
    uint64_t taps_ = 0, trayTaps_ = 0, keys_ = 0;  // events sent, by kind
    int crashes_ = 0, hangs_ = 0;
    uint64_t lastEvent_ = 0;
    std::string lastWhat_;
};

}  // namespace

int runGremlins(const GremlinsOptions& o) {
    Gremlins g(o);
    if (!g.start()) {
        std::fprintf(stderr, "cectl: the device does not answer\n");
        return 2;
    }
    for (uint64_t i = 1; i <= o.events && !g.lost(); ++i) g.step(i);
    return g.finish();
}

}  // namespace cectl
