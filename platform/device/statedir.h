// statedir.h: the state folder that is a device: its lock (one device runs in
// a folder at a time), its profile (fixed when the folder is first used and
// kept in config.json), its root file system with the build's programs as
// ROM files in \Windows, its registry's file, its socket, the log its
// programs write and the access token. The same folder boots the same device
// again, with what was written kept; a damaged folder is refused before
// anything in it is written, never booted as another device.
#pragma once
#include <sys/types.h>
#include <optional>
#include <set>
#include <string>
#include "device/options.h"
#include "device/profile.h"
#include "device/registry.h"

namespace dev {

// Writes `text` to `path` whole or not at all: a temporary file beside it,
// renamed over `path` (when `durable`, on the disk first, and the rename
// too). False with why.
bool writeFileAtomically(const std::string& path, const std::string& text, mode_t mode, std::string& error,
                         bool durable = true);

// What config.json holds: the profile, and the screen and system version
// when the command line gave them.
struct DeviceConfig {
    std::string profile;
    std::optional<int> width, height, osMajor, osMinor;
    bool operator==(const DeviceConfig&) const = default;
};
// Reads config.json's text: a JSON object with a known "profile" and
// whole numbers in range for the others, no other field. False with what
// is wrong, naming the field.
bool parseDeviceConfig(const std::string& text, DeviceConfig& config, std::string& wrong);
std::string deviceConfigText(const DeviceConfig& config);

class StateFolder {
public:
    StateFolder() = default;
    ~StateFolder();
    StateFolder(const StateFolder&) = delete;
    StateFolder& operator=(const StateFolder&) = delete;

    // Opens the folder (made when missing) for a device booting with `o`,
    // and its registry into `registry`. The whole folder is checked before
    // anything in it is written (the lock file is taken first): false with
    // a message naming the file, what is wrong and what to do.
    bool open(const Options& o, Registry& registry, std::string& error);
    // Makes the registry of an existing device whole again: copies what can
    // still be read of a damaged hive into a new one, keeping the damaged
    // file beside it under a dated name; a missing or empty hive becomes the
    // profile's first values. `report` says what was saved and lost.
    bool repairRegistry(const Options& o, std::string& report, std::string& error);

    // Takes away what a start that failed made of a folder that held no
    // device before it (the folder itself, when the start made it), so that
    // no half-made device is left; nothing of a device that was there.
    void removeIfNew();

    const std::string& path() const { return path_; }  // absolute, once open
    const std::string& root() const { return root_; }  // the device's file system
    std::string socketPath() const { return path_ + "/device.sock"; }
    std::string logPath() const { return path_ + "/device.log"; }
    const Profile& profile() const { return profile_; }
    const std::string& token() const { return token_; }
    // The build's programs and libraries in \Windows, which storage does not count.
    bool isRomFile(const std::string& hostPath) const { return romFiles_.count(hostPath) > 0; }

private:
    // The checks, which write nothing.
    bool lock(const std::string& dir, std::string& error);
    bool readConfig(const Options& o, std::string& error);
    bool checkKinds(const std::string& imageDir, std::string& error);
    void readToken();
    bool openRegistry(Registry& registry, std::string& error);
    bool checkNewHive(Registry& registry, std::string& error);
    // The writes, once every check has passed.
    bool makeRoot(std::string& error);
    void installImage(const std::string& imageDir);
    bool writeToken(std::string& error);

    std::string path_, root_, token_;
    Profile profile_;
    DeviceConfig config_;        // as it is to be kept
    bool configChanged_ = false;  // config.json is to be written
    bool fresh_ = false;          // the folder is being made a device
    bool tokenReplaced_ = false;  // the token file is to be written
    std::string tokenWrong_;      // why the token is replaced, if it is
    int lockFd_ = -1;
    bool madeFolder_ = false;  // the folder did not exist before this start
    std::set<std::string> hadPaths_;  // the folder's own paths (kStatePaths, lock) that were there before it
    std::set<std::string> romFiles_;
};

}  // namespace dev
