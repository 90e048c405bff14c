// The device holds against careless and hostile programs and requests:
// nesting and per-program limits, pointer messages across processes, the
// tick count and registry numbers from outside, the bounded process table,
// programs (or the device) killed at awkward moments, and message queues
// that fill.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <commctrl.rh>
#include <winerror.h>
#include <winuser.rh>
#include "common/utf.h"
#include "harness.h"
#include "loopback_http.h"
#include "probe_messages.h"

using namespace devtest;
namespace fs = std::filesystem;

namespace faults_suite {

namespace {

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Runs cectl against the device; its exit status, and what it printed (both streams).
int cectl(const TestDevice& d, const std::string& args, std::string* out = nullptr) {
    std::string cmd = std::string(CE_BUILD_DIR "/bin/cectl --state '") + d.stateDir() + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string text;
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) text += buf;
    int status = p ? pclose(p) : -1;
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int httpStatus(const TestDevice& d, const std::string& path, const json& body, json* answer = nullptr) {
    cectl::HttpReply r;
    std::string error;
    if (!cectl::httpRequest(d.port(), "POST", path, {{"X-CE-Token", d.token()}, {"Content-Type", "application/json"}},
                            body.dump(), 30, r, error))
        return -1;
    if (answer) *answer = json::parse(r.body, nullptr, false);
    return r.status;
}

// A sanitizer's allocator keeps freed memory and shadow memory of its own:
// the device's memory is held to a bound in the plain build only.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPlainBuild = false;
#else
constexpr bool kPlainBuild = true;
#endif

// A figure of /proc/PID/status in kilobytes ("VmRSS", "VmHWM").
long statusKb(int pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

bool hostProcessGone(int hostPid) {
    std::ifstream stat("/proc/" + std::to_string(hostPid) + "/stat");
    std::string all;
    if (!std::getline(stat, all)) return true;
    size_t close = all.rfind(')');
    return close != std::string::npos && close + 2 < all.size() && all[close + 2] == 'Z';  // a zombie has ended
}

// ---- nesting and the walks over the window tree ---------------------------

TEST(Nesting, ChildWindowsNestAtMostFiftyLevelsAndTheScreenDescribesThemAll) {
    TestDevice d;
    Probe p = d.launchProbe("nester");
    // The main window is level 0; levels 1 to 50 are made, the 51st is refused.
    auto w = words(d.script(p, {"nest|60"})[0]);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[1], "50");
    EXPECT_EQ(w[2], std::to_string(ERROR_INVALID_PARAMETER));
    uint32_t deepest = static_cast<uint32_t>(std::stoul(w[3], nullptr, 16));

    // Each child sits at (1,1) in its parent's client area (no frames).
    json s = d.screen();
    json main = windowByTitle(s, "nester");
    json deep = findWindow(s, [&](const json& x) { return x["hwnd"].get<uint32_t>() == deepest; });
    ASSERT_FALSE(deep.is_null());
    int left = main["client"][0].get<int>(), top = main["client"][1].get<int>();
    EXPECT_EQ(deep["rect"], json::array({left + 50, top + 50, left + 50 + 200, top + 50 + 200}));
    int levels = 0;
    for (json cur = main; !cur["children"].empty(); cur = cur["children"][0]) ++levels;
    EXPECT_EQ(levels, 50);
    // The program sees the same rectangle through the window's information.
    auto rect = words(d.script(p, {"rect|" + hex(deepest)})[0]);
    EXPECT_EQ(rect[1], std::to_string(left + 50));
    EXPECT_EQ(rect[2], std::to_string(top + 50));
    // A tap on the deepest window reaches it.
    json tap = d.post("/api/tap", {{"x", left + 60}, {"y", top + 60}});
    EXPECT_EQ(tap["hwnd"].get<uint32_t>(), deepest);
}

// ---- pointer messages across processes ------------------------------------

TEST(PointerMessages, AutomationPostRefusesThemWithAReason) {
    TestDevice d;
    Probe p = d.launchProbe("target");
    struct Case {
        uint32_t msg;
        const char* name;
    } cases[] = {{WM_SETTEXT, "WM_SETTEXT"},
                 {WM_GETTEXT, "WM_GETTEXT"},
                 {WM_NOTIFY, "WM_NOTIFY"},
                 {LVM_INSERTITEMW, "LVM_INSERTITEMW"}};
    for (const auto& c : cases) {
        json answer;
        EXPECT_EQ(httpStatus(d, "/api/post", {{"hwnd", p.hwnd}, {"msg", c.msg}, {"wparam", 0}, {"lparam", 0x41414141}},
                             &answer),
                  400)
            << c.name;
        EXPECT_NE(answer.value("error", "").find(c.name), std::string::npos) << answer.dump();
    }
    std::string out;
    EXPECT_NE(cectl(d, "post " + hex(p.hwnd) + " 0x000C 0 0x41414141", &out), 0);
    EXPECT_NE(out.find("WM_SETTEXT"), std::string::npos) << out;
    EXPECT_NE(out.find("pointer"), std::string::npos) << out;
    // The target never saw them and still runs.
    EXPECT_EQ(d.script(p, {"ticks"}).size(), 1u);
    for (auto& m : d.messages("target")) EXPECT_NE(m.message, WM_SETTEXT);
    EXPECT_TRUE(d.process(p.pid)["running"].get<bool>());
}

TEST(PointerMessages, PostingThemFailsWithMessageSyncOnly) {
    TestDevice d;
    Probe a = d.launchProbe("poster");
    Probe b = d.launchProbe("receiver");
    const std::string setText = "|" + std::to_string(WM_SETTEXT) + "|0|0x41414141";
    auto r = d.script(a, {"post|" + hex(b.hwnd) + setText,  // to another program
                          "post|" + hex(a.hwnd) + setText,  // even to its own window
                          "post|" + hex(b.hwnd) + "|" + std::to_string(LVM_INSERTITEMW) + "|0|0x41414141",
                          "post|" + hex(b.hwnd) + "|" + std::to_string(WM_APP + 3) + "|5|6"});
    const std::string refused = "post 0 " + std::to_string(ERROR_MESSAGE_SYNC_ONLY);
    EXPECT_EQ(r, (std::vector<std::string>{refused, refused, refused, "post 1 0"}));
    d.waitMessage("receiver", WM_APP + 3, 5, 6);
    EXPECT_TRUE(d.process(b.pid)["running"].get<bool>());
}

TEST(PointerMessages, SendMessageCarriesTextAndDataAcrossProcesses) {
    TestDevice d;
    Probe a = d.launchProbe("sender");
    Probe b = d.launchProbe("holder");
    std::string B = hex(b.hwnd);
    auto r = d.script(a, {"settext|" + B + "|新しい題名", "sendgettext|" + B + "|4", "sendgettext|" + B + "|64",
                          "copydata|" + B + "|7|hello there", "copydata|" + B + "|0|",
                          "rawsend|" + B + "|" + std::to_string(WM_NOTIFY) + "|0|0x41414141"});
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0], "settext 1 0");
    // A 4-character buffer takes 3 characters and the terminator, and nothing past it is written.
    EXPECT_EQ(r[1], "sendgettext 3 [新しい] intact");  // nothing written past the 4 characters given
    EXPECT_EQ(r[2], "sendgettext 5 [新しい題名] intact");
    EXPECT_EQ(r[3], "copydata 1011");
    EXPECT_EQ(r[4], "copydata 1000");
    EXPECT_EQ(r[5], "rawsend 0 " +
                        std::to_string(
                            ERROR_INVALID_PARAMETER));  // WM_NOTIFY's structure cannot cross: refused, not delivered
    EXPECT_EQ(windowByTitle(d.screen(), "新しい題名")["hwnd"].get<uint32_t>(), b.hwnd);
    d.waitLog("holder", "COPYDATA 7 hello there");
    for (auto& m : d.messages("holder")) EXPECT_NE(m.message, WM_NOTIFY);
    EXPECT_TRUE(d.process(b.pid)["running"].get<bool>());
}

// ---- per-program quotas ------------------------------------------------------

TEST(Quotas, OneProgramCannotTakeEveryWindowTimerOrIcon) {
    TestDevice d;
    Probe greedy = d.launchProbe("greedy");
    Probe other = d.launchProbe("other");
    // 2000 windows a program (its main window is one), 1000 timers, 8 icons; then ERROR_NOT_ENOUGH_MEMORY.
    auto r = d.finishScript(greedy, d.startScript(greedy, {"windows|2100", "timers|1100", "icons|20"}), 60);
    const std::string full = " " + std::to_string(ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(r, (std::vector<std::string>{"windows 1999" + full, "timers 1000" + full, "icons 8" + full}));
    // Another program still gets its own.
    r = d.script(other, {"windows|50", "timers|20", "icons|2"});
    EXPECT_EQ(r, (std::vector<std::string>{"windows 50 0", "timers 20 0", "icons 2 0"}));
    // So does a program started now.
    uint32_t notes = d.launch("\\Windows\\notes.exe");
    ASSERT_TRUE(d.waitScreen([&](const json& s) {
        return !findWindow(s, [&](const json& w) {
                    return w["pid"].get<uint32_t>() == notes && w["visible"].get<bool>();
                }).is_null();
    }));
    EXPECT_TRUE(d.process(notes)["running"].get<bool>());
}

// ---- a program with many windows goes at once ---------------------------------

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
    EXPECT_EQ(d.waitExit(big.pid), 0xC0000009LL);  // a host signal
    json s = d.screen();
    EXPECT_TRUE(findWindow(s, [&](const json& w) { return w["pid"].get<uint32_t>() == big.pid; }).is_null());
    for (auto& t : s["tray"]) EXPECT_NE(t["pid"].get<uint32_t>(), big.pid);
    // The other program still runs and gets its messages.
    size_t mark = d.log("small").size();
    d.post(small.hwnd, WM_APP + 4, 1, 2);
    d.waitMessage("small", WM_APP + 4, 1, 2, mark);
    // The journal tells of every window that went.
    json events = d.get("/api/events?since=0");
    size_t destroyed = 0;
    for (auto& e : events["events"])
        if ((e["event"] == "window-destroy" || e["event"] == "child-destroy") && e["pid"].get<uint32_t>() == big.pid)
            ++destroyed;
    EXPECT_EQ(destroyed, 1951u);  // the main window, 1500 owned, 50 nested, 400 more
}

// ---- numbers from the automation interface -------------------------------------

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
        EXPECT_EQ(httpStatus(d, "/api/ticks", b, &answer), 400) << b.dump();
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
    EXPECT_EQ(httpStatus(d, "/api/ticks", {{"advance", (1LL << 53) + 1}}), 400);
    std::string out;
    EXPECT_NE(cectl(d, "ticks --advance 9223372036854775000", &out), 0);
    EXPECT_NE(out.find("tick count"), std::string::npos) << out;
}

TEST(Registry, DwordValuesMustBeThirtyTwoBitUnsignedNumbers) {
    TestDevice d;
    json bad[] = {"zz", "99999999999", "-5", 4294967296LL, -1, "0x1FFFFFFFF", 1.5, true, "", "12abc", " 7", nullptr};
    for (const auto& v : bad) {
        json answer;
        EXPECT_EQ(httpStatus(d, "/api/reg",
                             {{"op", "set"}, {"path", "HKLM\\Test"}, {"name", "N"}, {"type", "dword"}, {"value", v}},
                             &answer),
                  400)
            << v.dump();
        EXPECT_NE(answer.value("error", "").find("4294967295"), std::string::npos) << answer.dump();
    }
    EXPECT_EQ(d.rawGet("/api/reg?path=HKLM%5CTest&name=N", d.token()), 400) << "nothing was stored";
    struct Good {
        json value;
        uint32_t stored;
    } good[] = {{"0xFFFFFFFF", 4294967295u}, {42, 42}, {"17", 17}, {"0", 0}};
    for (const auto& g : good) {
        json answer;
        ASSERT_EQ(
            httpStatus(d, "/api/reg",
                       {{"op", "set"}, {"path", "HKLM\\Test"}, {"name", "N"}, {"type", "dword"}, {"value", g.value}},
                       &answer),
            200)
            << answer.dump();
        EXPECT_EQ(d.get("/api/reg?path=HKLM%5CTest&name=N")["value"].get<uint32_t>(), g.stored);
    }
    std::string out;
    EXPECT_NE(cectl(d, "reg set 'HKLM\\Test' N -5 --dword", &out), 0);
    EXPECT_NE(out.find("whole number"), std::string::npos) << out;
    EXPECT_EQ(cectl(d, "reg set 'HKLM\\Test' N 0x10 --dword"), 0);
    EXPECT_EQ(d.get("/api/reg?path=HKLM%5CTest&name=N")["value"].get<uint32_t>(), 16u);
}

// ---- the process table ----------------------------------------------------------

TEST(Processes, OnlyTheLatestEndedProgramsKeepTheirExitCodes) {
    TestDevice d;
    fs::create_directories(d.root() + "/Test");
    fs::copy_file(CE_BUILD_DIR "/testimage/Test/badimport.exe", d.root() + "/Test/badimport.exe");
    std::vector<uint32_t> pids;
    for (int batch = 0; batch < 4; ++batch) {
        std::vector<uint32_t> these;
        for (int i = 0; i < 20; ++i) these.push_back(d.launch("\\Test\\badimport.exe"));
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
    EXPECT_FALSE(d.process(pids[pids.size() - 60]).is_null());  // the last three batches
}

// ---- killed at awkward moments ---------------------------------------------------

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
        std::string name = "victim" + std::to_string(round++);
        Probe v = d.launchProbe(name);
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
        EXPECT_EQ(d.waitExit(v.pid), 0xC0000009LL) << c.what;
        json s = d.screen();
        EXPECT_TRUE(findWindow(s, [&](const json& w) { return w["pid"].get<uint32_t>() == v.pid; }).is_null())
            << c.what;
        // The pen is free again: a tap on the other program reaches it.
        json win = windowByTitle(s, "bystander");
        size_t mark = d.log("bystander").size();
        json tap =
            d.post("/api/tap", {{"x", win["client"][0].get<int>() + 20}, {"y", win["client"][1].get<int>() + 20}});
        EXPECT_EQ(tap["hwnd"].get<uint32_t>(), other.hwnd) << c.what << " " << tap.dump();
        d.waitMessage("bystander", WM_LBUTTONDOWN, {}, {}, mark);
    }
}

TEST(Kill, TheDeviceKilledWhileAProgramWaitsInSendMessageLeavesNothingBehind) {
    TestDevice d;
    Probe busy = d.launchProbe("busy");
    Probe caller = d.launchProbe("caller");
    int busyHost = d.process(busy.pid)["host_pid"].get<int>();
    int callerHost = d.process(caller.pid)["host_pid"].get<int>();
    d.startScript(busy, {"sleep|60000"});
    // The busy program answers no sent message now (once it has taken the script).
    bool hung = false;
    for (int i = 0; i < 100 && !hung; ++i)
        hung = !d.post("/api/ping", {{"hwnd", busy.hwnd}, {"timeout", 300}})["answered"].get<bool>();
    ASSERT_TRUE(hung);
    d.startScript(caller, {"ticks", "send|" + hex(busy.hwnd) + "|" + std::to_string(WM_PROBE_ECHO) + "|1|0"});
    d.waitLog("caller", "RESULT ticks");
    // The caller still answers while it waits: it dispatches messages sent to it.
    EXPECT_TRUE(d.post("/api/ping", {{"hwnd", caller.hwnd}, {"timeout", 10000}})["answered"].get<bool>());
    d.stop(true);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(hostProcessGone(busyHost) && hostProcessGone(callerHost)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(hostProcessGone(busyHost));
    EXPECT_TRUE(hostProcessGone(callerHost));
    // The same state folder boots again, and programs run there.
    d.start();
    Probe again = d.launchProbe("again");
    EXPECT_EQ(d.script(again, {"ticks"}).size(), 1u);
}

// ---- message queues that fill -----------------------------------------------

constexpr int kCountedMsg = WM_APP + 0x200;

// Waits until the receiver has handled `want` of the counted message (the
// script's own message comes after the flood's, so it sees them all).
std::string countedWhenDone(TestDevice& d, const Probe& r, long long want) {
    std::string last;
    for (int i = 0; i < 300; ++i) {
        last = d.script(r, {"counted"})[0];
        if (last.rfind("counted " + std::to_string(want) + " ", 0) == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return last;
}

TEST(Queue, AFullQueueRefusesPostsWithQuotaErrorAndLosesNone) {
    TestDevice d;
    Probe r = d.launchProbe("receiver");
    Probe s = d.launchProbe("sender");
    d.script(r, {"countmsg|" + std::to_string(kCountedMsg) + "|0"});
    long peakBefore = statusKb(d.hostPid(), "VmHWM");
    // The receiver stops reading; the sender posts three times its queue's room.
    int n = d.startScript(r, {"hold|go"});
    d.waitLog("receiver", "HOLDING");
    auto f = words(d.script(s, {"flood|" + std::to_string(r.hwnd) + "|" + std::to_string(kCountedMsg) + "|30000"})[0]);
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[1], "10000");  // taken
    EXPECT_EQ(f[2], "20000");  // refused
    EXPECT_EQ(f[3], "10000");  // the first refused
    EXPECT_EQ(f[4], std::to_string(ERROR_NOT_ENOUGH_QUOTA));
    // The device kept the queue, not more: its peak grew by little.
    if (kPlainBuild) {
        EXPECT_LT(statusKb(d.hostPid(), "VmHWM") - peakBefore, 8 * 1024);
    }
    // From outside, too, the full queue refuses a post with its reason.
    json answer;
    EXPECT_EQ(httpStatus(d, "/api/post", {{"hwnd", r.hwnd}, {"msg", kCountedMsg}}, &answer), 400);
    EXPECT_EQ(answer.value("code", 0), ERROR_NOT_ENOUGH_QUOTA) << answer.dump();
    // Sent messages still reach the receiver once it reads again, ahead of
    // the posts, and every post that was taken is handled, in order.
    std::ofstream(d.root() + "/go") << "";
    EXPECT_EQ(d.finishScript(r, n), std::vector<std::string>{"hold 1"});
    EXPECT_EQ(d.script(s, {"send|" + std::to_string(r.hwnd) + "|" + std::to_string(WM_PROBE_ECHO) + "|5|0"})[0],
              "send 11");
    EXPECT_EQ(countedWhenDone(d, r, 10000), "counted 10000 inorder");
    EXPECT_TRUE(d.process(r.pid)["running"].get<bool>());
    // With the queue read, posts are taken again.
    EXPECT_EQ(words(d.script(s, {"flood|" + std::to_string(r.hwnd) + "|" + std::to_string(kCountedMsg) + "|10"})[0])[1],
              "10");
}

TEST(Queue, ASlowReceiverSurvivesAFloodAndHandlesEveryPostTaken) {
    TestDevice d;
    Probe r = d.launchProbe("slow");
    Probe s = d.launchProbe("sender");
    d.script(r, {"countmsg|" + std::to_string(kCountedMsg) + "|200"});  // 200 µs a message
    auto f = words(d.finishScript(
        s, d.startScript(s, {"flood|" + std::to_string(r.hwnd) + "|" + std::to_string(kCountedMsg) + "|40000"}),
        120)[0]);
    ASSERT_EQ(f.size(), 5u);
    long long taken = std::stoll(f[1]), refused = std::stoll(f[2]);
    EXPECT_EQ(taken + refused, 40000);
    EXPECT_GE(taken, 10000);
    if (refused) {
        EXPECT_EQ(f[4], std::to_string(ERROR_NOT_ENOUGH_QUOTA));
    }
    EXPECT_EQ(countedWhenDone(d, r, taken), "counted " + std::to_string(taken) + " inorder");
    EXPECT_TRUE(d.process(r.pid)["running"].get<bool>());
}

TEST(Queue, ForegroundChangesOwedToAHungProgramEndInItsTrueState) {
    TestDevice d;
    Probe hung = d.launchProbe("hung");
    Probe flipper = d.launchProbe("flipper");
    int n = d.startScript(hung, {"hold|go"});
    d.waitLog("hung", "HOLDING");
    // The foreground goes to and fro between the two programs' windows many
    // times while one of them reads nothing; it ends with that one's.
    std::vector<std::string> flips;
    for (int i = 0; i < 500; ++i) {
        flips.push_back("foreground|" + std::to_string(flipper.hwnd));
        flips.push_back("foreground|" + std::to_string(hung.hwnd));
    }
    d.finishScript(flipper, d.startScript(flipper, flips), 60);
    std::ofstream(d.root() + "/go") << "";
    EXPECT_EQ(d.finishScript(hung, n), std::vector<std::string>{"hold 1"});
    // The outcome comes once the program has taken what it was owed: a
    // script may run before it.
    std::string active;
    for (int i = 0; i < 100 && active != "getactive " + hex(hung.hwnd); ++i) {
        if (i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        active = d.script(hung, {"getactive"})[0];
    }
    EXPECT_EQ(active, "getactive " + hex(hung.hwnd));
    EXPECT_EQ(d.script(flipper, {"getactive"})[0], "getactive 0x0");
    // And it follows the next change as any program does.
    d.script(flipper, {"foreground|" + std::to_string(flipper.hwnd)});
    EXPECT_EQ(d.script(hung, {"getactive"})[0], "getactive 0x0");
    EXPECT_TRUE(d.process(hung.pid)["running"].get<bool>());
}

// ---- what the device keeps for programs ---------------------------------------

TEST(Budget, TextsAreRefusedBeyondAProgramsBudgetAndTheScreenStaysSmall) {
    TestDevice d;
    Probe p = d.launchProbe("texts");
    long peakBefore = statusKb(d.hostPid(), "VmHWM");
    // 16,384 units are 32 KB: a program keeps about 2 MB, some 60 such windows.
    auto r = words(d.script(p, {"textwindows|200|16384"})[0]);
    ASSERT_EQ(r.size(), 3u);
    int made = std::stoi(r[1]);
    EXPECT_GE(made, 55);
    EXPECT_LE(made, 64);
    EXPECT_EQ(r[2], std::to_string(ERROR_NOT_ENOUGH_MEMORY));
    // Its own window's text cannot grow now either; a short one still fits
    // where the longer one was.
    EXPECT_EQ(d.script(p, {"longtitle|30000|120"})[0], "longtitle 0 " + std::to_string(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(d.script(p, {"longtitle|5|120"})[0], "longtitle 1 0");
    // Another program is not held back by this one.
    Probe other = d.launchProbe("other");
    EXPECT_EQ(d.script(other, {"longtitle|20000|0x3042"})[0], "longtitle 1 0");
    // The screen carries what a person can see: a hidden window's text cut
    // to 256 units and a shown one's to 4,096, each with its whole length.
    std::string body;
    ASSERT_EQ(d.rawGet("/api/screen", d.token(), &body), 200);
    EXPECT_LT(body.size(), size_t(1) << 20);
    json screen = json::parse(body);
    json hidden = findWindow(screen, [](const json& w) { return w.value("titleLength", 0) == 16384; });
    ASSERT_FALSE(hidden.is_null());
    EXPECT_EQ(hidden["title"].get<std::string>(), std::string(256, 'x'));
    json shown = findWindow(screen, [&](const json& w) { return w["hwnd"] == other.hwnd; });
    EXPECT_EQ(shown.value("titleLength", 0), 20000);
    EXPECT_EQ(ce::utf8ToUtf16(shown["title"].get<std::string>()), std::u16string(4096, u'\u3042'));
    if (kPlainBuild) {
        EXPECT_LT(statusKb(d.hostPid(), "VmHWM") - peakBefore, 64 * 1024);
    }
    // Ended, the program gives its budget back to the next one.
    d.post(p.hwnd, WM_CLOSE);
    d.waitExit(p.pid);
    Probe next = d.launchProbe("next");
    EXPECT_GE(std::stoi(words(d.script(next, {"textwindows|200|16384"})[0])[1]), 55);
}

TEST(Budget, AllProgramsTogetherKeepAtMostTheDevicesBudget) {
    TestDevice d;
    // Sixteen programs at their own budget nearly fill the device's: the
    // seventeenth keeps what is left, the eighteenth no large text.
    long peakBefore = statusKb(d.hostPid(), "VmHWM");
    int total = 0, one = 0;
    for (int i = 0; i < 17; ++i) {
        Probe p = d.launchProbe("fill" + std::to_string(i));
        auto r = words(d.script(p, {"textwindows|200|16384"})[0]);
        int made = std::stoi(r[1]);
        EXPECT_EQ(r[2], std::to_string(ERROR_NOT_ENOUGH_MEMORY));
        if (i == 0) one = made;
        if (i < 16) {
            EXPECT_EQ(made, one) << i;
        }
        if (i == 16) {
            EXPECT_LT(made, one);
        }
        total += made;
    }
    EXPECT_LE(total * 32, 32 * 1024);  // KB kept in those texts
    Probe last = d.launchProbe("last");
    EXPECT_EQ(d.script(last, {"textwindows|200|16384"})[0], "textwindows 0 " + std::to_string(ERROR_NOT_ENOUGH_MEMORY));
    if (kPlainBuild) {
        EXPECT_LT(statusKb(d.hostPid(), "VmHWM") - peakBefore, 128 * 1024);
    }
}

// ---- the loop, never held long by one request --------------------------------

TEST(Loop, ProgramsAreAnsweredWhileALargeScreenIsDescribed) {
    TestDevice d;
    // Near the device's window cap: nine programs with about 2,000 windows each.
    for (int i = 0; i < 9; ++i) {
        Probe p = d.launchProbe("fill" + std::to_string(i));
        d.finishScript(p, d.startScript(p, {"windows|1990"}), 120);
    }
    Probe asker = d.launchProbe("asker");
    Probe answerer = d.launchProbe("answerer");
    // Descriptions asked for back to back (read, not parsed) while one
    // program sends to another.
    std::atomic<bool> done{false};
    std::atomic<int> described{0};
    std::atomic<double> firstMs{0};
    std::vector<double> screenMs;  // the thread's own until joined
    std::thread screens([&] {
        while (!done) {
            auto t0 = std::chrono::steady_clock::now();
            std::string body;
            EXPECT_EQ(d.rawGet("/api/screen", d.token(), &body), 200);
            screenMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            EXPECT_GT(body.size(), size_t(9 * 1990 * 100));
            if (described == 0) firstMs = screenMs.back();
            ++described;
        }
    });
    while (described == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int before = described;
    // Long enough for several descriptions, however fast this build makes them.
    int sendMs = std::max(3000, static_cast<int>(6 * firstMs));
    auto r = words(d.finishScript(
        asker, d.startScript(asker, {"echoloop|" + std::to_string(answerer.hwnd) + "|" + std::to_string(sendMs)}),
        120)[0]);
    int during = described - before;
    done = true;
    screens.join();
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[1], r[2]);  // every send answered right
    ASSERT_GE(during, 4);
    std::sort(screenMs.begin(), screenMs.end());
    double screen = screenMs[screenMs.size() / 2], third = std::stod(r[5]) / 1000;
    // The loop is held only while it copies what the description needs, not
    // while the description is made and written: were it held for each, the
    // send under way would wait for each, and several would wait about as
    // long as one description takes. (The third longest, so that one stall
    // of the machine's own does not count.)
    EXPECT_LT(third, screen / 4) << "the third longest send " << third << " ms; a description " << screen << " ms; "
                                 << r[1] << " sends, " << during << " descriptions meanwhile";
    std::printf(
        "third longest send %.1f ms (longest %.1f); median description %.1f ms of %d windows (%d meanwhile, %s "
        "sends)\n",
        third, std::stod(r[3]) / 1000, screen, 9 * 1990, during, r[1].c_str());
}

}  // namespace
}  // namespace faults_suite
