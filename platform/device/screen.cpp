// screen.cpp: see screen.h.
#include "device/screen.h"
#include "common/utf.h"

namespace dev {

std::string Screen::processName(uint32_t pid) const {
    if (pid == kShellPid) return "NK.EXE";
    auto it = procs_.all().find(pid);
    // A pid the table does not hold gives an empty name, not an error.
    return it != procs_.all().end() ? ce::utf16ToUtf8(it->second.exeName) : "";
}

std::shared_ptr<ScreenSnapshot> Screen::snapshot() {
    auto snap = std::make_shared<ScreenSnapshot>(ScreenSnapshot{tree_, {}, {}, {}});
    // The version hook must be set: calling an empty std::function throws. The surfaces hook below
    // may be empty, which leaves the map empty.
    snap->head = ScreenHead{hooks_.version(), profile_.name, profile_.width, profile_.height,
                            tree_.foreground(), tree_.focus()};
    snap->shell = shell_.view();
    if (hooks_.surfaces) snap->surfaces = hooks_.surfaces();
    for (auto& [pid, p] : procs_.all()) snap->processNames[pid] = processName(pid);
    // The shell's own windows carry kShellPid, so its name goes in whether or not the process
    // table lists it.
    snap->processNames[kShellPid] = processName(kShellPid);
    return snap;
}

}  // namespace dev
