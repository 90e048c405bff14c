// paint_bench: a 240 x 320 window painted through the Win32 calls on a
// device: the probe's paintbench command (the whole client area filled,
// 100 LineTo lines, 10 lines of ExtTextOutW) through GetDC / ReleaseDC and
// by WM_PAINT to EndPaint, timed inside the program, beside pixman filling
// the same area in the same program and a one-byte round trip on a
// loopback TCP socket in this process.
// Usage: paint_bench [--runs N] [--paints N]
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include "bench_util.h"

using namespace devtest;
using namespace bench;

namespace {

// Round trips of one byte on a loopback TCP connection to an echoing
// thread, in microseconds; empty when the socket cannot be set up.
std::vector<double> socketRoundTrips(int n) {
    std::vector<double> out;
    int ls = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (ls < 0 || ::bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(ls, 1) != 0 ||
        ::getsockname(ls, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (ls >= 0) ::close(ls);
        return out;
    }
    int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (c < 0 || ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (c >= 0) ::close(c);
        ::close(ls);
        return out;
    }
    int one = 1;
    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::thread echo([ls] {
        int s = ::accept(ls, nullptr, nullptr);
        if (s < 0) return;
        int yes = 1;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        char b;
        while (::read(s, &b, 1) == 1 && ::write(s, &b, 1) == 1) {
        }
        ::close(s);
    });
    char b = 'x';
    for (int i = 0; i < n; ++i) {
        auto t0 = Clock::now();
        if (::write(c, &b, 1) != 1 || ::read(c, &b, 1) != 1) break;
        out.push_back(msSince(t0) * 1000.0);
    }
    ::close(c);  // the echo thread reads its end and returns
    echo.join();
    ::close(ls);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // programs the device starts inherit no pending output
    int runs = 7, paints = 50;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--paints") == 0) paints = std::max(1, std::atoi(argv[i + 1]));
    }
    TestDevice d;
    Probe p = d.launchProbe("painter");
    auto once = [&](int n) {
        // "paintbench N DC_US PAINT_US PIXMAN_US BPP WxH PAINTED"
        return words(d.finishScript(p, d.startScript(p, {"paintbench|" + std::to_string(n)}), 120).at(0));
    };
    once(5);  // warm up: faces, glyphs and the window class
    std::vector<double> byDc, byPaint, byPixman;
    std::string depth, size;
    for (int r = 0; r < runs; ++r) {
        std::vector<std::string> f = once(paints);
        if (f.size() < 8) {
            std::fprintf(stderr, "paint_bench: the probe's paintbench failed: %s\n", f.empty() ? "" : f.back().c_str());
            return 1;
        }
        // Each UpdateWindow must have painted, or its figure is of nothing.
        if (std::stoi(f.at(7)) != paints) {
            std::fprintf(stderr, "paint_bench: %s of %d UpdateWindow calls painted\n", f.at(7).c_str(), paints);
            return 1;
        }
        byDc.push_back(std::stod(f.at(2)));
        byPaint.push_back(std::stod(f.at(3)));
        byPixman.push_back(std::stod(f.at(4)));
        depth = f.at(5);
        size = f.at(6);
    }
    std::vector<double> trips = socketRoundTrips(200);
    if (trips.empty()) {
        std::fprintf(stderr, "paint_bench: no loopback socket\n");
        return 1;
    }
    double dc = median(byDc), paint = median(byPaint), fill = median(byPixman), trip = median(trips);
    std::printf("a %s window at %s bits per pixel; medians of %d runs of %d paints each\n", size.c_str(),
                depth.c_str(), runs, paints);
    row("paint by GetDC to ReleaseDC", dc, "us", "pixman fills the same area", fill);
    row("paint by GetDC to ReleaseDC", dc, "us", "loopback socket round trip", trip);
    row("paint by WM_PAINT (UpdateWindow to EndPaint)", paint, "us", "pixman fills the same area", fill);
    row("paint by WM_PAINT (UpdateWindow to EndPaint)", paint, "us", "loopback socket round trip", trip);
    return 0;
}
