// statedir_repair.cpp: cedevice --repair: the registry of an existing device
// made whole again. What can still be read of the damaged hive is copied
// into registry.db.new; the damaged file (with its write-ahead log) is then
// kept under a dated name and the new hive renamed into its place, so that
// at every moment registry.db is either the damaged hive or the repaired one.
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include "device/statedir.h"
#include "device/statefiles.h"

namespace fs = std::filesystem;

namespace dev {

namespace {

// registry.db.damaged-20270104T031500 (UTC), or with -2, -3... when taken.
std::string damagedName(const std::string& db) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &tm);
    std::string base = db + ".damaged-" + stamp, name = base;
    for (int n = 2; kindOf(name) != PathKind::Missing || kindOf(name + "-wal") != PathKind::Missing; ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

// Removes a hive file with its write-ahead log and shared memory.
void removeHive(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((path + suffix).c_str());
}

}  // namespace

bool StateFolder::repairRegistry(const Options& o, std::string& report, std::string& error) {
    if (kindOf(o.stateDir) == PathKind::Missing) {
        error = o.stateDir + " does not exist: there is no device there to repair";
        return false;
    }
    if (!lock(o.stateDir, error) || !readConfig(o, error)) return false;
    if (fresh_) {
        error = path_ + "/config.json is missing: " + path_ +
                " is not a device yet, so there is no registry to repair (start cedevice to make a new device)";
        return false;
    }
    std::string db = path_ + "/registry.db";
    for (const char* suffix : {"", "-wal", "-shm"}) {
        PathKind kind = kindOf(db + suffix);
        if (kind != PathKind::Missing && kind != PathKind::File) {
            error = db + suffix + " is " + kindName(kind) + " where the device keeps a file: move it away first";
            return false;
        }
    }
    uint64_t size = 0;
    PathKind kind = kindOf(db, &size);
    bool lost = kind == PathKind::Missing || size == 0;
    if (!lost) {
        Registry sound;
        std::string wrong;
        if (sound.open(db, wrong, false) && hiveHoldsSeed(sound)) {
            report = db + " is sound: nothing to repair\n";
            return true;
        }
    }
    std::string fresh = db + ".new";
    removeHive(fresh);
    Registry::Salvage saved;
    if (!lost && !Registry::salvage(db, fresh, saved, error)) return false;
    {
        // The profile's name is written again when it was not saved; a hive
        // of which nothing was saved gets all of a new device's first values.
        Registry r;
        if (!r.open(fresh, error)) return false;
        bool nothing = saved.keysSaved == 0 && saved.valuesSaved == 0;
        bool wroteName = !hiveHoldsSeed(r);
        {
            Registry::Batch batch(r, true);
            for (const SeedValue& v : seedValues(profile_))
                if (nothing || (wroteName && v.name == u"Name" && v.key == u"HKLM\\Platform"))
                    r.setStringAt(v.key, v.name, v.value);
        }
        if (!hiveHoldsSeed(r)) {
            error = "cannot write the new registry " + fresh + ": " + r.lastError();
            return false;
        }
        if (nothing)
            report = db + (lost ? (kind == PathKind::Missing ? " was missing" : " was empty") : " could not be read") +
                     ": nothing could be saved; it is a new registry with the " + profile_.name +
                     " profile's first values now\n";
        else
            report = db + ": saved " + std::to_string(saved.keysSaved) + " keys and " +
                     std::to_string(saved.valuesSaved) + " values, lost " + std::to_string(saved.keysLost) +
                     " keys and " + std::to_string(saved.valuesLost) + " values" +
                     (wroteName ? "; HKEY_LOCAL_MACHINE\\Platform Name written again" : "") + "\n";
    }
    if (kindOf(fresh + "-wal") != PathKind::Missing) {
        error = "cannot finish the new registry " + fresh + ": its write-ahead log is still there";
        return false;
    }
    bool oldLog = kindOf(db + "-wal") != PathKind::Missing || kindOf(db + "-shm") != PathKind::Missing;
    if (kind == PathKind::File || oldLog) {
        // The damaged file keeps its write-ahead log beside it under the
        // new name: left where it was, it would be read into the new hive.
        std::string keep = damagedName(db);
        std::error_code ec;
        if (kind == PathKind::File && ::link(db.c_str(), keep.c_str()) != 0) fs::copy_file(db, keep, ec);
        if (ec) {
            error = "cannot keep the damaged registry as " + keep + ": " + ec.message();
            return false;
        }
        if (kindOf(db + "-wal") == PathKind::File && ::rename((db + "-wal").c_str(), (keep + "-wal").c_str()) != 0) {
            error = "cannot keep " + db + "-wal as " + keep + "-wal: " + std::strerror(errno);
            return false;
        }
        ::unlink((db + "-shm").c_str());  // made again from the log by whoever opens it
        report += "the damaged file is kept as " + keep + "\n";
    }
    if (::rename(fresh.c_str(), db.c_str()) != 0) {
        error = "cannot put the new registry in place of " + db + ": " + std::strerror(errno);
        return false;
    }
    ::unlink((fresh + "-shm").c_str());
    syncFolderOf(db);
    return true;
}

}  // namespace dev
