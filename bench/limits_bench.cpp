// limits_bench: the device with its window table nearly full (ten programs
// with about 2,000 windows each, some nested 50 deep), beside a no-op
// automation round trip (GET /api/ticks) measured in the same run:
//  1. the screen description (GET /api/screen) of all those windows;
//  2. the clean-up when all ten programs are killed at once: from the kills
//     to the moment the device answers again with none of their windows.
// Usage: limits_bench [--runs N]
#include <signal.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "bench_util.h"

using namespace devtest;
using namespace bench;

int main(int argc, char** argv) {
    int runs = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    std::vector<double> noop, screen, cleanup;
    size_t windows = 0;
    for (int run = 0; run < runs; ++run) {
        TestDevice d;
        std::vector<Probe> probes;
        for (int i = 0; i < 10; ++i) {
            Probe p = d.launchProbe("full" + std::to_string(i));
            d.finishScript(p, d.startScript(p, {"nest|50", "windows|1940"}), 120);
            probes.push_back(p);
        }
        for (int i = 0; i < 5; ++i) {
            auto t0 = Clock::now();
            d.get("/api/ticks");
            noop.push_back(msSince(t0));
        }
        for (int i = 0; i < 3; ++i) {
            auto t0 = Clock::now();
            json s = d.screen();
            screen.push_back(msSince(t0));
            windows = 0;
            std::vector<const json*> stack;
            for (auto& w : s["windows"]) stack.push_back(&w);
            while (!stack.empty()) {
                const json* w = stack.back();
                stack.pop_back();
                ++windows;
                for (auto& c : (*w)["children"]) stack.push_back(&c);
            }
        }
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
    std::printf("no-op round trip (GET /api/ticks): %.2f ms (median of %zu)\n", base, noop.size());
    std::printf("screen description of %zu windows: %.1f ms (median of %zu), %.0fx the round trip\n", windows,
                median(screen), screen.size(), median(screen) / base);
    std::printf("clean-up of 10 killed programs with %zu windows: %.1f ms (median of %zu), %.0fx the round trip\n", windows,
                median(cleanup), cleanup.size(), median(cleanup) / base);
    return 0;
}
