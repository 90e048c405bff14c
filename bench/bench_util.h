// What the device benchmarks share: timing, medians, a host command timed
// as a user runs it, and a device with Korvo up.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>
#include "harness.h"
#include "rows.h"

namespace bench {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0);
double median(std::vector<double> v);

// Runs argv[0] with those arguments, reads its output to the end and waits
// for it: the wall time in milliseconds (-1 when it cannot be started).
double timeCommand(const std::vector<std::string>& argv);

// A device of a profile with Korvo started and its tray icon up. The
// constructor throws when the icon or the main window does not come.
struct KorvoDevice {
    devtest::TestDevice device;
    uint32_t pid = 0;   // Korvo's process
    uint32_t hwnd = 0;  // its main window
    explicit KorvoDevice(const std::string& profile, std::vector<std::string> extra = {});
};

}  // namespace bench
