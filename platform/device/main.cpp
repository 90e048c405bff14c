// main.cpp: cedevice, the emulated handheld.
#include <cstdio>
#include <exception>
#include "device/cli.h"

int main(int argc, char** argv) {
    // A last guard: the boot reports its own errors, so nothing should reach here.
    try {
        return dev::runCedevice(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cedevice: internal error: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "cedevice: internal error\n");
    }
    return 70;
}
