// storagemeter.h: the space the files of the device's root folder take,
// kept current without walking the tree on every question. An inotify watch
// on every folder below the root marks the figure stale when anything below
// changes (from a device program or from the host); the next question walks
// the tree once and answers from the kept figure until the next change.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace dev {

class StorageMeter {
public:
    // What the meter asks of the device around it.
    struct Hooks {
        // Files and folders left out, as folderBytes leaves them (the ROM files).
        std::function<bool(const std::string& hostPath)> skip;
    };
    explicit StorageMeter(Hooks hooks = {}) : hooks_(std::move(hooks)) {}
    ~StorageMeter();
    StorageMeter(const StorageMeter&) = delete;
    StorageMeter& operator=(const StorageMeter&) = delete;

    // Starts measuring `root`. Without inotify the meter walks on every question.
    void open(const std::string& root);

    // Bytes of the regular files below the root, as folderBytes counts them.
    uint64_t usedBytes();

    // How many times the tree has been walked (for tests).
    uint64_t walks() const { return walks_; }

private:
    bool drainEvents();  // true when something changed since the last drain
    void watchTree();

    std::string root_;
    Hooks hooks_;
    int fd_ = -1;
    bool stale_ = true;
    uint64_t used_ = 0, walks_ = 0;
};

}  // namespace dev
