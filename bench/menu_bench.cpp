// menu_bench: Korvo's tray menu and Quillet's file chooser as the automation
// interface sees them.
//  1. From the tray tap (POST /api/tray-tap) to the menu window ("#32768")
//     on the screen, long-polling /api/screen, with 20 application windows
//     open; beside the round trip of a no-op request (GET /api/ticks) on the
//     same device. Medians of many runs.
//  2. The file chooser's tree fill for 127 folders: from SetFileName's call
//     (the probe's script line) to the chooser's tree on the screen holding
//     every row; beside `find DIR -type d` on the same folders.
// Usage: menu_bench [--runs N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>
#include <winuser.rh>
#include "bench_util.h"

using namespace devtest;
using namespace bench;
namespace fs = std::filesystem;

namespace {

json openMenu(const json& s) {
    return findWindow(s, [](const json& w) { return w["class"] == "#32768" && w["visible"].get<bool>(); });
}

// The chooser's tree, once the chooser is shown.
json tree(const json& s) {
    json dlg = shownWindow(s, "ファイル選択");
    if (dlg.is_null()) return nullptr;
    return findWindow(dlg, [](const json& w) { return w["class"] == "SysTreeView32" && w["visible"].get<bool>(); });
}

// Rows of the tree in all (shown or scrolled away): the scroll bar's total,
// or the rows on the screen when they all fit.
size_t treeRows(const json& t) {
    if (t.is_null() || !t["state"].is_object()) return 0;
    const json& st = t["state"];
    if (st.contains("vscroll")) return st["vscroll"]["total"].get<size_t>();
    return st["items"].size();
}

// 1. The tray tap to the menu, 20 application windows open; 0 or 1.
int trayMenu(int runs) {
    KorvoDevice k("ppc");
    TestDevice& d = k.device;
    Probe p = d.launchProbe("w");  // one window, and 19 more
    d.script(p, {"toplevels|19|w"});
    std::vector<double> tap, noop;
    for (int r = 0; r < runs; ++r) {
        auto t0 = Clock::now();
        d.get("/api/ticks");
        noop.push_back(msSince(t0));
        t0 = Clock::now();
        d.post("/api/tray-tap", {{"index", 0}});
        size_t items = 0;
        bool shown = d.waitScreen(
            [&](const json& s) {
                json m = openMenu(s);
                if (m.is_null()) return false;
                items = m["state"]["items"].size();
                return true;
            },
            30);
        double t = msSince(t0);
        if (!shown || items < 20) {
            std::fprintf(stderr, "the menu did not show its 20 windows\n");
            return 1;
        }
        tap.push_back(t);
        d.post("/api/key", {{"key", "Escape"}});
        d.waitScreen([](const json& s) { return openMenu(s).is_null(); }, 30);
    }
    double t = median(tap), n = median(noop);
    std::printf("tray tap -> menu with 20 windows (%d runs, median): %8.2f ms\n", runs, t);
    std::printf("no-op automation round trip (%d runs, median):    %8.2f ms\n", runs, n);
    std::printf("tap -> menu minus one round trip: %.2f ms; ratio tap / round trip: %.2f\n", t - n, t / n);
    return 0;
}

// Makes the device's folders 127 in all, the new ones at the top level, so
// that the root row opens on every one of them; the rows the tree then has.
size_t make127Folders(TestDevice& d) {
    for (const char* f : {"/My Documents", "/Program Files", "/Temp"}) fs::remove_all(d.root() + f);
    size_t have = 0;
    for (auto it = fs::recursive_directory_iterator(d.root()); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_directory()) ++have;
    char name[16];
    for (size_t i = have; i < 127; ++i) {
        std::snprintf(name, sizeof name, "/d%03zu", i);
        fs::create_directories(d.root() + name);
    }
    size_t topLevel = 0;
    for (auto& e : fs::directory_iterator(d.root()))
        if (e.is_directory()) ++topLevel;
    return 1 + topLevel;  // the root row and the folders under it
}

// 2. The chooser's tree fill for 127 folders; 0 or 1.
int chooserFill(int runs) {
    Options o;
    o.profile = "pspc";
    TestDevice d(o);
    Probe p = d.launchProbe("chooser");
    size_t want = make127Folders(d);
    std::vector<double> fill, find;
    for (int r = 0; r < runs; ++r) {
        auto t0 = Clock::now();
        int n = d.startScript(p, {"setfilename"});
        bool full = d.waitScreen([&](const json& s) { return treeRows(tree(s)) == want; }, 30);
        double t = msSince(t0);
        if (!full) {
            std::fprintf(stderr, "the chooser's tree did not show %zu rows\n", want);
            return 1;
        }
        fill.push_back(t);
        uint32_t dlg = shownWindow(d.screen(), "ファイル選択")["hwnd"].get<uint32_t>();
        d.post(dlg, WM_COMMAND, IDCANCEL, 0);
        d.finishScript(p, n, 30);
        find.push_back(timeCommand({"find", d.root(), "-type", "d"}));
    }
    double f = median(fill), g = median(find);
    std::printf("chooser tree fill, 127 folders (%d runs, median): %8.2f ms\n", runs, f);
    std::printf("find DIR -type d, same folders (%d runs, median):  %8.2f ms\n", runs, g);
    std::printf("ratio fill / find: %.2f\n", f / g);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int runs = 31;
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--runs")) runs = std::max(3, std::atoi(argv[++i]));
    // A failed wait throws; the devices are ended on the way out.
    try {
        return trayMenu(runs) || chooserFill(runs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "menu_bench: %s\n", e.what());
        return 1;
    }
}
