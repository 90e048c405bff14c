// Timers and the tick count: timers run on the device's clock, which a test
// sets and advances, and out-of-range clock values are refused.
#include <gtest/gtest.h>
#include <winuser.rh>
#include "harness.h"

using namespace devtest;

namespace timers_suite {

TEST(Timers, RunOnTheDeviceClockAndStopWhenKilled) {
    TestDevice d;
    Probe p = d.launchProbe("timed");
    // A long period, so that real time passing during the test adds no tick.
    auto r = d.script(p, {"settimer|5|100000", "ticks"});
    ASSERT_EQ(r[0], "settimer 5");
    size_t mark = d.log("timed").size();
    d.post("/api/ticks", {{"advance", 100000}});
    d.waitMessage("timed", WM_TIMER, 5, {}, mark);
    // A large jump brings one WM_TIMER, not a burst.
    mark = d.log("timed").size();
    d.post("/api/ticks", {{"advance", 1000000}});
    d.waitMessage("timed", WM_TIMER, 5, {}, mark);
    d.script(p, {"ticks"});
    EXPECT_EQ(only(d.messages("timed", mark), {WM_TIMER}).size(), 1u);
    auto k = d.script(p, {"killtimer|5", "killtimer|5"});
    EXPECT_EQ(k, (std::vector<std::string>{"killtimer 1", "killtimer 0"}));
    mark = d.log("timed").size();
    d.post("/api/ticks", {{"advance", 500000}});
    d.script(p, {"ticks"});
    EXPECT_TRUE(only(d.messages("timed", mark), {WM_TIMER}).empty());
}

TEST(Ticks, SetAndAdvanceShowInGetTickCount) {
    TestDevice d;
    Probe p = d.launchProbe("clock");
    d.post("/api/ticks", {{"set", 7509000}});
    auto r = d.script(p, {"ticks"});
    long long t = std::stoll(r[0].substr(6));
    EXPECT_GE(t, 7509000);
    EXPECT_LT(t, 7509000 + 5000);
    d.post("/api/ticks", {{"set", 4294967295LL - 10}});
    d.post("/api/ticks", {{"advance", 1000}});
    r = d.script(p, {"ticks"});
    EXPECT_LT(std::stoll(r[0].substr(6)), 5000);  // the 32-bit count wraps
}

TEST(Ticks, OutOfRangeValuesAreRefusedAndTheCountStaysSane) {
    TestDevice d;
    d.post("/api/ticks", {{"set", 1000000}});
    json bad[] = {
        {{"advance", 9223372036854775000LL}},
        {{"advance", json::parse("18446744073709551615")}},
        {{"advance", -2000000}},
        {{"set", -1}},
        {{"set", (1LL << 53) + 1}},
        {{"set", "zz"}},
        {{"set", 1.5}},
        {{"set", "9223372036854775808"}},
    };
    for (const auto& b : bad) {
        json answer;
        EXPECT_EQ(d.rawPost("/api/ticks", b, &answer), 400) << b.dump();
        EXPECT_TRUE(answer.contains("error")) << b.dump();
        long long now = d.get("/api/ticks")["ticks64"].get<long long>();
        EXPECT_GE(now, 1000000) << b.dump();
        EXPECT_LT(now, 1000000 + 600000) << b.dump();
    }
    // The ends of the range are taken.
    json top = d.post("/api/ticks", {{"set", 1LL << 53}});
    EXPECT_GE(top["ticks64"].get<long long>(), 1LL << 53);
    json zero = d.post("/api/ticks", {{"set", 0}});
    EXPECT_GE(zero["ticks64"].get<long long>(), 0);
    EXPECT_EQ(d.rawPost("/api/ticks", {{"advance", (1LL << 53) + 1}}), 400);
    std::string out;
    EXPECT_NE(runCectl(d, "ticks --advance 9223372036854775000", &out), 0);
    EXPECT_NE(out.find("tick count"), std::string::npos) << out;
}

}  // namespace timers_suite
