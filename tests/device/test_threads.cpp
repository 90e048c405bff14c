// Worker threads: the process list counts them, they end with their
// process, and what they post and send to the program's window reaches it
// on its interface thread, in order.
#include <gtest/gtest.h>
#include <winuser.rh>
#include "harness.h"

using namespace devtest;

namespace threads_suite {

int threadsOf(TestDevice& d, uint32_t pid) {
    json p = d.process(pid);
    return p.is_null() ? -1 : p["threads"].get<int>();
}

bool waitThreads(TestDevice& d, uint32_t pid, int n) {
    return d.waitScreen([&](const json&) { return threadsOf(d, pid) == n; }, 10);
}

TEST(Threads, CountedInTheProcessListAndEndedWithTheirProcess) {
    TestDevice d;
    Probe p = d.launchProbe("workers");
    int base = threadsOf(d, p.pid);
    ASSERT_GE(base, 1);
    ASSERT_EQ(d.script(p, {"workers|3"})[0], "workers 3");
    EXPECT_TRUE(waitThreads(d, p.pid, base + 3)) << threadsOf(d, p.pid);
    // Each worker ends with its own code (1, 2, 3) once let go.
    ASSERT_EQ(d.script(p, {"endworkers"})[0], "endworkers 6");
    EXPECT_TRUE(waitThreads(d, p.pid, base)) << threadsOf(d, p.pid);

    // Terminating the process ends every thread with it.
    ASSERT_EQ(d.script(p, {"workers|2"})[0], "workers 2");
    EXPECT_TRUE(waitThreads(d, p.pid, base + 2));
    Probe killer = d.launchProbe("killer");
    auto r = d.script(killer, {"terminate|" + std::to_string(p.pid) + "|9"});
    EXPECT_EQ(r[0], "terminate 1 0");
    EXPECT_EQ(d.waitExit(p.pid), 9);
    EXPECT_TRUE(d.waitScreen([&](const json& s) { return windowByTitle(s, "workers").is_null(); }));
}

TEST(Threads, WhatAWorkerPostsAndSendsReachesTheWindowInOrder) {
    TestDevice d;
    Probe p = d.launchProbe("poster");
    size_t mark = d.log("poster").size();
    ASSERT_EQ(d.script(p, {"workerpost|50"})[0], "workerpost 0");  // no post failed
    auto posted = only(d.messages("poster", mark), {WM_USER + 20});
    ASSERT_EQ(posted.size(), 50u);
    for (size_t i = 0; i < posted.size(); i++) EXPECT_EQ(posted[i].wParam, static_cast<long long>(i));

    // A worker's SendMessage waits for the interface thread's answer.
    EXPECT_EQ(d.script(p, {"workersend"})[0], "workersend " + std::to_string(std::string("poster").size()));
    mark = d.log("poster").size();
    EXPECT_EQ(d.script(p, {"workersettext|スレッドから"})[0], "workersettext 1");
    EXPECT_EQ(only(d.messages("poster", mark), {WM_SETTEXT}).size(), 1u);
    EXPECT_TRUE(d.waitScreen([](const json& s) { return !windowByTitle(s, "スレッドから").is_null(); }));
    // A worker makes no window: the refusal says so in the device's log.
    EXPECT_EQ(d.script(p, {"workerwindow"})[0], "workerwindow 50");
    EXPECT_NE(readFileBytes(d.stateDir() + "/device.log").find("CreateWindowExW: refused on worker thread"),
              std::string::npos);
    // The interface thread still answers as before.
    EXPECT_EQ(d.script(p, {"workersend"})[0], "workersend " + std::to_string(std::string("スレッドから").size() / 3));
}

TEST(Threads, EachAnswerOfTheDeviceReachesTheThreadThatAsked) {
    TestDevice d;
    Probe p = d.launchProbe("askers");
    EXPECT_EQ(d.finishScript(p, d.startScript(p, {"workercalls|4|300"}), 30)[0], "workercalls 0");
}

TEST(Threads, AWaitOnAProcessEndsWithItsEnd) {
    TestDevice d;
    Probe victim = d.launchProbe("victim");
    Probe waiter = d.launchProbe("waiter");
    std::string pid = std::to_string(victim.pid);
    EXPECT_EQ(d.script(waiter, {"waitprocess|" + pid + "|50"})[0], "waitprocess 258 259");  // running
    int n = d.startScript(waiter, {"waitprocess|" + pid + "|20000"});
    Probe killer = d.launchProbe("killer");
    EXPECT_EQ(d.script(killer, {"terminate|" + pid + "|5"})[0], "terminate 1 0");
    EXPECT_EQ(d.finishScript(waiter, n, 20)[0], "waitprocess 0 5");
    // An ended process is signalled at once.
    EXPECT_EQ(d.script(waiter, {"waitprocess|" + pid + "|0"})[0], "waitprocess 0 5");
}

}  // namespace threads_suite
