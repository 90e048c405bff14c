/*
 * Times work in milliseconds on a steady clock and brings up a device with Korvo for the
 * benchmarks. Callers collect samples with msSince or timeCommand and reduce them with median.
 * KorvoDevice builds its device from the options first, then launches Korvo on it.
 */
#include "bench_util.h"
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <stdexcept>
#include "korvo.h"

namespace bench {

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    // Needs at least one value; 1, 2, 4, 10 gives (2 + 4) / 2 = 3.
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
    // The read loop sees end of file only once all write ends are closed, including this one.
    close(fds[1]);
    char buf[4096];
    // Draining keeps the child from blocking on a full pipe before waitpid.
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
    devtest::KorvoUp up = devtest::launchKorvo(device, 30);
    // The device member is already built, so throwing here destroys it.
    if (!up.failure.empty()) throw std::runtime_error(up.failure);
    pid = up.pid;
    hwnd = up.main;
}

}  // namespace bench
