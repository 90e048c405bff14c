// spy_bench: what the message spy costs a program's message loop, beside
// the direct call of its window procedure measured in the same run: the
// probe's msgloop (posted messages dispatched, each sending one more to the
// same window) with nobody listening, with a spy on another program's
// window, with its own window spied on (nobody reading, and followed by a
// reader as cectl spy follows it); and the device's memory while a spied
// program floods it with records, beside the same loop unspied.
// Usage: spy_bench [--runs N] [--messages N]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include "bench_util.h"

using namespace devtest;
using namespace bench;

namespace {

struct Loop {
    double loopNs = 0, directNs = 0;  // per message
};

// One msgloop of n posted messages (2n messages dispatched).
Loop runLoop(TestDevice& d, const Probe& p, long long n) {
    // "msgloop COUNT LOOP_US DIRECT_US"
    auto f = words(d.finishScript(p, d.startScript(p, {"msgloop|" + std::to_string(n)}), 300).at(0));
    long long loopUs = std::stoll(f.at(2)), directUs = std::stoll(f.at(3));
    return Loop{loopUs * 1000.0 / (2.0 * n), directUs * 1000.0 / (2.0 * n)};
}

enum class Listener { None, Other, Own, OwnFollowed };

const char* nameOf(Listener l) {
    switch (l) {
    case Listener::None: return "nobody listening";
    case Listener::Other: return "a spy on another program's window";
    case Listener::Own: return "its own window spied on, unread";
    case Listener::OwnFollowed: return "its own window spied on, followed";
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // programs the device starts inherit no pending output
    int runs = 5;
    long long messages = 200000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--messages") == 0) messages = std::max(1000LL, std::atoll(argv[i + 1]));
    }
    TestDevice d;
    Probe looper = d.launchProbe("looper");
    Probe other = d.launchProbe("other");
    runLoop(d, looper, messages / 10);  // warm up
    for (Listener l : {Listener::None, Listener::Other, Listener::Own, Listener::OwnFollowed}) {
        uint64_t id = 0;
        if (l != Listener::None) {
            json s = d.post("/api/spy", {{"hwnd", l == Listener::Other ? other.hwnd : looper.hwnd}, {"lease", 600000}});
            if (!s.contains("id")) {
                std::fprintf(stderr, "spy_bench: the device refused the spy: %s\n", s.dump().c_str());
                return 1;
            }
            id = s["id"].get<uint64_t>();
        }
        std::atomic<bool> done{false};
        std::thread follower;
        if (l == Listener::OwnFollowed)
            follower = std::thread([&] {
                uint64_t since = 0;
                while (!done) {
                    json r =
                        d.get("/api/spy?id=" + std::to_string(id) + "&since=" + std::to_string(since) + "&wait=200");
                    since = r["last"].get<uint64_t>();
                }
            });
        long rssBefore = hostStatusKb(d.hostPid(), "VmRSS");
        std::vector<double> loop, direct;
        for (int r = 0; r < runs; ++r) {
            Loop one = runLoop(d, looper, messages);
            loop.push_back(one.loopNs);
            direct.push_back(one.directNs);
        }
        done = true;
        if (follower.joinable()) follower.join();
        long peak = hostStatusKb(d.hostPid(), "VmHWM"), rss = hostStatusKb(d.hostPid(), "VmRSS");
        double m = median(loop), base = median(direct);
        std::printf(
            "message loop, %-36s %7.1f ns a message (median of %d x %lld), %6.1fx the direct call of the window "
            "procedure (%.1f ns); device memory %ld KB, %ld KB after (peak so far %ld KB)\n",
            (std::string(nameOf(l)) + ":").c_str(), m, runs, 2 * messages, m / base, base, rssBefore, rss, peak);
        if (id) d.post("/api/spy-stop", {{"id", id}});
    }
    return 0;
}
