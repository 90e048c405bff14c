// proctable.h: the device's process table: the programs it has started,
// running or ended, each a real host process. Ended programs keep their exit
// codes, the most recent kKeptExitCodes of them. The table starts programs,
// waits for their ends, reads their memory figures and lists them; what a
// program's end takes from the rest of the device is the device's to do.
#pragma once
#include <sys/types.h>
#include <winbase.rh>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include "device/answers.h"
#include <optional>
#include <string>
#include <vector>
#include "device/hostinfo.h"
#include "device/keyhandles.h"
#include "device/timers.h"
#include "protocol/protocol.h"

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
    bool dropped = false;  // the device dropped its connection for nonsense
    std::string failure;
    std::string endReason;  // once ended: "exited", "terminated", "dropped", "access violation", ...
    int clientFd = -1;
    KeyHandles regKeys;  // its registry handles
};

// Where programs start: the device's root folder (their working folder),
// its socket, the log their output goes to, and how many may run at once.
struct ProgramPlace {
    std::string root, socketPath, logPath;
    size_t slots = 32;
    std::string runtimeDir;  // where programs find libceruntime.so
};

class ProcessTable {
public:
    // What the table tells the device around it.
    struct Hooks {
        // Programs started and ended ("process-start", "process-end").
        std::function<void(const char* event, uint32_t pid)> record;
    };
    explicit ProcessTable(Hooks hooks = {}) : hooks_(std::move(hooks)) {}

    void configure(ProgramPlace place);
    Process* find(uint32_t pid);
    // The running program of a host process.
    Process* byHost(pid_t host);
    std::map<uint32_t, Process>& all() { return processes_; }

    // Starts the program at a device path (a bare name is looked up in
    // \Windows, ".exe" added when missing); false with a Win32 error when
    // it is not a program or no slot is free.
    bool spawn(const std::u16string& path, const std::u16string& cmdLine, uint32_t parent, uint32_t& pid,
               uint32_t& error);
    // How a host process ended: its exit code (8 bits, or the exception
    // code of the signal that ended it) and why.
    struct HostEnd {
        uint32_t code = 0;
        std::string reason;
        bool signalled = false;
    };
    // The next running program whose host process has ended (nullptr when
    // none has), with how it ended.
    Process* nextEnded(HostEnd& end);
    // The program has ended with `code` (none: the code it reported) for
    // `reason`; true when it was running until now.
    bool markEnded(uint32_t pid, std::optional<uint32_t> code, std::string reason);
    // Keeps the ended program's exit code, forgetting the oldest ones.
    void forgetOldEnded(uint32_t pid);
    // TerminateProcess: kills the program's host process (0), or a Win32
    // error for NK.EXE, a program that is not known or has ended already.
    uint32_t terminate(uint32_t pid);
    // Ends every running program (at once when it will not go in time).
    void endAll();

    // The program memory the running programs hold, and what one holds.
    uint64_t memoryInUse();
    uint64_t memoryOf(const Process& p);

    // For the automation interface: a program started by the shell, and
    // every program with its timers.
    Answer<Launched> launch(const std::u16string& path, const std::u16string& args);
    ProcessList describe(const std::vector<Timer>& timers);
    // The snapshot programs take (NK.EXE first): the programs running that
    // have not said they are ending.
    std::vector<proto::ProcessEntry> snapshot();

private:
    // The steps of spawn: the program's host file and device path (0 or a
    // Win32 error), and its host process started on them.
    uint32_t findProgram(std::u16string path, std::string& host, std::u16string& devicePath) const;
    pid_t startChild(const std::string& host, char* const envp[]) const;

    ProgramPlace place_;
    Hooks hooks_;
    std::map<uint32_t, Process> processes_;
    std::deque<uint32_t> ended_;             // ended programs, oldest first
    std::map<uint32_t, StatmReader> statm_;  // each running program's memory figure, kept open
    uint32_t nextPid_ = 2;
};

}  // namespace dev
