// proctable.cpp: the process table. A device program is a real host
// process, started by vfork and exec with the device's socket, root and
// command line in its environment.
#include "device/proctable.h"
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <winerror.h>
#include "common/paths.h"
#include "common/utf.h"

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
}  // namespace

Process* ProcessTable::byHost(pid_t host) {
    for (auto& [pid, p] : processes_)
        if (p.hostPid == host && p.running) return &p;
    return nullptr;
}

bool ProcessTable::spawn(const std::u16string& pathIn, const std::u16string& cmdLine, uint32_t parent, uint32_t& pid,
                         uint32_t& error) {
    std::u16string path = pathIn;
    if (path.empty() || path.size() > 259) {
        error = ERROR_INVALID_PARAMETER;
        return false;
    }
    if (ce::hasLoneSurrogate(path)) {
        error = ERROR_INVALID_NAME;
        return false;
    }
    // A bare name is looked up in \Windows; ".exe" is added when missing.
    if (path.find_first_of(u"\\/") == std::u16string::npos) path = u"\\Windows\\" + path;
    auto host = ce::mapDevicePath(place_.root, path);
    struct stat st {};
    if (host && ::stat(host->c_str(), &st) != 0 && fileName(path).find(u'.') == std::u16string::npos) {
        path += u".exe";
        host = ce::mapDevicePath(place_.root, path);
    }
    if (!host || ::stat(host->c_str(), &st) != 0) {
        error = ERROR_FILE_NOT_FOUND;
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = ERROR_ACCESS_DENIED;
        return false;
    }
    if (!S_ISREG(st.st_mode) || !isProgramFile(*host) || ::access(host->c_str(), X_OK) != 0) {
        error = ERROR_BAD_EXE_FORMAT;
        return false;
    }
    size_t running = std::count_if(processes_.begin(), processes_.end(), [](auto& kv) { return kv.second.running; });
    if (running >= place_.slots) {  // the device's process slots (32 by default)
        error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    std::u16string devicePath = ce::devicePathOfHost(place_.root, *host);
    std::string envSocket = "CE_DEVICE_SOCKET=" + place_.socketPath;
    std::string envRoot = "CE_DEVICE_ROOT=" + place_.root;
    std::string envPath = "CE_DEVICE_PATH=" + ce::utf16ToUtf8(devicePath);
    std::string envCmd = "CE_CMDLINE=" + ce::utf16ToUtf8(cmdLine);
    std::string envLang = "LANG=C.UTF-8";
    std::string envHostPath = std::string("PATH=") + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
    // A sanitizer build's settings reach its programs too (null when unset).
    std::string envAsan, envUbsan;
    char* sanitizer[2] = {nullptr, nullptr};
    int nSan = 0;
    if (const char* a = getenv("ASAN_OPTIONS")) sanitizer[nSan++] = (envAsan = std::string("ASAN_OPTIONS=") + a).data();
    if (const char* u = getenv("UBSAN_OPTIONS"))
        sanitizer[nSan++] = (envUbsan = std::string("UBSAN_OPTIONS=") + u).data();
    pid_t devicePid = getpid();
    // vfork: the child borrows the device's memory until it execs, so a start
    // copies no page tables (a fork of the whole device, threads and all, cost
    // more than the program's own loading). The child only makes system calls
    // on what is prepared above, then execs or _exits.
    pid_t child = vfork();
    if (child < 0) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    if (child == 0) {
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
        char* argv[] = {const_cast<char*>(host->c_str()), nullptr};
        char* envp[] = {envSocket.data(),   envRoot.data(), envPath.data(), envCmd.data(), envLang.data(),
                        envHostPath.data(), sanitizer[0],   sanitizer[1],   nullptr};
        execve(host->c_str(), argv, envp);
        _exit(127);
    }
    Process p;
    p.pid = nextPid_++;
    p.hostPid = child;
    p.parent = parent;
    p.devicePath = devicePath;
    p.exeName = fileName(devicePath);
    processes_[p.pid] = p;
    pid = p.pid;
    return true;
}

Process* ProcessTable::find(uint32_t pid) {
    auto it = processes_.find(pid);
    return it == processes_.end() ? nullptr : &it->second;
}

bool ProcessTable::markEnded(uint32_t pid, std::optional<uint32_t> code) {
    Process* p = find(pid);
    if (!p || !p->running) return false;
    p->running = false;
    if (code) p->exitCode = *code;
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

}  // namespace dev
