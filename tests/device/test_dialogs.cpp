// The platform's dialogs: a dialog from a template with its controls in
// dialog units, one ended during WM_INITDIALOG and a modeless one from a
// library, message boxes, and the open-file dialog.
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <winuser.rh>
#include "harness.h"

using namespace devtest;

namespace dialogs_suite {

TEST(Dialogs, FromATemplateWithControlsInDialogUnits) {
    TestDevice d;
    Probe p = d.launchProbe("owner");
    int n = d.startScript(p, {"dialog|0"});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, "テスト").is_null(); }));
    json dlg = shownWindow(d.screen(), "テスト");
    EXPECT_EQ(dlg["class"], "Dialog");
    EXPECT_EQ(dlg["owner"].get<uint32_t>(), p.hwnd);
    // 10,20 120x80 units by the base units of the template's font (7 x 13
    // for 9-point ＭＳ Ｐゴシック, as under Wine with the same face), rounded
    // as MulDiv rounds: 18,33 210x130, placed in the owner's client area
    // (which starts below the 26-pixel taskbar), with a frame and a caption.
    EXPECT_EQ(dlg["rect"], json::array({18, 59, 18 + 212, 59 + 152}));
    EXPECT_FALSE(dlg["caption"]["ok"].is_null());  // WS_EX_CAPTIONOKBTN
    json edit = findWindow(dlg, [](const json& w) { return w["class"] == "Edit"; });
    ASSERT_FALSE(edit.is_null());
    EXPECT_EQ(edit["id"], 201);
    EXPECT_EQ(edit["rect"][0].get<int>() - dlg["client"][0].get<int>(), 9);   // 5 units
    EXPECT_EQ(edit["rect"][1].get<int>() - dlg["client"][1].get<int>(), 33);  // 20 units
    json icon = findWindow(dlg, [](const json& w) { return w["class"] == "Static" && !w["state"].is_null(); });
    ASSERT_FALSE(icon.is_null());
    EXPECT_EQ(icon["state"]["icon"]["width"], 32);
    auto ir = icon["rect"];
    EXPECT_EQ(ir[2].get<int>() - ir[0].get<int>(), 32);  // an icon static takes the icon's size
    EXPECT_EQ(ir[3].get<int>() - ir[1].get<int>(), 32);
    // Typing into the edit control, then the button ends the dialog.
    auto r = edit["rect"];
    d.post("/api/tap", {{"x", r[0].get<int>() + 3}, {"y", r[1].get<int>() + 3}});
    uint32_t editHwnd = edit["hwnd"].get<uint32_t>();
    ASSERT_TRUE(d.waitScreen([&](const json& s) { return s["focus"].get<uint32_t>() == editHwnd; }));
    d.post("/api/key", {{"key", "o"}});
    d.post("/api/key", {{"key", "k"}});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !windowByTitle(s, "ok").is_null(); }));
    d.post("/api/press", {{"text", "閉じる"}});
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"dialog 300"});
    d.waitLog("owner", "DLG command 300 0 text ok");
    EXPECT_TRUE(shownWindow(d.screen(), "テスト").is_null());

    // The caption's OK sends IDOK; Escape sends IDCANCEL.
    n = d.startScript(p, {"dialog|0"});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, "テスト").is_null(); }));
    d.post("/api/press", {{"text", "OK"}});
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"dialog 1"});
    n = d.startScript(p, {"dialog|0"});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, "テスト").is_null(); }));
    d.post("/api/key", {{"key", "Escape"}});
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"dialog 2"});
}

TEST(Dialogs, EndedDuringInitAndModelessFromALibrary) {
    TestDevice d;
    Probe p = d.launchProbe("owner");
    uint64_t since = d.get("/api/events")["last"].get<uint64_t>();
    auto r = d.script(p, {"dialog|1", "relay"});
    EXPECT_EQ(r[0], "dialog 42");
    // The hidden relay dialog from Quillet's "POPUP" template exists and stays hidden.
    ASSERT_EQ(r[1].substr(0, 6), "relay ");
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
    EXPECT_EQ(created, 2);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(windowByTitle(d.screen(), "テスト").is_null());
    d.waitLog("owner", "DLG init 7");
}

TEST(MessageBox, IsModalAndReturnsTheButtonPressed) {
    TestDevice d;
    Probe p = d.launchProbe("asker");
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
    d.post(p.hwnd, WM_APP + 9, 1, 2);
    d.waitMessage("asker", WM_APP + 9, {}, {}, mark);
    d.post("/api/press", {{"text", "いいえ"}});
    // The second box has the platform's default caption; Enter answers OK.
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, "エラー").is_null(); }));
    d.post("/api/key", {{"key", "Enter"}});
    auto r = d.finishScript(p, n);
    EXPECT_EQ(r, (std::vector<std::string>{"msgbox 7", "msgbox 1"}));
    EXPECT_TRUE(windowByTitle(d.screen(), "エラー").is_null());
}

TEST(Dialogs, TheOpenFileDialogChoosesAnExistingFile) {
    TestDevice d;
    std::ofstream(d.root() + "/My Documents/plan.ini") << "x\n";
    Probe p = d.launchProbe("chooser");
    auto listRows = [](const json& s) {
        std::vector<std::string> out;
        json l = findWindow(s, [](const json& w) { return w["class"] == "SysListView32" && w["visible"].get<bool>(); });
        if (!l.is_null())
            for (auto& i : l["state"]["items"]) out.push_back(i["text"]);
        return out;
    };
    // The filter's name shows in the dialog's file type field.
    auto typeField = [](const json& s) {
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
    d.post("/api/key", {{"key", "z"}});
    d.post("/api/press", {{"text", "OK"}});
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
    ASSERT_TRUE(d.waitScreen([&](const json& s) { return !boxShown(s); }));
    d.post("/api/press", {{"text", "キャンセル"}});
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"openfile 0 "});
}

}  // namespace dialogs_suite
