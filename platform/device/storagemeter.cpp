// storagemeter.cpp: see storagemeter.h.
#include "device/storagemeter.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "device/hostinfo.h"

namespace dev {

namespace {
// Everything that can change a file's size or the set of files.
constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                             IN_DELETE_SELF | IN_MOVE_SELF | IN_ATTRIB;
}  // namespace

StorageMeter::~StorageMeter() {
    if (fd_ >= 0) ::close(fd_);
}

void StorageMeter::open(const std::string& root) {
    root_ = root;
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    stale_ = true;
}

// Adds a watch to every folder below the root (a folder watched already
// keeps its watch). Run with each walk, so that folders made since are
// watched from then on; an event in a new folder before that walk is still
// seen, since creating the folder marked its parent's figure stale.
void StorageMeter::watchTree() {
    if (fd_ < 0) return;
    std::vector<std::string> pending{root_};
    while (!pending.empty()) {
        std::string dir = std::move(pending.back());
        pending.pop_back();
        if (::inotify_add_watch(fd_, dir.c_str(), kEvents | IN_ONLYDIR) < 0) continue;
        DIR* d = ::opendir(dir.c_str());
        if (!d) continue;
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            struct stat st;
            if (::fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) continue;
            std::string path = dir + "/" + name;
            if (!hooks_.skip || !hooks_.skip(path)) pending.push_back(std::move(path));
        }
        ::closedir(d);
    }
}

bool StorageMeter::drainEvents() {
    if (fd_ < 0) return true;
    bool changed = false;
    alignas(inotify_event) char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) break;  // EAGAIN: nothing more queued
        changed = true;     // any event, an overflow included, means "walk again"
    }
    return changed;
}

uint64_t StorageMeter::usedBytes() {
    if (drainEvents()) stale_ = true;
    if (stale_) {
        // Watch first, then walk: a change during the walk leaves an event
        // behind and the next question walks again.
        watchTree();
        used_ = folderBytes(root_, hooks_.skip);
        ++walks_;
        stale_ = fd_ < 0;
    }
    return used_;
}

}  // namespace dev
