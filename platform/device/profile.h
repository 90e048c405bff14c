// profile.h: what kind of handheld a device is: its screen, system version,
// taskbar, shell library and memory.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace dev {

struct Profile {
    std::string name;  // ppc, pspc, hpc
    std::u16string platformName;
    int width = 240, height = 320;
    uint32_t osMajor = 3, osMinor = 0, osBuild = 126;
    bool taskbarTop = true;
    int taskbarHeight = 26;
    bool aygshell = true;
    uint64_t programMemory = 32ull << 20;
    uint64_t storageMemory = 32ull << 20;
};
std::optional<Profile> profileByName(const std::string& name);
// The profiles' names, in the order the help gives them: "ppc, pspc or hpc".
const char* profileNames();

// The screen sides and system version numbers a device may be given.
constexpr int kMinScreenSide = 120, kMaxScreenSide = 2048;
constexpr int kMaxOsVersionNumber = 99;

}  // namespace dev
