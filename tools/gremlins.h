// gremlins.h: `cectl gremlins`: a reproducible stream of random taps, tray
// taps and keys, watching for programs that crash or stop answering.
#pragma once
#include <cstdint>
#include <string>

namespace cectl {

struct GremlinsOptions {
    int port = 0;
    std::string token;
    uint64_t seed = 0;
    uint64_t events = 1000;
};

// Runs the stream and prints a summary; 0 when every program held, 1 when
// one crashed (ended by a host signal) or stopped answering, 2 when the
// device itself stopped answering.
int runGremlins(const GremlinsOptions& o);

}  // namespace cectl
