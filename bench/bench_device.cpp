// bench_device.cpp: the device's figures a person feels, each printed as the
// median of several runs beside a baseline measured in the same run:
//   boot of a new and of a known device to Korvo's icon   vs fork+exec of a small socket program
//   an HTTP request on a kept-alive connection            vs one on a fresh connection
//   one cectl call                                         vs a no-op request's round trip
//   /api/screen payload sizes                              vs the whole screen as JSON
//   the storage figure with many files                     vs one walk of the tree
//   the device's CPU while a page's connection is open, idle vs the same with no connection
//   the page's load, a spy's start, cectl ps while one client vs the same with none
//     holds 600 polls and 32 spies on ended windows
// Usage: bench_device BUILD_DIR
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <netinet/in.h>
#include <algorithm>
#include <atomic>
#include <thread>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>
#include "device/hostinfo.h"
#include "device/storagemeter.h"
#include "rows.h"
#include "loopback_http.h"

extern char** environ;
namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

std::string Build;

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

using bench::row;

pid_t spawnQuiet(const std::vector<std::string>& args, int stdoutFd = -1) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&fa, stdoutFd, 1);
    else
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

int waitFor(pid_t pid) {
    int st = 0;
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    return st;
}

// ------------------------------------------------------------ a device

struct Device {
    pid_t pid = -1;
    int port = 0;
    std::string token, state;

    // Starts cedevice on `state` and reads its "Screen:" line.
    bool start(const std::string& stateDir, bool startup = true) {
        state = stateDir;
        int p[2];
        if (::pipe2(p, O_CLOEXEC) != 0) return false;
        std::vector<std::string> args = {Build + "/bin/cedevice", "--state", state, "--port", "0"};
        if (!startup) args.push_back("--no-startup");
        pid = spawnQuiet(args, p[1]);
        ::close(p[1]);
        std::string out;
        char buf[512];
        for (;;) {
            ssize_t n = ::read(p[0], buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, size_t(n));
            size_t at = out.find("Screen: http://127.0.0.1:");
            if (at != std::string::npos && out.find('\n', at) != std::string::npos) {
                port = std::atoi(out.c_str() + at + 25);
                size_t t = out.find("token=", at);
                token = out.substr(t + 6, out.find('\n', t) - t - 6);
                break;
            }
        }
        ::close(p[0]);  // the device writes nothing more to stdout
        return port > 0;
    }
    void stop() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            waitFor(pid);
        }
        pid = -1;
    }
    std::unique_ptr<cectl::HttpConnection> client() const {
        auto c = std::make_unique<cectl::HttpConnection>(port, 30);
        c->setDefaultHeaders({{"X-CE-Token", token}});
        return c;
    }
};

bool hasKorvoIcon(const json& s) {
    for (auto& t : s["tray"])
        for (auto& w : s["windows"])
            if (w["pid"] == t["pid"] && strcasecmp(w.value("process", "").c_str(), "Korvo.exe") == 0) return true;
    return false;
}

// Long-polls the screen until Korvo's icon is in the notification area.
bool waitKorvoIcon(Device& d) {
    auto c = d.client();
    uint64_t since = 0;
    double end = nowMs() + 20000;
    cectl::HttpReply r;
    std::string error;
    while (nowMs() < end) {
        std::string path = since ? "/api/screen?since=" + std::to_string(since) : "/api/screen";
        if (!c->get(path, r, error) || r.status != 200) return false;
        json s = json::parse(r.body, nullptr, false);
        if (!s.is_object()) return false;
        if (hasKorvoIcon(s)) return true;
        since = s["version"].get<uint64_t>();
    }
    return false;
}

std::string tempDir(const char* tag) {
    std::string t = "/tmp/ce-bench-" + std::string(tag) + "-XXXXXX";
    char* d = mkdtemp(t.data());
    return d ? std::string(d) : std::string();
}

// ------------------------------------------------------------ benchmarks

// fork+exec of a small program that opens a Unix socket and connects.
double forkExecBaseline(int runs) {
    std::string dir = tempDir("sock");
    std::string path = dir + "/s";
    int ls = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    ::bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(ls, 64);
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        double t0 = nowMs();
        pid_t pid = spawnQuiet({Build + "/bin/bench_sockprog", path});
        int st = pid > 0 ? waitFor(pid) : -1;
        t.push_back(nowMs() - t0);
        if (pid <= 0 || !WIFEXITED(st) || WEXITSTATUS(st) != 0) {
            // Nothing connected: waiting for it would wait for ever.
            std::printf("the baseline program %s/bin/bench_sockprog did not run (bench/run builds it)\n",
                        Build.c_str());
            ::close(ls);
            fs::remove_all(dir);
            return -1;
        }
        int c = ::accept(ls, nullptr, nullptr);
        if (c >= 0) ::close(c);
    }
    ::close(ls);
    fs::remove_all(dir);
    return median(t);
}

void benchBoot(int runs) {
    std::vector<std::string> states;
    std::vector<double> fresh, known, shownFresh, shownKnown;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < runs; ++i) {
            if (pass == 0) states.push_back(tempDir("boot"));
            Device d;
            double t0 = nowMs();
            if (!d.start(states[size_t(i)])) {
                std::printf("boot: the device did not start\n");
                d.stop();
                return;
            }
            double shown = nowMs() - t0;
            bool ok = waitKorvoIcon(d);
            double t = nowMs() - t0;
            d.stop();
            if (!ok) {
                std::printf("boot: Korvo's icon did not come\n");
                return;
            }
            (pass == 0 ? fresh : known).push_back(t);
            (pass == 0 ? shownFresh : shownKnown).push_back(shown);
        }
    }
    for (auto& s : states) fs::remove_all(s);
    double base = forkExecBaseline(runs * 4);
    row("boot, new device: page address printed", median(shownFresh), "ms", "fork+exec, Unix socket program", base);
    row("boot, new device: Korvo's icon shown", median(fresh), "ms", "fork+exec, Unix socket program", base);
    row("boot, known device: page address printed", median(shownKnown), "ms", "fork+exec, Unix socket program", base);
    row("boot, known device: Korvo's icon shown", median(known), "ms", "fork+exec, Unix socket program", base);
}

// Round trip of a no-op request (the tick count) on a kept-alive connection.
double keptAliveNoop(Device& d, int runs) {
    auto c = d.client();
    cectl::HttpReply r;
    std::string error;
    c->get("/api/ticks", r, error);
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        double t0 = nowMs();
        bool ok = c->get("/api/ticks", r, error);
        t.push_back(nowMs() - t0);
        if (!ok || r.status != 200) return -1;
    }
    return median(t);
}

void benchHttp(Device& d, int runs) {
    double kept = keptAliveNoop(d, runs);
    std::vector<double> t;
    cectl::HttpReply r;
    std::string error;
    for (int i = 0; i < runs / 2; ++i) {
        double t0 = nowMs();
        bool ok = cectl::httpRequest(d.port, "GET", "/api/ticks", {{"X-CE-Token", d.token}}, "", 30, r, error);
        t.push_back(nowMs() - t0);
        if (!ok || r.status != 200) return;
    }
    row("HTTP request, kept-alive connection", kept, "ms", "the same on a fresh connection", median(t));
}

void benchCectl(Device& d, int runs) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        double t0 = nowMs();
        pid_t pid = spawnQuiet({Build + "/bin/cectl", "--state", d.state, "ticks"});
        int st = waitFor(pid);
        t.push_back(nowMs() - t0);
        if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) {
            std::printf("cectl: the call failed\n");
            return;
        }
    }
    row("one cectl call (cectl ticks)", median(t), "ms", "no-op request, kept-alive", keptAliveNoop(d, runs * 4));
    row("one cectl call (cectl ticks)", median(t), "ms", "fork+exec, Unix socket program", forkExecBaseline(runs));
}

size_t iconBytes(const json& s) {
    size_t n = 0;
    for (auto& t : s["tray"])
        if (t["icon"].is_object()) n += t["icon"].value("rgba", "").size();
    return n;
}

void benchScreen(Device& d) {
    auto c = d.client();
    cectl::HttpHeaders plain = {{"Accept-Encoding", "identity"}}, gz = {{"Accept-Encoding", "gzip, deflate"}};
    cectl::HttpReply whole, packed, first, next, nextGz, pressed;
    std::string error;
    if (!c->get("/api/screen", whole, error, plain) || whole.status != 200) return;
    json s = json::parse(whole.body, nullptr, false);
    double size = double(whole.body.size());
    row("/api/screen, whole screen as JSON", size, "B", "the whole screen", size);
    row("/api/screen, tray icons' pixels within it", double(iconBytes(s)), "B", "the whole screen", size);
    if (c->get("/api/screen", packed, error, gz) && packed.status == 200 && packed.header("Content-Encoding") == "gzip")
        row("/api/screen, gzip", double(packed.body.size()), "B", "the whole screen", size);
    // The page's updates: the first answer, then what one tap on notes.exe's
    // Count button changed (the counter's text).
    if (!c->get("/api/screen?delta=1", first, error, plain) || first.status != 200) return;
    json a = json::parse(first.body, nullptr, false);
    if (!a.is_object() || !a.contains("id")) return;
    row("page's first answer (icons by hash + pixels)", double(first.body.size()), "B", "the whole screen", size);
    std::string id = a["id"].get<std::string>();
    std::string since = std::to_string(a["version"].get<uint64_t>());
    c->post("/api/press", R"({"text":"Count"})", pressed, error);
    if (c->get("/api/screen?delta=1&wait=5000&since=" + since + "&base=" + id, next, error, plain) &&
        next.status == 200)
        row("page's update after one tap (patch)", double(next.body.size()), "B", "the whole screen", size);
    if (c->get("/api/screen?delta=1&base=" + id, nextGz, error, gz) && nextGz.status == 200)
        row("the same update as sent (gzip when bigger)", double(nextGz.body.size()), "B", "the whole screen", size);
}

// The device's CPU time (user and system), in milliseconds, from /proc.
double cpuMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all;
    std::getline(in, all);
    size_t close = all.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return double(utime + stime) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

// CPU used per second of an idle device, with the page's kept-alive
// connection open and idle, beside the same with no connection.
void benchIdle(Device& d, int seconds) {
    auto idleFor = [&](int s) {
        double c0 = cpuMs(d.pid);
        ::sleep(static_cast<unsigned>(s));
        return (cpuMs(d.pid) - c0) / s;
    };
    double alone = idleFor(seconds);
    auto c = d.client();
    cectl::HttpReply r;
    std::string error;
    if (!c->get("/api/ticks", r, error) || r.status != 200) return;
    double kept = idleFor(seconds);
    row("idle device CPU, page's connection open", kept, "ms", "the same with no connection (per s)", alone);
}

void benchStorage(int files) {
    std::string root = tempDir("store");
    std::string payload(1000, 'x');
    for (int i = 0; i < files; ++i) {
        std::string dir = root + "/d" + std::to_string(i / 100);
        if (i % 100 == 0) fs::create_directories(dir);
        std::ofstream(dir + "/f" + std::to_string(i)) << payload;
    }
    dev::StorageMeter meter;
    meter.open(root);
    meter.usedBytes();
    std::vector<double> asked, walked, changed;
    for (int i = 0; i < 200; ++i) {
        double t0 = nowMs();
        meter.usedBytes();
        asked.push_back(nowMs() - t0);
    }
    for (int i = 0; i < 5; ++i) {
        double t0 = nowMs();
        dev::folderBytes(root, nullptr);
        walked.push_back(nowMs() - t0);
        std::ofstream(root + "/d0/new" + std::to_string(i)) << payload;
        t0 = nowMs();
        meter.usedBytes();
        changed.push_back(nowMs() - t0);
    }
    char what[96];
    std::snprintf(what, sizeof what, "storage figure, %d files, unchanged", files);
    row(what, median(asked), "ms", "one walk of the tree", median(walked));
    std::snprintf(what, sizeof what, "storage figure, %d files, after a change", files);
    row(what, median(changed), "ms", "one walk of the tree", median(walked));
    fs::remove_all(root);
}

}  // namespace

// Many clients at once: 200 with the token, each making 500 kept-alive
// requests (errors counted, the time per request beside one client's alone);
// then the page's load and socket while 200 clients without the token hold
// connections open a byte at a time.
int rawConnect(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

double pageLoad(Device& d, int runs) {
    std::vector<double> t;
    cectl::HttpReply r;
    std::string error;
    for (int i = 0; i < runs; ++i) {
        double t0 = nowMs();
        bool ok = cectl::httpRequest(d.port, "GET", "/?token=" + d.token, {}, "", 30, r, error);
        t.push_back(nowMs() - t0);
        if (!ok || r.status != 200) return -1;
    }
    return median(t);
}

void benchLoad(Device& d) {
    constexpr int kClients = 200, kRequests = 500;
    std::atomic<int> errors{0};
    std::vector<std::thread> clients;
    double t0 = nowMs();
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&] {
            auto c = d.client();
            cectl::HttpReply r;
            std::string error;
            for (int n = 0; n < kRequests; ++n)
                if (!c->get("/api/ticks", r, error) || r.status != 200) ++errors;
        });
    }
    for (auto& c : clients) c.join();
    double perRequest = (nowMs() - t0) / (kClients * kRequests);
    std::printf("200 clients x 500 requests with the token: %d errors of %d\n", errors.load(), kClients * kRequests);
    row("the same, wall time per request", perRequest, "ms", "no-op request, one client alone", keptAliveNoop(d, 400));

    double alone = pageLoad(d, 20);
    std::vector<int> slow;
    for (int i = 0; i < 200; ++i) {
        int fd = rawConnect(d.port);
        if (fd >= 0 && ::send(fd, "G", 1, MSG_NOSIGNAL) == 1)
            slow.push_back(fd);
        else if (fd >= 0)
            ::close(fd);
    }
    double held = pageLoad(d, 20);
    for (int fd : slow) ::close(fd);
    row("page load, 200 slow clients without the token", held, "ms", "the same with none", alone);
}

// One client holding every place it can: 600 polls of the screen held and
// the 32 spies the device keeps, on windows that have ended, never read.
// Then the page's load, a spy's start (as the page starts one) and one
// cectl ps call, each beside the same on the device with none of it.
struct Asks {
    double page = -1, spy = -1, ps = -1;
};

Asks asks(Device& d, uint32_t hwnd, int runs) {
    std::vector<double> spy, ps;
    cectl::HttpReply r;
    std::string error;
    cectl::HttpHeaders json_ = {{"X-CE-Token", d.token}, {"Content-Type", "application/json"}};
    for (int i = 0; i < runs; ++i) {
        double t0 = nowMs();
        bool ok = cectl::httpRequest(d.port, "POST", "/api/spy", json_,
                                     json({{"hwnd", hwnd}, {"children", false}}).dump(), 30, r, error);
        spy.push_back(nowMs() - t0);
        json started = json::parse(r.body, nullptr, false);
        if (!ok || r.status != 200 || !started.contains("id")) return {};
        cectl::httpRequest(d.port, "POST", "/api/spy-stop", json_, json({{"id", started["id"]}}).dump(), 30, r, error);
        t0 = nowMs();
        int st = waitFor(spawnQuiet({Build + "/bin/cectl", "--state", d.state, "ps"}));
        ps.push_back(nowMs() - t0);
        if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) return {};
    }
    return {pageLoad(d, runs), median(spy), median(ps)};
}

// A window of the program, once it shows one (0 if none within 10 s).
uint32_t windowOf(Device& d, uint32_t pid) {
    auto c = d.client();
    cectl::HttpReply r;
    std::string error;
    for (double end = nowMs() + 10000; nowMs() < end;) {
        if (!c->get("/api/screen", r, error)) return 0;
        json s = json::parse(r.body, nullptr, false);
        for (auto& w : s.value("windows", json::array()))
            if (w.value("pid", 0u) == pid) return w["hwnd"].get<uint32_t>();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

void benchCrowd(Device& d) {
    constexpr int kPolls = 600, kSpies = 32, kRuns = 10;
    auto c = d.client();
    cectl::HttpReply r;
    std::string error;
    auto launch = [&](const char* path) {
        c->post("/api/launch", json({{"path", path}}).dump(), r, error);
        return windowOf(d, json::parse(r.body, nullptr, false).value("pid", 0u));
    };
    uint32_t target = launch("\\Windows\\notes.exe");
    if (!target) return (void)std::printf("crowd: no window to spy on\n");
    Asks alone = asks(d, target, kRuns);

    // The spies, on windows that then end with their program.
    int spies = 0;
    for (int i = 0; i < kSpies; ++i) {
        uint32_t w = launch("\\Windows\\hello.exe");
        c->post("/api/spy", json({{"hwnd", w}, {"lease", 600000}}).dump(), r, error);
        spies += json::parse(r.body, nullptr, false).contains("id");
        c->post("/api/post", json({{"hwnd", w}, {"msg", 0x0010}}).dump(), r, error);  // WM_CLOSE
    }
    // Every hello.exe gone, so that the screen holds still for the polls.
    for (double end = nowMs() + 10000; nowMs() < end;) {
        c->get("/api/ps", r, error);
        bool running = false;
        for (auto& p : json::parse(r.body, nullptr, false).value("processes", json::array()))
            running |= p.value("name", "") == "hello.exe" && p.value("running", false);
        if (!running) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    c->get("/api/screen", r, error);
    std::string since = std::to_string(json::parse(r.body, nullptr, false).value("version", uint64_t(0)));
    std::vector<int> polls;
    for (int i = 0; i < kPolls; ++i) {
        int fd = rawConnect(d.port);
        std::string req = "GET /api/screen?since=" + since + "&wait=25000 HTTP/1.1\r\nHost: 127.0.0.1:" +
                          std::to_string(d.port) + "\r\nX-CE-Token: " + d.token + "\r\n\r\n";
        if (fd >= 0 && ::send(fd, req.data(), req.size(), MSG_NOSIGNAL) == ssize_t(req.size()))
            polls.push_back(fd);
        else if (fd >= 0)
            ::close(fd);
    }
    Asks crowded = asks(d, target, kRuns);
    // The polls still open: held, or kept alive after their answer.
    size_t open = 0;
    for (int fd : polls) {
        char byte;
        open += ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK) < 0 && errno == EAGAIN;
        ::close(fd);
    }
    std::printf("crowd: %d spies started on windows that ended; %zu of %zu polls still held\n", spies, open,
                polls.size());
    if (crowded.page < 0 || crowded.spy < 0 || crowded.ps < 0 || alone.page < 0)
        return (void)std::printf("crowd: a request of the page or cectl failed\n");
    row("page load, 600 polls held + 32 ended spies", crowded.page, "ms", "the same with none", alone.page);
    row("spy start, 600 polls held + 32 ended spies", crowded.spy, "ms", "the same with none", alone.spy);
    row("cectl ps, 600 polls held + 32 ended spies", crowded.ps, "ms", "the same with none", alone.ps);
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_device BUILD_DIR [boot|crowd]\n");
        return 2;
    }
    Build = argv[1];
    ::signal(SIGPIPE, SIG_IGN);
    // The crowd's polls are descriptors here and in the device, which inherits this limit.
    rlimit fds{};
    if (::getrlimit(RLIMIT_NOFILE, &fds) == 0 && fds.rlim_cur < 4096) {
        fds.rlim_cur = std::min<rlim_t>(fds.rlim_max, 4096);
        ::setrlimit(RLIMIT_NOFILE, &fds);
    }
    std::printf("%-46s %13s | %-43s %13s | %s\n", "figure (median)", "", "same-run baseline", "", "");
    // "boot" measures the boot alone (for a profiler or perf stat around it),
    // "crowd" the crowd's rows alone.
    bool only = argc > 2 && std::strcmp(argv[2], "crowd") == 0;
    if (!only) benchBoot(7);
    if (argc > 2 && std::strcmp(argv[2], "boot") == 0) return 0;
    std::string state = tempDir("dev");
    Device d;
    if (!d.start(state) || !waitKorvoIcon(d)) {
        std::printf("the device did not boot\n");
        d.stop();
        return 1;
    }
    if (!only) {
        benchHttp(d, 200);
        benchCectl(d, 20);
        benchScreen(d);
        benchIdle(d, 5);
        benchLoad(d);
    }
    benchCrowd(d);
    d.stop();
    fs::remove_all(state);
    if (!only) benchStorage(20000);
    return 0;
}
