// test_crash.cpp: a program that faults ends with the Windows CE exception
// code, says why in the process list and the journal, and leaves a
// backtrace in the device's log.
#include <gtest/gtest.h>
#include <sstream>
#include "common/exitcodes.h"
#include "harness.h"

namespace crash_suite {

using namespace devtest;

// The journal's process-end event of a program, or null.
json endEvent(TestDevice& d, uint32_t pid) {
    json all = d.get("/api/events");
    for (auto& e : all["events"])
        if (e["event"] == "process-end" && e["pid"].get<uint32_t>() == pid) return e;
    return nullptr;
}

struct Fault {
    const char* kind;
    uint32_t code;
    const char* reason;
};

TEST(Crash, EachFaultEndsWithItsExceptionCodeAndReason) {
    TestDevice d;
    const Fault faults[] = {
        {"segv", 0xC0000005u, "access violation"},
        {"fpe", 0xC0000094u, "integer divide by zero"},
        {"ill", 0xC000001Du, "illegal instruction"},
        {"abort", 3u, "abort"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.kind);
        Probe p = d.launchProbe(std::string("crash-") + f.kind);
        d.startScript(p, {std::string("crash|") + f.kind});
        ASSERT_EQ(d.waitExit(p.pid), static_cast<long long>(f.code)) << readFileBytes(d.stateDir() + "/device.log");
        json ps = d.process(p.pid);
        EXPECT_EQ(ps["exit_hex"], ce::exitHex(f.code));
        EXPECT_EQ(ps["end_reason"], f.reason);
        json e = endEvent(d, p.pid);
        ASSERT_FALSE(e.is_null());
        EXPECT_EQ(e["exit_code"].get<uint32_t>(), f.code);
        EXPECT_EQ(e["exit_hex"], ce::exitHex(f.code));
        EXPECT_EQ(e["reason"], f.reason);
    }
    // A program that ends itself, and one ended by TerminateProcess, say so.
    Probe quits = d.launchProbe("quits");
    d.startScript(quits, {"exit|7"});
    ASSERT_EQ(d.waitExit(quits.pid), 7);
    EXPECT_EQ(endEvent(d, quits.pid)["reason"], "exited");
    Probe victim = d.launchProbe("victim");
    Probe killer = d.launchProbe("killer");
    d.script(killer, {"terminate|" + std::to_string(victim.pid) + "|9"});
    ASSERT_EQ(d.waitExit(victim.pid), 9);
    EXPECT_EQ(d.process(victim.pid)["end_reason"], "terminated");
    EXPECT_EQ(endEvent(d, victim.pid)["exit_hex"], "0x00000009");
}

TEST(Crash, TheLogHoldsABacktraceOfTheFaultingThreadByName) {
    TestDevice d;
    Probe p = d.launchProbe("faulty");
    d.startScript(p, {"crash|segv"});
    ASSERT_EQ(d.waitExit(p.pid), 0xC0000005LL) << readFileBytes(d.stateDir() + "/device.log");
    std::string log = readFileBytes(d.stateDir() + "/device.log");
    std::string head = "\\Test\\probe.exe (process " + std::to_string(p.pid) + "): exception 0xC0000005 (access violation)";
    size_t at = log.find(head);
    ASSERT_NE(at, std::string::npos) << log;
    // The frames follow the first line; the faulting function comes first,
    // its callers after it, down to WinMain.
    std::istringstream lines(log.substr(at));
    std::vector<std::string> frames;
    std::string line;
    std::getline(lines, line);
    EXPECT_NE(line.find(", address 0x10,"), std::string::npos) << line;
    while (std::getline(lines, line) && line.rfind("  #", 0) == 0) frames.push_back(line);
    ASSERT_GE(frames.size(), 3u) << log.substr(at);
    EXPECT_EQ(frames[0].rfind("  #0 0x", 0), 0u) << frames[0];
    EXPECT_NE(frames[0].find(" probeFaultHere+0x"), std::string::npos) << frames[0];
    EXPECT_NE(frames[0].find("(probe.exe+0x"), std::string::npos) << frames[0];
    bool winMain = false;
    for (auto& f : frames) winMain = winMain || f.find("WinMain") != std::string::npos;
    EXPECT_TRUE(winMain) << log.substr(at);

    // cectl ps shows the code in hex with the reason.
    std::string out;
    ASSERT_EQ(runCectl(d, "ps", &out), 0) << out;
    EXPECT_NE(out.find("ended 0xC0000005 (access violation)"), std::string::npos) << out;
}

}  // namespace crash_suite
