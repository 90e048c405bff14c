// device.cpp: the wiring between the device's nouns: what a program's end
// takes from each of them, windows destroyed with their timers, and the
// journal kept at the tick count.
#include "device/device.h"
#include <sys/wait.h>
#include <algorithm>
#include <cstring>
#include "common/utf.h"

namespace dev {

json& Device::record(const char* event, uint32_t hwnd, uint32_t pid) {
    return journal_.record(event, hwnd, pid, timers_.now());
}

json Device::eventsSince(uint64_t seq) { return journal_.since(seq); }

void Device::destroyWindows(const std::vector<uint32_t>& roots) {
    auto going = tree_.destroy(roots);
    if (!going.empty()) timers_.forgetWindows([&](uint32_t h) { return going.count(h) > 0; });
}

void Device::reapChildren() {
    std::optional<uint32_t> hostCode;
    while (Process* p = procs_.nextEnded(hostCode)) {
        // What the program wrote before it ended is read first: its exit
        // report carries the whole 32-bit code, the host's status 8 bits.
        if (p->clientFd >= 0) readClient(p->clientFd);
        processEnded(p->pid, p->exitReported ? std::nullopt : hostCode);
    }
    changed();
}

void Device::processEnded(uint32_t pid, std::optional<uint32_t> code) {
    if (!procs_.find(pid)) return;
    procs_.markEnded(pid, code);
    if (Client* c = clientOf(pid)) c->dead = true;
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
    if (Process* p = procs_.find(pid)) p->regKeys.clear();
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
        if (!procs_.spawn(prog, u"", kShellPid, pid, error))
            std::fprintf(stderr, "cedevice: cannot start %s at boot (error %u)\n", ce::utf16ToUtf8(prog).c_str(),
                         error);
    }
}

}  // namespace dev
