// statedir.h: the state folder that is a device: its lock (one device runs in
// a folder at a time), its profile (fixed when the folder is first used and
// kept in config.json), its root file system with the build's programs as
// ROM files in \Windows, its registry's file, its socket, the log its
// programs write and the access token. The same folder boots the same device
// again, with what was written kept.
#pragma once
#include <set>
#include <string>
#include "device/options.h"
#include "device/profile.h"
#include "device/registry.h"

namespace dev {

class StateFolder {
public:
    StateFolder() = default;
    ~StateFolder();
    StateFolder(const StateFolder&) = delete;
    StateFolder& operator=(const StateFolder&) = delete;

    // Opens the folder (made when missing) for a device booting with `o`;
    // false with a message when it cannot (another device runs there, the
    // profile asked for is not the folder's).
    bool open(const Options& o, std::string& error);
    // Opens the registry's file, and gives a new device its first values.
    bool openRegistry(Registry& registry, std::string& error);

    const std::string& path() const { return path_; }  // absolute, once open
    const std::string& root() const { return root_; }  // the device's file system
    std::string socketPath() const { return path_ + "/device.sock"; }
    std::string logPath() const { return path_ + "/device.log"; }
    const Profile& profile() const { return profile_; }
    const std::string& token() const { return token_; }
    // The build's programs and libraries in \Windows, which storage does not count.
    bool isRomFile(const std::string& hostPath) const { return romFiles_.count(hostPath) > 0; }

private:
    // The steps of open.
    bool lock(const std::string& dir, std::string& error);
    bool readProfile(const Options& o, std::string& error);
    void makeRoot();
    void installImage(const std::string& imageDir);
    void readToken();

    std::string path_, root_, token_;
    Profile profile_;
    bool fresh_ = false;  // the folder has just been made a device
    int lockFd_ = -1;
    std::set<std::string> romFiles_;
};

}  // namespace dev
