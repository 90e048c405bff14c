// gremlins.cpp: random input against the real programs. The stream depends
// only on the seed: each event is a tap anywhere on the screen (now and then
// with the right button), a tap on one of the first notification icons, or
// a key. Every so often the programs are checked: one that has ended by a
// host signal has crashed, and one whose window does not answer a sent
// message within five seconds has hung. Either is reported with the seed
// and the event that came before.
#include "gremlins.h"
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <vector>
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
        if (!httpRequest(o.port, method, path, {{"X-CE-Token", o.token}, {"Content-Type", "application/json"}},
                         method == "GET" ? std::string() : body.dump(), timeoutSec, r, error)) {
            lost = true;
            return json::object();
        }
        json j = json::parse(r.body, nullptr, false);
        return j.is_object() ? j : json::object();  // a refused event (400) is part of the game
    }
};

const char* const kKeys[] = {"Enter", "Escape", "Tab", "Up", "Down", "Left", "Right", "Backspace", "Delete",
                             "Space", "Home",   "End", "a",  "z",    "0",    "9",     "ｱ",         "あ"};

}  // namespace

int runGremlins(const GremlinsOptions& o) {
    Client c{o};
    std::mt19937_64 rng(o.seed);
    json screen = c.call("GET", "/api/screen");
    if (c.lost || !screen.contains("width")) {
        std::fprintf(stderr, "cectl: the device does not answer\n");
        return 2;
    }
    int width = screen["width"].get<int>(), height = screen["height"].get<int>();
    std::printf("gremlins: seed %llu, %llu events on a %dx%d screen\n", static_cast<unsigned long long>(o.seed),
                static_cast<unsigned long long>(o.events), width, height);

    std::set<uint32_t> reported;  // processes already reported
    std::map<std::string, uint64_t> counts;
    int crashes = 0, hangs = 0;
    uint64_t lastEvent = 0;
    std::string lastWhat;

    auto checkCrashes = [&] {
        json ps = c.call("GET", "/api/ps");
        for (auto& p : ps.value("processes", json::array())) {
            if (p["running"].get<bool>() || p["exit_code"].is_null()) continue;
            uint32_t pid = p["pid"].get<uint32_t>();
            uint32_t code = p["exit_code"].get<uint32_t>();
            if ((code & 0xFFFFFF00u) != 0xC0000000u || reported.count(pid)) continue;
            reported.insert(pid);
            ++crashes;
            std::printf(
                "CRASH: %s (pid %u) ended by signal %u (exit code 0x%08X) by event %llu (%s); reproduce with --seed "
                "%llu --events %llu\n",
                p["name"].get<std::string>().c_str(), pid, code & 0xFF, code,
                static_cast<unsigned long long>(lastEvent), lastWhat.c_str(), static_cast<unsigned long long>(o.seed),
                static_cast<unsigned long long>(lastEvent));
        }
    };
    auto checkHangs = [&] {
        json s = c.call("GET", "/api/screen");
        std::set<uint32_t> asked;
        for (auto& w : s.value("windows", json::array())) {
            uint32_t pid = w["pid"].get<uint32_t>();
            if (pid == 1 || !w["visible"].get<bool>() || asked.count(pid) || reported.count(pid)) continue;
            asked.insert(pid);
            json r = c.call("POST", "/api/ping", {{"hwnd", w["hwnd"]}, {"timeout", 5000}});
            if (r.value("answered", true) || r.value("ended", false)) continue;
            reported.insert(pid);
            ++hangs;
            std::printf(
                "HUNG: %s (pid %u), window 0x%x \"%s\" did not answer within 5 s after event %llu (%s); seed %llu\n",
                w["process"].get<std::string>().c_str(), pid, w["hwnd"].get<uint32_t>(),
                w["title"].get<std::string>().c_str(), static_cast<unsigned long long>(lastEvent), lastWhat.c_str(),
                static_cast<unsigned long long>(o.seed));
        }
    };

    for (uint64_t i = 1; i <= o.events && !c.lost; ++i) {
        uint64_t kind = rng() % 100;
        char what[96];
        if (kind < 70) {
            int x = static_cast<int>(rng() % uint64_t(width)), y = static_cast<int>(rng() % uint64_t(height));
            bool right = rng() % 10 == 0;
            std::snprintf(what, sizeof what, "tap %d %d%s", x, y, right ? " right" : "");
            c.call("POST", "/api/tap", {{"x", x}, {"y", y}, {"button", right ? "right" : "left"}});
            counts["taps"]++;
        } else if (kind < 80) {
            int index = static_cast<int>(rng() % 4);
            uint64_t how = rng() % 6;
            std::snprintf(what, sizeof what, "tray-tap %d%s", index, how == 0 ? " right" : how == 1 ? " double" : "");
            c.call("POST", "/api/tray-tap", {{"index", index}, {"right", how == 0}, {"double", how == 1}});
            counts["tray taps"]++;
        } else {
            const char* key = kKeys[rng() % (sizeof kKeys / sizeof kKeys[0])];
            std::snprintf(what, sizeof what, "key %s", key);
            c.call("POST", "/api/key", {{"key", key}});
            counts["keys"]++;
        }
        lastEvent = i;
        lastWhat = what;
        if (i % 50 == 0 || i == o.events) checkCrashes();
        if (i % 500 == 0 || i == o.events) checkHangs();
    }
    if (c.lost) {
        std::printf("LOST: the device stopped answering after event %llu (%s); seed %llu\n",
                    static_cast<unsigned long long>(lastEvent), lastWhat.c_str(),
                    static_cast<unsigned long long>(o.seed));
        return 2;
    }
    std::printf("gremlins: %llu taps, %llu tray taps, %llu keys; %d crashed, %d hung (seed %llu)\n",
                static_cast<unsigned long long>(counts["taps"]), static_cast<unsigned long long>(counts["tray taps"]),
                static_cast<unsigned long long>(counts["keys"]), crashes, hangs,
                static_cast<unsigned long long>(o.seed));
    return crashes || hangs ? 1 : 0;
}

}  // namespace cectl
