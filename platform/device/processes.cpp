// processes.cpp: device programs as real host processes: starting them,
// noticing their end, and taking their windows, icons, timers and registry
// handles away when they go.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <winerror.h>
#include "common/utf.h"
#include "device/device.h"
#include "device/hostinfo.h"

namespace dev {

bool Device::spawn(const std::u16string& path, const std::u16string& cmdLine, uint32_t parent, uint32_t& pid,
                   uint32_t& error) {
    if (!procs_.spawn(path, cmdLine, parent, pid, error)) return false;
    record("process-start", 0, pid);
    return true;
}

void Device::reapChildren() {
    for (;;) {
        int status = 0;
        pid_t host = ::waitpid(-1, &status, WNOHANG);
        if (host <= 0) break;
        Process* p = procs_.byHost(host);
        if (!p) continue;
        // What the program wrote before it ended is read first: its exit
        // report carries the whole 32-bit code, the host's status 8 bits.
        if (p->clientFd >= 0) readClient(p->clientFd);
        std::optional<uint32_t> code;
        if (!p->exitReported) {
            if (WIFEXITED(status))
                code = static_cast<uint32_t>(WEXITSTATUS(status));
            else if (WIFSIGNALED(status))
                code = 0xC0000000u | static_cast<uint32_t>(WTERMSIG(status));
        }
        processEnded(p->pid, code);
    }
    changed();
}

void Device::processEnded(uint32_t pid, std::optional<uint32_t> code) {
    Process* p = procs_.find(pid);
    if (!p) return;
    if (procs_.markEnded(pid, code)) record("process-end", 0, pid);
    if (Client* c = clientOf(pid)) c->dead = true;
    statm_.erase(pid);
    cleanupProcess(pid);
    procs_.forgetOldEnded(pid);
}

void Device::cleanupProcess(uint32_t pid) {
    std::vector<uint32_t> mine;
    if (tree_.hasWindows(pid))
        for (auto& [h, w] : tree_.all())
            if (w.pid == pid) mine.push_back(h);
    destroyWindows(mine);
    shell_.forgetProcess(pid);
    timers_.forgetProcess(pid);
    auto it = procs_.all().find(pid);
    if (it != procs_.all().end()) it->second.regKeys.clear();
    sends_.forgetProcess(pid);
    tree_.fixForeground();
    changed();
}

void Device::startupPrograms() {
    // HKEY_LOCAL_MACHINE\init: LaunchNN names the programs to start, in order.
    int64_t key = -1;
    if (registry_.resolvePath(u"HKLM\\init", false, key) != 0) return;
    std::vector<std::pair<int, std::u16string>> launch;
    for (uint32_t i = 0;; ++i) {
        std::u16string name;
        uint32_t type = 0;
        std::vector<uint8_t> data;
        if (registry_.enumValue(key, i, name, type, data) != 0) break;
        std::string n = ce::utf16ToUtf8(name);
        if (n.size() < 7 || (n.compare(0, 6, "Launch") != 0 && n.compare(0, 6, "launch") != 0)) continue;
        if (type != 1 || data.size() < 2) continue;
        launch.emplace_back(std::atoi(n.c_str() + 6), Registry::stringOf(data));
    }
    std::sort(launch.begin(), launch.end());
    for (auto& [order, prog] : launch) {
        uint32_t pid = 0, error = 0;
        if (!spawn(prog, u"", kShellPid, pid, error))
            std::fprintf(stderr, "cedevice: cannot start %s at boot (error %u)\n", ce::utf16ToUtf8(prog).c_str(),
                         error);
    }
}

json Device::launch(const std::u16string& path, const std::u16string& args) {
    uint32_t pid = 0, error = 0;
    if (!spawn(path, args, kShellPid, pid, error))
        return {{"error", "cannot start " + ce::utf16ToUtf8(path) + " (error " + std::to_string(error) + ")"},
                {"code", error}};
    changed();
    return {{"pid", pid}, {"host_pid", procs_.all()[pid].hostPid}};
}

json Device::processesJson() {
    json list = json::array();
    list.push_back({{"pid", kShellPid},
                    {"host_pid", getpid()},
                    {"name", "NK.EXE"},
                    {"threads", processThreadCount(getpid())},
                    {"running", true},
                    {"exit_code", nullptr}});
    for (auto& [pid, p] : procs_.all()) {
        json e = {{"pid", pid},
                  {"host_pid", p.hostPid},
                  {"name", ce::utf16ToUtf8(p.exeName)},
                  {"path", ce::utf16ToUtf8(p.devicePath)},
                  {"threads", p.running ? processThreadCount(p.hostPid) : 0},
                  {"running", p.running},
                  {"exit_code", p.running ? json(nullptr) : json(p.exitCode)}};
        if (!p.failure.empty()) e["failure"] = p.failure;
        json timers = json::array();
        for (auto& t : timers_.all())
            if (t.pid == pid) timers.push_back({{"hwnd", t.hwnd}, {"id", t.id}, {"elapse", t.elapse}});
        e["timers"] = timers;
        list.push_back(e);
    }
    return {{"processes", list}};
}

}  // namespace dev
