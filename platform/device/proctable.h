// proctable.h: the device's process table: the programs it has started,
// running or ended. Ended programs keep their exit codes, the most recent
// kKeptExitCodes of them.
#pragma once
#include <sys/types.h>
#include <winbase.rh>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

namespace dev {

constexpr size_t kKeptExitCodes = 64;

struct Process {
    uint32_t pid = 0;
    pid_t hostPid = 0;
    uint32_t parent = 0;
    std::u16string devicePath, exeName;
    bool running = true;
    bool connected = false;
    uint32_t exitCode = STILL_ACTIVE;
    bool exitReported = false;
    bool terminated = false;
    std::string failure;
    int clientFd = -1;
    std::map<uint32_t, int64_t> regKeys;
    uint32_t nextRegKey = 0x1000;
};

// Where programs start: the device's root folder (their working folder),
// its socket, the log their output goes to, and how many may run at once.
struct ProgramPlace {
    std::string root, socketPath, logPath;
    size_t slots = 32;
};

class ProcessTable {
public:
    void configure(ProgramPlace place) { place_ = std::move(place); }
    Process* find(uint32_t pid);
    // The running program of a host process.
    Process* byHost(pid_t host);
    std::map<uint32_t, Process>& all() { return processes_; }

    // Starts the program at a device path (a bare name is looked up in
    // \Windows, ".exe" added when missing); false with a Win32 error when
    // it is not a program or no slot is free.
    bool spawn(const std::u16string& path, const std::u16string& cmdLine, uint32_t parent, uint32_t& pid,
               uint32_t& error);
    // The program has ended with `code` (none: the code it reported);
    // true when it was running until now.
    bool markEnded(uint32_t pid, std::optional<uint32_t> code);
    // Keeps the ended program's exit code, forgetting the oldest ones.
    void forgetOldEnded(uint32_t pid);

private:
    ProgramPlace place_;
    std::map<uint32_t, Process> processes_;
    std::deque<uint32_t> ended_;  // ended programs, oldest first
    uint32_t nextPid_ = 2;
};

}  // namespace dev
