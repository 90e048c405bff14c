// hostinfo.h: figures the device reports, read from the host: memory and
// threads of the processes behind device processes, and the space the
// files of the device's root folder take.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace dev {

// Memory only this process uses, in bytes: Private_Clean + Private_Dirty of
// /proc/PID/smaps_rollup, or resident minus shared pages of /proc/PID/statm
// where smaps_rollup cannot be read. 0 when the process is gone.
uint64_t processPrivateBytes(pid_t pid);

// The same, roughly and cheaply, for sums over every program taken again
// and again: resident minus shared pages (the process's anonymous memory),
// read through one open /proc/PID/statm, where each program's smaps_rollup
// would cost a walk of its whole address space and each open a path lookup.
class StatmReader {
public:
    explicit StatmReader(pid_t pid);
    ~StatmReader();
    StatmReader(StatmReader&& other) noexcept;
    StatmReader& operator=(StatmReader&&) = delete;
    StatmReader(const StatmReader&) = delete;
    // 0 when the process has gone.
    uint64_t anonymousBytes();

private:
    int fd_ = -1;
};

// The process's thread count ("Threads:" of /proc/PID/status); 0 when gone.
int processThreadCount(pid_t pid);

// Total size of the regular files below `folder`. Symbolic links are not
// followed (nor counted), a file with several hard links below the folder
// counts once, unreadable folders count as empty. `skip` is asked about
// every file and folder below `folder`; true leaves the file, or the folder
// with everything in it, out. An empty `skip` leaves nothing out.
uint64_t folderBytes(const std::string& folder, const std::function<bool(const std::string& hostPath)>& skip);

namespace hostinfo_detail {
// The parsers behind processPrivateBytes; false when the text lacks the figures.
bool privateBytesFromSmapsRollup(std::string_view text, uint64_t& bytes);
bool privateBytesFromStatm(std::string_view text, uint64_t pageSize, uint64_t& bytes);
}  // namespace hostinfo_detail

}  // namespace dev
