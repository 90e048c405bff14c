// The emulated handheld through real processes: messages within and across
// processes, window enumeration, timers, the notification area, processes
// and exit codes, the registry across restarts, clean-up after a program is
// killed, and the device's own guards (one device per state folder, token).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <windows.h>
#include "harness.h"
#include "probe_messages.h"
#include "sequences.h"

using namespace devtest;
namespace fs = std::filesystem;

namespace platform_suite {

// A post and a send from another program to a waiting window: the post
// woke it before the send arrived.
constexpr Msg kPostThenSend[] = {
    {WM_APP + 7, posted | wparam | lparam, 11, 22},
    {WM_PROBE_ECHO, sent | wparam | lparam, 20, 0},
};

TEST(Messages, PostAndSendWithinAndAcrossProcesses) {
    TestDevice d;
    Probe a = d.launchProbe("alpha");
    Probe b = d.launchProbe("beta");
    size_t mark = d.log("beta").size();
    auto r = d.script(a, {"post|" + hex(b.hwnd) + "|" + std::to_string(WM_APP + 7) + "|11|22",
                          "send|" + hex(b.hwnd) + "|" + std::to_string(WM_PROBE_ECHO) + "|20|0",
                          "send|" + hex(a.hwnd) + "|" + std::to_string(WM_PROBE_ECHO) + "|5|0",
                          "post|0x7fff0|" + std::to_string(WM_CLOSE) + "|0|0"});
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], "post 1 0");
    EXPECT_EQ(r[1], "send 41");  // computed by beta's window procedure
    EXPECT_EQ(r[2], "send 11");  // alpha's own window, called directly
    EXPECT_EQ(r[3], "post 0 " + std::to_string(ERROR_INVALID_WINDOW_HANDLE));
    d.waitMessage("beta", WM_APP + 7, {}, {}, mark);
    EXPECT_MESSAGES(only(d.messages("beta", mark), {WM_APP + 7, WM_PROBE_ECHO}), kPostThenSend);
}

TEST(Messages, SendWaitsWhileServingSendsToTheWaitingThread) {
    // beta answers alpha's send by sending back to alpha first.
    TestDevice d;
    Probe a = d.launchProbe("alpha");
    Probe b = d.launchProbe("beta");
    int n = d.startScript(b, {"send|" + hex(a.hwnd) + "|" + std::to_string(WM_PROBE_ECHO) + "|1|0"});
    auto ra = d.script(a, {"send|" + hex(b.hwnd) + "|" + std::to_string(WM_PROBE_ECHO) + "|3|0"});
    auto rb = d.finishScript(b, n);
    EXPECT_EQ(ra, std::vector<std::string>{"send 7"});
    EXPECT_EQ(rb, std::vector<std::string>{"send 3"});
}

TEST(Windows, FindWindowAndEnumWindowsFollowTheZOrder) {
    TestDevice d;
    Probe a = d.launchProbe("first");
    Probe b = d.launchProbe("second");
    Probe c = d.launchProbe("third");
    // A dash leaves that criterion open, so a class alone or a title alone can be searched for.
    // The lower-case class name must still match. The first and last commands list the windows on
    // both sides of the foreground switch, which lets one script show the order before and after.
    auto r = d.script(
        b, {"enumwindows", "findwindow|ProbeWindow|-", "findwindow|probewindow|first", "findwindow|-|second",
            "findwindow|ProbeWindow|nobody", "findwindow|HHTaskBar|-", "foreground|" + hex(a.hwnd), "enumwindows"});
    // The screen is read after the script, so its window order can be compared with the last
    // listing, r[7], and not with r[0], which was taken before the first probe came to the front.
    json s = d.screen();
    std::string order;
    for (auto& w : s["windows"]) order += " " + hex(w["hwnd"].get<uint32_t>());
    EXPECT_EQ(r[7], "enumwindows" + order);        // the screen's order, topmost first, hidden ones too
    EXPECT_EQ(r[1], "findwindow " + hex(c.hwnd));  // the topmost of its class
    EXPECT_EQ(r[2], "findwindow " + hex(a.hwnd));
    EXPECT_EQ(r[3], "findwindow " + hex(b.hwnd));
    EXPECT_EQ(r[4], "findwindow 0x0");
    EXPECT_NE(r[5], "findwindow 0x0");
    // Before the switch the newest window was on top; after it, the first.
    auto before = r[0], after = r[7];
    // The listing is a string of handles from the topmost down, so a smaller find position means
    // nearer the top.
    EXPECT_LT(before.find(hex(c.hwnd)), before.find(hex(b.hwnd)));
    EXPECT_LT(after.find(hex(a.hwnd)), after.find(hex(c.hwnd)));
    EXPECT_EQ(s["foreground"].get<uint32_t>(), a.hwnd);
}

// The queries a program makes from its EnumWindows callback see each window
// as it is, also right after the program changed it.
TEST(Windows, QueriesFromTheEnumerationCallbackSeeTheWindowsAsTheyAre) {
    TestDevice d;
    Probe a = d.launchProbe("first");
    Probe b = d.launchProbe("second");
    // The first probe hides itself before the second enumerates, which puts a hidden window of
    // another process in the list and tests that its state is reported across the process
    // boundary.
    d.script(a, {"show|0"});
    auto r = d.script(b, {"enumwindows|describe", "enumwindows|hide"});
    json s = d.screen();
    std::string want;
    for (auto& w : s["windows"]) {
        auto u = [](const json& v) { return v.get<std::string>(); };
        // 0x40000000 is WS_CHILD. For a child window the expected handle is its parent, for other
        // windows it is the owner, which is the rule GetParent follows in Win32.
        uint32_t parent =
            w["style"].get<uint32_t>() & 0x40000000u ? w["parent"].get<uint32_t>() : w["owner"].get<uint32_t>();
        // This rebuilds the probe's own line format: handle, visible flag, parent or owner, title
        // and class, joined by colons. Title and class are cut at 63 bytes, so the comparison also
        // holds for longer names; the cut counts bytes of the string, not characters.
        want += " " + hex(w["hwnd"].get<uint32_t>()) + ":" + (w["visible"].get<bool>() ? "1" : "0") + ":" +
                hex(parent) + ":" + u(w["title"]).substr(0, 63) + ":" + u(w["class"]).substr(0, 63);
    }
    EXPECT_EQ(r[0], "enumwindows" + want);
    EXPECT_NE(r[0].find(hex(a.hwnd) + ":0:"), std::string::npos) << r[0];  // the hidden one is listed as hidden
    EXPECT_EQ(r[1], "enumwindows 1 0");                                    // not the answer from before the change
}

TEST(Windows, QueriesAcrossProcesses) {
    TestDevice d;
    Probe a = d.launchProbe("asker");
    Probe b = d.launchProbe("titled");
    ASSERT_EQ(d.script(b, {"title|a window with a title that is rather long"})[0], "title 1");
    // The title has 41 characters. The buffer of 64 takes it whole, while the buffer of 5 yields
    // four characters, "a wi", because one place goes to the terminating null. The popup is
    // created before getforeground runs, so the last reply shows whether creating it changed the
    // foreground window.
    auto r = d.script(a, {"gettext|" + hex(b.hwnd) + "|64", "gettext|" + hex(b.hwnd) + "|5", "visible|" + hex(b.hwnd),
                          "parent|" + hex(b.hwnd), "rect|" + hex(b.hwnd), "popup|owned", "getforeground"});
    EXPECT_EQ(r[0], "gettext 41 a window with a title that is rather long ProbeWindow");
    EXPECT_EQ(r[1], "gettext 4 a wi ProbeWindow");
    EXPECT_EQ(r[2], "visible 1");
    EXPECT_EQ(r[3], "parent 0x0");
    // The figures are left, top, right and bottom, followed by width and height: 320 - 26 leaves
    // 294 for the height.
    EXPECT_EQ(r[4], "rect 0 26 240 320 240 294");  // CW_USEDEFAULT: the work area below the taskbar
    // Cutting the six characters of "popup " leaves the handle as text, ready to be put into the
    // next commands.
    std::string popup = r[5].substr(6);
    // The second probe asks about a popup that the first one created, so the owner has to be known
    // outside the process that made the window.
    auto r2 = d.script(b, {"parent|" + popup, "visible|" + popup});
    EXPECT_EQ(r2[0], "parent " + hex(a.hwnd));  // a top-level window's owner
    EXPECT_EQ(r2[1], "visible 1");
    EXPECT_EQ(r[6], "getforeground " + popup);
}

// A window made and then closed while it is the active one: WM_CLOSE is
// left to DefWindowProcW, which destroys the window; that hides it first
// (WM_WINDOWPOSCHANGED, whose WINDOWPOS pointer is not compared),
// deactivates it and takes its focus away (no other window of the program
// is left), then destroys it.
constexpr Msg kCreateThenClose[] = {
    {WM_CREATE, sent | wparam, 0},
    {WM_CLOSE, posted | wparam | lparam, 0, 0},
    {WM_WINDOWPOSCHANGED, sent | defwinproc | wparam, 0},
    {WM_ACTIVATE, sent | defwinproc | wparam | lparam, WA_INACTIVE, 0},
    {WM_KILLFOCUS, sent | defwinproc | wparam | lparam, 0, 0},
    {WM_DESTROY, sent | defwinproc | wparam | lparam, 0, 0},
};

TEST(Windows, CreationAndClosingMessagesInOrder) {
    TestDevice d;
    Probe p = d.launchProbe("closer");
    d.post(p.hwnd, WM_CLOSE);
    EXPECT_EQ(d.waitExit(p.pid), 7);  // the probe quits with 7 on WM_DESTROY
    auto got = d.messages("closer");
    ASSERT_FALSE(got.empty());
    EXPECT_NE(got[0].lParam, 0);  // WM_CREATE carries its CREATESTRUCT
    ASSERT_GE(got.size(), 3u);
    EXPECT_NE(got[2].lParam, 0);  // and WM_WINDOWPOSCHANGED its WINDOWPOS
    EXPECT_MESSAGES(got, kCreateThenClose);
    EXPECT_TRUE(windowByTitle(d.screen(), "closer").is_null());
}

// The test moves the device clock by hand instead of sleeping, so the timer's behaviour does not
// depend on how long the test takes, as long as real time stays well below the 100000 ms period.
TEST(Timers, RunOnTheDeviceClockAndStopWhenKilled) {
    TestDevice d;
    Probe p = d.launchProbe("timed");
    // A long period, so that real time passing during the test adds no tick.
    auto r = d.script(p, {"settimer|5|100000", "ticks"});
    ASSERT_EQ(r[0], "settimer 5");
    size_t mark = d.log("timed").size();
    // The clock advances by exactly one period, which is enough to make the timer due.
    d.post("/api/ticks", {{"advance", 100000}});
    d.waitMessage("timed", WM_TIMER, 5, {}, mark);
    // A large jump brings one WM_TIMER, not a burst.
    mark = d.log("timed").size();
    // This is ten periods in one step. A timer that owed a message for each missed period would
    // log ten.
    d.post("/api/ticks", {{"advance", 1000000}});
    d.waitMessage("timed", WM_TIMER, 5, {}, mark);
    // The reply to this command comes from the probe itself, so extra timer messages get their
    // chance to reach the log before they are counted.
    d.script(p, {"ticks"});
    EXPECT_EQ(only(d.messages("timed", mark), {WM_TIMER}).size(), 1u);
    // The second call finds no timer with that id and returns 0, which shows that the first one
    // really removed it.
    auto k = d.script(p, {"killtimer|5", "killtimer|5"});
    EXPECT_EQ(k, (std::vector<std::string>{"killtimer 1", "killtimer 0"}));
    mark = d.log("timed").size();
    // Five periods pass with the timer gone. The ticks command afterwards makes the empty result
    // meaningful, since it gives a stray tick time to be logged.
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
    // The clock keeps running after it is set, so the value is checked against a range: at least
    // the set time, and less than five seconds past it.
    EXPECT_LT(t, 7509000 + 5000);
    // The clock is set to 4294967285, eleven short of 2^32. Advancing by 1000 passes the limit and
    // leaves 989, plus the real time that has gone by, so the count read back must be small again.
    d.post("/api/ticks", {{"set", 4294967295LL - 10}});
    d.post("/api/ticks", {{"advance", 1000}});
    r = d.script(p, {"ticks"});
    EXPECT_LT(std::stoll(r[0].substr(6)), 5000);  // the 32-bit count wraps
}

TEST(NotificationArea, TapsReachTheOwnerAsItsCallbackMessage) {
    struct Case {
        json tap;
        Sequence heard;
    };
    const Case cases[] = {
        {{{"index", 0}}, SEQUENCE(kTrayTap)},
        {{{"index", 0}, {"right", true}}, SEQUENCE(kTrayRightTap)},
        {{{"index", 0}, {"double", true}}, SEQUENCE(kTrayDoubleTap)},
    };
    TestDevice d;
    Probe p = d.launchProbe("trayowner");
    auto r = d.script(p, {"traycreate|none|probe tip"});
    ASSERT_EQ(r[0].substr(0, 12), "traycreate 0");
    json s = d.screen();
    ASSERT_EQ(s["tray"].size(), 1u);
    EXPECT_EQ(s["tray"][0]["tip"], "probe tip");
    EXPECT_EQ(s["tray"][0]["hwnd"].get<uint32_t>(), p.hwnd);
    for (const Case& c : cases) {
        size_t mark = d.log("trayowner").size();
        d.post("/api/tray-tap", c.tap);
        d.script(p, {"ticks"});  // everything posted before has been handled
        EXPECT_MESSAGES(only(d.messages("trayowner", mark), {WM_COMMAND}), c.heard);
    }
    // A tap on the icon's place on the screen is the same pen down and up.
    size_t mark = d.log("trayowner").size();
    auto rect = s["tray"][0]["rect"];
    d.post("/api/tap", {{"x", (rect[0].get<int>() + rect[2].get<int>()) / 2},
                        {"y", (rect[1].get<int>() + rect[3].get<int>()) / 2}});
    d.script(p, {"ticks"});
    EXPECT_MESSAGES(only(d.messages("trayowner", mark), {WM_COMMAND}), kTrayTap);
}

TEST(Processes, StartExitCodesAndTermination) {
    TestDevice d;
    Probe p = d.launchProbe("starter");
    // A text file with an .exe name separates the two kinds of failure: this file exists but is no
    // program, while nothere.exe is not there at all. Quillet.dll adds a real module that cannot
    // be started as a process.
    std::ofstream(d.root() + "/My Documents/readme.exe") << "not a program\n";
    auto r = d.script(p, {"createprocess|\\My Documents\\readme.exe", "createprocess|\\Windows\\nothere.exe",
                          "createprocess|\\Windows\\Quillet.dll", "createprocess|\\Test\\probe.exe"});
    EXPECT_EQ(r[0], "createprocess fail " + std::to_string(ERROR_BAD_EXE_FORMAT));
    EXPECT_EQ(r[1], "createprocess fail " + std::to_string(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(r[2], "createprocess fail " + std::to_string(ERROR_BAD_EXE_FORMAT));
    ASSERT_EQ(r[3].substr(0, 17), "createprocess ok ");
    // "createprocess ok " is 17 characters long; the process id follows it.
    uint32_t child = static_cast<uint32_t>(std::stoul(r[3].substr(17)));
    EXPECT_TRUE(d.process(child)["running"].get<bool>());
    // The exit code is read between the two attempts to end the child. The second attempt asks for
    // code 1, and the later waitExit still expects 55, so a refused termination must leave the
    // stored code alone.
    auto t = d.script(p, {"terminate|" + std::to_string(child) + "|55", "exitcode|" + std::to_string(child),
                          "terminate|" + std::to_string(child) + "|1", "terminate|1|0"});
    EXPECT_EQ(t[0], "terminate 1 0");
    EXPECT_EQ(t[1], "exitcode 55");
    const std::string denied = "terminate 0 " + std::to_string(ERROR_ACCESS_DENIED);
    EXPECT_EQ(t[2], denied);  // already ended: access denied, as in Win32
    EXPECT_EQ(t[3], denied);  // the kernel itself
    EXPECT_EQ(d.waitExit(child), 55);

    Probe q = d.launchProbe("leaver");
    // The probe ends while running this command, so no reply can be waited for; startScript is
    // used and its number is dropped. Cut to 8 bits, 300 would show up as 44.
    int n = d.startScript(q, {"exit|300"});
    (void)n;
    EXPECT_EQ(d.waitExit(q.pid), 300);  // the whole 32-bit code, not the host's 8 bits
    auto snap = d.script(p, {"snapshot"});
    // Entries read name, process id and a third number, joined by colons. The probe's entry must
    // have 1 there, the id listed for NK.EXE. The probe that has ended must be missing from the
    // list altogether.
    EXPECT_NE(snap[0].find("NK.EXE:1:"), std::string::npos);
    EXPECT_NE(snap[0].find("probe.exe:" + std::to_string(p.pid) + ":1"), std::string::npos);
    EXPECT_EQ(snap[0].find(":" + std::to_string(q.pid) + ":"), std::string::npos);
}

TEST(Processes, AKilledProgramLosesItsWindowsAndIconsAtOnce) {
    TestDevice d;
    Probe victim = d.launchProbe("victim");
    Probe other = d.launchProbe("other");
    d.script(victim, {"traycreate|none|victim tip", "popup|victim popup"});
    d.script(other, {"traycreate|none|other tip"});
    int host = d.process(victim.pid)["host_pid"].get<int>();
    ASSERT_EQ(kill(host, SIGKILL), 0);
    EXPECT_TRUE(d.waitScreen([&](const json& s) {
        return windowByTitle(s, "victim").is_null() && windowByTitle(s, "victim popup").is_null() &&
               s["tray"].size() == 1;
    }));
    json s = d.screen();
    EXPECT_FALSE(windowByTitle(s, "other").is_null());
    EXPECT_EQ(s["tray"][0]["tip"], "other tip");
    EXPECT_EQ(d.waitExit(victim.pid), 0xC0000009LL);
    EXPECT_EQ(d.script(other, {"send|" + hex(victim.hwnd) + "|" + std::to_string(WM_PROBE_ECHO) + "|1|0"}),
              std::vector<std::string>{"send 0"});
}

TEST(Processes, TheDeviceSurvivesAProgramThatSendsNonsense) {
    TestDevice d;
    Probe bad = d.launchProbe("babbler");
    Probe good = d.launchProbe("steady");
    d.startScript(bad, {"garbage"});
    EXPECT_TRUE(d.waitScreen([&](const json& s) { return windowByTitle(s, "babbler").is_null(); }));
    EXPECT_EQ(d.script(good, {"send|" + hex(good.hwnd) + "|" + std::to_string(WM_PROBE_ECHO) + "|2|0"}),
              std::vector<std::string>{"send 5"});
    EXPECT_FALSE(windowByTitle(d.screen(), "steady").is_null());
}

TEST(Processes, MissingOrdinalStopsTheStartWithAClearError) {
    TestDevice d;
    // The folder has to exist before copy_file, which does not create missing parents.
    fs::create_directories(d.root() + "/Test");
    fs::copy_file(CE_BUILD_DIR "/testimage/Test/badimport.exe", d.root() + "/Test/badimport.exe");
    uint32_t pid = d.launch("\\Test\\badimport.exe");
    // launch still returns a process id, because the missing import is found only while the
    // program is being loaded. The failure then shows as exit code 127, with the readable reason
    // stored in the process's record.
    EXPECT_EQ(d.waitExit(pid), 127);
    json p = d.process(pid);
    ASSERT_TRUE(p.contains("failure"));
    EXPECT_NE(p["failure"].get<std::string>().find("no export at ordinal 9"), std::string::npos) << p.dump();
}

// Three device runs share one state folder: the first is stopped normally, the second is killed,
// the third reads what is left. Each restart ends the probes as well, so a new one is launched and
// p is replaced.
TEST(Registry, KeepsEveryWriteAcrossRestartAndKill) {
    TestDevice d;
    Probe p = d.launchProbe("writer");
    auto r = d.script(p, {"regset|Software\\Test|Colour|青", "regget|Software\\Test|Colour",
                          "regget|Software\\Test|Nothing", "regget|Platform|Name"});
    const std::string missing = "regget " + std::to_string(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(r[0], "regset 0 " + std::to_string(REG_CREATED_NEW_KEY));
    EXPECT_EQ(r[1], "regget 0 青");
    EXPECT_EQ(r[2], missing);
    EXPECT_EQ(r[3], "regget 0 Pocket PC");  // seeded from the profile
    d.stop(false);
    d.start();
    p = d.launchProbe("reader");
    // Key and value names are written in lower case on purpose: the lookup must ignore case. Size
    // goes under the key that already exists, hence the reply REG_OPENED_EXISTING_KEY below.
    r = d.script(p, {"regget|software\\test|colour", "regset|Software\\Test|Size|L"});
    EXPECT_EQ(r[0], "regget 0 青");
    EXPECT_EQ(r[1], "regset 0 " + std::to_string(REG_OPENED_EXISTING_KEY));
    // The kill follows the successful reply to regset, with no orderly shutdown in between. For
    // Size to survive, a write must be stored by the time it is reported as done.
    d.stop(true);  // kill -9
    d.start();
    p = d.launchProbe("again");
    r = d.script(p, {"regget|Software\\Test|Size", "regdelete|Software\\Test|Size", "regget|Software\\Test|Size"});
    EXPECT_EQ(r, (std::vector<std::string>{"regget 0 L", "regdelete 0", missing}));
    // %5C is the encoded backslash. Reading through the device's own interface shows that the
    // probe's key lies under HKLM and that Colour outlived both restarts and the deletion of its
    // neighbour.
    EXPECT_EQ(d.get("/api/reg?path=HKLM%5CSoftware%5CTest&name=Colour")["value"], "青");
}

TEST(Files, SearchMapsDevicePathsIntoTheRoot) {
    TestDevice d;
    Probe p = d.launchProbe("finder");
    // The patterns mix forward and backward slashes and upper and lower case, because the host's
    // file system may distinguish what the device's does not. The third one tries to climb above
    // the device's root.
    auto r = d.script(p, {"findfiles|\\*.*", "findfiles|/windows/*.DLL", "findfiles|\\..\\..\\*.*",
                          "attributes|\\windows", "attributes|\\nothing", "findfiles|\\nowhere\\*.*"});
    EXPECT_NE(r[0].find(" Windows/"), std::string::npos);
    EXPECT_NE(r[0].find(" My Documents/"), std::string::npos);
    // Directories are listed with a trailing slash after a leading space, so these two patterns
    // look for the entries "." and "..", which a host directory listing would contain.
    EXPECT_EQ(r[0].find(" ./"), std::string::npos);
    EXPECT_EQ(r[0].find(" ../"), std::string::npos);
    EXPECT_NE(r[1].find("Quillet.dll"), std::string::npos);
    EXPECT_EQ(r[2], r[0]);  // ".." never leaves the root
    // 0x10 is FILE_ATTRIBUTE_DIRECTORY; 0xffffffff is what GetFileAttributes returns for a path
    // that does not exist.
    EXPECT_EQ(r[3], "attributes 0x10");
    EXPECT_EQ(r[4], "attributes 0xffffffff");
    EXPECT_EQ(r[5], "findfiles none " + std::to_string(ERROR_PATH_NOT_FOUND));
}

TEST(MessageBox, IsModalAndReturnsTheButtonPressed) {
    TestDevice d;
    Probe p = d.launchProbe("asker");
    // A message box holds up the script until it is answered, so the script is started without
    // waiting and its replies are collected at the end. 36 is 4 + 32, the two flags named here. A
    // dash as caption means none is given.
    int n = d.startScript(p, {"msgbox|36|保存しますか?|確認", "msgbox|0|何か|-"});  // MB_YESNO | MB_ICONQUESTION
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, "確認").is_null(); }));
    json box = windowByTitle(d.screen(), "確認");
    EXPECT_EQ(box["class"], "Dialog");
    EXPECT_EQ(box["owner"].get<uint32_t>(), p.hwnd);
    std::vector<std::string> texts;
    for (auto& c : box["children"]) texts.push_back(c["title"].get<std::string>());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "保存しますか?"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "はい"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "いいえ"), texts.end());
    // The probe's window still gets its messages while the box is up.
    size_t mark = d.log("asker").size();
    // Posting to the owner while the box is open checks that the box's message loop also
    // dispatches messages for the program's other windows.
    d.post(p.hwnd, WM_APP + 9, 1, 2);
    d.waitMessage("asker", WM_APP + 9, {}, {}, mark);
    d.post("/api/press", {{"text", "いいえ"}});
    // The second box has the platform's default caption; Enter answers OK.
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, "エラー").is_null(); }));
    d.post("/api/key", {{"key", "Enter"}});
    auto r = d.finishScript(p, n);
    // 7 is IDNO, from the tap on the second button, and 1 is IDOK, from Enter.
    EXPECT_EQ(r, (std::vector<std::string>{"msgbox 7", "msgbox 1"}));
    EXPECT_TRUE(windowByTitle(d.screen(), "エラー").is_null());
}

TEST(Device, VersionFollowsTheProfile) {
    // The three numbers are the major and minor version and the platform id, where 3 is
    // VER_PLATFORM_WIN32_CE. Each profile gets a device of its own, since the profile is fixed
    // when the device starts.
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

TEST(Device, RefusesASecondDeviceOnTheSameStateFolder) {
    TestDevice d;
    std::string cmd = std::string(CE_BUILD_DIR "/bin/cedevice --port 0 --state ") + d.stateDir() + " 2>&1";
    FILE* f = popen(cmd.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[512] = {};
    // One byte is held back and the buffer starts zeroed, so it stays terminated and can be
    // printed in the failure message. The read goes on until the second device closes its output
    // or the buffer is full.
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    int status = pclose(f);
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(std::string(buf, n).find("already running"), std::string::npos) << buf;
    EXPECT_EQ(d.screen()["profile"], "ppc");  // the first one is unharmed
}

TEST(Device, AnswersOnlyWithItsToken) {
    TestDevice d;
    // No token, a wrong one of plausible length, and the page itself without one must all be
    // refused. The right token is then accepted in both places: passed along with the request, and
    // in the page's address.
    EXPECT_EQ(d.rawGet("/api/screen", ""), 403);
    EXPECT_EQ(d.rawGet("/api/screen", "0123456789abcdef0123456789abcdef"), 403);
    EXPECT_EQ(d.rawGet("/", ""), 403);
    EXPECT_EQ(d.rawGet("/api/screen", d.token()), 200);
    EXPECT_EQ(d.rawGet("/?token=" + d.token(), ""), 200);
}

TEST(Device, StartsItsProgramsAtBoot) {
    Options o;
    o.startup = true;
    TestDevice d(o);
    // Korvo's icon and the picker's, the picker's window last and in front.
    EXPECT_TRUE(d.waitScreen([](const json& s) {
        return !windowByTitle(s, "こんにちは").is_null() &&
               !windowByTitle(s, "Field notes for the long afternoon walk").is_null() &&
               !windowByTitle(s, "ピッカー").is_null() && s["tray"].size() == 2;
    }));
}

TEST(Modules, TheOptionalShellLibraryFollowsTheProfile) {
    const std::pair<const char*, bool> cases[] = {{"ppc", true}, {"pspc", false}, {"hpc", false}};
    for (auto& [profile, present] : cases) {
        Options o;
        o.profile = profile;
        TestDevice d(o);
        Probe p = d.launchProbe("shell");
        // The three commands check the file, the library loaded by its full name, and the library
        // loaded without an extension in another case. A success reads as loaded, error 0,
        // function found.
        auto r = d.script(p, {"attributes|/Windows/AYGSHELL.DLL", "loadlibrary|AYGSHELL.DLL|SHSipInfo",
                              "loadlibrary|aygshell|SHCloseApps"});
        if (present) {
            EXPECT_NE(r[0], "attributes 0xffffffff") << profile;
            EXPECT_EQ(r[1], "loadlibrary 1 0 proc 1");
            EXPECT_EQ(r[2], "loadlibrary 1 0 proc 1");
        } else {
            EXPECT_EQ(r[0], "attributes 0xffffffff") << profile;
            EXPECT_EQ(r[1], "loadlibrary 0 " + std::to_string(ERROR_MOD_NOT_FOUND));
        }
    }
}

// A tap at (30, 100) on the screen, then the keys "a" and Escape: the pen
// in client coordinates (the client area starts below the 26-pixel
// taskbar), each key down, its character and its release.
constexpr Msg kTapAndTwoKeys[] = {
    {WM_LBUTTONDOWN, posted | wparam | lparam, MK_LBUTTON, MAKELPARAM(30, 74)},
    {WM_LBUTTONUP, posted | wparam | lparam, 0, MAKELPARAM(30, 74)},
    {WM_KEYDOWN, posted | wparam | lparam, 'A', 1},
    {WM_CHAR, posted | wparam | lparam, 'a', 1},
    {WM_KEYUP, posted | wparam | lparam, 'A', 0xC0000001LL},
    {WM_KEYDOWN, posted | wparam | lparam, VK_ESCAPE, 1},
    {WM_CHAR, posted | wparam | lparam, VK_ESCAPE, 1},
    {WM_KEYUP, posted | wparam | lparam, VK_ESCAPE, 0xC0000001LL},
};

TEST(Input, TapsAndKeysReachTheWindowUnderThePenAndTheFocus) {
    TestDevice d;
    Probe p = d.launchProbe("target");
    size_t mark = d.log("target").size();
    d.post("/api/tap", {{"x", 30}, {"y", 100}});
    d.post("/api/key", {{"key", "a"}});
    d.post("/api/key", {{"key", "Escape"}});
    d.script(p, {"ticks"});
    EXPECT_MESSAGES(only(d.messages("target", mark), {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_KEYUP, WM_CHAR}),
                    kTapAndTwoKeys);
}

TEST(Input, PressTapsTheVisibleTextAndTheSipButtonToggles) {
    Options o;
    o.startup = true;
    TestDevice d(o);
    ASSERT_TRUE(d.waitScreen([](const json& s) {
        return !windowByTitle(s, "Count").is_null() && !windowByTitle(s, "こんにちは").is_null();
    }));
    // With the other samples closed, the notes sample's button counts taps.
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !windowByTitle(s, "ピッカー").is_null(); }));
    // The windows are closed one at a time, each confirmed gone before the next step. press taps
    // the place where the text is shown, so a window still lying in front could take the tap meant
    // for the button.
    for (const char* title : {"こんにちは", "ピッカー"}) {
        d.post(windowByTitle(d.screen(), title)["hwnd"].get<uint32_t>(), WM_CLOSE);
        ASSERT_TRUE(d.waitScreen([&](const json& s) { return windowByTitle(s, title).is_null(); })) << title;
    }
    d.post("/api/press", {{"text", "Count"}});
    d.post("/api/press", {{"text", "Count"}});
    // The button's title carries the count. Polling for "Taps: 2" shows that two quick presses are
    // counted as two taps.
    EXPECT_TRUE(d.waitScreen([](const json& s) { return !windowByTitle(s, "Taps: 2").is_null(); }));
    json sip = windowByTitle(d.screen(), "MS_SIPBUTTON");
    ASSERT_FALSE(sip.is_null());
    auto r = sip["rect"];
    // Two pixels in from the corner is enough to land inside the button. The screen is read
    // straight after the tap without polling, so the switch has to be done by the time the tap is
    // answered.
    d.post("/api/tap", {{"x", r[0].get<int>() + 2}, {"y", r[1].get<int>() + 2}});
    EXPECT_TRUE(d.screen()["sip"]["on"].get<bool>());
    EXPECT_EQ(d.post("/api/press", {{"text", "nothing shows this"}}).contains("error"), true);
}

TEST(Windows, SetWindowPosMovesAndSizes) {
    TestDevice d;
    Probe p = d.launchProbe("mover");
    // The arguments are position and size, while the rectangle holds edges: 10 + 100 = 110 and 40
    // + 80 = 120. The program's own query and the device's screen must agree on them.
    auto r = d.script(p, {"move|10|40|100|80", "rect|" + hex(p.hwnd)});
    EXPECT_EQ(r[0], "move 1");
    EXPECT_EQ(r[1], "rect 10 40 110 120 100 80");
    json w = windowByTitle(d.screen(), "mover");
    EXPECT_EQ(w["rect"], json::array({10, 40, 110, 120}));
}

TEST(Resources, FoundByTypeAndNameOrNumber) {
    TestDevice d;
    Probe p = d.launchProbe("finder");
    // Types 5, 14 and 16 are RT_DIALOG, RT_GROUP_ICON and RT_VERSION. The last two commands ask
    // for known types with names that are not present, so the lookup must not settle for a match
    // on the type alone.
    auto r = d.script(p, {"findresource|5|POPUP", "findresource|5|popup", "findresource|14|107", "findresource|16|1",
                          "findresource|5|NOSUCH", "findresource|14|105"});
    EXPECT_EQ(r[0].substr(0, 17), "findresource 1 1 ");
    EXPECT_EQ(r[1].substr(0, 17), "findresource 1 1 ");  // names match without regard to case
    // The last figure is the resource's size: an icon group is a 6-byte header plus 14 bytes for
    // each image, and 6 + 2 * 14 = 34.
    EXPECT_EQ(r[2], "findresource 1 1 34");              // an icon group of two images
    EXPECT_EQ(r[3].substr(0, 17), "findresource 1 1 ");
    EXPECT_EQ(r[4], "findresource 0 0 0");
    EXPECT_EQ(r[5], "findresource 0 0 0");
}

// The anonymous memory a host process holds (RssAnon), in bytes: what the
// device counts as a program's memory in use.
long long privateBytes(int hostPid) {
    // If the process has ended the file cannot be opened, the loop does not run and the result is
    // 0, so a program that exits in the meantime counts as holding nothing.
    std::ifstream in("/proc/" + std::to_string(hostPid) + "/status");
    long long kb = 0;
    // The matching line holds a label, blanks and a number in kB. atoll skips the blanks after the
    // colon and stops at the unit.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("RssAnon:", 0) == 0) kb = std::atoll(line.c_str() + line.find(':') + 1);
    return kb * 1024;
}

TEST(Kernel, MemoryAndStorageFiguresFollowTheProfile) {
    const std::pair<const char*, long long> cases[] = {{"ppc", 32LL << 20}, {"hpc", 16LL << 20}};
    for (auto& [profile, size] : cases) {
        Options o;
        o.profile = profile;
        TestDevice d(o);
        Probe p = d.launchProbe("meter");
        // The reply is "memory " followed by four numbers; cutting seven characters leaves total
        // memory, available memory, storage size and free storage.
        std::istringstream in(d.script(p, {"memory"})[0].substr(7));
        long long total, avail, store, freeStore;
        in >> total >> avail >> store >> freeStore;
        EXPECT_EQ(total, size) << profile;
        EXPECT_LT(avail, total);  // the running programs hold some of it
        // ... what they hold privately on the host (more in a sanitizer build), within what moves meanwhile.
        long long held = 0;
        // The process list is read after the probe's answer, so the two are not from the same
        // moment; that is one reason for the tolerance below. Process 1, the kernel, has no share
        // in the sum.
        json ps = d.get("/api/ps");
        for (auto& proc : ps["processes"])
            if (proc["running"].get<bool>() && proc["pid"].get<uint32_t>() != 1)
                held += privateBytes(proc["host_pid"].get<int>());
        // What is available should be the total less what the programs hold, within 2 MiB. The
        // difference is held at 0 from below, because the host processes may hold more than the
        // small memory of the profile.
        EXPECT_NEAR(static_cast<double>(avail), static_cast<double>(std::max(0LL, total - held)), 2 << 20) << profile;
        EXPECT_EQ(store, size);
        // Writing a file into the device's root takes storage.
        std::ofstream(d.root() + "/My Documents/one-mb.bin", std::ios::binary) << std::string(1 << 20, 'x');
        std::istringstream in2(d.script(p, {"memory"})[0].substr(7));
        long long t2, a2, s2, f2;
        in2 >> t2 >> a2 >> s2 >> f2;
        // One MiB was written, so free storage must fall by about that much. The 64 KiB of slack
        // leave room for block rounding and for other small writes by the device.
        EXPECT_NEAR(static_cast<double>(freeStore - f2), 1 << 20, 64 << 10) << profile;
    }
}

TEST(Cectl, DrivesTheDeviceAndReportsFailures) {
    TestDevice d;
    auto run = [&](const std::string& args, std::string* out = nullptr) {
        std::string cmd = std::string(CE_BUILD_DIR "/bin/cectl --state ") + d.stateDir() + " " + args + " 2>&1";
        FILE* f = popen(cmd.c_str(), "r");
        std::string text;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        int status = pclose(f);
        if (out) *out = text;
        return WEXITSTATUS(status);
    };
    std::string out;
    EXPECT_EQ(run("launch '\\Windows\\Korvo.exe'", &out), 0);
    uint32_t pid = static_cast<uint32_t>(std::stoul(out));
    EXPECT_EQ(run("wait タルヴィナ --timeout 10"), 0);
    EXPECT_EQ(run("tray", &out), 0);
    EXPECT_NE(out.find("tray[0] \"タルヴィナ\""), std::string::npos) << out;
    EXPECT_EQ(run("ps", &out), 0);
    EXPECT_NE(out.find("Korvo.exe"), std::string::npos);
    EXPECT_EQ(run("screen", &out), 0);
    EXPECT_NE(out.find("KorvoWClass \"タルヴィナ\""), std::string::npos) << out;
    EXPECT_NE(out.find("(hidden)"), std::string::npos);
    EXPECT_EQ(run("screen --json", &out), 0);
    EXPECT_TRUE(json::parse(out, nullptr, false).contains("windows"));
    EXPECT_EQ(run("reg set 'HKLM\\Software\\Cectl' Word hello"), 0);
    EXPECT_EQ(run("reg get 'HKLM\\Software\\Cectl' Word", &out), 0);
    EXPECT_EQ(out, "hello\n");
    EXPECT_EQ(run("reg set 'HKLM\\Software\\Cectl' Count 0x10 --dword"), 0);
    EXPECT_EQ(run("reg get 'HKLM\\Software\\Cectl' Count", &out), 0);
    EXPECT_EQ(out, "16\n");
    EXPECT_EQ(run("ticks --set 5000", &out), 0);
    EXPECT_GE(std::stoll(out), 5000);
    json korvo = findWindow(d.screen(), [](const json& w) { return w["class"] == "KorvoWClass"; });
    EXPECT_EQ(run("post " + std::to_string(korvo["hwnd"].get<uint32_t>()) + " " + std::to_string(WM_CLOSE) + " 0 0"),
              0);
    EXPECT_EQ(run("wait タルヴィナ --gone --timeout 10"), 0);
    EXPECT_EQ(d.waitExit(pid), 0);
    // Failures: a clear message and a non-zero status.
    EXPECT_NE(run("launch '\\Windows\\nothing.exe'", &out), 0);
    EXPECT_NE(out.find("error " + std::to_string(ERROR_FILE_NOT_FOUND)), std::string::npos) << out;
    EXPECT_NE(run("press 'no such text'", &out), 0);
    EXPECT_NE(run("wait 'never shown' --timeout 1", &out), 0);
    EXPECT_NE(out.find("timed out"), std::string::npos);
    EXPECT_NE(run("post 12345 " + std::to_string(WM_CLOSE) + " 0 0"), 0);
    EXPECT_NE(run("tap one two"), 0);
    EXPECT_NE(run("--state /nonexistent/device ps", &out), 0);
    EXPECT_NE(out.find("no device is running"), std::string::npos);
}

TEST(Dialogs, FromATemplateWithControlsInDialogUnits) {
    TestDevice d;
    Probe p = d.launchProbe("owner");
    int n = d.startScript(p, {"dialog|0"});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, "テスト").is_null(); }));
    json dlg = shownWindow(d.screen(), "テスト");
    EXPECT_EQ(dlg["class"], "Dialog");
    EXPECT_EQ(dlg["owner"].get<uint32_t>(), p.hwnd);
    // 10,20 120x80 units: 1.5 pixels a unit, placed in the owner's client area
    // (which starts below the 26-pixel taskbar), with a frame and a caption.
    EXPECT_EQ(dlg["rect"], json::array({15, 56, 15 + 182, 56 + 142}));
    EXPECT_FALSE(dlg["caption"]["ok"].is_null());  // WS_EX_CAPTIONOKBTN
    json edit = findWindow(dlg, [](const json& w) { return w["class"] == "Edit"; });
    ASSERT_FALSE(edit.is_null());
    EXPECT_EQ(edit["id"], 201);
    // The control's offset is measured from the dialog's client area, not from its outer
    // rectangle, so the frame and caption do not enter into it.
    EXPECT_EQ(edit["rect"][0].get<int>() - dlg["client"][0].get<int>(), 7);
    EXPECT_EQ(edit["rect"][1].get<int>() - dlg["client"][1].get<int>(), 30);
    // Plain text labels are of class Static too; a non-null state is what picks out the one that
    // holds an icon.
    json icon = findWindow(dlg, [](const json& w) { return w["class"] == "Static" && !w["state"].is_null(); });
    ASSERT_FALSE(icon.is_null());
    EXPECT_EQ(icon["state"]["icon"]["width"], 32);
    auto ir = icon["rect"];
    EXPECT_EQ(ir[2].get<int>() - ir[0].get<int>(), 32);  // an icon static takes the icon's size
    EXPECT_EQ(ir[3].get<int>() - ir[1].get<int>(), 32);
    // Typing into the edit control, then the button ends the dialog.
    auto r = edit["rect"];
    // The tap moves the focus to the edit control. The test waits until the device reports that
    // focus before typing, because keys go to whichever window has it.
    d.post("/api/tap", {{"x", r[0].get<int>() + 3}, {"y", r[1].get<int>() + 3}});
    uint32_t editHwnd = edit["hwnd"].get<uint32_t>();
    ASSERT_TRUE(d.waitScreen([&](const json& s) { return s["focus"].get<uint32_t>() == editHwnd; }));
    d.post("/api/key", {{"key", "o"}});
    d.post("/api/key", {{"key", "k"}});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !windowByTitle(s, "ok").is_null(); }));
    d.post("/api/press", {{"text", "閉じる"}});
    // The dialog returns the id of the button that ended it, 300. The log line checked below shows
    // that the typed text could still be read from the edit control when the command arrived.
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"dialog 300"});
    EXPECT_FALSE(d.log("owner").empty());
    d.waitLog("owner", "DLG command 300 0 text ok");
    EXPECT_TRUE(shownWindow(d.screen(), "テスト").is_null());

    // The caption's OK sends IDOK; Escape sends IDCANCEL.
    n = d.startScript(p, {"dialog|0"});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, "テスト").is_null(); }));
    d.post("/api/press", {{"text", "OK"}});
    // The results are the standard ids: 1 is IDOK and, further down, 2 is IDCANCEL.
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"dialog 1"});
    n = d.startScript(p, {"dialog|0"});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, "テスト").is_null(); }));
    d.post("/api/key", {{"key", "Escape"}});
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"dialog 2"});
}

TEST(Dialogs, EndedDuringInitAndModelessFromALibrary) {
    TestDevice d;
    Probe p = d.launchProbe("owner");
    // The number of the latest event is noted first, so that the events fetched later leave out
    // the creation of the probe's own window.
    uint64_t since = d.get("/api/events")["last"].get<uint64_t>();
    auto r = d.script(p, {"dialog|1", "relay"});
    EXPECT_EQ(r[0], "dialog 42");
    // The hidden relay dialog from Quillet's "POPUP" template exists and stays hidden.
    ASSERT_EQ(r[1].substr(0, 6), "relay ");
    // The reply ends with a visible flag, here 0. The handle before it is hexadecimal, and stoul
    // stops at the blank that follows it.
    EXPECT_EQ(r[1].substr(r[1].size() - 2), " 0");
    uint32_t relay = static_cast<uint32_t>(std::stoul(r[1].substr(6), nullptr, 16));
    json w = findWindow(d.screen(), [&](const json& x) { return x["hwnd"].get<uint32_t>() == relay; });
    ASSERT_FALSE(w.is_null());
    EXPECT_FALSE(w["visible"].get<bool>());
    EXPECT_EQ(w["class"], "Dialog");
    // The dialog that ended in WM_INITDIALOG was made and destroyed, and no
    // "テスト" window is left.
    int created = 0, destroyed = 0;
    json events = d.get("/api/events?since=" + std::to_string(since));
    for (auto& e : events["events"]) {
        if (e["event"] == "window-create") ++created;
        if (e["event"] == "window-destroy") ++destroyed;
    }
    // Two windows were made, the dialog that ended itself and the relay, and one was destroyed. A
    // count of destroyed windows below one would mean that a dialog ended during its
    // initialisation is left behind.
    EXPECT_EQ(created, 2);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(windowByTitle(d.screen(), "テスト").is_null());
    d.waitLog("owner", "DLG init 7");
}

namespace {
// Returns the first visible window of the menu class, or null when no menu is open; the tests use
// it both to wait for a menu and to see that it has gone.
json menuWindow(const json& s) {
    return findWindow(s, [](const json& w) { return w["class"] == "#32768" && w["visible"].get<bool>(); });
}
}  // namespace

TEST(Menus, PopupMenuChoosesDismissesAndStaysOnTheScreen) {
    TestDevice d;
    Probe p = d.launchProbe("menus");
    // TPM_LEFTALIGN | TPM_BOTTOMALIGN at the right edge: pushed back onto the screen.
    size_t mark = d.log("menus").size();
    // 32 is TPM_BOTTOMALIGN, and 240 is the screen's right edge, so the menu would lie outside
    // without correction. In the item list a dash makes a separator and a leading tilde a grayed
    // item.
    int n = d.startScript(p, {"menu|32|240|200|最初(&F)|-|~灰色|二番目"});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !menuWindow(s).is_null(); }));
    json menu = menuWindow(d.screen());
    auto r = menu["rect"];
    EXPECT_EQ(r[2].get<int>(), 240);  // its right edge at the screen's edge
    EXPECT_EQ(r[3].get<int>(), 200);  // its bottom at the requested y
    EXPECT_EQ(menu["owner"].get<uint32_t>(), p.hwnd);
    ASSERT_EQ(menu["state"]["items"].size(), 4u);
    EXPECT_TRUE(menu["state"]["items"][1]["separator"].get<bool>());
    EXPECT_TRUE(menu["state"]["items"][2]["grayed"].get<bool>());
    // A grayed item does nothing; a tap on an item chooses it.
    d.post("/api/press", {{"text", "灰色"}});
    // The menu must still be open after the tap on the grayed item, otherwise the next press would
    // have nothing to choose from.
    EXPECT_FALSE(menuWindow(d.screen()).is_null());
    d.post("/api/press", {{"text", "二番目"}});
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"menu 1 1"});
    // The command id is 3 although the item is fourth in the list: ids count from 1 and the
    // separator takes none. Without TPM_RETURNCMD the call itself returns just 1 for success, and
    // the choice comes as this message.
    d.waitMessage("menus", WM_COMMAND, 3, 0, mark);  // the command arrives afterwards
    EXPECT_TRUE(menuWindow(d.screen()).is_null());

    // A tap outside dismisses it without a command; so does Escape.
    mark = d.log("menus").size();
    n = d.startScript(p, {"menu|0|10|40|A|B"});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !menuWindow(s).is_null(); }));
    d.post("/api/tap", {{"x", 200}, {"y", 300}});
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"menu 0 1"});
    n = d.startScript(p, {"menu|256|10|40|A|B"});  // TPM_RETURNCMD
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !menuWindow(s).is_null(); }));
    d.post("/api/key", {{"key", "Escape"}});
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"menu 0 1"});
    // Keys: Down, Down, Enter chooses the second item; a mnemonic chooses at once.
    n = d.startScript(p, {"menu|256|10|40|A|B", "menu|256|10|40|最初(&F)|次(&N)"});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !menuWindow(s).is_null(); }));
    for (const char* k : {"Down", "Down", "Enter"}) d.post("/api/key", {{"key", k}});
    // The second menu opens right after the first closes, so waiting for just a menu could match
    // the old one. Its first item's text tells them apart before the mnemonic is typed.
    ASSERT_TRUE(d.waitScreen([](const json& s) {
        json m = menuWindow(s);
        return !m.is_null() && m["state"]["items"][0]["text"] == "最初(&F)";
    }));
    d.post("/api/key", {{"key", "n"}});
    // With TPM_RETURNCMD the call returns the chosen item's id, which is 2 in both menus.
    EXPECT_EQ(d.finishScript(p, n), (std::vector<std::string>{"menu 2 1", "menu 2 1"}));
    for (auto& m : d.messages("menus", mark))
        EXPECT_NE(m.message, WM_COMMAND) << "no WM_COMMAND without a choice or with TPM_RETURNCMD";
}

TEST(Controls, TreeViewAndListViewInADialog) {
    TestDevice d;
    Probe p = d.launchProbe("lists");
    int n = d.startScript(p, {"lists"});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, "一覧").is_null(); }));
    json dlg = shownWindow(d.screen(), "一覧");
    json tree = findWindow(dlg, [](const json& w) { return w["id"] == 1021; });
    json list = findWindow(dlg, [](const json& w) { return w["id"] == 1020; });
    ASSERT_FALSE(tree.is_null());
    ASSERT_FALSE(list.is_null());
    EXPECT_EQ(tree["class"], "SysTreeView32");  // the class as registered, whatever case the template used
    // The tree: the root expanded, A collapsed with a child, B.
    auto rows = tree["state"]["items"];
    ASSERT_EQ(rows.size(), 3u) << tree["state"].dump();
    EXPECT_EQ(rows[0]["text"], "ルート");
    EXPECT_TRUE(rows[0]["expanded"].get<bool>());
    EXPECT_EQ(rows[1]["text"], "A");
    EXPECT_TRUE(rows[1]["hasChildren"].get<bool>());
    EXPECT_FALSE(rows[1]["expanded"].get<bool>());
    EXPECT_EQ(rows[1]["depth"], 1);
    auto tr = tree["client"];
    // Rows are 16 pixels high: skipping the root's row and going half a row further lands in the
    // middle of A's row.
    int rowY = tr[1].get<int>() + 16 + 8;  // the second row's middle
    // A tap on A's text selects it; a tap on its box opens it.
    size_t mark = d.log("lists").size();
    // The 12 pixels skip the root level's column. Another 20 reach A's text, while the next tap
    // goes just 4 further and hits its box, so the two taps differ in horizontal position alone.
    d.post("/api/tap", {{"x", tr[0].get<int>() + 12 + 20}, {"y", rowY}});
    d.waitLog("lists", "NOTIFY tree sel 1", mark);
    d.post("/api/tap", {{"x", tr[0].get<int>() + 12 + 4}, {"y", rowY}});
    d.waitLog("lists", "NOTIFY tree expanded 1", mark);
    // Opening A puts its child directly below it, so the row count goes from 3 to 4 and A1 takes
    // index 2, pushing B down.
    ASSERT_TRUE(d.waitScreen([](const json& s) {
        json t = findWindow(s, [](const json& w) { return w["id"] == 1021; });
        return !t.is_null() && t["state"]["items"].size() == 4 && t["state"]["items"][2]["text"] == "A1";
    }));
    d.post("/api/press", {{"text", "A1"}});  // a visible row can be tapped by its text
    d.waitLog("lists", "NOTIFY tree sel 2", mark);
    // The list: columns, a tap on a row selects it and is reported with its index.
    auto ls = list["state"];
    EXPECT_EQ(ls["mode"], "report");
    ASSERT_EQ(ls["columns"].size(), 2u);
    EXPECT_EQ(ls["columns"][1]["fmt"], 1);  // right-aligned
    EXPECT_EQ(ls["items"].size(), 30u);
    EXPECT_EQ(ls["items"][3]["texts"], json::array({"item 3", "30"}));
    auto lr = list["client"];
    // Downwards, 16 pixels of header, two rows of 16 and 5 more lead into row 2. Across, 120 lies
    // in the second column, so the test also shows that a tap outside the first column selects the
    // row.
    d.post("/api/tap",
           {{"x", lr[0].get<int>() + 120}, {"y", lr[1].get<int>() + 16 + 2 * 16 + 5}});  // row 2, second column
    d.waitLog("lists", "NOTIFY list click 2", mark);
    // Keys move the selection and scroll the list when it leaves the view.
    for (int i = 0; i < 10; ++i) d.post("/api/key", {{"key", "Down"}});
    // Ten steps down from row 2 end at row 12. A top index above 0 shows that the list scrolled to
    // keep the selection in view.
    ASSERT_TRUE(d.waitScreen([](const json& s) {
        json l = findWindow(s, [](const json& w) { return w["id"] == 1020; });
        return !l.is_null() && l["state"]["items"][12]["selected"].get<bool>() && l["state"]["top"].get<int>() > 0;
    }));
    d.post("/api/press", {{"text", "item 11"}});
    d.waitLog("lists", "NOTIFY list click 11", mark);
    // press works on what is visible, so a row scrolled off the top yields no window that was
    // tapped.
    EXPECT_FALSE(d.post("/api/press", {{"text", "item 0"}}).contains("hwnd"));  // scrolled out of view
    d.post("/api/press", {{"text", "OK"}});
    // The dialog returns the row selected when it closed, 11, from the last tap and not from the
    // keys before it.
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"lists 11"});
}

TEST(Dialogs, TheOpenFileDialogChoosesAnExistingFile) {
    TestDevice d;
    // The .ini file is written before the dialog opens, so that its absence from the list shows
    // the filter at work and not a file created too late.
    std::ofstream(d.root() + "/My Documents/plan.ini") << "x\n";
    Probe p = d.launchProbe("chooser");
    // Returns the texts of the first visible list, or an empty vector when there is none, so it
    // can be polled while the dialog is still being built.
    auto listRows = [](const json& s) {
        std::vector<std::string> out;
        json l = findWindow(s, [](const json& w) { return w["class"] == "SysListView32" && w["visible"].get<bool>(); });
        if (!l.is_null())
            for (auto& i : l["state"]["items"]) out.push_back(i["text"]);
        return out;
    };
    // The filter's name shows in the dialog's file type field.
    auto typeField = [](const json& s) {
        // 0x800 is ES_READONLY, which separates the file type field from the name field. Unless
        // exactly one such field exists the result is "?", which makes the comparison fail instead
        // of reading the wrong control.
        json dlg = shownWindow(s, "ﾌｧｲﾙ選択");
        std::vector<std::string> readOnly;
        if (!dlg.is_null())
            for (auto& c : dlg["children"])
                if (c["class"] == "Edit" && (c["style"].get<uint32_t>() & 0x800)) readOnly.push_back(c["title"]);
        return readOnly.size() == 1 ? readOnly[0] : std::string("?");
    };
    // The first filter (*.txt) shows text files only.
    int n = d.startScript(p, {"openfile|1"});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, "ﾌｧｲﾙ選択").is_null(); }));
    EXPECT_EQ(typeField(d.screen()), "テキスト");
    d.post("/api/press", {{"text", "My Documents"}});
    ASSERT_TRUE(d.waitScreen([&](const json& s) { return listRows(s).size() == 2; })) << d.screen().dump();
    auto rows = listRows(d.screen());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "memo.txt"), rows.end());
    EXPECT_EQ(std::find(rows.begin(), rows.end(), "plan.ini"), rows.end());
    d.post("/api/press", {{"text", "memo.txt"}});
    // The tap on the row must have filled the name field before OK is pressed, since OK takes the
    // name from there.
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !windowByTitle(s, "memo.txt").is_null(); }));  // the name field
    d.post("/api/press", {{"text", "OK"}});
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"openfile 1 \\My Documents\\memo.txt"});

    // A name that does not exist is refused with a message; Cancel returns 0.
    n = d.startScript(p, {"openfile|2"});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, "ﾌｧｲﾙ選択").is_null(); }));
    EXPECT_EQ(typeField(d.screen()), "全てのﾌｧｲﾙ");
    // The name field: the one a person can type in (the file type field is read-only).
    json edit = findWindow(d.screen(), [](const json& w) {
        return w["class"] == "Edit" && w["visible"].get<bool>() && !(w["style"].get<uint32_t>() & 0x800);
    });
    auto r = edit["rect"];
    d.post("/api/tap", {{"x", r[0].get<int>() + 4}, {"y", r[1].get<int>() + 4}});
    uint32_t editHwnd = edit["hwnd"].get<uint32_t>();
    ASSERT_TRUE(d.waitScreen([&](const json& s) { return s["focus"].get<uint32_t>() == editHwnd; }));
    // The dialog is still at the root folder, so the typed "z" becomes the path \z that the
    // message below quotes.
    d.post("/api/key", {{"key", "z"}});
    d.post("/api/press", {{"text", "OK"}});
    // Looks through the visible top-level windows and their children for the message text, so it
    // does not depend on the box's caption or on which window owns it.
    auto boxShown = [](const json& s) {
        for (auto& top : s["windows"])
            if (top["visible"].get<bool>() && !findWindow(top, [](const json& w) {
                                                   return w["title"] == "\\z\nファイルが見つかりません。";
                                               }).is_null())
                return true;
        return false;
    };
    ASSERT_TRUE(d.waitScreen(boxShown));
    d.post("/api/key", {{"key", "Enter"}});
    // The message has to be gone before Cancel is pressed, because it is modal and would keep the
    // tap from the dialog behind it.
    ASSERT_TRUE(d.waitScreen([&](const json& s) { return !boxShown(s); }));
    d.post("/api/press", {{"text", "キャンセル"}});
    // The blank after the 0 belongs to the reply's format: the path that follows it on success is
    // empty when the dialog is cancelled.
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"openfile 0 "});
}

}  // namespace platform_suite
