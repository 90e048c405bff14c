// statefolder.h: a device's state folder made, copied, damaged and read back,
// for the suites that hold the device to what it does with a damaged folder
// (the device tests' table and the fuzz round).
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include "harness.h"

namespace devtest {

// A good device: booted once on `dir` with `profile`, given `values` string
// values through the automation interface (HKCU\Software\Saved\K<n / 50>,
// V<n> = "value <n> ..."), then stopped.
void makeSavedDevice(const std::string& dir, const std::string& profile, int values);
// The path and name of saved value n, and its text.
std::string savedKey(int n);
std::string savedName(int n);
std::string savedText(int n);

// Every file and folder below `dir` (its kind, mode and a hash of its bytes),
// but the lock file, which the device takes before it checks anything.
std::map<std::string, std::string> folderPrint(const std::string& dir);
// A copy of a folder, with its files' modes.
void copyFolder(const std::string& from, const std::string& to);

// The number of the page of an SQLite file that holds `text` first (its
// page size from the file's header), or -1.
long pageHolding(const std::string& path, const std::string& text, size_t& pageSize);

// A value read back through the interface: its text, or nothing when the
// device answers that there is no such value.
std::optional<std::string> readValue(TestDevice& d, const std::string& key, const std::string& name);

// cedevice on `dir` as the folder's own device (no profile asked for), with
// its output kept in `outputDir`: it may boot, or end at once.
Options folderDevice(const std::string& dir, const std::string& outputDir, std::vector<std::string> extra = {});

// A temporary folder removed with everything in it when it goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace devtest
