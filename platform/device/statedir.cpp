// statedir.cpp: the state folder: its lock, the checks of config.json, the
// token, the kind of every path the device needs and the registry hive, and
// then (only once all pass) the root file system and ROM files, a new
// device's registry seed, the token and config.json. A new device is made
// in an order a crash cannot turn into an existing device without its
// seed: the hive's first values reach the disk before config.json, which
// says the device exists, is written.
#include "device/statedir.h"
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include "device/installplace.h"
#include "device/statefiles.h"

namespace fs = std::filesystem;

namespace dev {

namespace {

// Gathers 16 random bytes, which become the 32 hex digits that tokenFileHolds and runningAddress
// both expect; a different length here would make each later start throw the stored token away.
std::string randomToken() {
    unsigned char b[16];
    size_t got = 0;
    // getrandom may hand over fewer bytes than asked for, so each call fills from where the last
    // one stopped; a call that fails adds nothing and is made again.
    while (got < sizeof b) {
        ssize_t n = getrandom(b + got, sizeof b - got, 0);
        if (n > 0) got += size_t(n);
    }
    static const char hex[] = "0123456789abcdef";
    std::string s;
    for (unsigned char c : b) {
        // The high half of the byte comes first: 0x3f gives '3' (0x3f >> 4 is 3), then 'f' (0x3f &
        // 15 is 15).
        s += hex[c >> 4];
        s += hex[c & 15];
    }
    return s;
}

// The form the device writes a token in: 32 lowercase hex digits and a newline.
bool tokenFileHolds(const std::string& text) {
    // The size test comes first, so back() and end() - 1 below are not used on an empty string. A
    // token without its newline is 32 characters long and is refused.
    if (text.size() != 33 || text.back() != '\n') return false;
    return std::all_of(text.begin(), text.end() - 1,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void writeSampleFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// What config.json holds, for the messages that refuse one.
std::string configHelp() {
    return std::string("it holds a JSON object with \"profile\" (") + profileNames() +
           ") and, when the device was made with other ones, \"width\" and \"height\" (" +
           std::to_string(kMinScreenSide) + " to " + std::to_string(kMaxScreenSide) +
           ") and \"os_major\" and \"os_minor\" (0 to " + std::to_string(kMaxOsVersionNumber) + ")";
}

// A name read from the file, quoted and escaped as JSON (it may hold anything).
std::string jsonQuoted(const std::string& name) { return nlohmann::json(name).dump(); }

}  // namespace

bool writeFileAtomically(const std::string& path, const std::string& text, mode_t mode, std::string& error,
                         bool durable) {
    // The temporary file is in the same folder as the target, so the rename stays within one file
    // system and replaces the old file in one step. The name is fixed, so two writers of the same
    // path would share it; in the state folder the lock keeps a second device out.
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    bool ok = fd >= 0;
    size_t done = 0;
    // write may take only part of the text, so `done` moves on by what was taken. An interrupted
    // call is repeated, and one that takes nothing counts as a failure. Empty text skips the loop
    // and gives an empty file.
    while (ok && done < text.size()) {
        ssize_t w = ::write(fd, text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR) continue;
        ok = w > 0;
        if (ok) done += size_t(w);
    }
    // open's mode is cut by the umask and ignored when the temporary file already exists, so
    // fchmod sets the exact one. The fsync has to come before the rename: otherwise a crash could
    // leave the new name on a file whose contents had not reached the disk.
    ok = ok && ::fchmod(fd, mode) == 0 && (!durable || ::fsync(fd) == 0);
    // Kept now because close and unlink below may change errno, and the message should give the
    // cause of the first failure.
    int saved = errno;
    // The descriptor is closed even after a failure, but an error from close counts only when
    // everything before it went well, so it does not hide an earlier cause.
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        error = "cannot write " + path + ": " + std::strerror(saved);
        return false;
    }
    // The rename is a change to the folder, so the folder needs its own sync for the new name to
    // survive a crash.
    if (durable) syncFolderOf(path);
    return true;
}

// `wrong` is the rest of a sentence: readConfig puts the file's path before it. `config` is
// assigned only at the end, so a refused text leaves the caller's value as it was.
bool parseDeviceConfig(const std::string& text, DeviceConfig& config, std::string& wrong) {
    // With the last argument false the parser throws nothing and returns a discarded value for bad
    // text, which the next test looks for.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        wrong = "is not valid JSON";
        return false;
    }
    if (!j.is_object()) {
        wrong = "is not a JSON object";
        return false;
    }
    DeviceConfig c;
    // Each row ties a JSON name to a DeviceConfig member and its limits, so that one check in the
    // loop below serves them all. A new numeric field needs a row here, a line in deviceConfigText
    // and its handling in readConfig.
    struct Number {
        const char* name;
        std::optional<int> DeviceConfig::*field;
        int min, max;
    };
    const Number numbers[] = {{"width", &DeviceConfig::width, kMinScreenSide, kMaxScreenSide},
                              {"height", &DeviceConfig::height, kMinScreenSide, kMaxScreenSide},
                              {"os_major", &DeviceConfig::osMajor, 0, kMaxOsVersionNumber},
                              {"os_minor", &DeviceConfig::osMinor, 0, kMaxOsVersionNumber}};
    for (auto& [name, value] : j.items()) {
        if (name == "profile") {
            if (!value.is_string()) {
                wrong = "has a \"profile\" that is not a string";
                return false;
            }
            c.profile = value.get<std::string>();
            if (!profileByName(c.profile)) {
                wrong = "names an unknown profile " + jsonQuoted(c.profile);
                return false;
            }
            continue;
        }
        const Number* n = nullptr;
        for (const Number& each : numbers)
            if (name == each.name) n = &each;
        // A field that is not in the table is refused, not skipped, so a misspelt "widht" stops
        // the boot instead of quietly leaving the profile's width in use.
        if (!n) {
            wrong = "has a field " + jsonQuoted(name) + " that no device has";
            return false;
        }
        // A number written as 240.0 is a floating-point value to the parser and is refused. The
        // range is checked in 64 bits before the cast to int, so a number such as 4294967296
        // cannot wrap round to 0 and pass.
        if (!value.is_number_integer() || value.get<int64_t>() < n->min || value.get<int64_t>() > n->max) {
            wrong = "has a \"" + name + "\" that is not a whole number from " + std::to_string(n->min) + " to " +
                    std::to_string(n->max);
            return false;
        }
        c.*(n->field) = static_cast<int>(value.get<int64_t>());
    }
    // Still empty when the loop met no "profile" field; an empty object {} ends here.
    if (c.profile.empty()) {
        wrong = "names no \"profile\"";
        return false;
    }
    config = c;
    return true;
}

// Writes only the numbers that are set, so an absent one goes on following the profile. The names
// come out in alphabetical order: profile "ppc" with width 240 gives "profile" and then "width",
// indented by two spaces. Whatever is written here has to be accepted by parseDeviceConfig at the
// next start.
std::string deviceConfigText(const DeviceConfig& c) {
    nlohmann::json j = nlohmann::json::object();
    if (c.width) j["width"] = *c.width;
    if (c.height) j["height"] = *c.height;
    if (c.osMajor) j["os_major"] = *c.osMajor;
    if (c.osMinor) j["os_minor"] = *c.osMinor;
    j["profile"] = c.profile;
    return j.dump(2) + "\n";
}

// Closing the descriptor gives up the flock. The lock file itself stays, and its presence alone
// does not mean that a device is running.
StateFolder::~StateFolder() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool StateFolder::open(const Options& o, Registry& registry, std::string& error) {
    // The order matters: lock sets path_, readConfig needs it and sets fresh_ and profile_, and
    // checkKinds sets root_. The first failure skips the rest.
    if (!lock(o.stateDir, error) || !readConfig(o, error) || !checkKinds(o.imageDir, error)) return false;
    readToken();
    if (!openRegistry(registry, error)) return false;
    // Everything checked: from here on the folder is written. A new
    // device's seed comes first: a folder with a file system or a token but
    // no seeded hive is never one whose making stopped.
    if (fresh_) {
        ::chmod(path_.c_str(), 0700);
        int64_t platform = -1;
        // A start that stopped after the seed was written leaves a hive with this key; the values
        // are then not written a second time.
        if (registry.resolvePath(u"HKLM\\Platform", false, platform) != 0) {
            // The seed is on the disk before config.json says the device exists.
            Registry::Batch batch(registry, true);
            for (const SeedValue& v : seedValues(profile_)) registry.setStringAt(v.key, v.name, v.value);
        }
        // The results of the setStringAt calls are not looked at, so reading the seed back is what
        // tells whether it was written. It runs after the inner block, when the batch has ended.
        if (!hiveHoldsSeed(registry)) {
            error = "cannot write the first values of the registry in " + path_ + "/registry.db: " +
                    registry.lastError();
            return false;
        }
    }
    if (!makeRoot(error)) return false;
    installImage(o.imageDir);
    if (!writeToken(error)) return false;
    // The last step for a new device: if the start stops anywhere before it, the next one finds no
    // config.json, sets fresh_ again and lets checkNewHive judge the hive. An existing device is
    // rewritten only when an option changed its stored values.
    if (configChanged_ && !writeFileAtomically(path_ + "/config.json", deviceConfigText(config_), 0644, error))
        return false;
    return true;
}

namespace {

// The running device's page address, from the device.json it wrote, for
// the message that it is running ("" when that cannot be read).
std::string runningAddress(const std::string& folder) {
    std::string text;
    if (!readWholeFile(folder + "/device.json", 4096, text)) return "";
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    // The presence and type of each field are tested before it is read, since get on a value of
    // the wrong type throws. Text that did not parse is not an object and ends here too.
    if (!j.is_object() || !j.contains("port") || !j["port"].is_number_unsigned() || !j.contains("token") ||
        !j["token"].is_string())
        return "";
    std::string token = j["token"].get<std::string>();
    // Only 32 lowercase hex digits go into the address, so nothing else from the file can reach
    // the message.
    if (token.size() != 32 || token.find_first_not_of("0123456789abcdef") != std::string::npos) return "";
    return "; its page: http://127.0.0.1:" + std::to_string(j["port"].get<uint64_t>()) + "/?token=" + token;
}

}  // namespace

void StateFolder::removeIfNew() {
    // Does nothing unless this start holds the lock, so a start that was turned away cannot delete
    // the running device's files. After the cleanup lockFd_ is -1, which makes a second call, and
    // the destructor, do nothing.
    if (lockFd_ < 0 || !(fresh_ || madeFolder_)) return;
    std::error_code ec;
    if (madeFolder_) {
        // Takes the lock file along with the rest. Parent folders that create_directories made in
        // lock are left.
        fs::remove_all(path_, ec);
    } else {
        // Only what this start made: what was there before is the person's.
        for (const StatePath& p : kStatePaths)
            if (!std::strchr(p.path, '/') && !hadPaths_.count(p.path)) fs::remove_all(path_ + "/" + p.path, ec);
        if (!hadPaths_.count("lock")) fs::remove(path_ + "/lock", ec);
    }
    ::close(lockFd_);
    lockFd_ = -1;
}

bool StateFolder::lock(const std::string& dir, std::string& error) {
    std::error_code ec;
    fs::file_status st = fs::status(dir, ec);
    if (st.type() != fs::file_type::not_found && st.type() != fs::file_type::directory) {
        error = dir + " is not a folder, so it cannot be a state folder: name another with --state, or move it away";
        return false;
    }
    // Has to be noted before create_directories, after which a new folder looks like one that was
    // there.
    madeFolder_ = st.type() == fs::file_type::not_found;
    ec.clear();
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot create the state folder " + dir + ": " + ec.message();
        return false;
    }
    // canonical needs an existing path, so it follows the creation. The result is absolute and
    // free of symbolic links, so later paths do not depend on the working directory.
    path_ = fs::canonical(dir, ec).string();
    if (ec) {
        error = "cannot reach the state folder " + dir + ": " + ec.message();
        return false;
    }
    // Recorded before the lock file is opened, since O_CREAT would make "lock" look as if it had
    // been there. Only names directly in the folder are kept, because removeIfNew deletes at that
    // level, with everything below.
    for (const StatePath& p : kStatePaths)
        if (!std::strchr(p.path, '/') && kindOf(path_ + "/" + p.path) != PathKind::Missing) hadPaths_.insert(p.path);
    if (kindOf(path_ + "/lock") != PathKind::Missing) hadPaths_.insert("lock");
    // The lock file is the one file written before the checks: it must be
    // held while they run.
    std::string lockPath = path_ + "/lock";
    // A flock belongs to the open file, so a program started with an inherited descriptor could
    // keep the folder locked after the device ends; O_CLOEXEC prevents that.
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        error = "cannot open " + lockPath + ": " + std::strerror(errno) +
                "; it must be a file the device can write (move away what is there)";
        return false;
    }
    // LOCK_NB makes a taken lock fail at once instead of waiting for the other device to end.
    if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd_);
        lockFd_ = -1;  // another device's: nothing here is this start's to take away
        madeFolder_ = false;
        std::string pid = readSmallFile(lockPath, 32);
        error = "a device is already running in " + path_ + (pid.empty() ? "" : " (process " + pid + ")") +
                runningAddress(path_);
        return false;
    }
    std::string me = std::to_string(getpid());
    // The old text is cut off first: writing 987 over 12345 would otherwise leave 98745. This
    // happens only with the lock held, so a running device's pid is not overwritten.
    if (ftruncate(lockFd_, 0) == 0 && ::pwrite(lockFd_, me.data(), me.size(), 0) < 0) {
        // The pid is only for the message above.
    }
    return true;
}

bool StateFolder::readConfig(const Options& o, std::string& error) {
    // The profile is fixed when the device is created.
    std::string config = path_ + "/config.json";
    PathKind kind = kindOf(config);
    // A missing config.json is the one thing that marks the folder as new; the later steps choose
    // between making a device and checking one by this flag.
    fresh_ = kind == PathKind::Missing;
    DeviceConfig stored;
    if (!fresh_) {
        std::string text, wrong;
        if (kind != PathKind::File)
            wrong = "is not a file";
        else if (!readWholeFile(config, kMaxConfigBytes, text))
            wrong = "cannot be read, or is larger than " + std::to_string(kMaxConfigBytes) + " bytes";
        if (wrong.empty()) parseDeviceConfig(text, stored, wrong);
        if (!wrong.empty()) {
            error = config + " " + wrong + ". The device does not boot until it is correct: " + configHelp() +
                    ". It has been left as it is.";
            return false;
        }
    }
    // A profile option that repeats the stored one is accepted; only a different one is refused.
    if (!fresh_ && !o.profile.empty() && stored.profile != o.profile) {
        error = "the device in " + path_ + " is a '" + stored.profile + "' device; it cannot boot as '" + o.profile +
                "'";
        return false;
    }
    DeviceConfig want = stored;
    // An existing device keeps its stored profile; a new one takes the option's, or "ppc" when
    // none was given.
    want.profile = !fresh_ ? stored.profile : !o.profile.empty() ? o.profile : "ppc";
    auto prof = profileByName(want.profile);
    if (!prof) {
        error = "unknown profile '" + want.profile + "' (" + profileNames() + ")";
        return false;
    }
    // An option replaces the stored number and is kept for later starts: with 240 stored and 480
    // given, config.json gets 480 and the next start without the option uses 480. The version
    // numbers are tested with >= 0 because 0 is a valid version.
    if (o.screenWidth > 0) want.width = o.screenWidth;
    if (o.screenHeight > 0) want.height = o.screenHeight;
    if (o.osMajor >= 0) want.osMajor = o.osMajor;
    if (o.osMinor >= 0) want.osMinor = o.osMinor;
    profile_ = *prof;
    // The profile's own number is used where neither config.json nor an option gave one.
    profile_.width = want.width.value_or(profile_.width);
    profile_.height = want.height.value_or(profile_.height);
    profile_.osMajor = static_cast<uint32_t>(want.osMajor.value_or(static_cast<int>(profile_.osMajor)));
    profile_.osMinor = static_cast<uint32_t>(want.osMinor.value_or(static_cast<int>(profile_.osMinor)));
    // An unset number differs from a set one even when the set one equals the profile's default,
    // so giving the default explicitly is also written to config.json.
    configChanged_ = fresh_ || want != stored;
    config_ = want;
    return true;
}

bool StateFolder::checkKinds(const std::string& imageDir, std::string& error) {
    root_ = path_ + "/root";
    for (const StatePath& p : kStatePaths) {
        std::string full = path_ + "/" + p.path;
        // A missing path passes, since it can be made later. device.sock is listed as a file, but
        // a socket left by an earlier run has the kind Other, so that one mismatch is let through.
        PathKind kind = kindOf(full);
        if (kind == PathKind::Missing || kind == p.kind || (p.kind == PathKind::File && kind == PathKind::Other &&
                                                            std::strcmp(p.path, "device.sock") == 0))
            continue;
        error = full + " is " + kindName(kind) + " where the device keeps " +
                (p.kind == PathKind::Folder ? "a folder" : "a file") +
                ": move it away (or put back what belongs there) and start the device again";
        return false;
    }
    // The ROM files the image puts in \Windows.
    std::error_code ec;
    fs::path image = imageDir.empty() ? fs::path(defaultImageDir()) : fs::path(imageDir);
    // An image folder that cannot be read sets `ec` and ends the loop, so it does not stop the
    // boot.
    for (auto it = fs::directory_iterator(image / "Windows", ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::string dst = root_ + "/Windows/" + it->path().filename().string();
        // installImage reports no errors, and its rename cannot put a file over a folder, so this
        // case is refused here, where a message can still be given.
        if (kindOf(dst) == PathKind::Folder) {
            error = dst + " is a folder where the device keeps one of its programs: move it away and start the "
                          "device again";
            return false;
        }
    }
    return true;
}

void StateFolder::readToken() {
    std::string path = path_ + "/token", text;
    bool present = kindOf(path) == PathKind::File;
    if (present && readWholeFile(path, 4096, text) && tokenFileHolds(text)) {
        token_ = text.substr(0, 32);
        return;
    }
    // The new token is only in memory so far; writeToken puts it on the disk once the checks have
    // passed.
    token_ = randomToken();
    tokenReplaced_ = true;
    // Set for an existing device only, so writeToken prints no notice for a new one, which had no
    // address to change.
    if (!fresh_)
        tokenWrong_ = present ? "did not hold a token of the device's form (32 lowercase hex digits and a newline)"
                              : "was missing";
}

bool StateFolder::writeToken(std::string& error) {
    if (!tokenReplaced_) return true;
    std::string path = path_ + "/token";
    // The notice comes after the write has succeeded, so it does not announce a token that the
    // file does not hold.
    if (!writeFileAtomically(path, token_ + "\n", 0600, error)) return false;
    if (!tokenWrong_.empty())
        std::fprintf(stderr, "cedevice: %s %s; it holds a new one now, so the page's address has changed\n",
                     path.c_str(), tokenWrong_.c_str());
    return true;
}

bool StateFolder::openRegistry(Registry& registry, std::string& error) {
    std::string db = path_ + "/registry.db";
    std::string repair = "run cedevice --state " + path_ + " --repair";
    if (fresh_) return checkNewHive(registry, error);
    uint64_t size = 0;
    PathKind kind = kindOf(db, &size);
    // An empty file is treated like a missing one: there is nothing in it to repair from, so the
    // message offers the profile's first values instead of a copy.
    if (kind == PathKind::Missing || size == 0) {
        error = db + (kind == PathKind::Missing ? " is missing" : " is empty (0 bytes)") +
                ", but config.json says this is an existing device: its registry is lost, and the device does not "
                "boot as a new one. To make a new registry with the " +
                profile_.name + " profile's first values (nothing of the old one can be saved), " + repair;
        return false;
    }
    std::string wrong;
    if (!registry.open(db, wrong, false)) {
        error = wrong + ". The device does not boot on a damaged registry. To copy every key and value that can "
                        "still be read into a new registry (the damaged file is kept beside it), " +
                repair;
        return false;
    }
    // A hive can open without error and still lack what each device is seeded with, so its content
    // is checked too. It is closed again on refusal, so the caller is not left with an open
    // registry.
    if (!hiveHoldsSeed(registry)) {
        registry.close();
        error = db + " lacks HKEY_LOCAL_MACHINE\\Platform's Name, which every device has: it is not this device's "
                     "whole registry. To copy what it holds into a new registry with the name written again, " +
                repair;
        return false;
    }
    return true;
}

bool StateFolder::checkNewHive(Registry& registry, std::string& error) {
    // No config.json: a new device, or one whose making stopped before
    // config.json was written, whose hive then holds its seed and nothing else.
    std::string db = path_ + "/registry.db";
    uint64_t size = 0;
    PathKind kind = kindOf(db, &size);
    if (kind == PathKind::Missing || size == 0) {
        if (kindOf(db + "-wal") != PathKind::Missing) {
            error = db + "-wal is left from a registry that is gone; it would be read into the new one: move it "
                         "away and start the device again";
            return false;
        }
        // The seed is written before makeRoot and writeToken run, so either of these paths without
        // a hive cannot come from a start that stopped halfway.
        for (const char* left : {"root", "token"})
            if (kindOf(path_ + "/" + left) != PathKind::Missing) {
                error = path_ + "/config.json and registry.db are missing, but " + path_ + "/" + left +
                        " is there: this is what is left of a device, not a new one. Put its config.json and "
                        "registry.db back, or move what is left away to make a new device there";
                return false;
            }
    }
    std::string wrong;
    if (!registry.open(db, wrong, true)) {
        error = wrong + ", and " + path_ +
                "/config.json, which says what device this is, is missing: put config.json back and run cedevice "
                "--repair, or move registry.db away to make a new device";
        return false;
    }
    std::string other;
    // Both a hive that the open above has just made and one seeded by a stopped start come through
    // here. Anything more in it belongs to a device, and `other` adds to the message what was
    // found.
    if (hiveHoldsOnlySeed(registry, profile_, other)) return true;
    registry.close();
    error = path_ + "/config.json is missing, but " + db + " holds the registry of an existing device" + other +
            ": put config.json back (" + configHelp() + ") to boot that device, or move registry.db away to make a new "
            "device";
    return false;
}

bool StateFolder::makeRoot(std::string& error) {
    std::error_code ec;
    // Looked up before the loop, which makes the folder and would hide that it was missing.
    bool hadRoot = kindOf(root_) == PathKind::Folder;
    for (const StatePath& p : kStatePaths) {
        if (p.kind != PathKind::Folder) continue;
        // Folders that exist already are no error, and missing parents are made too, so this works
        // on new and existing devices alike.
        fs::create_directories(path_ + "/" + p.path, ec);
        if (ec) {
            error = "cannot make " + path_ + "/" + p.path + ": " + ec.message();
            return false;
        }
    }
    if (!hadRoot && !fresh_)
        std::fprintf(stderr, "cedevice: %s was missing: the device has a new, empty file system\n", root_.c_str());
    // An existing device gets no sample files, so ones its user changed or deleted do not come
    // back at each boot.
    if (!fresh_) return true;
    writeSampleFile(root_ + "/My Documents/はじめに.txt", "ようこそ。このフォルダに書類を保存します。\n");
    writeSampleFile(root_ + "/My Documents/memo.txt", "Shopping: batteries, stylus\n");
    writeSampleFile(root_ + "/My Documents/Templates/letter.txt", "Dear ...\n");
    return true;
}

void StateFolder::installImage(const std::string& imageDir) {
    // The device's programs and libraries sit in \Windows as ROM files:
    // refreshed from the build's image at every boot, not counted as storage.
    std::error_code ec;
    fs::path image = imageDir.empty() ? fs::path(defaultImageDir()) : fs::path(imageDir);
    fs::path windows = fs::path(root_) / "Windows";
    for (auto it = fs::directory_iterator(image / "Windows", ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const fs::directory_entry& e = *it;
        std::error_code fe;
        if (!e.is_regular_file(fe)) continue;
        std::string name = e.path().filename().string();
        fs::path dst = windows / name;
        bool ayg = strcasecmp(name.c_str(), "AYGSHELL.DLL") == 0;
        // The copy is deleted as well as skipped, so one left in \Windows does not stay for a
        // profile without it. It is not entered in romFiles_ either.
        if (ayg && !profile_.aygshell) {
            fs::remove(dst, fe);
            continue;
        }
        uint64_t size = 0;
        // A copy is replaced when it is not a plain file, has another size or is older than the
        // image's file. One of the same size and a later time is kept, which saves copying each
        // program at every boot.
        bool stale = kindOf(dst.string(), &size) != PathKind::File || size != e.file_size(fe) ||
                     fs::last_write_time(dst, fe) < fs::last_write_time(e.path(), fe);
        if (stale) {
            // Copied under another name in the same folder and then renamed, so a copy that stops
            // halfway does not leave a partial program under the real name.
            fs::path tmp = windows / ("." + name + ".new");
            fs::copy_file(e.path(), tmp, fs::copy_options::overwrite_existing, fe);
            fs::rename(tmp, dst, fe);
        }
        // Entered whether or not it was copied this time, since the set is rebuilt at each start.
        // isRomFile compares whole strings, so callers have to pass host paths built from root()
        // with the same spelling and case.
        romFiles_.insert(dst.string());
    }
}

}  // namespace dev
