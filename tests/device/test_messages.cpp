// Window messages within and across processes: posts and sends, a send that
// serves the sends made to the waiting thread, messages whose parameters are
// pointers, and message queues that fill.
#include <gtest/gtest.h>
#include <fstream>
#include <thread>
#include <commctrl.rh>
#include <winerror.h>
#include <winuser.rh>
#include "harness.h"
#include "probe_messages.h"

using namespace devtest;

namespace messages_suite {

// A post and a send from another program to a waiting window: the post
// woke it before the send arrived (the test waits for it to take the
// post: with both waiting, the sent message would come first).
constexpr Msg kPostThenSend[] = {
    {WM_APP + 7, posted | wparam | lparam, 11, 22},
    {WM_PROBE_ECHO, sent | wparam | lparam, 20, 0},
};

TEST(Messages, PostAndSendWithinAndAcrossProcesses) {
    TestDevice d;
    Probe a = d.launchProbe("alpha");
    Probe b = d.launchProbe("beta");
    size_t mark = d.log("beta").size();
    EXPECT_EQ(d.script(a, {"post|" + hex(b.hwnd) + "|" + std::to_string(WM_APP + 7) + "|11|22"}),
              std::vector<std::string>{"post 1 0"});
    d.waitMessage("beta", WM_APP + 7, {}, {}, mark);
    auto r = d.script(a, {"send|" + hex(b.hwnd) + "|" + std::to_string(WM_PROBE_ECHO) + "|20|0",
                          "send|" + hex(a.hwnd) + "|" + std::to_string(WM_PROBE_ECHO) + "|5|0",
                          "post|0x7fff0|" + std::to_string(WM_CLOSE) + "|0|0"});
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], "send 41");  // computed by beta's window procedure
    EXPECT_EQ(r[1], "send 11");  // alpha's own window, called directly
    EXPECT_EQ(r[2], "post 0 " + std::to_string(ERROR_INVALID_WINDOW_HANDLE));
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
        EXPECT_EQ(
            d.rawPost("/api/post", {{"hwnd", p.hwnd}, {"msg", c.msg}, {"wparam", 0}, {"lparam", 0x41414141}}, &answer),
            400)
            << c.name;
        EXPECT_NE(answer.value("error", "").find(c.name), std::string::npos) << answer.dump();
    }
    std::string out;
    EXPECT_NE(runCectl(d, "post " + hex(p.hwnd) + " 0x000C 0 0x41414141", &out), 0);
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

namespace {

constexpr int kCountedMsg = WM_APP + 0x200;

// How many of the counted message the receiver has handled once it has
// read every post taken before: the script's own message comes after the
// flood's, so its one answer is final. It waits behind a queue that may be
// full, which a slow receiver on a loaded machine takes long to read: the
// bound is the flood's.
std::string countedWhenDone(TestDevice& d, const Probe& r) {
    return d.finishScript(r, d.startScript(r, {"counted"}), 120).at(0);
}

}  // namespace

TEST(Queue, AFullQueueRefusesPostsWithQuotaErrorAndLosesNone) {
    TestDevice d;
    Probe r = d.launchProbe("receiver");
    Probe s = d.launchProbe("sender");
    d.script(r, {"countmsg|" + std::to_string(kCountedMsg) + "|0"});
    long peakBefore = hostStatusKb(d.hostPid(), "VmHWM");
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
        EXPECT_LT(hostStatusKb(d.hostPid(), "VmHWM") - peakBefore, 8 * 1024);
    }
    // From outside, too, the full queue refuses a post with its reason.
    json answer;
    EXPECT_EQ(d.rawPost("/api/post", {{"hwnd", r.hwnd}, {"msg", kCountedMsg}}, &answer), 400);
    EXPECT_EQ(answer.value("code", 0), ERROR_NOT_ENOUGH_QUOTA) << answer.dump();
    // Sent messages still reach the receiver once it reads again, ahead of
    // the posts, and every post that was taken is handled, in order.
    std::ofstream(d.root() + "/go") << "";
    EXPECT_EQ(d.finishScript(r, n), std::vector<std::string>{"hold 1"});
    EXPECT_EQ(d.script(s, {"send|" + std::to_string(r.hwnd) + "|" + std::to_string(WM_PROBE_ECHO) + "|5|0"})[0],
              "send 11");
    EXPECT_EQ(countedWhenDone(d, r), "counted 10000 inorder");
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
    EXPECT_EQ(countedWhenDone(d, r), "counted " + std::to_string(taken) + " inorder");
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

}  // namespace messages_suite
