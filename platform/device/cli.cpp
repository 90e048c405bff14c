// cli.cpp: cedevice's command line: the options, the boot, the web server,
// device.json for the tools, and the run until the device ends.
//   cedevice [--profile ppc|pspc|hpc] [--state DIR] [--port N] [--no-startup]
//            [--screen WxH] [--os-version MAJOR.MINOR] [--process-slots N]
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "device/cli.h"
#include "device/device.h"
#include "device/web.h"

namespace dev {

namespace {

std::string defaultState() {
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.cedevice";
}

int usage() {
    std::fprintf(stderr,
                 "usage: cedevice [--profile ppc|pspc|hpc] [--state DIR] [--port N] [--no-startup]\n"
                 "                [--screen WIDTHxHEIGHT] [--os-version MAJOR.MINOR] [--process-slots N]\n");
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
        else if (a == "--screen") {
            if (std::sscanf(value("--screen"), "%dx%d", &o.screenWidth, &o.screenHeight) != 2) return usage();
        } else if (a == "--os-version") {
            if (std::sscanf(value("--os-version"), "%d.%d", &o.osMajor, &o.osMinor) != 2) return usage();
        } else if (a == "--process-slots") {
            o.processSlots = std::atoi(value("--process-slots"));
            if (o.processSlots < 1 || o.processSlots > 256) return usage();
        } else if (a == "-h" || a == "--help") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "cedevice: unknown argument %s\n", a.c_str());
            return usage();
        }
    }
    if (o.port < 0 || o.port > 65535) return usage();
    Device device(o);
    std::string error;
    if (!device.boot(error)) {
        std::fprintf(stderr, "cedevice: %s\n", error.c_str());
        return 1;
    }
    WebServer web(device);
    if (!web.start(o.port, error)) {
        std::fprintf(stderr, "cedevice: %s\n", error.c_str());
        return 1;
    }
    std::string state = device.stateDir();
    json info = {{"port", web.port()}, {"token", device.token()}, {"pid", getpid()}, {"profile", device.profileName()}};
    std::string tmp = state + "/device.json.tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::string text = info.dump() + "\n";
    if (fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size())) {
        ::close(fd);
        std::rename(tmp.c_str(), (state + "/device.json").c_str());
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
