// statefiles.h: what a state folder holds, and the checks of it that the
// boot and the registry's repair share: the kind of each path, small files
// read whole, and the registry's seed (the first values of a new device).
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "device/profile.h"
#include "device/registry.h"

namespace dev {

enum class PathKind { Missing, File, Folder, Other };

// What is at `path` (following links); its size for a file.
PathKind kindOf(const std::string& path, uint64_t* size = nullptr);
// "a file", "a folder", "something other than a file or folder"...
const char* kindName(PathKind kind);

// Every path the device keeps in its state folder, and its kind.
struct StatePath {
    const char* path;
    PathKind kind;
};
inline constexpr StatePath kStatePaths[] = {
    {"config.json", PathKind::File},
    {"token", PathKind::File},
    {"registry.db", PathKind::File},
    {"registry.db-wal", PathKind::File},
    {"registry.db-shm", PathKind::File},
    {"device.json", PathKind::File},
    {"device.log", PathKind::File},
    {"device.sock", PathKind::File},  // a socket, left by the last run
    {"root", PathKind::Folder},
    {"root/Windows", PathKind::Folder},
    {"root/My Documents", PathKind::Folder},
    {"root/My Documents/Templates", PathKind::Folder},
    {"root/Program Files", PathKind::Folder},
    {"root/Temp", PathKind::Folder},
};

constexpr size_t kMaxConfigBytes = 64 * 1024;

// The file's bytes when it is a file of at most `limit` bytes.
bool readWholeFile(const std::string& path, size_t limit, std::string& text);
// Its first `limit` bytes, or nothing.
std::string readSmallFile(const std::string& path, size_t limit);
// Makes a rename or new file in the folder of `path` durable.
void syncFolderOf(const std::string& path);

// A new device's first values: its name, and the programs its shell starts.
struct SeedValue {
    std::u16string key, name, value;
};
std::vector<SeedValue> seedValues(const Profile& profile);
// Whether HKEY_LOCAL_MACHINE\Platform holds its Name (a string).
bool hiveHoldsSeed(Registry& registry);
// Whether the hive holds nothing but (all or none of) the profile's seed, as
// a new device's does; else `other` says whose name it holds, when it can.
bool hiveHoldsOnlySeed(Registry& registry, const Profile& profile, std::string& other);

}  // namespace dev
