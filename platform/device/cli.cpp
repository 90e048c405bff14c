// cli.cpp: cedevice's command line: the options, the boot, the web server,
// device.json for the tools, and the run until the device ends.
//   cedevice [--profile ppc|pspc|hpc] [--state DIR] [--port N] [--no-startup]
//            [--screen WxH] [--os-version MAJOR.MINOR] [--process-slots N]
//   cedevice [--state DIR] --repair
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <nlohmann/json.hpp>
#include "common/version.h"
#include "device/cli.h"
#include "device/device.h"
#include "device/statedir.h"
#include "device/webserver/web.h"

namespace dev {

using nlohmann::json;

namespace {

std::string defaultState() {
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.cedevice";
}

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// cedevice --repair: the registry made whole again, and what was saved and lost.
int repair(const Options& o) {
    StateFolder folder;
    std::string report, error;
    if (!folder.repairRegistry(o, report, error)) {
        std::fprintf(stderr, "cedevice: %s\n", error.c_str());
        return 1;
    }
    std::fputs(report.c_str(), stdout);
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: cedevice [--profile ppc|pspc|hpc] [--state DIR] [--port N] [--no-startup]\n"
                 "                [--screen WIDTHxHEIGHT] [--os-version MAJOR.MINOR] [--process-slots N]\n"
                 "       cedevice [--state DIR] --repair\n");
    return 2;
}

}  // namespace

int runCedevice(int argc, char** argv) {
    Options o;
    o.stateDir = defaultState();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "cedevice: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--profile")
            o.profile = value("--profile");
        else if (a == "--state")
            o.stateDir = value("--state");
        else if (a == "--port")
            o.port = std::atoi(value("--port"));
        else if (a == "--no-startup")
            o.startup = false;
        else if (a == "--image")
            o.imageDir = value("--image");
        else if (a == "--repair")
            o.repair = true;
        else if (a == "--screen") {
            if (std::sscanf(value("--screen"), "%dx%d", &o.screenWidth, &o.screenHeight) != 2 ||
                !inRange(o.screenWidth, kMinScreenSide, kMaxScreenSide) ||
                !inRange(o.screenHeight, kMinScreenSide, kMaxScreenSide)) {
                std::fprintf(stderr, "cedevice: --screen takes WIDTHxHEIGHT, each from %d to %d\n", kMinScreenSide,
                             kMaxScreenSide);
                return usage();
            }
        } else if (a == "--os-version") {
            if (std::sscanf(value("--os-version"), "%d.%d", &o.osMajor, &o.osMinor) != 2 ||
                !inRange(o.osMajor, 0, kMaxOsVersionNumber) || !inRange(o.osMinor, 0, kMaxOsVersionNumber)) {
                std::fprintf(stderr, "cedevice: --os-version takes MAJOR.MINOR, each from 0 to %d\n",
                             kMaxOsVersionNumber);
                return usage();
            }
        } else if (a == "--process-slots") {
            o.processSlots = std::atoi(value("--process-slots"));
            if (o.processSlots < 1 || o.processSlots > 256) return usage();
        } else if (a == "--version") {
            std::printf("cedevice %s (program protocol %u)\n", CE_VERSION, proto::kVersion);
            return 0;
        } else if (a == "-h" || a == "--help") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "cedevice: unknown argument %s\n", a.c_str());
            return usage();
        }
    }
    if (o.port < 0 || o.port > 65535) return usage();
    if (o.repair) return repair(o);
    Device device(o);
    std::string error;
    if (!device.boot(error)) {
        device.abandonStart();
        std::fprintf(stderr, "cedevice: %s\n", error.c_str());
        return 1;
    }
    WebServer web(device);
    if (!web.start(o.port, error)) {
        device.abandonStart();
        std::fprintf(stderr, "cedevice: %s\n", error.c_str());
        return 1;
    }
    std::string state = device.stateDir();
    json info = {{"port", web.port()},
                 {"token", device.token()},
                 {"pid", getpid()},
                 {"profile", device.profileName()},
                 {"version", CE_VERSION}};
    if (!writeFileAtomically(state + "/device.json", info.dump() + "\n", 0600, error, false)) {
        // The tools find the device by this file: without it, it serves no one.
        std::fprintf(stderr, "cedevice: %s\n", error.c_str());
        web.stop();
        return 1;
    }
    std::printf("Device: %s (%s)\nScreen: http://127.0.0.1:%d/?token=%s\n", state.c_str(), device.profileName().c_str(),
                web.port(), device.token().c_str());
    std::fflush(stdout);
    int rc = device.run();
    web.stop();
    ::unlink((state + "/device.json").c_str());
    return rc;
}

}  // namespace dev
