// The kernel's figures as a program reads them: the version per profile, and
// the memory and storage figures.
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <sstream>
#include "harness.h"

using namespace devtest;

namespace kernel_suite {

TEST(Kernel, VersionFollowsTheProfile) {
    const std::pair<const char*, const char*> cases[] = {
        {"ppc", "version 3 0 3"}, {"pspc", "version 2 11 3"}, {"hpc", "version 3 0 3"}};
    for (auto& [profile, want] : cases) {
        Options o;
        o.profile = profile;
        TestDevice d(o);
        Probe p = d.launchProbe("v");
        EXPECT_EQ(d.script(p, {"version"})[0], want) << profile;
        json s = d.screen();
        EXPECT_EQ(s["profile"], profile);
    }
}

// The anonymous memory a host process holds (RssAnon), in bytes: what the
// device counts as a program's memory in use; 0 for a process gone meanwhile.
long long privateBytes(int hostPid) { return std::max(0L, hostStatusKb(hostPid, "RssAnon")) * 1024LL; }

TEST(Kernel, MemoryAndStorageFiguresFollowTheProfile) {
    const std::pair<const char*, long long> cases[] = {{"ppc", 32LL << 20}, {"hpc", 16LL << 20}};
    for (auto& [profile, size] : cases) {
        Options o;
        o.profile = profile;
        TestDevice d(o);
        Probe p = d.launchProbe("meter");
        std::istringstream in(d.script(p, {"memory"})[0].substr(7));
        long long total, avail, store, freeStore;
        in >> total >> avail >> store >> freeStore;
        EXPECT_EQ(total, size) << profile;
        EXPECT_LT(avail, total);  // the running programs hold some of it
        // ... what they hold privately on the host (more in a sanitizer build), within what moves meanwhile.
        long long held = 0;
        json ps = d.get("/api/ps");
        for (auto& proc : ps["processes"])
            if (proc["running"].get<bool>() && proc["pid"].get<uint32_t>() != 1)
                held += privateBytes(proc["host_pid"].get<int>());
        EXPECT_NEAR(static_cast<double>(avail), static_cast<double>(std::max(0LL, total - held)), 2 << 20) << profile;
        EXPECT_EQ(store, size);
        // Writing a file into the device's root takes storage.
        std::ofstream(d.root() + "/My Documents/one-mb.bin", std::ios::binary) << std::string(1 << 20, 'x');
        std::istringstream in2(d.script(p, {"memory"})[0].substr(7));
        long long t2, a2, s2, f2;
        in2 >> t2 >> a2 >> s2 >> f2;
        EXPECT_NEAR(static_cast<double>(freeStore - f2), 1 << 20, 64 << 10) << profile;
    }
}

}  // namespace kernel_suite
