// The message spy: a window's messages as its procedure receives them, in
// order, named, sent or posted, with sent messages' results; reported only
// while someone listens, bounded, ended with the window or the lease, a
// new one always started (the one read least recently making room); and
// cectl spy, which follows the log.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <commctrl.rh>
#include <winuser.rh>
#include "harness.h"
#include "probe_messages.h"

using namespace devtest;

namespace spy_suite {

namespace {

const char kNotesTitle[] = "Field notes for the long afternoon walk";

json startSpy(TestDevice& d, uint32_t hwnd, bool children = false, int lease = 0) {
    json body = {{"hwnd", hwnd}, {"children", children}};
    if (lease) body["lease"] = lease;
    json s = d.post("/api/spy", body);
    EXPECT_TRUE(s.contains("id")) << s.dump();
    return s;
}

json readSpy(TestDevice& d, uint64_t id, uint64_t since = 0, int waitMs = 0) {
    return d.get("/api/spy?id=" + std::to_string(id) + "&since=" + std::to_string(since) +
                 "&wait=" + std::to_string(waitMs));
}

// The spy's records from the start, read with the long poll until `done`
// holds for them (or ten seconds pass).
json recordsUntil(TestDevice& d, uint64_t id, const std::function<bool(const json&)>& done) {
    json all = json::array();
    uint64_t since = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done(all) && std::chrono::steady_clock::now() < deadline) {
        json r = readSpy(d, id, since, 2000);
        for (auto& rec : r["records"]) all.push_back(rec);
        since = r["last"].get<uint64_t>();
        if (r["ended"].get<bool>()) break;
    }
    return all;
}

bool hasName(const json& records, const std::string& name) {
    for (auto& r : records)
        if (r["name"] == name) return true;
    return false;
}

// The names of the records of those names, in order: "WM_COMMAND" and so on.
std::vector<std::string> namesAmong(const json& records, const std::vector<std::string>& wanted) {
    std::vector<std::string> out;
    for (auto& r : records)
        if (!r.contains("of") && std::find(wanted.begin(), wanted.end(), r["name"]) != wanted.end())
            out.push_back(r["name"].get<std::string>());
    return out;
}

// The device has taken everything the program reported before it answered:
// a sent message's answer goes out after the records held back.
void settled(TestDevice& d, uint32_t hwnd) {
    json ping = d.post("/api/ping", {{"hwnd", hwnd}, {"timeout", 10000}});
    ASSERT_TRUE(ping.value("answered", false)) << ping.dump();
}

uint64_t receivedNow(TestDevice& d, uint64_t quietSpy) { return readSpy(d, quietSpy)["received"].get<uint64_t>(); }

uint32_t handle(const std::string& scriptResult) {
    return static_cast<uint32_t>(std::stoul(scriptResult.substr(scriptResult.rfind(' ') + 1), nullptr, 16));
}

struct Notes {
    uint32_t pid = 0, main = 0, button = 0, label = 0;
};

Notes launchNotes(TestDevice& d) {
    Notes n;
    n.pid = d.launch("\\Windows\\notes.exe");
    EXPECT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, "Count").is_null(); }));
    json s = d.screen();
    n.main = windowByTitle(s, kNotesTitle)["hwnd"].get<uint32_t>();
    n.button = windowByTitle(s, "Count")["hwnd"].get<uint32_t>();
    n.label = windowByTitle(s, "Taps: 0")["hwnd"].get<uint32_t>();
    settled(d, n.main);
    return n;
}

}  // namespace

// ---- what a spy shows ---------------------------------------------------------

TEST(Spy, CountButtonTapShowsDownUpThenCommandAndItsChildrenOnlyWhenAsked) {
    TestDevice d;
    Notes n = launchNotes(d);
    uint64_t family = startSpy(d, n.main, true)["id"].get<uint64_t>();
    uint64_t alone = startSpy(d, n.main, false)["id"].get<uint64_t>();
    d.post("/api/press", {{"text", "Count"}});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !windowByTitle(s, "Taps: 1").is_null(); }));
    json all = recordsUntil(d, family, [](const json& r) { return hasName(r, "WM_SETTEXT"); });
    // The button's pen-down and pen-up (posted by the tap), then the
    // WM_COMMAND it sends its parent from inside the pen-up, then the label's
    // WM_SETTEXT sent from inside that command: each as its procedure got it.
    EXPECT_EQ(namesAmong(all, {"WM_LBUTTONDOWN", "WM_LBUTTONUP", "WM_COMMAND", "WM_SETTEXT"}),
              (std::vector<std::string>{"WM_LBUTTONDOWN", "WM_LBUTTONUP", "WM_COMMAND", "WM_SETTEXT"}))
        << all.dump(1);
    for (auto& r : all) {
        if (r.contains("of")) continue;  // a result that came after its record went out
        if (r["name"] == "WM_LBUTTONDOWN" || r["name"] == "WM_LBUTTONUP") {
            EXPECT_EQ(r["hwnd"], n.button);
            EXPECT_EQ(r["class"], "Button");
            EXPECT_EQ(r["via"], "posted");
            EXPECT_FALSE(r.contains("result")) << "a posted message has no result";
        } else if (r["name"] == "WM_COMMAND") {
            EXPECT_EQ(r["hwnd"], n.main);
            EXPECT_EQ(r["via"], "sent");
            EXPECT_EQ(r["from"], "thread");
            EXPECT_EQ(r["wparam"], (BN_CLICKED << 16) | 101);
            EXPECT_EQ(r["lparam"], n.button);
            EXPECT_EQ(r["result"], 0);
        } else if (r["name"] == "WM_SETTEXT") {
            EXPECT_EQ(r["hwnd"], n.label);
            EXPECT_EQ(r["result"], 1);
        }
    }
    // Without its children the spy sees the main window's messages alone.
    json own = readSpy(d, alone);
    EXPECT_TRUE(hasName(own["records"], "WM_COMMAND")) << own.dump(1);
    for (auto& r : own["records"]) EXPECT_EQ(r["hwnd"], n.main) << r.dump();
}

// What the parameters say, decoded on the way: the label's new text, the
// command's id, code and control, the pen's place, each with its family.
TEST(Spy, RecordsSayWhatTheirParametersMean) {
    TestDevice d;
    Notes n = launchNotes(d);
    uint64_t id = startSpy(d, n.main, true)["id"].get<uint64_t>();
    d.post("/api/press", {{"text", "Count"}});
    json all = recordsUntil(d, id, [](const json& r) { return hasName(r, "WM_SETTEXT"); });
    json button = findWindow(d.screen(), [&](const json& w) { return w["hwnd"] == n.button; });
    const json& r = button["rect"];
    // The press taps the button's centre, in its client area.
    int cx = (r[2].get<int>() - r[0].get<int>()) / 2, cy = (r[3].get<int>() - r[1].get<int>()) / 2;
    char handle[16];
    std::snprintf(handle, sizeof handle, "0x%08x", n.button);
    struct Want {
        const char* name;
        std::string detail;
        const char* family;  // "" for none
    };
    const Want wants[] = {
        {"WM_LBUTTONDOWN", "x=" + std::to_string(cx) + " y=" + std::to_string(cy), "mouse"},
        {"WM_COMMAND", std::string("id=101 BN_CLICKED from Button ") + handle, "notify"},
        {"WM_SETTEXT", "\"Taps: 1\"", ""},
    };
    for (const Want& w : wants) {
        json rec;
        for (auto& x : all)
            if (x["name"] == w.name && !x.contains("of")) rec = x;
        ASSERT_FALSE(rec.is_null()) << w.name << " " << all.dump(1);
        EXPECT_EQ(rec.value("detail", ""), w.detail) << rec.dump();
        EXPECT_EQ(rec.value("family", ""), w.family) << rec.dump();
    }
    json setText;
    for (auto& x : all)
        if (x["name"] == "WM_SETTEXT") setText = x;
    EXPECT_EQ(setText.value("text", ""), "Taps: 1");
}

TEST(Spy, SentMessagesCarryTheirResultAndWhereFromPostedOnesNone) {
    TestDevice d;
    Probe p = d.launchProbe("spied");
    Probe other = d.launchProbe("other");
    uint64_t id = startSpy(d, p.hwnd)["id"].get<uint64_t>();
    d.script(p, {"send|" + hex(p.hwnd) + "|" + std::to_string(WM_PROBE_ECHO) + "|5|0",
                 "post|" + hex(p.hwnd) + "|" + std::to_string(WM_APP + 7) + "|8|9"});
    EXPECT_EQ(d.script(other, {"send|" + hex(p.hwnd) + "|" + std::to_string(WM_PROBE_ECHO) + "|20|0"})[0], "send 41");
    settled(d, p.hwnd);
    json all = recordsUntil(d, id, [](const json& r) { return r.size() >= 4; });
    json script, echo, fromOther, posted;
    for (auto& r : all) {
        if (r["msg"] == WM_PROBE_SCRIPT && script.is_null()) script = r;
        if (r["msg"] == WM_PROBE_ECHO && r["wparam"] == 5) echo = r;
        if (r["msg"] == WM_PROBE_ECHO && r["wparam"] == 20) fromOther = r;
        if (r["msg"] == WM_APP + 7) posted = r;
    }
    ASSERT_FALSE(script.is_null()) << all.dump(1);
    EXPECT_EQ(script["name"], "WM_APP+50");
    EXPECT_EQ(script["via"], "posted");
    ASSERT_FALSE(echo.is_null()) << all.dump(1);
    EXPECT_EQ(echo["via"], "sent");
    EXPECT_EQ(echo["from"], "thread");
    EXPECT_EQ(echo["result"], 11);
    ASSERT_FALSE(fromOther.is_null()) << all.dump(1);
    EXPECT_EQ(fromOther["from"], "other");
    EXPECT_EQ(fromOther["result"], 41);
    ASSERT_FALSE(posted.is_null()) << all.dump(1);
    EXPECT_EQ(posted["via"], "posted");
    EXPECT_EQ(posted["wparam"], 8);
    EXPECT_EQ(posted["lparam"], 9);
    EXPECT_FALSE(posted.contains("result"));
    // The script ran inside the posted message: its record comes first, and
    // its result is known only once the script is done, after the records of
    // what it sent meanwhile went out (a note that names it, "of").
    EXPECT_LT(script["seq"].get<uint64_t>(), echo["seq"].get<uint64_t>());
}

TEST(Spy, ASentMessagesResultFollowsOnceAModalLoopInsideItEnds) {
    TestDevice d;
    Probe p = d.launchProbe("modal");
    Probe sender = d.launchProbe("sender");
    uint64_t id = startSpy(d, p.hwnd)["id"].get<uint64_t>();
    // The sender's message runs a script whose message box waits for a tap.
    std::ofstream(d.root() + "/probe-modal.cmd.900") << "msgbox|0|inside|box\n";
    int n = d.startScript(sender, {"send|" + hex(p.hwnd) + "|" + std::to_string(WM_PROBE_SCRIPT) + "|900|0"});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, "box").is_null(); }));
    auto isScript = [](const json& r) { return r["msg"] == WM_PROBE_SCRIPT && r["wparam"] == 900; };
    json before = recordsUntil(d, id, [&](const json& all) { return std::any_of(all.begin(), all.end(), isScript); });
    json script = *std::find_if(before.begin(), before.end(), isScript);
    EXPECT_EQ(script["via"], "sent");
    EXPECT_EQ(script["from"], "other");
    EXPECT_TRUE(script["result"].is_null()) << "its procedure has not returned: " << script.dump();
    d.post("/api/press", {{"text", "OK"}});
    EXPECT_EQ(d.finishScript(sender, n), std::vector<std::string>{"send 0"});
    // The result follows in a record of its own that names the first.
    uint64_t since = before.back()["seq"].get<uint64_t>();
    json after = json::array();
    auto hasNote = [](const json& all) {
        return std::any_of(all.begin(), all.end(), [](const json& r) { return r.contains("of"); });
    };
    for (int i = 0; i < 20 && !hasNote(after); ++i) {
        json r = readSpy(d, id, since, 1000);
        for (auto& rec : r["records"]) after.push_back(rec);
        since = r["last"].get<uint64_t>();
    }
    json note;
    for (auto& r : after)
        if (r.value("of", uint64_t(0)) == script["seq"].get<uint64_t>()) note = r;
    ASSERT_FALSE(note.is_null()) << after.dump(1);
    EXPECT_EQ(note["name"], "WM_APP+50");
    EXPECT_EQ(note["result"], 0);
}

TEST(Spy, NotificationsAreNamedByTheirCodeAndControlMessagesByTheirClass) {
    TestDevice d;
    Probe p = d.launchProbe("lists");
    int n = d.startScript(p, {"lists"});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, "一覧").is_null(); }));
    uint32_t dlg = shownWindow(d.screen(), "一覧")["hwnd"].get<uint32_t>();
    uint64_t id = startSpy(d, dlg, true)["id"].get<uint64_t>();
    d.post("/api/press", {{"text", "item 2"}});
    json all = recordsUntil(d, id, [](const json& r) {
        for (auto& rec : r)
            if (rec.value("notify", "") == "NM_CLICK") return true;
        return false;
    });
    json changed;
    for (auto& r : all)
        if (r.value("notify", "") == "LVN_ITEMCHANGED") changed = r;
    ASSERT_FALSE(changed.is_null()) << all.dump(1);
    EXPECT_EQ(changed["name"], "WM_NOTIFY");
    EXPECT_EQ(changed["hwnd"], dlg);
    EXPECT_EQ(changed["code"], static_cast<int32_t>(LVN_ITEMCHANGED));
    EXPECT_EQ(changed["wparam"], 1020);
    EXPECT_EQ(changed["via"], "sent");
    // Its sender's id and item, read from the notification's structure.
    EXPECT_EQ(changed.value("idFrom", 0), 1020);
    EXPECT_EQ(changed.value("item", -1), 2) << "the row pressed, \"item 2\"";
    EXPECT_EQ(changed.value("detail", ""), "idFrom=1020 LVN_ITEMCHANGED item=2");
    // Enter asks the dialog for its default button, and OK the list for its
    // selection: the dialog's and the list view's own messages, each named
    // for its class.
    d.post("/api/key", {{"key", "Enter"}});
    EXPECT_EQ(d.finishScript(p, n)[0], "lists 2");
    json more = recordsUntil(d, id, [](const json& r) { return hasName(r, "LVM_GETNEXTITEM"); });
    EXPECT_EQ(namesAmong(more, {"DM_GETDEFID", "WM_COMMAND", "LVM_GETNEXTITEM"}),
              (std::vector<std::string>{"DM_GETDEFID", "WM_COMMAND", "LVM_GETNEXTITEM"}))
        << more.dump(1);
}

// ---- who listens ----------------------------------------------------------------

TEST(Spy, ProgramsReportOnlyForWindowsSpiedOnAndStopWhenTheSpyStops) {
    TestDevice d;
    Probe p = d.launchProbe("quiet");
    std::vector<std::string> busy = {"send|" + hex(p.hwnd) + "|" + std::to_string(WM_PROBE_ECHO) + "|1|0",
                                     "post|" + hex(p.hwnd) + "|" + std::to_string(WM_APP + 7) + "|0|0", "ticks"};
    d.script(p, busy);
    uint32_t child = handle(d.script(p, {"child|kid"})[0]);
    settled(d, p.hwnd);
    // A spy on the child, which gets no messages: nobody listened until now,
    // and the busy main window reports nothing for it.
    json quiet = startSpy(d, child);
    uint64_t q = quiet["id"].get<uint64_t>();
    EXPECT_EQ(quiet["received"], 0u) << "nothing is reported while nobody listens";
    d.script(p, busy);
    settled(d, p.hwnd);
    EXPECT_EQ(receivedNow(d, q), 0u) << "a spy on another window reports nothing for this one";
    EXPECT_TRUE(readSpy(d, q)["records"].empty());
    // A spy on the main window: its program reports from then on.
    uint64_t main = startSpy(d, p.hwnd)["id"].get<uint64_t>();
    d.script(p, busy);
    settled(d, p.hwnd);
    uint64_t received = receivedNow(d, q);
    EXPECT_GT(received, 0u);
    EXPECT_TRUE(hasName(readSpy(d, main)["records"], "WM_APP+101"));
    // Stopped, it is no longer reported.
    EXPECT_EQ(d.post("/api/spy-stop", {{"id", main}})["ok"], true);
    d.script(p, busy);
    settled(d, p.hwnd);
    EXPECT_EQ(receivedNow(d, q), received);
    EXPECT_EQ(d.rawGet("/api/spy?id=" + std::to_string(main), d.token()), 400);
}

TEST(Spy, ALeaseNobodyRenewsEndsTheSpyAndTheReports) {
    TestDevice d;
    Probe p = d.launchProbe("leased");
    uint32_t child = handle(d.script(p, {"child|kid"})[0]);
    uint64_t q = startSpy(d, child)["id"].get<uint64_t>();  // read now and then: its lease holds
    uint64_t main = startSpy(d, p.hwnd, false, 300)["id"].get<uint64_t>();
    // Reading renews the lease.
    for (int i = 0; i < 4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_TRUE(readSpy(d, main).contains("records"));
    }
    // Nobody reads it for longer than its lease: it is dropped, and its
    // program told to stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    std::string body;
    EXPECT_EQ(d.rawGet("/api/spy?id=" + std::to_string(main), d.token(), &body), 400) << body;
    settled(d, p.hwnd);
    uint64_t before = receivedNow(d, q);
    d.script(p, {"send|" + hex(p.hwnd) + "|" + std::to_string(WM_PROBE_ECHO) + "|1|0"});
    settled(d, p.hwnd);
    EXPECT_EQ(receivedNow(d, q), before);
}

TEST(Spy, ADestroyedWindowEndsItsSpyAndWakesItsReader) {
    TestDevice d;
    Probe p = d.launchProbe("ending");
    uint32_t popup = handle(d.script(p, {"popup|short-lived"})[0]);
    uint64_t id = startSpy(d, popup)["id"].get<uint64_t>();
    json first = readSpy(d, id);
    EXPECT_FALSE(first["ended"].get<bool>());
    // A reader waiting on the long poll learns of the end at once.
    json waited;
    std::thread reader([&] { waited = readSpy(d, id, first["last"].get<uint64_t>(), 20000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto t0 = std::chrono::steady_clock::now();
    d.script(p, {"destroy|" + hex(popup)});
    reader.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
    json all = recordsUntil(d, id, [](const json&) { return false; });
    EXPECT_TRUE(hasName(all, "WM_DESTROY")) << all.dump(1);
    EXPECT_TRUE(readSpy(d, id)["ended"].get<bool>());
    // A program that ends takes its windows, and their spies end too.
    uint64_t main = startSpy(d, p.hwnd)["id"].get<uint64_t>();
    d.script(p, {"quit|3"});
    EXPECT_EQ(d.waitExit(p.pid), 3);
    EXPECT_TRUE(recordsUntil(d, main, [](const json&) { return false; }).size() > 0);
    EXPECT_TRUE(readSpy(d, main)["ended"].get<bool>());
}

TEST(Spy, AFloodKeepsTheRingAndCountsWhatItLost) {
    TestDevice d;
    Probe p = d.launchProbe("flood");
    uint64_t id = startSpy(d, p.hwnd)["id"].get<uint64_t>();
    long peakBefore = hostStatusKb(d.hostPid(), "VmHWM");
    // 100,000 posted messages each sending one more: 200,000 records and more.
    auto result = d.finishScript(p, d.startScript(p, {"msgloop|100000"}), 60);
    ASSERT_EQ(result.size(), 1u);
    settled(d, p.hwnd);
    json r = readSpy(d, id);
    uint64_t last = r["last"].get<uint64_t>();
    EXPECT_GE(last, 200000u);
    if (kPlainBuild) {
        EXPECT_LT(hostStatusKb(d.hostPid(), "VmHWM") - peakBefore, 8 * 1024)
            << "the device keeps the ring, not the flood";
    }
    EXPECT_EQ(r["records"].size(), 1000u) << "the ring keeps the latest 1,000";
    EXPECT_EQ(r["lost"].get<uint64_t>(), last - 1000);
    EXPECT_EQ(r["records"].back()["seq"], last);
    EXPECT_GE(r["received"].get<uint64_t>(), 200000u);
    // Read from where the ring starts, nothing is repeated.
    json tail = readSpy(d, id, last - 10);
    EXPECT_EQ(tail["records"].size(), 10u);
}

// What a reader was given before the ring dropped it is not lost: a reader
// that keeps up with more than a ring's worth of records sees none lost.
TEST(Spy, AReaderThatKeepsUpLosesNothing) {
    TestDevice d;
    Probe p = d.launchProbe("kept");
    uint64_t id = startSpy(d, p.hwnd)["id"].get<uint64_t>();
    uint64_t since = 0;
    for (int round = 0; round < 4; ++round) {
        d.script(p, {"msgloop|200"});  // 400 records and more a round
        settled(d, p.hwnd);
        json r = readSpy(d, id, since);
        ASSERT_FALSE(r["records"].empty());
        EXPECT_EQ(r["records"].front()["seq"].get<uint64_t>(), since + 1) << "no gap after record " << since;
        since = r["last"].get<uint64_t>();
        EXPECT_EQ(r["lost"].get<uint64_t>(), 0u) << "after record " << since;
    }
    EXPECT_GT(since, 1000u);
}

// ---- cectl spy ------------------------------------------------------------------

TEST(Cectl, SpyPrintsAWindowsMessagesByNameUntilTheWindowGoes) {
    TestDevice d;
    Notes n = launchNotes(d);
    for (bool asJson : {false, true}) {
        std::string out = d.stateDir() + (asJson ? "/spy.json" : "/spy.txt");
        std::string cmd = std::string("exec " CE_BUILD_DIR "/bin/cectl --state '") + d.stateDir() + "' spy " +
                          std::to_string(n.main) + " --children" + (asJson ? " --json" : "") + " > '" + out + "' 2> '" +
                          out + ".err'";
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        auto text = [&] {
            std::ifstream in(out);
            std::stringstream ss;
            ss << in.rdbuf();
            return ss.str();
        };
        // cectl has its spy once the program reports: a whole tap shows in its
        // output (a first tap may straddle the program's learning of the spy,
        // its pen-down before, its command after).
        auto whole = [&] {
            std::string t = text();
            return t.find("WM_LBUTTONDOWN") != std::string::npos && t.find("WM_COMMAND") != std::string::npos;
        };
        bool seen = false;
        for (int i = 0; i < 100 && !seen; ++i) {
            d.post("/api/press", {{"text", "Count"}});
            for (int j = 0; j < 10 && !seen; ++j) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                seen = whole();
            }
        }
        ASSERT_TRUE(seen) << text();
        if (asJson) {
            d.post("/api/post", {{"hwnd", n.main}, {"msg", WM_CLOSE}});
        } else {
            // Interrupted, it stops its spy.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            kill(pid, SIGINT);
        }
        int status = -1;
        for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(WIFEXITED(status)) << "cectl spy did not end";
        EXPECT_EQ(WEXITSTATUS(status), asJson ? 0 : 128 + SIGINT);
        // Either way it stopped its spy (the first is 1, the second 2).
        EXPECT_EQ(d.rawGet("/api/spy?id=" + std::string(asJson ? "2" : "1"), d.token()), 400);
        std::string printed = text();
        if (asJson) {
            std::istringstream lines(printed);
            bool down = false, command = false;
            for (std::string line; std::getline(lines, line);) {
                json j = json::parse(line, nullptr, false);
                ASSERT_TRUE(j.is_object()) << line;
                down |= j.value("name", "") == "WM_LBUTTONDOWN";
                command |= j.value("name", "") == "WM_COMMAND";
            }
            EXPECT_TRUE(down && command) << printed;
        } else {
            for (const char* name : {"WM_LBUTTONDOWN", "WM_LBUTTONUP", "WM_COMMAND", "Button", "posted", "sent"})
                EXPECT_NE(printed.find(name), std::string::npos) << name << " in\n" << printed;
        }
    }
}

// ---- a reader's wait and the lease ----------------------------------------------

// A reader waiting on the long poll learns at once that its spy was stopped,
// well before its wait is over.
TEST(Spy, StoppingASpyWakesItsReader) {
    TestDevice d;
    Probe p = d.launchProbe("stopped");
    uint64_t id = startSpy(d, p.hwnd)["id"].get<uint64_t>();
    settled(d, p.hwnd);
    uint64_t last = readSpy(d, id)["last"].get<uint64_t>();
    int status = 0;
    std::string body;
    std::chrono::steady_clock::duration waited{};
    std::thread reader([&] {
        auto t0 = std::chrono::steady_clock::now();
        status = d.rawGet("/api/spy?id=" + std::to_string(id) + "&since=" + std::to_string(last) + "&wait=20000",
                          d.token(), &body);
        waited = std::chrono::steady_clock::now() - t0;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(d.post("/api/spy-stop", {{"id", id}})["ok"], true);
    reader.join();
    EXPECT_EQ(status, 400) << "the spy has gone: " << body;
    EXPECT_LT(waited, std::chrono::seconds(10)) << "woken by the stop, not left to the end of its 20 s wait";
}

// A spy left right after a read that waited ends a lease after that wait,
// without anything else waking the device: its program is told to stop
// reporting before it next runs.
TEST(Spy, ASpyLeftAfterAWaitingReadEndsALeaseLater) {
    TestDevice d;
    Probe p = d.launchProbe("left");
    uint32_t child = handle(d.script(p, {"child|kid"})[0]);
    uint64_t q = startSpy(d, child)["id"].get<uint64_t>();  // counts what the program reports
    uint64_t main = startSpy(d, p.hwnd, false, 300)["id"].get<uint64_t>();
    settled(d, p.hwnd);
    uint64_t before = receivedNow(d, q);
    uint64_t last = readSpy(d, main)["last"].get<uint64_t>();
    json waited = readSpy(d, main, last, 500);  // nothing comes: it waits it out
    EXPECT_TRUE(waited["records"].empty()) << waited.dump();
    // Its lease ends 300 ms after that wait; nothing is asked of the device
    // meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    d.script(p, {"send|" + hex(p.hwnd) + "|" + std::to_string(WM_PROBE_ECHO) + "|1|0"});
    settled(d, p.hwnd);
    EXPECT_EQ(receivedNow(d, q), before) << "the program was still told to report";
    EXPECT_EQ(d.rawGet("/api/spy?id=" + std::to_string(main), d.token()), 400);
}

// ---- when every place is taken ---------------------------------------------------

// The device keeps this many spies (the README's figure); one more always starts.
constexpr int kKept = 32;

// With every place taken, a new spy takes the place of the one read least
// recently (not the oldest): its reader is told it ended, with what it never
// read counted lost, and stopping it is no error. The others go on.
TEST(Spy, WhenFullTheSpyReadLeastRecentlyEndsForANewOne) {
    TestDevice d;
    Probe p = d.launchProbe("crowded");
    std::vector<uint64_t> ids;
    for (int i = 0; i < kKept; ++i) ids.push_back(startSpy(d, p.hwnd, false, 600000)["id"].get<uint64_t>());
    d.script(p, {"send|" + hex(p.hwnd) + "|" + std::to_string(WM_PROBE_ECHO) + "|1|0"});
    settled(d, p.hwnd);
    const size_t unread = 5;  // read least recently: started early, never read since
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i == unread) continue;
        EXPECT_FALSE(readSpy(d, ids[i])["records"].empty()) << i;
    }

    json started = d.post("/api/spy", {{"hwnd", p.hwnd}});
    ASSERT_TRUE(started.contains("id")) << started.dump();
    json told = readSpy(d, ids[unread]);
    EXPECT_TRUE(told["ended"].get<bool>()) << told.dump();
    EXPECT_TRUE(told["records"].empty());
    EXPECT_GT(told["last"].get<uint64_t>(), 0u);
    EXPECT_EQ(told["lost"], told["last"]) << "none of its records was read";
    EXPECT_EQ(d.post("/api/spy-stop", {{"id", ids[unread]}})["ok"], true);
    for (uint64_t id : {ids[0], ids[unread + 1], ids.back(), started["id"].get<uint64_t>()}) {
        json r = readSpy(d, id);
        EXPECT_FALSE(r.contains("error") || r["ended"].get<bool>()) << id << ": " << r.dump();
    }
}

// A spy whose window has ended and whose reader has been told so is the
// first to give its place up, however recently it was read.
TEST(Spy, AnEndedSpyWhoseReaderKnowsGivesItsPlaceFirst) {
    TestDevice d;
    Probe p = d.launchProbe("ended");
    uint32_t popup = handle(d.script(p, {"popup|short-lived"})[0]);
    uint64_t ending = startSpy(d, popup, false, 600000)["id"].get<uint64_t>();
    std::vector<uint64_t> others;
    for (int i = 1; i < kKept; ++i) others.push_back(startSpy(d, p.hwnd, false, 600000)["id"].get<uint64_t>());
    for (uint64_t id : others) readSpy(d, id);
    readSpy(d, ending);  // read last of all
    d.script(p, {"destroy|" + hex(popup)});
    json all = recordsUntil(d, ending, [](const json&) { return false; });
    ASSERT_TRUE(readSpy(d, ending)["ended"].get<bool>());

    ASSERT_TRUE(d.post("/api/spy", {{"hwnd", p.hwnd}}).contains("id"));
    std::string body;
    EXPECT_EQ(d.rawGet("/api/spy?id=" + std::to_string(ending), d.token(), &body), 400) << "gone: " << body;
    for (uint64_t id : others) EXPECT_FALSE(readSpy(d, id)["ended"].get<bool>()) << id;
}

}  // namespace spy_suite
