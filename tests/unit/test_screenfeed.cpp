// The page's screen answers: icons by hash and sent once, and only what
// changed since a screen the page has, or the whole screen.
#include <gtest/gtest.h>
#include <string>
#include "device/webserver/screenfeed.h"

namespace {

using json = nlohmann::json;
using dev::ScreenFeed;

json icon(int seed) { return {{"width", 2}, {"height", 1}, {"rgba", "AAAA" + std::to_string(seed) + "AAA"}}; }

json screen(uint64_t version) {
    return {
        {"version", version},
        {"clock", "12:34"},
        {"tray", json::array({{{"index", 0}, {"tip", "Korvo"}, {"icon", icon(1)}}})},
        {"windows",
         json::array(
             {{{"hwnd", 10},
               {"title", "A"},
               {"state", nullptr},
               {"children",
                json::array(
                    {{{"hwnd", 11}, {"title", "x"}, {"state", {{"icon", icon(2)}}}, {"children", json::array()}}})}},
              {{"hwnd", 20}, {"title", "B"}, {"state", nullptr}, {"children", json::array()}}})},
    };
}

// What the page does with an answer: its icons, and the whole screen or the
// base patched.
json pageView(const json& answer, const json& base) {
    return answer.contains("screen") ? answer["screen"] : base.patch(answer["patch"]);
}

TEST(ScreenFeed, TheFirstAnswerIsWholeWithEachIconNamedAndSentOnce) {
    ScreenFeed feed;
    json a = feed.answer(screen(1), "");
    ASSERT_TRUE(a.contains("screen"));
    EXPECT_FALSE(a.contains("patch"));
    EXPECT_EQ(a["version"], 1);
    const json& s = a["screen"];
    const json& trayIcon = s["tray"][0]["icon"];
    const json& ctlIcon = s["windows"][0]["children"][0]["state"]["icon"];
    for (const json* i : {&trayIcon, &ctlIcon}) {
        EXPECT_FALSE(i->contains("rgba")) << i->dump();
        EXPECT_EQ((*i)["width"], 2);
        ASSERT_TRUE(a["icons"].contains((*i)["hash"].get<std::string>())) << a["icons"].dump();
    }
    EXPECT_NE(trayIcon["hash"], ctlIcon["hash"]);
    EXPECT_EQ(a["icons"][trayIcon["hash"].get<std::string>()], icon(1));
    EXPECT_EQ(a["icons"].size(), 2u);
    // Everything else is as the whole screen has it.
    json plain = screen(1);
    plain["tray"][0].erase("icon");
    json got = s;
    got["tray"][0].erase("icon");
    got["windows"][0]["children"][0]["state"].erase("icon");
    plain["windows"][0]["children"][0]["state"].erase("icon");
    EXPECT_EQ(got, plain);
}

TEST(ScreenFeed, AChangeSinceAKnownScreenIsAPatchWithoutTheIconsThePageHas) {
    ScreenFeed feed;
    json first = feed.answer(screen(1), "");
    json base = first["screen"];

    json same = feed.answer(screen(1), first["id"]);
    EXPECT_EQ(same["id"], first["id"]);
    ASSERT_TRUE(same.contains("patch"));
    EXPECT_TRUE(same["patch"].empty());
    EXPECT_TRUE(same["icons"].empty());

    json changed = screen(2);
    changed["windows"][1]["title"] = "B2";
    changed["tray"].push_back({{"index", 1}, {"tip", "new"}, {"icon", icon(3)}});
    json a = feed.answer(changed, first["id"]);
    ASSERT_TRUE(a.contains("patch")) << a.dump();
    EXPECT_EQ(a["base"], first["id"]);
    EXPECT_LT(a["patch"].dump().size(), base.dump().size());
    // Only the new icon's pixels come along.
    ASSERT_EQ(a["icons"].size(), 1u) << a["icons"].dump();
    EXPECT_EQ(a["icons"].begin().value(), icon(3));
    // The patched base is what a page without a base gets whole.
    ScreenFeed fresh;
    EXPECT_EQ(pageView(a, base), fresh.answer(changed, "")["screen"]);
    EXPECT_EQ(a["id"], fresh.answer(changed, "")["id"]);
}

TEST(ScreenFeed, AnUnknownOrForgottenBaseOrABigChangeGetsTheWholeScreen) {
    ScreenFeed feed;
    json first = feed.answer(screen(1), "");
    const struct {
        const char* what;
        std::string base;
    } unknown[] = {{"no base", ""}, {"an id never given", "0123456789abcdef"}};
    for (auto& c : unknown) {
        json a = feed.answer(screen(2), c.base);
        EXPECT_TRUE(a.contains("screen")) << c.what;
        EXPECT_EQ(a["icons"].size(), 2u) << c.what << ": a page without a base gets every icon";
    }
    // Every window replaced: the patch would not be smaller.
    json other = screen(3);
    for (auto& w : other["windows"]) w = {{"hwnd", 99}, {"title", std::string(40, 'z')}, {"children", json::array()}};
    EXPECT_TRUE(feed.answer(other, first["id"]).contains("screen"));
    // Kept bases are the most recent ones: the first is forgotten after more
    // than kKept other screens.
    for (size_t i = 0; i < ScreenFeed::kKept + 1; ++i) {
        json s = screen(10 + i);
        s["clock"] = std::to_string(i);
        feed.answer(s, "");
    }
    EXPECT_TRUE(feed.answer(screen(1), first["id"]).contains("screen"));
}

// A poll from a page that holds a screen is answered only for a change that
// shows: a step of the version alone is nothing to redraw.
TEST(ScreenFeed, OnlyAVisibleChangeAnswersAPageThatHasItsScreen) {
    ScreenFeed feed;
    json first = feed.answer(screen(1), "");
    EXPECT_TRUE(feed.answerIfChanged(screen(2), first["id"]).is_null()) << "only the version moved";
    EXPECT_TRUE(feed.answerIfChanged(screen(7), first["id"]).is_null()) << "however far";

    json retitled = screen(3);
    retitled["windows"][0]["title"] = "A2";
    json newIcon = screen(3);
    newIcon["tray"][0]["icon"] = icon(9);
    json clock = screen(3);
    clock["clock"] = "12:35";
    for (const json* changed : {&retitled, &newIcon, &clock}) {
        json a = feed.answerIfChanged(*changed, first["id"]);
        ASSERT_FALSE(a.is_null()) << changed->dump();
        ASSERT_TRUE(a.contains("patch"));
        EXPECT_EQ(a["version"], 3);
        EXPECT_EQ(pageView(a, first["screen"]), ScreenFeed().answer(*changed, "")["screen"]);
    }
    // A page without a base, or with one no longer kept, gets its screen.
    json whole = feed.answerIfChanged(screen(4), "");
    ASSERT_FALSE(whole.is_null());
    EXPECT_TRUE(whole.contains("screen"));
    EXPECT_FALSE(feed.answerIfChanged(screen(4), "0123456789abcdef").is_null());
    // The plain answer still carries a version-only step, as a patch of the version.
    json step = feed.answer(screen(5), first["id"]);
    ASSERT_TRUE(step.contains("patch"));
    EXPECT_EQ(step["patch"], json::parse(R"([{"op":"replace","path":"/version","value":5}])"));
}

}  // namespace
