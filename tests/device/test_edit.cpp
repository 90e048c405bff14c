// The edit control as a person drives it on the screen: the pen places the
// caret and a drag selects (by the character cells the page draws), keys
// type and erase at the caret and Shift extends the selection, a long line
// scrolls to keep the caret in view, a multiline field wraps at its width, Enter makes a line outside a dialog, the limit refuses a typed character with
// EN_MAXTEXT, posted keys are translated to characters; the selection and the caret are in the screen's description;
// and the clipboard carries text from one program to another, even after
// the first has ended.
#include <gtest/gtest.h>
#include <fstream>
#include <windows.h>
#include "common/metrics.h"
#include "harness.h"

using namespace devtest;

namespace edit_suite {

namespace {

constexpr uint32_t kBordered = WS_BORDER | ES_AUTOHSCROLL;

json editOf(const json& screen) {
    return findWindow(screen, [](const json& w) { return w["class"] == "Edit"; });
}

// Where the pen goes for the boundary before character i on line `line` of a
// bordered edit of half-width text: a pixel into that cell, mid-line.
std::pair<int, int> at(const json& edit, int i, int line = 0) {
    const json& c = edit["client"];
    return {c[0].get<int>() + 1 + ce::metrics::kEditMarginX + ce::metrics::kHalfWidthChar * i + 1,
            c[1].get<int>() + 1 + ce::metrics::kEditMarginY + ce::metrics::kEditLineHeight * line + 6};
}

void tap(TestDevice& d, std::pair<int, int> p) { d.post("/api/tap", {{"x", p.first}, {"y", p.second}}); }
void drag(TestDevice& d, std::pair<int, int> from, std::pair<int, int> to) {
    d.post("/api/tap", {{"x", from.first}, {"y", from.second}, {"toX", to.first}, {"toY", to.second}});
}
void key(TestDevice& d, const std::string& name) { d.post("/api/key", {{"key", name}}); }

// Waits until the edit shows `text` with the selection from `start` to
// `end` and the caret at `caret`; false, with what it showed, otherwise.
::testing::AssertionResult shows(TestDevice& d, const std::string& text, int start, int end, int caret) {
    json last;
    bool ok = d.waitScreen([&](const json& s) {
        last = editOf(s);
        const json& st = last["state"];
        return !last.is_null() && last["title"] == text && st.is_object() && st["selStart"] == start &&
               st["selEnd"] == end && st["caret"] == caret;
    });
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the edit shows " << last["title"] << " with " << last["state"].dump();
}

}  // namespace

TEST(Edit, ThePenPlacesTheCaretADragSelectsAndKeysActThere) {
    TestDevice d;
    Probe p = d.launchProbe("pen");
    d.script(p, {"control|Edit|" + std::to_string(kBordered), "ctl|12|abcdefgh"});
    ASSERT_TRUE(shows(d, "abcdefgh", 0, 0, 0));
    json e = editOf(d.screen());

    tap(d, at(e, 3));
    ASSERT_TRUE(shows(d, "abcdefgh", 3, 3, 3));
    EXPECT_EQ(d.screen()["focus"], e["hwnd"]) << "the tap gave the edit the focus";
    key(d, "X");
    ASSERT_TRUE(shows(d, "abcXdefgh", 4, 4, 4)) << "typed in the middle";

    drag(d, at(e, 1), at(e, 5));
    ASSERT_TRUE(shows(d, "abcXdefgh", 1, 5, 5));
    key(d, "Shift+Left");
    ASSERT_TRUE(shows(d, "abcXdefgh", 1, 4, 4)) << "Shift moves the caret and keeps the anchor";
    key(d, "Backspace");
    ASSERT_TRUE(shows(d, "adefgh", 1, 1, 1)) << "Backspace takes the selection";
    key(d, "Shift+End");
    ASSERT_TRUE(shows(d, "adefgh", 1, 6, 6));
    key(d, "Left");
    ASSERT_TRUE(shows(d, "adefgh", 5, 5, 5)) << "an arrow without Shift leaves no selection";
    key(d, "Delete");
    ASSERT_TRUE(shows(d, "adefg", 5, 5, 5));
    key(d, "Home");
    ASSERT_TRUE(shows(d, "adefg", 0, 0, 0));

    // A drag leftwards keeps its anchor where the pen went down.
    drag(d, at(e, 4), at(e, 2));
    ASSERT_TRUE(shows(d, "adefg", 2, 4, 2));
    // Past the text's end, the pen is at its end.
    tap(d, at(e, 20));
    ASSERT_TRUE(shows(d, "adefg", 5, 5, 5));
}

TEST(Edit, ALongLineScrollsToKeepTheCaretInView) {
    TestDevice d;
    Probe p = d.launchProbe("long");
    const std::string text = "0123456789abcdefghijklmnopqrstuvwxyzABCD";  // 40 cells; the field shows 31
    d.script(p, {"control|Edit|" + std::to_string(kBordered), "ctl|12|" + text});
    ASSERT_TRUE(shows(d, text, 0, 0, 0));
    json e = editOf(d.screen());
    tap(d, at(e, 2));
    key(d, "End");
    ASSERT_TRUE(shows(d, text, 40, 40, 40));
    EXPECT_EQ(editOf(d.screen())["state"]["firstChar"], 9) << "scrolled just far enough for the caret";
    EXPECT_EQ(d.script(p, {"ctl|206"}), std::vector<std::string>{"ctl 9"}) << "EM_GETFIRSTVISIBLELINE";
    tap(d, at(e, 1));
    ASSERT_TRUE(shows(d, text, 10, 10, 10)) << "the pen maps to the characters shown";
    key(d, "Home");
    ASSERT_TRUE(shows(d, text, 0, 0, 0));
    EXPECT_EQ(editOf(d.screen())["state"]["firstChar"], 0);
}

TEST(Edit, AMultilineEditTakesThePenByLineAndEnterMakesALine) {
    TestDevice d;
    Probe p = d.launchProbe("lines");
    d.script(p, {"control|Edit|" + std::to_string(kBordered | ES_MULTILINE), "ctl|12|one"});
    ASSERT_TRUE(shows(d, "one", 0, 0, 0));
    json e = editOf(d.screen());
    tap(d, at(e, 3));
    for (const char* k : {"Enter", "t", "w", "o"}) key(d, k);
    ASSERT_TRUE(shows(d, "one\r\ntwo", 8, 8, 8));
    tap(d, at(e, 2, 1));
    ASSERT_TRUE(shows(d, "one\r\ntwo", 7, 7, 7)) << "the second line's third character";
    key(d, "Enter");
    ASSERT_TRUE(shows(d, "one\r\ntw\r\no", 9, 9, 9)) << "outside a dialog, Enter makes a line";
    key(d, "Up");
    ASSERT_TRUE(shows(d, "one\r\ntw\r\no", 5, 5, 5));
    drag(d, at(e, 1, 0), at(e, 1, 2));
    ASSERT_TRUE(shows(d, "one\r\ntw\r\no", 1, 10, 10)) << "a drag over lines";
    auto lines = d.script(p, {"ctl|186", "ctl|196|2"});  // EM_GETLINECOUNT, EM_GETLINE 2
    EXPECT_EQ(lines, (std::vector<std::string>{"ctl 3", "ctl 1 o"}));
}

TEST(Edit, TheLimitRefusesATypedCharacterWithEnMaxText) {
    TestDevice d;
    Probe p = d.launchProbe("limit");
    d.script(p, {"control|Edit|" + std::to_string(kBordered), "ctl|197|3"});  // EM_LIMITTEXT 3
    json e;
    ASSERT_TRUE(d.waitScreen([&](const json& s) { return !(e = editOf(s)).is_null(); }));
    tap(d, at(e, 0));
    size_t mark = d.log("limit").size();
    for (const char* k : {"a", "b", "c", "d"}) key(d, k);
    ASSERT_TRUE(shows(d, "abc", 3, 3, 3));
    Msg m = d.waitMessage("limit", WM_COMMAND, MAKEWPARAM(100, EN_MAXTEXT), {}, mark);
    EXPECT_EQ(m.message, uint32_t(WM_COMMAND));
}

TEST(Edit, TheClipboardCarriesTextBetweenProgramsAndOutlivesTheOne) {
    TestDevice d;
    Probe a = d.launchProbe("copier");
    d.script(a, {"control|Edit|" + std::to_string(kBordered), "ctl|12|shared text", "ctl|177|0|6", "ctl|769"});
    Probe b = d.launchProbe("paster");
    auto pasted = d.script(b, {"control|Edit|" + std::to_string(kBordered), "ctl|770", "ctl|13"});
    EXPECT_EQ(pasted.back(), "ctl 6 shared") << "WM_PASTE in another program";
    EXPECT_EQ(d.script(a, {"quit|0"}).size(), 1u);
    ASSERT_GE(d.waitExit(a.pid), 0);
    // Ctrl+V in the field: the text stays for the programs after the one
    // that copied it has gone.
    json e;
    ASSERT_TRUE(d.waitScreen([&](const json& s) {
        e = findWindow(s, [&](const json& w) { return w["class"] == "Edit" && w["pid"] == b.pid; });
        return !e.is_null();
    }));
    tap(d, at(e, 6));
    key(d, "Ctrl+V");
    ASSERT_TRUE(shows(d, "sharedshared", 12, 12, 12));
}

// Keys typed while the program has not yet read the tap before them go
// where that tap puts the focus, not to the window that had it.
TEST(Edit, KeysTypedAheadOfATapGoToTheFieldTheTapFocuses) {
    TestDevice d;
    Probe p = d.launchProbe("ahead");
    d.script(p, {"control|Edit|" + std::to_string(kBordered), "ctl|12|ab"});
    json e;
    ASSERT_TRUE(d.waitScreen([&](const json& s) { return !(e = editOf(s)).is_null(); }));
    ASSERT_NE(d.screen()["focus"], e["hwnd"]);
    int n = d.startScript(p, {"hold|go"});
    d.waitLog("ahead", "HOLDING");
    tap(d, at(e, 1));
    for (const char* k : {"X", "Y"}) key(d, k);
    std::ofstream(d.root() + "/go") << "";
    EXPECT_EQ(d.finishScript(p, n), std::vector<std::string>{"hold 1"});
    ASSERT_TRUE(shows(d, "aXYb", 3, 3, 3));
}

// A multiline field without ES_AUTOHSCROLL wraps at its width (31 cells of
// half-width text here): after the last space that fits, and by
// characters for a word longer than the line; the line messages, the pen,
// the keys and the screen follow the wrapped lines.
TEST(Edit, AMultilineFieldWrapsItsLinesAtItsWidth) {
    TestDevice d;
    Probe p = d.launchProbe("wrap");
    const std::string text = std::string(20, 'a') + " " + std::string(20, 'b') + " " + std::string(40, 'c');
    d.script(p, {"control|Edit|" + std::to_string(WS_BORDER | ES_MULTILINE), "ctl|12|" + text});
    ASSERT_TRUE(shows(d, text, 0, 0, 0));
    json e = editOf(d.screen());
    EXPECT_EQ(e["state"]["lineStarts"], json::array({0, 21, 42, 73}));
    // EM_GETLINECOUNT; EM_LINEINDEX 1, 3, 4; EM_LINELENGTH of 0, 42, 73;
    // EM_LINEFROMCHAR of 41, 42, 82.
    auto answers = d.script(p, {"ctl|186", "ctl|187|1", "ctl|187|3", "ctl|187|4", "ctl|193|0", "ctl|193|42",
                                "ctl|193|73", "ctl|201|41", "ctl|201|42", "ctl|201|82"});
    EXPECT_EQ(answers, (std::vector<std::string>{"ctl 4", "ctl 21", "ctl 73", "ctl -1", "ctl 21", "ctl 31", "ctl 9",
                                                 "ctl 1", "ctl 2", "ctl 3"}));
    tap(d, at(e, 2, 1));
    ASSERT_TRUE(shows(d, text, 23, 23, 23)) << "the pen on the second line as wrapped";
    key(d, "Down");
    ASSERT_TRUE(shows(d, text, 44, 44, 44));
    key(d, "Down");
    ASSERT_TRUE(shows(d, text, 75, 75, 75));
    // A character typed on the first line pushes a word to the next.
    tap(d, at(e, 0, 0));
    key(d, "x");
    ASSERT_TRUE(d.waitScreen([&](const json& s) {
        json st = editOf(s)["state"];
        return st.is_object() && st["lineStarts"] == json::array({0, 22, 43, 74});
    })) << editOf(d.screen()).dump();
}

// A single line without ES_AUTOHSCROLL takes no character past its width:
// the parent hears EN_MAXTEXT and the text stays.
TEST(Edit, ASingleLineThatDoesNotScrollRefusesACharacterPastItsWidth) {
    TestDevice d;
    Probe p = d.launchProbe("narrow");
    const std::string text(30, 'a');
    d.script(p, {"control|Edit|" + std::to_string(WS_BORDER), "ctl|12|" + text});
    ASSERT_TRUE(shows(d, text, 0, 0, 0));
    tap(d, at(editOf(d.screen()), 30));
    size_t mark = d.log("narrow").size();
    for (const char* k : {"x", "y"}) key(d, k);
    Msg m = d.waitMessage("narrow", WM_COMMAND, MAKEWPARAM(100, EN_MAXTEXT), {}, mark);
    EXPECT_EQ(m.message, uint32_t(WM_COMMAND));
    ASSERT_TRUE(shows(d, text + "x", 31, 31, 31)) << "the 31st cell fits, the 32nd does not";
    EXPECT_EQ(d.script(p, {"ctl|12|" + text + "xyz", "ctl|14"}).back(), "ctl 33")
        << "WM_SETTEXT sets the whole text";
}

// TranslateMessage makes WM_CHAR of the keys the program posts, with Shift
// as GetKeyState has it when each is taken; the keys the device types
// come with their own characters and get no second one.
TEST(Edit, TranslateMessageTypesThePostedKeysAndNotTheTypedOnesTwice) {
    TestDevice d;
    Probe p = d.launchProbe("posted");
    d.script(p, {"control|Edit|" + std::to_string(kBordered)});
    json e;
    ASSERT_TRUE(d.waitScreen([&](const json& s) { return !(e = editOf(s)).is_null(); }));
    tap(d, at(e, 0));
    const std::string h = std::to_string(e["hwnd"].get<uint32_t>());
    auto post = [&](UINT msg, int vk) {
        return "post|" + h + "|" + std::to_string(msg) + "|" + std::to_string(vk) + "|1";
    };
    d.script(p, {post(WM_KEYDOWN, VK_SHIFT), post(WM_KEYDOWN, 'A'), post(WM_KEYDOWN, '1'), post(WM_KEYUP, VK_SHIFT),
                 post(WM_KEYDOWN, 'B'), post(WM_KEYDOWN, '2'), post(WM_KEYDOWN, VK_SPACE)});
    ASSERT_TRUE(shows(d, "A!b2 ", 5, 5, 5));
    d.script(p, {post(WM_KEYDOWN, VK_LEFT)});
    ASSERT_TRUE(shows(d, "A!b2 ", 4, 4, 4)) << "VK_LEFT types nothing and moves the caret";
    key(d, "c");
    key(d, "Space");
    ASSERT_TRUE(shows(d, "A!b2c  ", 6, 6, 6)) << "one character for each key typed";
}

}  // namespace edit_suite
