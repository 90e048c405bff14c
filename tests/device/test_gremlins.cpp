// cectl gremlins: a bounded round of random input against Korvo and the
// sample programs, and the round's own reports of crashed and hung programs.
#include <gtest/gtest.h>
#include <signal.h>
#include "harness.h"

using namespace devtest;

namespace gremlins_suite {

namespace {

TEST(Gremlins, KorvoAndTheSamplesHoldAgainstABoundedRound) {
    Options o;
    o.startup = true;
    TestDevice d(o);
    // Korvo's icon is up and the samples' windows are shown.
    ASSERT_TRUE(d.waitScreen(
        [](const json& s) {
            int shown = 0;
            for (auto& w : s["windows"])
                if (w["pid"].get<uint32_t>() != 1 && w["visible"].get<bool>()) ++shown;
            return s["tray"].size() >= 1 && shown >= 2;
        },
        20));
    std::string out;
    int status = runCectl(d, "gremlins --seed 20261213 --events 400", &out);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("0 crashed, 0 hung (seed 20261213)"), std::string::npos) << out;
    // The device still answers afterwards.
    EXPECT_TRUE(d.get("/api/ps").contains("processes"));
}

TEST(Gremlins, ReportCrashedAndHungProgramsWithTheSeed) {
    TestDevice d;
    Probe crashed = d.launchProbe("crasher");
    Probe hung = d.launchProbe("sleeper");
    // SIGABRT: a sanitizer build turns SIGSEGV into its own report and exit status.
    ASSERT_EQ(::kill(d.process(crashed.pid)["host_pid"].get<int>(), SIGABRT), 0);
    ASSERT_EQ(d.waitExit(crashed.pid), 3);  // as the C library's abort() ends a program
    d.startScript(hung, {"sleep|30000"});
    bool stuck = false;
    for (int i = 0; i < 100 && !stuck; ++i)
        stuck = !d.post("/api/ping", {{"hwnd", hung.hwnd}, {"timeout", 300}})["answered"].get<bool>();
    ASSERT_TRUE(stuck);
    std::string out;
    EXPECT_EQ(runCectl(d, "gremlins --seed 5 --events 3", &out), 1) << out;
    EXPECT_NE(out.find("CRASH: probe.exe (pid " + std::to_string(crashed.pid) + ") ended 0x00000003 (abort)"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("HUNG: probe.exe (pid " + std::to_string(hung.pid) + ")"), std::string::npos) << out;
    EXPECT_NE(out.find("1 crashed, 1 hung (seed 5)"), std::string::npos) << out;
}

}  // namespace

}  // namespace gremlins_suite
