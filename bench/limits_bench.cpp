// limits_bench: the device near its limits, beside a no-op automation round
// trip (GET /api/ticks) measured in the same run:
//  1. the screen description (GET /api/screen, read whole) with 1,000, 5,000
//     and about 20,000 windows, and the longest no-op round trip while
//     descriptions are asked for back to back: how long the loop is held;
//  2. the clean-up when ten programs with about 2,000 windows each (some
//     nested 50 deep) are killed at once: from the kills to the moment the
//     device answers again with none of their windows;
//  3. floods of posted messages: a receiver that reads nothing and one that
//     takes 200 us a message, each sent 200,000 posts: how many were taken,
//     and the device's peak memory beside its memory before.
// Usage: limits_bench [--runs N]
#include <signal.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include "bench_util.h"

using namespace devtest;
using namespace bench;

namespace {

size_t countWindows(const json& s) {
    size_t n = 0;
    std::vector<const json*> stack;
    for (auto& w : s["windows"]) stack.push_back(&w);
    while (!stack.empty()) {
        const json* w = stack.back();
        stack.pop_back();
        ++n;
        for (auto& c : (*w)["children"]) stack.push_back(&c);
    }
    return n;
}

double noopMs(TestDevice& d) {
    auto t0 = Clock::now();
    d.rawGet("/api/ticks", d.token(), nullptr);
    return msSince(t0);
}

// 1. descriptions as the windows grow, and the loop meanwhile.
void describeScreens(int runs) {
    TestDevice d;
    std::vector<double> base;
    for (int i = 0; i < 20; ++i) base.push_back(noopMs(d));
    double noop = median(base);
    std::printf("no-op round trip (GET /api/ticks): %.2f ms (median of %zu)\n", noop, base.size());
    int programs = 0;
    size_t made = 0;
    for (size_t want : {1000, 5000, 20000}) {
        while (made + 200 < want && programs < 10) {
            Probe p = d.launchProbe("full" + std::to_string(programs++));
            size_t n = std::min<size_t>(1990, want - made - 10);
            d.finishScript(p, d.startScript(p, {"windows|" + std::to_string(n)}), 120);
            made += n + 1;
        }
        size_t windows = countWindows(d.screen());
        std::vector<double> screen, during;
        std::atomic<bool> done{false};
        std::thread pinger([&] {
            while (!done) {
                during.push_back(noopMs(d));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        for (int r = 0; r < std::max(runs, 5); ++r) {
            auto t0 = Clock::now();
            std::string body;
            d.rawGet("/api/screen", d.token(), &body);
            screen.push_back(msSince(t0));
        }
        done = true;
        pinger.join();
        double s = median(screen), longest = *std::max_element(during.begin(), during.end());
        std::printf(
            "screen description of %5zu windows: %7.1f ms (median of %zu), %5.0fx the round trip; "
            "longest round trip meanwhile %5.2f ms (%zu), %4.1fx\n",
            windows, s, screen.size(), s / noop, longest, during.size(), longest / noop);
    }
}

// 2. the clean-up of ten killed programs with all their windows.
void cleanUpKilled(int runs) {
    std::vector<double> noop, cleanup;
    size_t windows = 0;
    for (int run = 0; run < runs; ++run) {
        TestDevice d;
        std::vector<Probe> probes;
        for (int i = 0; i < 10; ++i) {
            Probe p = d.launchProbe("full" + std::to_string(i));
            d.finishScript(p, d.startScript(p, {"nest|50", "windows|1940"}), 120);
            probes.push_back(p);
        }
        for (int i = 0; i < 5; ++i) noop.push_back(noopMs(d));
        windows = countWindows(d.screen());
        std::vector<int> hosts;
        for (auto& p : probes) hosts.push_back(d.process(p.pid)["host_pid"].get<int>());
        auto t0 = Clock::now();
        for (int h : hosts) ::kill(h, SIGKILL);
        for (;;) {
            json ps = d.get("/api/ps");
            size_t running = 0;
            for (auto& p : ps["processes"]) running += p["running"].get<bool>() ? 1 : 0;
            if (running == 1) break;  // only NK.EXE
        }
        cleanup.push_back(msSince(t0));
    }
    double base = median(noop);
    std::printf("clean-up of 10 killed programs with %zu windows: %.1f ms (median of %zu), %.0fx the round trip\n",
                windows, median(cleanup), cleanup.size(), median(cleanup) / base);
}

// 3. a flood of posts to a receiver that reads nothing (slowUs < 0) or
// takes slowUs a message: what the device holds.
void floodPosts(int slowUs) {
    TestDevice d;
    Probe r = d.launchProbe("receiver");
    Probe s = d.launchProbe("sender");
    const int msg = 0x8200;
    d.script(r, {"countmsg|" + std::to_string(msg) + "|" + std::to_string(std::max(slowUs, 0))});
    long rssBefore = hostStatusKb(d.hostPid(), "VmRSS"), peakBefore = hostStatusKb(d.hostPid(), "VmHWM");
    int n = -1;
    if (slowUs < 0) {
        n = d.startScript(r, {"hold|go"});
        d.waitLog("receiver", "HOLDING");
    }
    auto t0 = Clock::now();
    auto f = words(d.finishScript(
        s, d.startScript(s, {"flood|" + std::to_string(r.hwnd) + "|" + std::to_string(msg) + "|200000"}), 600)[0]);
    double ms = msSince(t0);
    long peak = hostStatusKb(d.hostPid(), "VmHWM");
    if (n >= 0) {
        std::ofstream(d.root() + "/go") << "";
        d.finishScript(r, n, 60);
    }
    std::printf(
        "flood of 200,000 posts to a receiver %s: %s taken, %s refused (%.0f ms); device memory %ld KB before, "
        "peak %ld KB (%+ld KB)\n",
        slowUs < 0 ? "that reads nothing" : "taking 200 us a message", f.size() > 1 ? f[1].c_str() : "?",
        f.size() > 2 ? f[2].c_str() : "?", ms, rssBefore, std::max(peak, peakBefore),
        std::max(peak, peakBefore) - rssBefore);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // programs the device starts inherit no pending output
    int runs = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    describeScreens(runs);
    cleanUpKilled(runs);
    for (int slowUs : {-1, 200}) floodPosts(slowUs);
    return 0;
}
