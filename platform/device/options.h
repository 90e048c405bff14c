// options.h: what the command line asks of a device.
#pragma once
#include <string>

namespace dev {

struct Options {
    std::string stateDir;
    std::string profile;  // empty: as the state folder was created, else ppc
    int port = 8470;
    bool startup = true;
    int screenWidth = 0, screenHeight = 0;  // 0: the profile's
    int osMajor = -1, osMinor = -1;         // -1: the profile's
    int processSlots = 32;                  // programs that may run at once
    std::string imageDir;                   // empty: this build's image
    bool repair = false;                    // repair the registry and exit
};

}  // namespace dev
