/*
 * Drives Korvo on a TestDevice from outside: commands are posted to its windows, then the screen
 * JSON is watched until their effect shows. launchKorvo() finds the main window, startKorvo()
 * keeps its handle in a Korvo, and openDialog() posts to that handle, so the launch comes first. A
 * wait that times out fails the test, except in launchKorvo(), which returns a text for its caller
 * to judge.
 */
#include "korvo.h"
#include <gtest/gtest.h>
#include <winuser.rh>

namespace devtest {

KorvoUp launchKorvo(TestDevice& d, double seconds) {
    KorvoUp up;
    up.pid = d.launch("\\Windows\\Korvo.exe");
    // Its main window and the icon that window put up.
    bool shown = d.waitScreen(
        [&](const json& s) {
            json w = findWindow(s, [&](const json& w) { return w["class"] == "KorvoWClass" && w["pid"] == up.pid; });
            // Looked up anew in each snapshot, so the icon is matched against a window of the same
            // snapshot; after a timeout, 0 here means the window was missing, not the icon.
            up.main = w.is_null() ? 0 : w["hwnd"].get<uint32_t>();
            for (auto& icon : s["tray"])
                if (up.main && icon["hwnd"] == up.main) return true;
            return false;
        },
        seconds);
    if (!shown) up.failure = up.main ? "Korvo's icon did not show" : "Korvo has no main window";
    return up;
}

Korvo startKorvo(const std::string& profile, std::vector<std::string> extra) {
    Options o;
    o.profile = profile;
    o.extra = std::move(extra);
    Korvo k;
    k.dev = std::make_unique<TestDevice>(o);
    KorvoUp up = launchKorvo(*k.dev);
    // ASSERT_EQ would not compile in a function that returns a value, so after a failure k.main
    // may be 0.
    EXPECT_EQ(up.failure, "");
    k.pid = up.pid;
    k.main = up.main;
    return k;
}

json openDialog(Korvo& k, uint32_t command, const std::string& caption) {
    k.d().post(k.main, WM_COMMAND, command, 0);
    EXPECT_TRUE(k.d().waitScreen([&](const json& s) { return !shownWindow(s, caption).is_null(); })) << caption;
    return shownWindow(k.d().screen(), caption);
}

void closeDialog(Korvo& k, const std::string& caption, uint32_t id) {
    json dlg = shownWindow(k.d().screen(), caption);
    ASSERT_FALSE(dlg.is_null()) << caption;
    k.d().post(dlg["hwnd"].get<uint32_t>(), WM_COMMAND, id, 0);
    ASSERT_TRUE(k.d().waitScreen([&](const json& s) { return windowByTitle(s, caption).is_null(); })) << caption;
}

void answerBox(TestDevice& d, const std::string& text, const std::string& button) {
    auto find = [&](const json& s) {
        return findWindow(s, [&](const json& w) {
            return w["class"] == "Dialog" && w["visible"].get<bool>() &&
                   !findWindow(w, [&](const json& c) { return c["title"] == text; }).is_null();
        });
    };
    ASSERT_TRUE(d.waitScreen([&](const json& s) { return !find(s).is_null(); })) << text;
    // The handle is kept so that the last wait is for this very box, even if another with the same
    // text follows it.
    uint32_t box = find(d.screen())["hwnd"].get<uint32_t>();
    d.post("/api/press", {{"text", button}});
    ASSERT_TRUE(d.waitScreen([&](const json& s) {
        return findWindow(s, [&](const json& w) { return w["hwnd"] == box; }).is_null();
    })) << text;
}

std::vector<json> events(TestDevice& d, uint64_t since) {
    std::vector<json> out;
    json all = d.get("/api/events?since=" + std::to_string(since));
    for (auto& e : all["events"]) out.push_back(e);
    return out;
}

}  // namespace devtest
