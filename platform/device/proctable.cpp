// proctable.cpp: the process table. A device program is a real host
// process, started by vfork and exec with the device's socket, root and
// command line in its environment.
#include "device/proctable.h"
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <winerror.h>
#include "common/exitcodes.h"
#include "common/paths.h"
#include "common/utf.h"
#include "device/wintree.h"

namespace dev {

namespace {
// A device program is an ELF executable with an interpreter (PT_INTERP);
// anything else (a DLL, a text file, a folder) is not a program.
bool isProgramFile(const std::string& host) {
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char eh[64] = {};
    bool ok = ::read(fd, eh, sizeof eh) == sizeof eh &&
              std::memcmp(eh,
                          "\x7f"
                          "ELF",
                          4) == 0 &&
              eh[4] == 2;
    if (ok) {
        uint64_t phoff;
        uint16_t phentsize, phnum;
        std::memcpy(&phoff, eh + 32, 8);
        std::memcpy(&phentsize, eh + 54, 2);
        std::memcpy(&phnum, eh + 56, 2);
        ok = false;
        for (uint16_t i = 0; i < phnum && i < 256 && phentsize >= 4; ++i) {
            uint32_t type = 0;
            if (::pread(fd, &type, 4, static_cast<off_t>(phoff + uint64_t(i) * phentsize)) != 4) break;
            if (type == 3) {  // PT_INTERP
                ok = true;
                break;
            }
        }
    }
    ::close(fd);
    return ok;
}

std::u16string fileName(const std::u16string& path) {
    size_t p = path.find_last_of(u"\\/");
    return p == std::u16string::npos ? path : path.substr(p + 1);
}

// A program's environment: the device's socket and root, the program's
// device path and command line, the host's PATH, and a sanitizer build's
// settings. It is made before vfork, so that the child only makes system
// calls on what is ready.
class ChildEnvironment {
public:
    ChildEnvironment(const ProgramPlace& place, const std::u16string& devicePath, const std::u16string& cmdLine) {
        vars_ = {"CE_DEVICE_SOCKET=" + place.socketPath,
                 "CE_DEVICE_ROOT=" + place.root,
                 "CE_DEVICE_PATH=" + ce::utf16ToUtf8(devicePath),
                 "CE_CMDLINE=" + ce::utf16ToUtf8(cmdLine),
                 "LANG=C.UTF-8",
                 "LD_LIBRARY_PATH=" + place.runtimeDir,
                 std::string("PATH=") + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin")};
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = getenv(name)) vars_.push_back(std::string(name) + "=" + value);
        for (std::string& v : vars_) envp_.push_back(v.data());
        envp_.push_back(nullptr);
    }
    char* const* envp() const { return envp_.data(); }

private:
    std::vector<std::string> vars_;
    std::vector<char*> envp_;
};
}  // namespace

void ProcessTable::configure(ProgramPlace place) { place_ = std::move(place); }

Process* ProcessTable::byHost(pid_t host) {
    for (auto& [pid, p] : processes_)
        if (p.hostPid == host && p.running) return &p;
    return nullptr;
}

uint32_t ProcessTable::findProgram(std::u16string path, std::string& host, std::u16string& devicePath) const {
    if (path.empty() || path.size() > 259) return ERROR_INVALID_PARAMETER;
    if (ce::hasLoneSurrogate(path)) return ERROR_INVALID_NAME;
    // A bare name is looked up in \Windows; ".exe" is added when missing.
    if (path.find_first_of(u"\\/") == std::u16string::npos) path = u"\\Windows\\" + path;
    auto mapped = ce::mapDevicePath(place_.root, path);
    struct stat st {};
    if (mapped && ::stat(mapped->c_str(), &st) != 0 && fileName(path).find(u'.') == std::u16string::npos) {
        path += u".exe";
        mapped = ce::mapDevicePath(place_.root, path);
    }
    if (!mapped || ::stat(mapped->c_str(), &st) != 0) {
        // A folder on the way that is not there is a missing path, not file.
        auto folder = ce::mapDevicePath(place_.root, path.substr(0, path.find_last_of(u"\\/")));
        if (mapped && (!folder || ::stat(folder->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
            return ERROR_PATH_NOT_FOUND;
        return ERROR_FILE_NOT_FOUND;
    }
    if (S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
    if (!S_ISREG(st.st_mode) || !isProgramFile(*mapped) || ::access(mapped->c_str(), X_OK) != 0)
        return ERROR_BAD_EXE_FORMAT;
    host = *mapped;
    devicePath = ce::devicePathOfHost(place_.root, host);
    return 0;
}

pid_t ProcessTable::startChild(const std::string& host, char* const envp[]) const {
    pid_t devicePid = getpid();
    // vfork: the child borrows the device's memory until it execs, so a start
    // copies no page tables (a fork of the whole device, threads and all, cost
    // more than the program's own loading). The child only makes system calls
    // on what is prepared before, then execs or _exits.
    pid_t child = vfork();
    if (child != 0) return child;
    // The program dies with the device, and talks only to it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != devicePid) _exit(127);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int in = ::open("/dev/null", O_RDONLY);
    int log = ::open(place_.logPath.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (in >= 0) dup2(in, 0);
    if (log >= 0) {
        dup2(log, 1);
        dup2(log, 2);
    }
    if (chdir(place_.root.c_str()) != 0) _exit(127);
    char* argv[] = {const_cast<char*>(host.c_str()), nullptr};
    execve(host.c_str(), argv, envp);
    _exit(127);
}

bool ProcessTable::spawn(const std::u16string& path, const std::u16string& cmdLine, uint32_t parent, uint32_t& pid,
                         uint32_t& error) {
    std::string host;
    std::u16string devicePath;
    error = findProgram(path, host, devicePath);
    if (error) return false;
    size_t running = std::count_if(processes_.begin(), processes_.end(), [](auto& kv) { return kv.second.running; });
    if (running >= place_.slots) {  // the device's process slots (32 by default)
        error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    ChildEnvironment env(place_, devicePath, cmdLine);
    pid_t child = startChild(host, env.envp());
    if (child < 0) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    Process p;
    p.pid = nextPid_++;
    p.hostPid = child;
    p.parent = parent;
    p.devicePath = devicePath;
    p.exeName = fileName(devicePath);
    processes_[p.pid] = p;
    pid = p.pid;
    hooks_.record("process-start", pid);
    return true;
}

Process* ProcessTable::find(uint32_t pid) {
    auto it = processes_.find(pid);
    return it == processes_.end() ? nullptr : &it->second;
}

Process* ProcessTable::nextEnded(HostEnd& end) {
    for (;;) {
        int status = 0;
        pid_t host = ::waitpid(-1, &status, WNOHANG);
        if (host <= 0) return nullptr;
        Process* p = byHost(host);
        if (!p) continue;
        end = {};
        if (WIFSIGNALED(status)) {
            ce::EndOfSignal e = ce::endOfSignal(WTERMSIG(status));
            end = {e.code, e.reason, true};
            if (std::strcmp(e.reason, "ended by signal") == 0) end.reason += " " + std::to_string(WTERMSIG(status));
        } else {
            end = {static_cast<uint32_t>(WEXITSTATUS(status)), "exited", false};
        }
        return p;
    }
}

bool ProcessTable::markEnded(uint32_t pid, std::optional<uint32_t> code, std::string reason) {
    statm_.erase(pid);
    Process* p = find(pid);
    if (!p || !p->running) return false;
    p->running = false;
    if (code) p->exitCode = *code;
    p->endReason = std::move(reason);
    hooks_.record("process-end", pid);
    return true;
}

void ProcessTable::forgetOldEnded(uint32_t pid) {
    // Exit codes are kept for the most recent ended programs only.
    if (std::find(ended_.begin(), ended_.end(), pid) == ended_.end()) ended_.push_back(pid);
    while (ended_.size() > kKeptExitCodes) {
        auto old = processes_.find(ended_.front());
        if (old != processes_.end() && !old->second.running) processes_.erase(old);
        ended_.pop_front();
    }
}

uint32_t ProcessTable::terminate(uint32_t pid) {
    if (pid == kShellPid) return ERROR_ACCESS_DENIED;
    Process* p = find(pid);
    if (!p) return ERROR_INVALID_HANDLE;
    // As in Win32: a process that has ended cannot be terminated again.
    if (!p->running) return ERROR_ACCESS_DENIED;
    p->terminated = true;
    if (p->hostPid > 0) ::kill(p->hostPid, SIGKILL);
    return 0;
}

void ProcessTable::endAll() {
    for (auto& [pid, p] : processes_)
        if (p.running && p.hostPid > 0) ::kill(p.hostPid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        bool any = false;
        for (auto& [pid, p] : processes_)
            if (p.running && p.hostPid > 0 && ::waitpid(p.hostPid, nullptr, WNOHANG) == 0)
                any = true;
            else
                p.running = false;
        if (!any) break;
        usleep(20000);
    }
    for (auto& [pid, p] : processes_)
        if (p.running && p.hostPid > 0) {
            ::kill(p.hostPid, SIGKILL);
            ::waitpid(p.hostPid, nullptr, 0);
        }
}

uint64_t ProcessTable::memoryOf(const Process& p) {
    return statm_.try_emplace(p.pid, p.hostPid).first->second.anonymousBytes();
}

uint64_t ProcessTable::memoryInUse() {
    uint64_t used = 0;
    for (auto& [pid, p] : processes_)
        if (p.running && p.hostPid > 0) used += memoryOf(p);
    return used;
}

Answer<Launched> ProcessTable::launch(const std::u16string& path, const std::u16string& args) {
    uint32_t pid = 0, error = 0;
    if (!spawn(path, args, kShellPid, pid, error))
        return refused("cannot start " + ce::utf16ToUtf8(path) + " (error " + std::to_string(error) + ")", error);
    return Launched{pid, processes_[pid].hostPid};
}

ProcessList ProcessTable::describe(const std::vector<Timer>& timers) {
    ProcessList list;
    ProcessInfo nk;
    nk.pid = kShellPid;
    nk.host_pid = getpid();
    nk.name = "NK.EXE";
    nk.threads = processThreadCount(getpid());
    nk.running = true;
    list.processes.push_back(std::move(nk));
    for (auto& [pid, p] : processes_) {
        ProcessInfo e;
        e.pid = pid;
        e.host_pid = p.hostPid;
        e.name = ce::utf16ToUtf8(p.exeName);
        e.path = ce::utf16ToUtf8(p.devicePath);
        e.threads = p.running ? processThreadCount(p.hostPid) : 0;
        e.running = p.running;
        if (!p.running) {
            e.exit_code.emplace(p.exitCode);
            e.exit_hex = ce::exitHex(p.exitCode);
            e.end_reason = p.endReason;
        }
        if (!p.failure.empty()) e.failure = p.failure;
        e.timers.emplace();
        for (auto& t : timers)
            if (t.pid == pid) e.timers->push_back({t.hwnd, t.id, t.elapse});
        list.processes.push_back(std::move(e));
    }
    return list;
}

std::vector<proto::ProcessEntry> ProcessTable::snapshot() {
    std::vector<proto::ProcessEntry> entries;
    proto::ProcessEntry nk;
    nk.pid = kShellPid;
    nk.threads = static_cast<uint32_t>(std::max(1, processThreadCount(getpid())));
    nk.exeName = u"NK.EXE";
    entries.push_back(nk);
    for (auto& [pid, p] : processes_) {
        if (!p.running || p.exitReported) continue;
        proto::ProcessEntry e;
        e.pid = pid;
        e.parent = p.parent;
        e.threads = static_cast<uint32_t>(std::max(1, processThreadCount(p.hostPid)));
        e.exeName = p.exeName;
        entries.push_back(e);
    }
    return entries;
}

}  // namespace dev
