// dialogs_bench: Korvo's dialogs on a device with 60 programs running.
//  1. The process list: from the command (WM_COMMAND 111 to Korvo's main
//     window, what the menu item sends) to the filled list on the screen as
//     the automation interface sees it, beside `ps -e -o comm,nlwp` on the
//     host, both as the median of several runs in this same run; with 10,
//     30 and 60 processes on the device, to show how it grows.
//  2. The idle cost of an open system information dialog: CPU time of Korvo
//     and of the device over a quiet window, beside the same window with no
//     dialog open.
// Usage: dialogs_bench [--runs N] [--idle-seconds S]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <dirent.h>
#include <unistd.h>
#include <winuser.rh>
#include "bench_util.h"

using namespace devtest;
using namespace bench;

namespace {

// CPU time of a host process (all its threads), in milliseconds: the
// scheduler's nanosecond count where the kernel keeps it, else the
// clock-tick count of stat.
double cpuMs(int hostPid) {
    std::string task = "/proc/" + std::to_string(hostPid) + "/task";
    double ns = 0;
    bool any = false;
    if (DIR* dir = opendir(task.c_str())) {
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream in(task + "/" + e->d_name + "/schedstat");
            unsigned long long run = 0;
            if (in >> run) {
                ns += double(run);
                any = true;
            }
        }
        closedir(dir);
    }
    if (any) return ns / 1e6;
    std::ifstream in("/proc/" + std::to_string(hostPid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return (utime + stime) * 1000.0 / sysconf(_SC_CLK_TCK);
}

json processList(const json& s) {
    json dlg = shownWindow(s, "ﾌﾟﾛｾｽ情報");
    if (dlg.is_null()) return nullptr;
    return findWindow(dlg, [](const json& w) { return w["id"] == 123; });
}

}  // namespace

int run(int runs, int idleSeconds);

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // programs the device starts inherit no pending output
    int runs = 15, idleSeconds = 60;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(3, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--idle-seconds"))
            idleSeconds = std::max(5, std::atoi(argv[++i]));
    }
    // A failed wait throws; the device is ended on the way out.
    try {
        return run(runs, idleSeconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dialogs_bench: %s\n", e.what());
        return 1;
    }
}

int run(int runs, int idleSeconds) {
    KorvoDevice k("hpc", {"--process-slots", "80"});
    TestDevice& d = k.device;
    uint32_t korvo = k.pid, hwnd = k.hwnd;
    d.launchProbe("bench0");  // copies the probe into \Test
    int started = 1;
    auto running = [&] {
        size_t rows = 0;
        json ps = d.get("/api/ps");
        for (auto& p : ps["processes"])
            if (p["running"].get<bool>()) ++rows;
        return rows;
    };
    for (size_t want : {10, 30, 60}) {
        // NK.EXE, Korvo and the probes.
        for (; size_t(started) + 2 < want; ++started) d.launch("\\Test\\probe.exe", "bench" + std::to_string(started));
        for (int i = 1; i < started; ++i) d.waitLog("bench" + std::to_string(i), "HWND ", 0, 30);
        size_t rows = running();
        std::vector<double> fill, ps;
        for (int r = 0; r < runs; ++r) {
            auto t0 = Clock::now();
            d.post(hwnd, WM_COMMAND, 111, 0);
            bool shown = d.waitScreen(
                [&](const json& s) {
                    json l = processList(s);
                    return !l.is_null() && l["state"]["items"].size() == std::min<size_t>(rows, 60);
                },
                30);
            double t = msSince(t0);
            if (!shown) {
                json l = processList(d.screen());
                std::fprintf(stderr, "the process list did not fill with %zu rows: %s\n", rows,
                             l.is_null() ? "no list" : std::to_string(l["state"]["items"].size()).c_str());
                return 1;
            }
            fill.push_back(t);
            uint32_t dlg = shownWindow(d.screen(), "ﾌﾟﾛｾｽ情報")["hwnd"].get<uint32_t>();
            d.post(dlg, WM_COMMAND, 1, 0);
            d.waitScreen([](const json& s) { return windowByTitle(s, "ﾌﾟﾛｾｽ情報").is_null(); }, 30);
            ps.push_back(timeCommand({"ps", "-e", "-o", "comm,nlwp"}));
        }
        double f = median(fill), p = median(ps);
        std::printf(
            "process list fill, %2zu processes (%d runs, median): %7.2f ms; ps -e -o comm,nlwp: %6.2f ms; ratio %.2f\n",
            rows, runs, f, p, f / p);
    }

    int korvoHost = d.process(korvo)["host_pid"].get<int>();
    auto measure = [&](const char* what) {
        double k0 = cpuMs(korvoHost), d0 = cpuMs(d.hostPid());
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        double k = cpuMs(korvoHost) - k0, dv = cpuMs(d.hostPid()) - d0;
        std::printf("%-34s Korvo %7.2f ms CPU, device %7.2f ms CPU in %d s\n", what, k, dv, idleSeconds);
        return std::make_pair(k, dv);
    };
    auto quiet = measure("idle, no dialog open:");
    d.post(hwnd, WM_COMMAND, 109, 0);
    d.waitScreen([](const json& s) { return !shownWindow(s, "システム情報").is_null(); }, 30);
    auto open = measure("idle, system information open:");
    std::printf("system information open, a refresh a second: device %.3f ms CPU a refresh, Korvo %.3f ms\n",
                (open.second - quiet.second) / idleSeconds, (open.first - quiet.first) / idleSeconds);
    return 0;
}
