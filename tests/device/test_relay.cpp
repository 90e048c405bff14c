// The tray icon behind a relay window (TrayIconCreateEx): what reaches the
// owner for each message, the menu on a right tap, the misuse report,
// create/delete/create and the case without a menu.
#include <gtest/gtest.h>
#include <set>
#include <windows.h>
#include "harness.h"
#include "probe_messages.h"
#include "sequences.h"

using namespace devtest;

namespace relay_suite {

namespace {

Options withProfile(const std::string& profile) {
    Options o;
    o.profile = profile;
    return o;
}

// The relay hands every message on with SendMessage: the owner gets them sent.
constexpr uint32_t WM_APP7 = WM_APP + 7;
const char kMisuseText[] = "不正な要求です。要求を無視します";
const char kMenu[] = "100=百,4095=最後,4096=システム";

uint32_t relayOf(TestDevice& d) {
    json tray = d.screen()["tray"];
    EXPECT_EQ(tray.size(), 1u);
    return tray.empty() ? 0 : tray[0]["hwnd"].get<uint32_t>();
}

// What the owner received from `from` on, without the scripts' own messages
// and, when only is given, restricted to those message numbers.
std::vector<Msg> received(TestDevice& d, const Probe& p, size_t from, std::set<uint32_t> only = {}) {
    std::vector<Msg> out;
    for (auto& m : d.messages(p.name, from))
        if (m.message != WM_PROBE_SCRIPT && (only.empty() || only.count(m.message))) out.push_back(m);
    return out;
}

// Waits until the owner has received the message m.
void waitFor(TestDevice& d, const Probe& p, size_t from, const Msg& m) {
    d.waitMessage(p.name, m.message, m.wParam, m.lParam, from);
}

void answerMisuse(TestDevice& d, const std::string& caption) {
    ASSERT_TRUE(d.waitScreen([&](const json& s) { return !shownWindow(s, caption).is_null(); })) << caption;
    json box = shownWindow(d.screen(), caption);
    EXPECT_FALSE(findWindow(box, [](const json& w) { return w["title"] == kMisuseText; }).is_null()) << box.dump();
    d.post("/api/press", {{"text", "OK"}});
    ASSERT_TRUE(d.waitScreen([&](const json& s) { return windowByTitle(s, caption).is_null(); }));
}

size_t windowsOf(const json& s, uint32_t pid) {
    size_t n = 0;
    for (auto& w : s["windows"])
        if (w["pid"].get<uint32_t>() == pid) ++n;
    return n;
}

constexpr Msg relayed(uint32_t message, long long wParam, long long lParam) {
    return {message, sent | wparam | lparam, wParam, lParam};
}

// A right tap, then the menu: the command of the item chosen follows the
// pen's release; Escape chooses none.
constexpr Msg kRightTapThenSystemItem[] = {trayRelayed(WM_RBUTTONDOWN), trayRelayed(WM_RBUTTONUP),
                                           relayed(WM_SYSCOMMAND, 4096, 0)};
constexpr Msg kRightTapThenLastItem[] = {trayRelayed(WM_RBUTTONDOWN), trayRelayed(WM_RBUTTONUP),
                                         relayed(WM_COMMAND, 4095, 0)};
constexpr Msg kRightTapThenFirstItem[] = {trayRelayed(WM_RBUTTONDOWN), trayRelayed(WM_RBUTTONUP),
                                          relayed(WM_COMMAND, 100, 0)};
// While the menu is open only the pen down has come.
constexpr Msg kRightPenDown[] = {trayRelayed(WM_RBUTTONDOWN)};
// Without a menu a right tap and a tap are only handed on.
constexpr Msg kRightTapThenTap[] = {trayRelayed(WM_RBUTTONDOWN), trayRelayed(WM_RBUTTONUP), trayRelayed(WM_LBUTTONDOWN),
                                    trayRelayed(WM_LBUTTONUP)};

}  // namespace

TEST(Relay, ForwardsEveryMessageWithWParamCutTo16Bits) {
    TestDevice d;
    Probe p = d.launchProbe("owner");
    size_t mark = d.log(p.name).size();
    EXPECT_EQ(d.script(p, {std::string("traycreateex|") + kMenu + "|relayed"}),
              std::vector<std::string>{"traycreateex 0"});
    // Nothing of the relay's own creation reaches the owner.
    EXPECT_MESSAGES(received(d, p, mark), kNothing);
    uint32_t relay = relayOf(d);
    ASSERT_NE(relay, p.hwnd);
    json w = findWindow(d.screen(), [&](const json& x) { return x["hwnd"].get<uint32_t>() == relay; });
    ASSERT_FALSE(w.is_null());
    EXPECT_FALSE(w["visible"].get<bool>());
    EXPECT_EQ(w["pid"].get<uint32_t>(), p.pid);

    struct Case {
        uint32_t msg;
        uint64_t wParam;
        int64_t lParam;
        Msg want;
    };
    const Case cases[] = {
        {WM_COMMAND, TRAY_ICON_ID, WM_LBUTTONUP, trayRelayed(WM_LBUTTONUP)},  // a left tap: forwarded, no menu
        {WM_COMMAND, (1ull << 16) | 100, 0, relayed(WM_COMMAND, 100, 0)},     // the high half is lost
        {WM_COMMAND, (1ull << 32) | 100, 7, relayed(WM_COMMAND, 100, 7)},     // ... all of it, on this 64-bit build
        {WM_COMMAND, 4095, 0, relayed(WM_COMMAND, 4095, 0)},                  // the last WM_COMMAND id
        {WM_COMMAND, 4096, 0, relayed(WM_SYSCOMMAND, 4096, 0)},               // from 4096 on: WM_SYSCOMMAND
        {WM_COMMAND, 0x1FFFF, 3, relayed(WM_SYSCOMMAND, 0xFFFF, 3)},
        {WM_APP7, 0x12345678, 99, relayed(WM_APP7, 0x5678, 99)},  // other messages keep their number
        {WM_APP7, 0xFFFF, -5, relayed(WM_APP7, 0xFFFF, -5)},
    };
    mark = d.log(p.name).size();
    std::vector<Msg> want;
    for (const Case& c : cases) {
        d.post(relay, c.msg, c.wParam, c.lParam);
        want.push_back(c.want);
    }
    waitFor(d, p, mark, want.back());
    EXPECT_MESSAGES(received(d, p, mark, {WM_COMMAND, WM_SYSCOMMAND, WM_APP7}), want);
    EXPECT_TRUE(shownMenu(d.screen()).is_null());
}

TEST(Relay, ARightTapShowsTheMenuFirstAndItsCommandsFollow) {
    for (const char* profile : {"ppc", "hpc"}) {
        std::unique_ptr<TestDevice> dev(new TestDevice(withProfile(profile)));
        TestDevice& d = *dev;
        Probe p = d.launchProbe("menuowner");
        Probe other = d.launchProbe("front");
        ASSERT_EQ(d.script(p, {std::string("traycreateex|") + kMenu + "|menu"})[0], "traycreateex 0");
        ASSERT_EQ(d.screen()["foreground"].get<uint32_t>(), other.hwnd);

        struct Case {
            const char* choose;  // the item to tap, or nullptr to dismiss with Escape
            Sequence heard;
        };
        const Case cases[] = {
            {"システム", SEQUENCE(kRightTapThenSystemItem)},
            {"最後", SEQUENCE(kRightTapThenLastItem)},
            {"百", SEQUENCE(kRightTapThenFirstItem)},
            {nullptr, SEQUENCE(kRelayedRightTap)},
        };
        for (const Case& c : cases) {
            size_t mark = d.log(p.name).size();
            d.post("/api/tray-tap", {{"index", 0}, {"right", true}});
            ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownMenu(s).is_null(); })) << profile;
            json s = d.screen();
            // The owner came forward; the right-button release waits for the menu.
            EXPECT_EQ(s["foreground"].get<uint32_t>(), p.hwnd) << profile;
            auto items = shownMenu(s)["state"]["items"];
            ASSERT_EQ(items.size(), 3u);
            EXPECT_EQ(items[2]["text"], "システム");
            SCOPED_TRACE(profile);
            EXPECT_MESSAGES(received(d, p, mark, {WM_COMMAND, WM_SYSCOMMAND}), kRightPenDown);
            if (c.choose)
                d.post("/api/press", {{"text", c.choose}});
            else
                d.post("/api/key", {{"key", "Escape"}});
            waitFor(d, p, mark, c.heard.messages.back());
            d.script(p, {"ticks"});  // anything still on its way has arrived
            SCOPED_TRACE(std::string(profile) + " " + (c.choose ? c.choose : "Escape"));
            EXPECT_MESSAGES(received(d, p, mark, {WM_COMMAND, WM_SYSCOMMAND}), c.heard);
            ASSERT_TRUE(d.waitScreen([](const json& s) { return shownMenu(s).is_null(); }));
        }
    }
}

TEST(Relay, WithoutAMenuARightTapIsOnlyForwarded) {
    TestDevice d;
    Probe p = d.launchProbe("nomenu");
    Probe other = d.launchProbe("front");
    ASSERT_EQ(d.script(p, {"traycreateex|none|plain"})[0], "traycreateex 0");
    size_t mark = d.log(p.name).size();
    d.post("/api/tray-tap", {{"index", 0}, {"right", true}});
    waitFor(d, p, mark, trayRelayed(WM_RBUTTONUP));
    d.post("/api/tray-tap", {{"index", 0}});
    waitFor(d, p, mark, trayRelayed(WM_LBUTTONUP));
    EXPECT_MESSAGES(received(d, p, mark, {WM_COMMAND, WM_SYSCOMMAND}), kRightTapThenTap);
    json s = d.screen();
    EXPECT_TRUE(shownMenu(s).is_null());
    EXPECT_EQ(s["foreground"].get<uint32_t>(), other.hwnd);  // nothing to show, so nothing comes forward
}

TEST(Relay, MisuseIsReportedAndCreatesNoRelayWindow) {
    TestDevice d;
    Probe p = d.launchProbe("misuse");
    ASSERT_EQ(d.script(p, {"traycreateex|none|first"})[0], "traycreateex 0");
    size_t before = windowsOf(d.screen(), p.pid);
    int n = d.startScript(p, {"traycreateex|none|second"});
    answerMisuse(d, "TrayIconCreateEx");
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"traycreateex 1"});
    json s = d.screen();
    EXPECT_EQ(windowsOf(s, p.pid), before);
    ASSERT_EQ(s["tray"].size(), 1u);
    EXPECT_EQ(s["tray"][0]["tip"], "first");
    // An icon put up by TrayIconCreate refuses TrayIconCreateEx the same way, and the other way round.
    EXPECT_EQ(d.script(p, {"traydelete", "traycreate|none|plain"})[1].substr(0, 12), "traycreate 0");
    n = d.startScript(p, {"traycreateex|none|third"});
    answerMisuse(d, "TrayIconCreateEx");
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"traycreateex 1"});
    EXPECT_EQ(d.script(p, {"traydelete", "traycreateex|none|ex"}),
              (std::vector<std::string>{"traydelete 0", "traycreateex 0"}));
    n = d.startScript(p, {"traycreate|none|again"});
    answerMisuse(d, "TrayIconCreate");
    EXPECT_EQ(d.finishScript(p, n)[0].substr(0, 12), "traycreate 1");
}

TEST(Relay, CreateDeleteCreateUsesTheNewestRelayWindow) {
    TestDevice d;
    Probe p = d.launchProbe("cycle");
    ASSERT_EQ(d.script(p, {"traycreateex|none|a"})[0], "traycreateex 0");
    uint32_t first = relayOf(d);
    size_t withRelay = windowsOf(d.screen(), p.pid);
    EXPECT_EQ(d.script(p, {"traydelete"}), std::vector<std::string>{"traydelete 0"});
    // The relay window goes with its icon.
    json s = d.screen();
    EXPECT_TRUE(s["tray"].empty());
    EXPECT_TRUE(findWindow(s, [&](const json& w) { return w["hwnd"].get<uint32_t>() == first; }).is_null());
    EXPECT_EQ(windowsOf(s, p.pid), withRelay - 1);
    // A message for the old relay reaches nobody.
    size_t mark = d.log(p.name).size();
    d.post(first, WM_APP7, 1, 1);
    ASSERT_EQ(d.script(p, {"traycreateex|none|b"})[0], "traycreateex 0");
    uint32_t second = relayOf(d);
    EXPECT_NE(second, first);
    d.post("/api/tray-tap", {{"index", 0}});
    waitFor(d, p, mark, trayRelayed(WM_LBUTTONUP));
    EXPECT_MESSAGES(received(d, p, mark, {WM_COMMAND, WM_APP7}), kRelayedTap);
    EXPECT_EQ(d.screen()["tray"][0]["tip"], "b");
}

TEST(Relay, TheOwnerCanTakeTheIconDownFromAMenuCommand) {
    TestDevice d;
    Probe p = d.launchProbe("quitter");
    ASSERT_EQ(d.script(p, {"traycreateex|100=百,777=閉じる|quit"})[0], "traycreateex 0");
    uint32_t relay = relayOf(d);
    size_t mark = d.log(p.name).size();
    d.post("/api/tray-tap", {{"index", 0}, {"right", true}});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownMenu(s).is_null(); }));
    d.post("/api/press", {{"text", "閉じる"}});
    // The relay forwarded the command and was destroyed while it did.
    EXPECT_EQ(d.waitLog(p.name, "TRAYDELETE", mark), "TRAYDELETE 0");
    ASSERT_TRUE(d.waitScreen([&](const json& s) {
        return s["tray"].empty() &&
               findWindow(s, [&](const json& w) { return w["hwnd"].get<uint32_t>() == relay; }).is_null();
    }));
    // The program runs on and can put a new icon up.
    EXPECT_EQ(d.script(p, {"traycreateex|none|again"}), std::vector<std::string>{"traycreateex 0"});
    EXPECT_TRUE(d.process(p.pid)["running"].get<bool>());
}

TEST(Relay, ARelayWindowThatCannotBeCreatedPutsNoIconUp) {
    TestDevice d;
    Probe p = d.launchProbe("crowded");
    // The program's window quota is used up: no relay window can be made.
    auto r = d.finishScript(p, d.startScript(p, {"fillwindows", "traycreateex|none|crowded"}), 60);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].substr(r[0].rfind(' ')), " " + std::to_string(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(r[1], "traycreateex 1");
    EXPECT_TRUE(d.screen()["tray"].empty());
    // With room again the service is still without an icon: a create succeeds at once.
    EXPECT_EQ(d.script(p, {"fillwindows|1", "traycreateex|none|room"})[1], "traycreateex 0");
    json s = d.screen();
    ASSERT_EQ(s["tray"].size(), 1u);
    EXPECT_EQ(s["tray"][0]["tip"], "room");
}

}  // namespace relay_suite
