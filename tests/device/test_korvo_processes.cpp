// Korvo's process list: every process with its threads, forced
// termination and its refusals and failures, the bounds of the table, and
// a snapshot that cannot be taken.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <winerror.h>
#include <winuser.rh>
#include "korvo.h"
#include "resource.h"  // Korvo's menu commands

using namespace devtest;
namespace fs = std::filesystem;

namespace korvo_processes_suite {

namespace {

json listOf(const json& screen) {
    return findWindow(shownWindow(screen, kProcesses), [](const json& w) { return w["id"] == 123; });
}

std::vector<std::string> rowNames(const json& list) {
    std::vector<std::string> names;
    for (auto& it : list["state"]["items"]) names.push_back(it["texts"][0].get<std::string>());
    return names;
}

int selectedRow(const json& list) {
    int row = -1, i = 0, n = 0;
    for (auto& it : list["state"]["items"]) {
        if (it["selected"].get<bool>()) row = i, ++n;
        ++i;
    }
    return n > 1 ? -2 : row;
}

// Taps the row at index `row` of the list (it must be in view).
void tapRow(TestDevice& d, int row) {
    json list = listOf(d.screen());
    ASSERT_FALSE(list.is_null());
    auto r = list["state"]["items"][row]["rect"];
    ASSERT_TRUE(r.is_array()) << "row " << row << " is not in view";
    // Far right of the row: the thread count's column selects the whole row.
    d.post("/api/tap", {{"x", r[2].get<int>() - 4}, {"y", r[1].get<int>() + 6}});
    ASSERT_TRUE(d.waitScreen([&](const json& s) { return selectedRow(listOf(s)) == row; })) << row;
}

std::vector<json> running(TestDevice& d) {
    std::vector<json> out;
    json ps = d.get("/api/ps");
    for (auto& p : ps["processes"])
        if (p["running"].get<bool>()) out.push_back(p);
    return out;
}

// The list as it opens: two columns, and the device's processes in
// snapshot order, the kernel first, with their real thread counts; no
// row selected. `procs` is the device's list after the dialog's fill,
// `kernelBefore` the kernel's thread count before it: the device itself
// starts a web server worker when requests overlap (as they do on a busy
// machine), so its count is between the two.
void expectEveryProcessListed(const json& list, const std::vector<json>& procs, int kernelBefore) {
    auto st = list["state"];
    EXPECT_EQ(st["mode"], "report");
    EXPECT_TRUE(st["fullRowSelect"].get<bool>());
    ASSERT_EQ(st["columns"].size(), 2u);
    EXPECT_EQ(st["columns"][0], (json{{"text", "ﾌﾟﾛｾｽ名"}, {"width", 90}, {"fmt", 0}, {"align", "left"}}));
    EXPECT_EQ(st["columns"][1], (json{{"text", "ｽﾚｯﾄﾞ数"}, {"width", 55}, {"fmt", 1}, {"align", "right"}}));
    ASSERT_EQ(st["items"].size(), procs.size());
    for (size_t i = 1; i < procs.size(); ++i) {
        EXPECT_EQ(st["items"][i]["texts"][0], procs[i]["name"]);
        EXPECT_EQ(st["items"][i]["texts"][1], std::to_string(procs[i]["threads"].get<int>())) << procs[i].dump();
    }
    EXPECT_EQ(st["items"][0]["texts"][0], "NK.EXE");
    int kernel = std::stoi(st["items"][0]["texts"][1].get<std::string>());
    EXPECT_GE(kernel, kernelBefore);
    EXPECT_LE(kernel, procs[0]["threads"].get<int>());
    EXPECT_EQ(selectedRow(list), -1);
}

}  // namespace

TEST(ProcessList, EveryProcessWithItsThreadsAndTermination) {
    for (const char* profile : {"ppc", "hpc"}) {
        SCOPED_TRACE(profile);
        Korvo k = startKorvo(profile);
        TestDevice& d = k.d();
        Probe busy = d.launchProbe("busy");
        ASSERT_EQ(d.script(busy, {"threads|3"})[0], "threads 3");
        Probe victim = d.launchProbe("victim");
        int kernelBefore = running(d)[0]["threads"].get<int>();
        openDialog(k, IDM_PROCESS_INFO, kProcesses);
        json list = listOf(d.screen());
        ASSERT_FALSE(list.is_null());
        auto st = list["state"];
        auto procs = running(d);
        ASSERT_NO_FATAL_FAILURE(expectEveryProcessListed(list, procs, kernelBefore));
        int busyRow = -1, victimRow = -1, korvoRow = -1;
        for (size_t i = 0; i < procs.size(); ++i) {
            if (procs[i]["pid"] == busy.pid) busyRow = static_cast<int>(i);
            if (procs[i]["pid"] == victim.pid) victimRow = static_cast<int>(i);
            if (procs[i]["pid"] == k.pid) korvoRow = static_cast<int>(i);
        }
        EXPECT_EQ(st["items"][busyRow]["texts"][1], "4");
        ASSERT_GE(victimRow, 0);
        ASSERT_GE(korvoRow, 0);

        // Selecting a row selects only it; No leaves everything as it was.
        tapRow(d, busyRow);
        tapRow(d, victimRow);
        d.post("/api/press", {{"text", "強制終了"}});
        auto confirmBox = [](const json& s) {
            return findWindow(s, [](const json& w) {
                return w["class"] == "Dialog" && w["title"] == "強制終了" && w["visible"].get<bool>();
            });
        };
        ASSERT_TRUE(d.waitScreen([&](const json& s) { return !confirmBox(s).is_null(); }));
        json confirm = confirmBox(d.screen());
        EXPECT_EQ(confirm["owner"], shownWindow(d.screen(), kProcesses)["hwnd"]);
        EXPECT_FALSE(
            findWindow(confirm, [](const json& w) { return w["title"] == "probe.exe を強制終了します."; }).is_null());
        EXPECT_FALSE(findWindow(confirm, [](const json& w) { return w["title"] == "はい"; }).is_null());
        answerBox(d, "probe.exe を強制終了します.", "いいえ");
        EXPECT_TRUE(d.process(victim.pid)["running"].get<bool>());
        EXPECT_EQ(selectedRow(listOf(d.screen())), victimRow);
        EXPECT_EQ(rowNames(listOf(d.screen())), rowNames(list));

        // Yes ends it through the handle from the fill; the list is rebuilt without a selection.
        d.post("/api/press", {{"text", "強制終了"}});
        answerBox(d, "probe.exe を強制終了します.", "はい");
        EXPECT_EQ(d.waitExit(victim.pid), 0);
        ASSERT_TRUE(d.waitScreen([&](const json& s) {
            json l = listOf(s);
            return !l.is_null() && l["state"]["items"].size() == procs.size() - 1;
        }));
        EXPECT_EQ(selectedRow(listOf(d.screen())), -1);
        EXPECT_TRUE(windowByTitle(d.screen(), "victim").is_null());  // its window went with it
        EXPECT_TRUE(d.process(busy.pid)["running"].get<bool>());

        // Korvo's own row ends Korvo, and its icon goes.
        tapRow(d, korvoRow < victimRow ? korvoRow : korvoRow - 1);
        d.post("/api/press", {{"text", "強制終了"}});
        answerBox(d, "Korvo.exe を強制終了します.", "はい");
        EXPECT_EQ(d.waitExit(k.pid), 0);
        EXPECT_TRUE(
            d.waitScreen([](const json& s) { return s["tray"].empty() && windowByTitle(s, kProcesses).is_null(); }));
    }
}

TEST(ProcessList, RefusedAndFailedTerminations) {
    Korvo k = startKorvo("pspc");
    TestDevice& d = k.d();
    Probe gone = d.launchProbe("gone");
    openDialog(k, IDM_PROCESS_INFO, kProcesses);
    // The kernel, the device itself, cannot be ended.
    tapRow(d, 0);
    d.post("/api/press", {{"text", "強制終了"}});
    answerBox(d, "NK.EXE を強制終了します.", "はい");
    answerBox(d, "NK.EXE を終了できません(5)", "OK");
    size_t count = running(d).size();
    ASSERT_TRUE(d.waitScreen([&](const json& s) {
        json l = listOf(s);
        return !l.is_null() && selectedRow(l) == -1 && l["state"]["items"].size() == count;
    }));
    // A process that ended after the fill: the handle from the fill fails with
    // a real error, and the refill leaves it out.
    auto names = rowNames(listOf(d.screen()));
    int row = -1;
    auto procs = running(d);
    for (size_t i = 0; i < procs.size(); ++i)
        if (procs[i]["pid"] == gone.pid) row = static_cast<int>(i);
    ASSERT_GE(row, 0);
    tapRow(d, row);
    d.startScript(gone, {"exit|3"});
    EXPECT_EQ(d.waitExit(gone.pid), 3);
    d.post("/api/press", {{"text", "強制終了"}});
    answerBox(d, "probe.exe を強制終了します.", "はい");
    answerBox(d, "probe.exe を終了できません(5)", "OK");
    ASSERT_TRUE(d.waitScreen([&](const json& s) {
        json l = listOf(s);
        return !l.is_null() && l["state"]["items"].size() == names.size() - 1;
    }));
    // With no row selected the button does nothing: no box, no termination.
    uint64_t since = d.get("/api/events")["last"].get<uint64_t>();
    d.post("/api/press", {{"text", "強制終了"}});
    closeDialog(k, kProcesses);
    for (auto& e : events(d, since)) {
        EXPECT_NE(e["event"], "window-create") << e.dump();
        EXPECT_NE(e["event"], "process-end") << e.dump();
    }
    // A host process outside the device cannot be opened or ended.
    Probe p = d.launchProbe("outsider");
    EXPECT_EQ(d.script(p, {"terminate|" + std::to_string(getpid()) + "|0"})[0],
              "terminate 0 " + std::to_string(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(::kill(getpid(), 0), 0);
}

TEST(ProcessList, BoundsOfTheTable) {
    // More processes than the table's 60 entries, and a name of 65 characters.
    Korvo k = startKorvo("hpc", {"--process-slots", "80"});
    TestDevice& d = k.d();
    std::string longName(61, 'x');
    longName += ".exe";  // 65 characters
    fs::create_directories(d.root() + "/Test");
    fs::copy_file(CE_BUILD_DIR "/testimage/Test/probe.exe", d.root() + "/Test/" + longName);
    uint32_t longPid = d.launch("\\Test\\" + longName, "long");
    d.waitLog("long", "HWND ");
    fs::copy_file(CE_BUILD_DIR "/testimage/Test/probe.exe", d.root() + "/Test/probe.exe",
                  fs::copy_options::overwrite_existing);
    for (int i = 0; i < 60; ++i) d.launch("\\Test\\probe.exe", "many" + std::to_string(i));
    // Every window is up before the dialog opens: one that came later would
    // come up over the dialog and take the taps meant for its list.
    for (int i = 0; i < 60; ++i) d.waitLog("many" + std::to_string(i), "HWND ", 0, 30);
    auto procs = running(d);
    ASSERT_EQ(procs.size(), 63u);  // NK.EXE, Korvo, the long one and 60 more

    openDialog(k, IDM_PROCESS_INFO, kProcesses);
    json list = listOf(d.screen());
    // The first 60 of the snapshot, each with its entry; the rest are not listed.
    ASSERT_EQ(list["state"]["items"].size(), 60u);
    for (size_t i = 0; i < 60; ++i) EXPECT_EQ(list["state"]["items"][i]["texts"][0], procs[i]["name"]);
    // The row shows the whole long name; the table's copy, in the question, is cut to 59.
    int longRow = -1;
    for (size_t i = 0; i < procs.size(); ++i)
        if (procs[i]["pid"] == longPid) longRow = static_cast<int>(i);
    ASSERT_EQ(longRow, 2);
    EXPECT_EQ(list["state"]["items"][longRow]["texts"][0], longName);
    tapRow(d, longRow);
    d.post("/api/press", {{"text", "強制終了"}});
    answerBox(d, longName.substr(0, 59) + " を強制終了します.", "いいえ");
    tapRow(d, longRow);  // the list takes the keys again
    // The 60th row, reached by keys, ends the 60th process of the snapshot.
    for (int i = longRow; i < 59; ++i) d.post("/api/key", {{"key", "Down"}});
    ASSERT_TRUE(d.waitScreen([](const json& s) { return selectedRow(listOf(s)) == 59; }));
    d.post("/api/press", {{"text", "強制終了"}});
    answerBox(d, "probe.exe を強制終了します.", "はい");
    EXPECT_EQ(d.waitExit(procs[59]["pid"].get<uint32_t>()), 0);
    ASSERT_TRUE(d.waitScreen([&](const json& s) {
        json l = listOf(s);
        return !l.is_null() && selectedRow(l) == -1 && l["state"]["items"].size() == 60 &&
               l["state"]["items"][59]["texts"][0] == procs[60]["name"];
    }));
    EXPECT_TRUE(d.process(procs[60]["pid"].get<uint32_t>())["running"].get<bool>());
    closeDialog(k, kProcesses);
}

TEST(ProcessList, WhenTheSnapshotCannotBeTaken) {
    Korvo k = startKorvo("pspc");
    TestDevice& d = k.d();
    Probe victim = d.launchProbe("victim");
    Probe bystander = d.launchProbe("bystander");
    // At the opening: the message with the error number, then an empty list.
    EXPECT_TRUE(d.post("/api/snapshot", {{"fail", 1}, {"error", 8}}).contains("fail"));
    d.post(k.main, WM_COMMAND, IDM_PROCESS_INFO, 0);
    answerBox(d, "TOOLHELP ERROR IN 8", "OK");
    ASSERT_TRUE(d.waitScreen([](const json& s) { return !shownWindow(s, kProcesses).is_null(); }));
    EXPECT_TRUE(listOf(d.screen())["state"]["items"].empty());
    closeDialog(k, kProcesses);

    // After a termination: the rows stay while their handles are closed; an
    // attempt on such a row fails on its own instead of using a closed handle.
    openDialog(k, IDM_PROCESS_INFO, kProcesses);
    auto procs = running(d);
    ASSERT_TRUE(d.waitScreen([&](const json& s) { return listOf(s)["state"]["items"].size() == procs.size(); }));
    int victimRow = -1, bystanderRow = -1;
    for (size_t i = 0; i < procs.size(); ++i) {
        if (procs[i]["pid"] == victim.pid) victimRow = static_cast<int>(i);
        if (procs[i]["pid"] == bystander.pid) bystanderRow = static_cast<int>(i);
    }
    ASSERT_GE(victimRow, 0);
    ASSERT_GE(bystanderRow, 0);
    tapRow(d, victimRow);
    d.post("/api/snapshot", {{"fail", 1}, {"error", 14}});
    d.post("/api/press", {{"text", "強制終了"}});
    answerBox(d, "probe.exe を強制終了します.", "はい");
    answerBox(d, "TOOLHELP ERROR IN 14", "OK");
    EXPECT_EQ(d.waitExit(victim.pid), 0);
    EXPECT_EQ(listOf(d.screen())["state"]["items"].size(), procs.size());
    tapRow(d, bystanderRow);
    d.post("/api/press", {{"text", "強制終了"}});
    answerBox(d, "probe.exe を強制終了します.", "はい");
    answerBox(d, "probe.exe を終了できません(6)", "OK");
    // The refill after it works again, without the ended process.
    ASSERT_TRUE(d.waitScreen([&](const json& s) {
        json l = listOf(s);
        return !l.is_null() && l["state"]["items"].size() == procs.size() - 1 && selectedRow(l) == -1;
    }));
    EXPECT_TRUE(d.process(bystander.pid)["running"].get<bool>());
    closeDialog(k, kProcesses);
}

}  // namespace korvo_processes_suite
