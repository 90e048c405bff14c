// profile.cpp: the profiles, one row each.
#include "device/profile.h"

namespace dev {

// Turns a profile name into a filled Profile by scanning a small fixed table. The match is exact
// and case-sensitive, and an unknown or empty name gives nullopt, so choosing a default is left to
// the caller. profileNames repeats the names as text and must be kept in step with the rows.
std::optional<Profile> profileByName(const std::string& name) {
    // name, platform name, screen, OS version, taskbar at the top, shell library, memory (MB)
    struct Row {
        const char* name;
        const char16_t* platformName;
        int width, height;
        uint32_t osMajor, osMinor, osBuild;
        bool taskbarTop, aygshell;
        uint64_t megabytes;
    };
    static const Row kProfiles[] = {
        {"ppc", u"Pocket PC", 240, 320, 3, 0, 126, true, true, 32},
        {"pspc", u"Palm-size PC", 240, 320, 2, 11, 0, false, false, 16},
        {"hpc", u"Handheld PC", 640, 240, 3, 0, 126, false, false, 16},
    };
    for (const Row& r : kProfiles) {
        if (name != r.name) continue;
        Profile p;
        p.name = r.name;
        p.platformName = r.platformName;
        p.width = r.width;
        p.height = r.height;
        p.osMajor = r.osMajor;
        p.osMinor = r.osMinor;
        p.osBuild = r.osBuild;
        p.taskbarTop = r.taskbarTop;
        p.aygshell = r.aygshell;
        // Shifting by 20 turns megabytes into bytes: 32 becomes 33554432. Program and storage
        // memory each get the whole figure.
        p.programMemory = p.storageMemory = r.megabytes << 20;
        return p;
    }
    return std::nullopt;
}

const char* profileNames() { return "ppc, pspc or hpc"; }

}  // namespace dev
