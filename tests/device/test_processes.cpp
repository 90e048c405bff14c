// Processes: starts that fail and succeed, exit codes and termination, a
// start stopped by a missing import, the bounded table of ended programs,
// and programs (or the device) killed at awkward moments.
#include <gtest/gtest.h>
#include <signal.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <winerror.h>
#include <winuser.rh>
#include "harness.h"
#include "probe_messages.h"

using namespace devtest;
namespace fs = std::filesystem;

namespace processes_suite {

// A starter probe creates a child and drives it through terminate and exit-code queries. A second
// probe then ends by itself, so codes set from outside and from inside are both checked.
TEST(Processes, StartExitCodesAndTermination) {
    TestDevice d;
    Probe p = d.launchProbe("starter");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // script runs. The name exists but holds no program, which separates a bad format from a
    // missing file.
    std::ofstream(d.root() + "/My Documents/readme.exe") << "not a program\n";
    auto r = d.script(p, {"createprocess|\\My Documents\\readme.exe", "createprocess|\\Windows\\nothere.exe",
                          "createprocess|\\Windows\\Quillet.dll", "createprocess|\\Test\\probe.exe"});
    EXPECT_EQ(r[0], "createprocess fail " + std::to_string(ERROR_BAD_EXE_FORMAT));
    EXPECT_EQ(r[1], "createprocess fail " + std::to_string(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(r[2], "createprocess fail " + std::to_string(ERROR_BAD_EXE_FORMAT));
    ASSERT_EQ(r[3].substr(0, 17), "createprocess ok ");
    // "createprocess ok " is 17 characters long, so the pid starts at offset 17. The assertion
    // above must come first, because stoul throws when it finds no digits.
    uint32_t child = static_cast<uint32_t>(std::stoul(r[3].substr(17)));
    EXPECT_TRUE(d.process(child)["running"].get<bool>());
    // Order matters here: 55 is set, read back, and then a second terminate tries to replace it
    // with 1. The later waitExit still expects 55, so a refused call must leave the stored code
    // alone.
    auto t = d.script(p, {"terminate|" + std::to_string(child) + "|55", "exitcode|" + std::to_string(child),
                          "terminate|" + std::to_string(child) + "|1", "terminate|1|0"});
    EXPECT_EQ(t[0], "terminate 1 0");
    EXPECT_EQ(t[1], "exitcode 55");
    const std::string denied = "terminate 0 " + std::to_string(ERROR_ACCESS_DENIED);
    EXPECT_EQ(t[2], denied);  // already ended: access denied, as in Win32
    EXPECT_EQ(t[3], denied);  // the kernel itself
    EXPECT_EQ(d.waitExit(child), 55);

    Probe q = d.launchProbe("leaver");
    // The script is started without waiting for results, since the program exits while running it.
    // 300 is chosen because it does not fit in a byte: cut to 8 bits it would read 44.
    int n = d.startScript(q, {"exit|300"});
    (void)n;
    EXPECT_EQ(d.waitExit(q.pid), 300);  // the whole 32-bit code, not the host's 8 bits
    auto snap = d.script(p, {"snapshot"});
    EXPECT_NE(snap[0].find("NK.EXE:1:"), std::string::npos);
    EXPECT_NE(snap[0].find("probe.exe:" + std::to_string(p.pid) + ":1"), std::string::npos);
    // Colons on both sides make the pid match as a whole field, so an ended pid 12 would not be
    // found inside 112.
    EXPECT_EQ(snap[0].find(":" + std::to_string(q.pid) + ":"), std::string::npos);
}

TEST(Processes, AKilledProgramLosesItsWindowsAndIconsAtOnce) {
    TestDevice d;
    Probe victim = d.launchProbe("victim");
    Probe other = d.launchProbe("other");
    d.script(victim, {"traycreate|none|victim tip", "popup|victim popup"});
    d.script(other, {"traycreate|none|other tip"});
    // The host's process id differs from the device's pid, and kill() needs the host's. SIGKILL
    // cannot be caught, so the victim has no chance to clean up and the device must do it.
    int host = d.process(victim.pid)["host_pid"].get<int>();
    ASSERT_EQ(kill(host, SIGKILL), 0);
    // The three conditions are tested on one screen state: both victim windows gone, and one of
    // the two tray icons left.
    EXPECT_TRUE(d.waitScreen([&](const json& s) {
        return windowByTitle(s, "victim").is_null() && windowByTitle(s, "victim popup").is_null() &&
               s["tray"].size() == 1;
    }));
    json s = d.screen();
    EXPECT_FALSE(windowByTitle(s, "other").is_null());
    EXPECT_EQ(s["tray"][0]["tip"], "other tip");
    EXPECT_EQ(d.waitExit(victim.pid), 1);  // killed from outside the device
    EXPECT_EQ(d.process(victim.pid)["end_reason"], "killed");
    // A send to the dead window must come back with 0 rather than hang the caller. A live probe
    // gives a nonzero echo, such as 5 for 2 in the next test.
    EXPECT_EQ(d.script(other, {"send|" + hex(victim.hwnd) + "|" + std::to_string(WM_PROBE_ECHO) + "|1|0"}),
              std::vector<std::string>{"send 0"});
}

TEST(Processes, TheDeviceSurvivesAProgramThatSendsNonsense) {
    TestDevice d;
    Probe bad = d.launchProbe("babbler");
    Probe good = d.launchProbe("steady");
    // Nothing waits for a result here; the loss of the babbler's window is the sign that the
    // device has reacted.
    d.startScript(bad, {"garbage"});
    EXPECT_TRUE(d.waitScreen([&](const json& s) { return windowByTitle(s, "babbler").is_null(); }));
    EXPECT_EQ(d.script(good, {"send|" + hex(good.hwnd) + "|" + std::to_string(WM_PROBE_ECHO) + "|2|0"}),
              std::vector<std::string>{"send 5"});
    EXPECT_FALSE(windowByTitle(d.screen(), "steady").is_null());
    // Its end is the device's doing, not a fault of its own.
    EXPECT_GE(d.waitExit(bad.pid), 0);
    EXPECT_EQ(d.process(bad.pid)["end_reason"], "dropped");
}

TEST(Processes, MissingOrdinalStopsTheStartWithAClearError) {
    TestDevice d;
    fs::create_directories(d.root() + "/Test");
    fs::copy_file(CE_BUILD_DIR "/testimage/Test/badimport.exe", d.root() + "/Test/badimport.exe");
    // The launch still yields a pid although the import cannot be resolved. The failure shows up
    // afterwards, as exit code 127 and a text in the process record.
    uint32_t pid = d.launch("\\Test\\badimport.exe");
    EXPECT_EQ(d.waitExit(pid), 127);
    json p = d.process(pid);
    ASSERT_TRUE(p.contains("failure"));
    EXPECT_NE(p["failure"].get<std::string>().find("no export at ordinal 9"), std::string::npos) << p.dump();
}

TEST(Processes, OnlyTheLatestEndedProgramsKeepTheirExitCodes) {
    TestDevice d;
    fs::create_directories(d.root() + "/Test");
    fs::copy_file(CE_BUILD_DIR "/testimage/Test/badimport.exe", d.root() + "/Test/badimport.exe");
    std::vector<uint32_t> pids;
    // Four batches of 20 make 80 starts, more than the 64 ended programs allowed for below.
    // Waiting after each batch fixes the order of endings between batches.
    for (int batch = 0; batch < 4; ++batch) {
        std::vector<uint32_t> these;
        for (int i = 0; i < 20; ++i) these.push_back(d.launch("\\Test\\badimport.exe"));
        // waitScreen serves as a polling loop: the predicate ignores the screen and asks for the
        // process list. Comparing with the batch's first pid relies on later starts getting higher
        // pids.
        ASSERT_TRUE(d.waitScreen(
            [&](const json&) {
                json all = d.get("/api/ps");
                for (auto& p : all["processes"])
                    if (p["running"].get<bool>() && p["pid"].get<uint32_t>() >= these.front()) return false;
                return true;
            },
            30));
        pids.insert(pids.end(), these.begin(), these.end());
    }
    json all = d.get("/api/ps")["processes"];
    EXPECT_LE(all.size(), 1u + 64u);
    // The latest keep their exit codes; the earliest are forgotten.
    json last = d.process(pids.back());
    ASSERT_FALSE(last.is_null());
    EXPECT_FALSE(last["running"].get<bool>());
    EXPECT_FALSE(last["exit_code"].is_null());
    EXPECT_TRUE(d.process(pids.front()).is_null());
    // 80 - 60 gives index 20, the first start of the second batch. The 60 programs from there on
    // ended after the first batch, so they fit within the latest 64.
    EXPECT_FALSE(d.process(pids[pids.size() - 60]).is_null());  // the last three batches
}

TEST(Cleanup, EveryWindowOfAKilledProgramGoesAndTheOthersStay) {
    TestDevice d;
    Probe big = d.launchProbe("big");
    Probe small = d.launchProbe("small");
    auto r = d.finishScript(
        big, d.startScript(big, {"windows|1500|owned", "nest|50", "windows|400", "timers|100", "icons|3"}), 60);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0], "windows 1500 0");
    json ps = d.process(big.pid);
    ASSERT_EQ(::kill(ps["host_pid"].get<int>(), SIGKILL), 0);
    EXPECT_EQ(d.waitExit(big.pid), 1);  // killed from outside the device
    // The screen is read once, without polling, so the windows and icons must already be gone when
    // the exit becomes visible.
    json s = d.screen();
    EXPECT_TRUE(findWindow(s, [&](const json& w) { return w["pid"].get<uint32_t>() == big.pid; }).is_null());
    for (auto& t : s["tray"]) EXPECT_NE(t["pid"].get<uint32_t>(), big.pid);
    // The other program still runs and gets its messages.
    size_t mark = d.log("small").size();
    d.post(small.hwnd, WM_APP + 4, 1, 2);
    // The mark is the log's length before the post, so an earlier line cannot satisfy this wait.
    d.waitMessage("small", WM_APP + 4, 1, 2, mark);
    // The journal tells of every window that went.
    json events = d.get("/api/events?since=0");
    size_t destroyed = 0;
    for (auto& e : events["events"])
        if ((e["event"] == "window-destroy" || e["event"] == "child-destroy") && e["pid"].get<uint32_t>() == big.pid)
            ++destroyed;
    // An exact count catches a window reported twice as well as one left out: 1 + 1500 + 50 + 400
    // = 1951.
    EXPECT_EQ(destroyed, 1951u);  // the main window, 1500 owned, 50 nested, 400 more
}

namespace {

// Tells whether a host process has ended, from its stat line in /proc. A file that cannot be read
// counts as gone; a line without a closing parenthesis does not.
bool hostProcessGone(int hostPid) {
    std::ifstream stat("/proc/" + std::to_string(hostPid) + "/stat");
    std::string all;
    if (!std::getline(stat, all)) return true;
    // The line has the form "pid (name) state ...", and the name may itself contain parentheses.
    // Searching from the end finds the real close: in "12 (a) b) Z 1" the state is two characters
    // after the last one.
    size_t close = all.rfind(')');
    return close != std::string::npos && close + 2 < all.size() && all[close + 2] == 'Z';  // a zombie has ended
}

}  // namespace

TEST(Kill, AProgramKilledWithItsMessageBoxOrMenuOpenTakesThemAlong) {
    TestDevice d;
    Probe other = d.launchProbe("bystander");
    struct Case {
        const char* what;
        std::string line;
    } cases[] = {
        {"message box", "msgbox|36|消えますか?|確認"},
        {"menu", "menu|0|10|60|最初|二番目"},
    };
    int round = 0;
    for (const auto& c : cases) {
        // Numbered names, victim0 and victim1, keep the two rounds apart.
        std::string name = "victim" + std::to_string(round++);
        Probe v = d.launchProbe(name);
        // The box or menu stays open with nobody answering it, so waiting for the script to finish
        // would block the test.
        d.startScript(v, {c.line});
        // Its box or menu is up: a second visible top-level window of the program.
        ASSERT_TRUE(d.waitScreen([&](const json& s) {
            for (auto& w : s["windows"])
                if (w["pid"].get<uint32_t>() == v.pid && w["hwnd"].get<uint32_t>() != v.hwnd &&
                    w["visible"].get<bool>())
                    return true;
            return false;
        })) << c.what;
        ASSERT_EQ(::kill(d.process(v.pid)["host_pid"].get<int>(), SIGKILL), 0);
        EXPECT_EQ(d.waitExit(v.pid), 1) << c.what;  // killed from outside the device
        json s = d.screen();
        EXPECT_TRUE(findWindow(s, [&](const json& w) { return w["pid"].get<uint32_t>() == v.pid; }).is_null())
            << c.what;
        // The pen is free again: a tap on the other program reaches it.
        json win = windowByTitle(s, "bystander");
        size_t mark = d.log("bystander").size();
        json tap =
            d.post("/api/tap", {{"x", win["client"][0].get<int>() + 20}, {"y", win["client"][1].get<int>() + 20}});
        // The reply names the window that the tap was aimed at; the log wait below then proves
        // that the program received it.
        EXPECT_EQ(tap["hwnd"].get<uint32_t>(), other.hwnd) << c.what << " " << tap.dump();
        d.waitMessage("bystander", WM_LBUTTONDOWN, {}, {}, mark);
    }
}

TEST(Kill, TheDeviceKilledWhileAProgramWaitsInSendMessageLeavesNothingBehind) {
    TestDevice d;
    Probe busy = d.launchProbe("busy");
    Probe caller = d.launchProbe("caller");
    // Both host ids are read now, because the device cannot be asked once it has stopped.
    int busyHost = d.process(busy.pid)["host_pid"].get<int>();
    int callerHost = d.process(caller.pid)["host_pid"].get<int>();
    // The sleep of 60000 ms far outlasts the ten-second wait at the end, so the busy program's
    // disappearance there is not just its script finishing.
    d.startScript(busy, {"sleep|60000"});
    // The busy program answers no sent message now (once it has taken the script).
    bool hung = false;
    // Early pings may still be answered, before the script has begun. The loop stops at the first
    // unanswered one and gives up after 100.
    for (int i = 0; i < 100 && !hung; ++i)
        hung = !d.post("/api/ping", {{"hwnd", busy.hwnd}, {"timeout", 300}})["answered"].get<bool>();
    ASSERT_TRUE(hung);
    // The "ticks" command comes first so that its result in the log shows the script is under way,
    // with the blocking send next in line.
    d.startScript(caller, {"ticks", "send|" + hex(busy.hwnd) + "|" + std::to_string(WM_PROBE_ECHO) + "|1|0"});
    d.waitLog("caller", "RESULT ticks");
    // The caller still answers while it waits: it dispatches messages sent to it.
    EXPECT_TRUE(d.post("/api/ping", {{"hwnd", caller.hwnd}, {"timeout", 10000}})["answered"].get<bool>());
    d.stop(true);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polling ends as soon as both processes are gone, and the deadline keeps a survivor from
    // hanging the test. The checks below then report which one remained.
    while (!(hostProcessGone(busyHost) && hostProcessGone(callerHost)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(hostProcessGone(busyHost));
    EXPECT_TRUE(hostProcessGone(callerHost));
    // The same state folder boots again, and programs run there.
    d.start();
    Probe again = d.launchProbe("again");
    EXPECT_EQ(d.script(again, {"ticks"}).size(), 1u);
}

}  // namespace processes_suite
