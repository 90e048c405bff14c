// test_crash.cpp: a program that faults ends with the Windows CE exception
// code, says why in the process list and the journal, and leaves a
// backtrace in the device's log.
#include <gtest/gtest.h>
#include <signal.h>
#include <cstdio>
#include <cstdlib>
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

    // The debug lines say so too, marked as a fault's (the page's notice).
    json said = d.get("/api/debug?pid=" + std::to_string(p.pid))["lines"];
    ASSERT_EQ(said.size(), 1u) << said.dump();
    EXPECT_EQ(said[0]["crash"], "0xC0000005 (access violation)");

    // cectl ps shows the code in hex with the reason.
    std::string out;
    ASSERT_EQ(runCectl(d, "ps", &out), 0) << out;
    EXPECT_NE(out.find("ended 0xC0000005 (access violation)"), std::string::npos) << out;
}

}  // namespace crash_suite

namespace crash_suite {

// cectl debug --follow, read as it prints; ended (SIGINT) when this goes.
class Follower {
public:
    Follower(const TestDevice& d, const std::string& args) {
        std::string cmd = "echo $$; exec " CE_BUILD_DIR "/bin/cectl --state '" + d.stateDir() + "' debug --follow " +
                          args + " 2>&1";
        pipe_ = popen(cmd.c_str(), "r");
        char buf[64];
        if (pipe_ && fgets(buf, sizeof buf, pipe_)) pid_ = std::atoi(buf);
    }
    ~Follower() {
        if (pid_ > 0) ::kill(pid_, SIGINT);
        if (pipe_) pclose(pipe_);
    }
    // The next line it prints (empty once it has ended).
    std::string next() {
        char buf[4096];
        if (!pipe_ || !fgets(buf, sizeof buf, pipe_)) return {};
        std::string l(buf);
        if (!l.empty() && l.back() == '\n') l.pop_back();
        return l;
    }

private:
    FILE* pipe_ = nullptr;
    int pid_ = 0;
};

// The text after "NAME (PID): " of each line cectl debug printed.
std::vector<std::string> texts(const std::string& out) {
    std::vector<std::string> t;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        if (size_t at = l.find("): "); at != std::string::npos) t.push_back(l.substr(at + 3));
    return t;
}

TEST(Debug, OutputDebugStringLinesReachCectlAndTheLog) {
    TestDevice d;
    Probe p = d.launchProbe("talker");
    Probe other = d.launchProbe("quiet");
    d.script(p, {"debug|héllo ワールド\\nsecond line\\r\\n", "debug|\\n"});
    d.script(other, {"debug|from the other"});
    std::string out;
    ASSERT_EQ(runCectl(d, "debug --pid " + std::to_string(p.pid), &out), 0) << out;
    EXPECT_EQ(texts(out), (std::vector<std::string>{"héllo ワールド", "second line", ""})) << out;
    EXPECT_NE(out.find("] probe.exe (" + std::to_string(p.pid) + "): héllo ワールド\n"), std::string::npos) << out;
    ASSERT_EQ(runCectl(d, "debug", &out), 0) << out;
    EXPECT_EQ(texts(out).size(), 4u) << out;
    std::string log = readFileBytes(d.stateDir() + "/device.log");
    EXPECT_NE(log.find("probe.exe (process " + std::to_string(p.pid) + "): debug: héllo ワールド\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("probe.exe (process " + std::to_string(other.pid) + "): debug: from the other\n"),
              std::string::npos)
        << log;

    // --follow prints what is kept, then each line as it comes.
    Follower f(d, "--pid " + std::to_string(other.pid));
    EXPECT_NE(f.next().find("from the other"), std::string::npos);
    d.script(p, {"debug|not this one"});
    d.script(other, {"debug|later"});
    EXPECT_NE(f.next().find("): later"), std::string::npos);
}

TEST(Debug, EachProgramKeepsItsBoundAndLongLinesAreCut) {
    TestDevice d;
    Probe loud = d.launchProbe("loud");
    Probe calm = d.launchProbe("calm");
    d.script(calm, {"debug|calm"});
    d.finishScript(loud, d.startScript(loud, {"debug|line #|500", "debug|" + std::string(1500, 'x')}), 30);
    json all = d.get("/api/debug");
    size_t mine = 0, calmLines = 0;
    std::string lastLoud;
    for (auto& l : all["lines"]) {
        if (l["pid"].get<uint32_t>() == loud.pid) ++mine, lastLoud = l["text"].get<std::string>();
        if (l["pid"].get<uint32_t>() == calm.pid) ++calmLines;
    }
    // The loud program's oldest lines made room for its newest; the calm one's line stays.
    EXPECT_EQ(mine, 200u);
    EXPECT_EQ(calmLines, 1u);
    EXPECT_EQ(lastLoud, std::string(1024, 'x'));
    EXPECT_EQ(all["dropped"].get<uint64_t>(), 301u);
    json after = d.get("/api/debug?pid=" + std::to_string(loud.pid));
    EXPECT_EQ(after["lines"][0]["text"], "line 301");
}

}  // namespace crash_suite
