#include "bench_util.h"
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace bench {

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

long statusKb(int pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double timeCommand(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int fds[2];
    if (argv.empty() || pipe(fds) != 0) return -1;
    auto t0 = Clock::now();
    pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    char buf[4096];
    while (read(fds[0], buf, sizeof buf) > 0) {
    }
    close(fds[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    return child > 0 ? msSince(t0) : -1;
}

static devtest::Options withProfile(const std::string& profile, std::vector<std::string> extra) {
    devtest::Options o;
    o.profile = profile;
    o.extra = std::move(extra);
    return o;
}

KorvoDevice::KorvoDevice(const std::string& profile, std::vector<std::string> extra)
    : device(withProfile(profile, std::move(extra))) {
    pid = device.launch("\\Windows\\Korvo.exe");
    if (!device.waitScreen([](const devtest::json& s) { return s["tray"].size() == 1; }, 30))
        throw std::runtime_error("Korvo's icon did not show");
    devtest::json main =
        devtest::findWindow(device.screen(), [](const devtest::json& w) { return w["class"] == "KorvoWClass"; });
    if (main.is_null()) throw std::runtime_error("Korvo has no main window");
    hwnd = main["hwnd"].get<uint32_t>();
}

}  // namespace bench
