// device.cpp: the wiring between the device's nouns: booting them in order
// with what each tells the others, what a program's end takes from each of
// them, windows destroyed with their timers, and the journal kept at the
// tick count.
#include "device/device.h"
#include <pthread.h>
#include <signal.h>
#include <algorithm>
#include <cstring>
#include "common/casefold.h"
#include "common/exitcodes.h"
#include "common/utf.h"
#include "device/installplace.h"

namespace dev {

namespace {

// Starts the programs that HKEY_LOCAL_MACHINE\init names in its LaunchNN
// values, in their order.
void startBootPrograms(Registry& registry, ProcessTable& procs) {
    int64_t key = -1;
    if (registry.resolvePath(u"HKLM\\init", false, key) != 0) return;
    std::vector<std::pair<int, std::u16string>> launch;
    for (uint32_t i = 0;; ++i) {
        std::u16string name;
        uint32_t type = 0;
        std::vector<uint8_t> data;
        if (registry.enumValue(key, i, name, type, data) != 0) break;
        // Value names ignore case, as the registry's do.
        if (name.size() < 7 || !ce::asciiEqualNoCase(std::u16string_view(name).substr(0, 6), u"Launch")) continue;
        if (type != REG_SZ || data.size() < 2) continue;
        launch.emplace_back(std::atoi(ce::utf16ToUtf8(name.substr(6)).c_str()), Registry::stringOf(data));
    }
    std::sort(launch.begin(), launch.end());
    for (auto& [order, prog] : launch) {
        uint32_t pid = 0, error = 0;
        if (!procs.spawn(prog, u"", kShellPid, pid, error))
            std::fprintf(stderr, "cedevice: cannot start %s at boot (error %u)\n", ce::utf16ToUtf8(prog).c_str(),
                         error);
    }
}

}  // namespace

bool Device::boot(std::string& error) {
    // Signals reach the loop through a signalfd, so every thread the device
    // starts from here on (the web server's) must keep them blocked.
    sigset_t mask = deviceSignals();
    pthread_sigmask(SIG_BLOCK, &mask, nullptr);
    if (!folder_.open(opt_, registry_, error)) return false;
    storage_.open(folder_.root());
    debug_.openLogFile(folder_.logPath());
    timers_.boot();
    procs_.configure(
        {folder_.root(), folder_.socketPath(), folder_.logPath(), static_cast<size_t>(std::max(0, opt_.processSlots)),
         runtimeDir()});
    if (!openLoop(error)) return false;
    tree_.configure(shell_.workArea(), folder_.profile().name == "ppc");
    surfaces_.configure(folder_.profile().width, folder_.profile().height);
    shell_.createWindows();
    // The boot programs start now, before the web server's threads: they load
    // while the device finishes starting, and their connections wait in the
    // socket's backlog until the loop runs.
    if (opt_.startup) startBootPrograms(registry_, procs_);
    return true;
}

void Device::abandonStart() {
    procs_.endAll();
    registry_.close();
    folder_.removeIfNew();
}

JournalEvent& Device::record(const char* event, uint32_t hwnd, uint32_t pid) {
    return journal_.record(event, hwnd, pid, timers_.now());
}

void Device::destroyWindows(const std::vector<uint32_t>& roots) {
    auto going = tree_.destroy(roots);
    if (going.empty()) return;
    timers_.forgetWindows([&](uint32_t h) { return going.count(h) > 0; });
    spies_.windowsGone(going);
    surfaces_.windowsGone(going);
}

void Device::reapChildren() {
    ProcessTable::HostEnd end;
    while (Process* p = procs_.nextEnded(end)) {
        // What the program wrote before it ended is read first: its exit
        // report carries the whole 32-bit code, the host's status 8 bits.
        if (p->clientFd >= 0) readClient(p->clientFd);
        std::string reason = end.reason;
        if (p->terminated && !end.signalled) reason = "terminated";
        else if (!p->failure.empty()) reason = "start failed";
        else if (p->dropped) reason = "dropped";  // it ends as its connection goes
        // A fault ends the program whatever it reported before; a program
        // that ended itself has the code it gave ExitProcess.
        bool reported = p->exitReported && !end.signalled;
        processEnded(p->pid, reported ? std::nullopt : std::optional<uint32_t>(end.code), reason);
    }
    changed();
}

void Device::processEnded(uint32_t pid, std::optional<uint32_t> code, std::string reason) {
    Process* p = procs_.find(pid);
    if (!p) return;
    // A fault's end on the device's standard error and among its debug
    // lines (which the page shows as a notice), its code in hex.
    if (p->running && ce::endedByFault(reason)) {
        std::string name = ce::utf16ToUtf8(p->exeName);
        std::string crash = ce::exitHex(code.value_or(p->exitCode)) + " (" + reason + ")";
        std::fprintf(stderr, "cedevice: %s (process %u) ended: %s\n", name.c_str(), pid, crash.c_str());
        debug_.addCrash(pid, name, timers_.now(), crash);
    }
    procs_.markEnded(pid, code, std::move(reason));
    if (Client* c = clientOf(pid)) c->dead = true;
    // Those waiting for it hear its end with its exit code.
    auto [from, to] = processWaits_.equal_range(pid);
    proto::ProcessStateRep ended{0, false, procs_.find(pid)->exitCode};
    for (auto it = from; it != to; ++it)
        if (Client* waiter = clientOf(it->second.first)) replyWith(*waiter, it->second.second, ended);
    processWaits_.erase(from, to);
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
    spies_.forgetProcess(pid);
    surfaces_.forgetProcess(pid);
    if (Process* p = procs_.find(pid)) p->regKeys.clear();
    sends_.forgetProcess(pid);
    clipboard_.forgetProcess(pid);
    std::erase_if(processWaits_, [pid](const auto& w) { return w.second.first == pid; });
    tree_.fixForeground();
    changed();
}

}  // namespace dev
