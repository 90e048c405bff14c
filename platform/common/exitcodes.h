// exitcodes.h: how a program's end is told: the Windows CE exception code a
// fatal host signal stands for, the reason given with it, and exit codes in
// hex as Windows shows them.
#pragma once
#include <array>
#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>

namespace ce {

struct EndOfSignal {
    uint32_t code;       // the program's exit code
    const char* reason;  // as the process list and the journal give it
};

// A program ended by this host signal: the exception code Windows CE gives
// for that fault (a fault the host signals alike, as SIGSEGV and SIGBUS both
// for a bad access, has the one code).
inline EndOfSignal endOfSignal(int sig) {
    switch (sig) {
    case SIGSEGV:
    case SIGBUS:
        return {0xC0000005u, "access violation"};
    case SIGILL:
        return {0xC000001Du, "illegal instruction"};
    case SIGFPE:  // the host does not tell which arithmetic fault in the status
        return {0xC0000094u, "integer divide by zero"};
    case SIGTRAP:
        return {0x80000003u, "breakpoint"};
    case SIGABRT:  // the C library's abort() ends a program with 3
        return {3u, "abort"};
    case SIGKILL:  // from outside the device
        return {1u, "killed"};
    default:  // SIGTERM, SIGINT and the rest: ended from outside, as Ctrl+C ends a program
        return {0xC000013Au, "ended by signal"};
    }
}

// Whether a program that ended for this reason faulted: it did not end
// itself, was not ended by TerminateProcess or dropped by the device for
// nonsense, and did not fail to start.
inline bool endedByFault(std::string_view reason) {
    return reason != "exited" && reason != "terminated" && reason != "dropped" && reason != "start failed";
}

// 0xC0000005: eight hex digits, upper case, and a terminating zero. Made
// without the heap or stdio, so that a signal handler may use it.
inline std::array<char, 11> exitHexChars(uint32_t code) {
    std::array<char, 11> s{'0', 'x'};
    for (int i = 0; i < 8; ++i) s[2 + i] = "0123456789ABCDEF"[(code >> (28 - 4 * i)) & 15];
    s[10] = 0;
    return s;
}

inline std::string exitHex(uint32_t code) { return exitHexChars(code).data(); }

}  // namespace ce
