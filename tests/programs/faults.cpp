// faults.cpp: the probe's commands that misbehave: nonsense written into its
// connection, a hung queue, memory and threads held.
#include <windows.h>
#include <pthread.h>
#include <unistd.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <cstdlib>
#include "probe.h"

namespace probe {
namespace {

void cmdGarbage(Line& l) {
    // Writes nonsense into this program's own connection to the device.
    for (int fd = 3; fd < 256; ++fd) {
        char link[64], target[64] = {};
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        ssize_t n = readlink(link, target, sizeof target - 1);
        if (n > 0 && std::strncmp(target, "socket:", 7) == 0) {
            unsigned char junk[64];
            std::memset(junk, 0xFF, sizeof junk);
            l.r += " " + std::to_string(write(fd, junk, sizeof junk));
        }
    }
}

void cmdSleep(Line& l) { usleep(static_cast<useconds_t>(num(l.arg(1)) * 1000)); }

void cmdHold(Line& l) {
    // Busy elsewhere (its queue unread) until the test makes the file, at most a minute.
    std::string path = deviceRoot() + "/" + l.arg(1);
    logLine("HOLDING");
    bool released = false;
    for (int i = 0; i < 6000 && !released; ++i) {
        released = access(path.c_str(), F_OK) == 0;
        if (!released) usleep(10000);
    }
    l.r += released ? " 1" : " 0";
}

void cmdHog(Line& l) {
    // Holds and touches this many megabytes until the probe ends.
    size_t bytes = static_cast<size_t>(num(l.arg(1))) << 20;
    char* block = static_cast<char*>(std::malloc(bytes));
    if (block) std::memset(block, 1, bytes);
    l.r += " " + std::to_string(block != nullptr);
}

void cmdThreads(Line& l) {
    // Starts this many more threads, which wait until the probe ends.
    int n = static_cast<int>(num(l.arg(1)));
    int started = 0;
    for (int i = 0; i < n; ++i) {
        pthread_t t;
        if (pthread_create(
                &t, nullptr,
                [](void*) -> void* {
                    for (;;) pause();
                },
                nullptr) == 0) {
            pthread_detach(t);
            ++started;
        }
    }
    l.r += " " + std::to_string(started);
}

// The faulting function, by a name the tests look for in the backtrace,
// kept whole and out of line (noipa) so that the fault happens in it, and
// left to fault in a sanitized build too (UBSan would report the division).
extern "C" __attribute__((noipa, no_sanitize("undefined"))) void probeFaultHere(const char* kind) {
    static volatile uintptr_t bad = 16;  // an address no program maps
    static volatile int zero = 0, seven = 7;
    if (std::strcmp(kind, "segv") == 0) *reinterpret_cast<volatile int*>(bad) = 1;
    if (std::strcmp(kind, "fpe") == 0) zero = seven / zero;
    if (std::strcmp(kind, "ill") == 0) __builtin_trap();
    if (std::strcmp(kind, "abort") == 0) std::abort();
}

void cmdCrash(Line& l) {
    // Faults as asked (a bad access, a division by zero, an illegal
    // instruction, abort()); a kind it does not know answers 0.
    probeFaultHere(l.arg(1).c_str());
    l.r += " 0";
}

const Command kCommands[] = {
    {"crash", cmdCrash, "crash|segv|fpe|ill|abort: faults so; the program ends"},
    {"garbage", cmdGarbage, "garbage: nonsense written into the probe's connection to the device"},
    {"sleep", cmdSleep, "sleep|MS: busy elsewhere, answering nothing (a hung program)"},
    {"hold", cmdHold, "hold|FILE: busy elsewhere (logs HOLDING) until FILE exists in the device's root"},
    {"hog", cmdHog, "hog|MB: holds and touches that many megabytes"},
    {"threads", cmdThreads, "threads|N: N more threads that wait"},
};

}  // namespace

std::span<const Command> faultsCommands() { return kCommands; }

}  // namespace probe
