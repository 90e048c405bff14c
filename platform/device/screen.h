// screen.h: the screen as the page and cectl see it, copied on the device's
// loop: the window tree, the programs' names, the shell's parts and the
// screen's own fields. The description made of a copy (web's screenjson)
// comes from it on the asking thread, so that a large one does not hold up
// the programs and the other clients.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include "device/answers.h"
#include "device/proctable.h"
#include "device/profile.h"
#include "device/shell.h"
#include "device/surfaces.h"
#include "device/wintree.h"

namespace dev {

struct ScreenSnapshot {
    WindowTree tree;
    std::map<uint32_t, std::string> processNames;
    ScreenHead head;
    ShellView shell;
    std::map<uint32_t, SurfaceInfo> surfaces;  // the windows that have painted
};

class Screen {
public:
    // What the screen asks of the device around it.
    struct Hooks {
        std::function<uint64_t()> version;  // the screen's version
        std::function<std::map<uint32_t, SurfaceInfo>()> surfaces;  // the windows' surfaces
    };
    Screen(WindowTree& tree, Shell& shell, ProcessTable& procs, const Profile& profile, Hooks hooks)
        : tree_(tree), shell_(shell), procs_(procs), profile_(profile), hooks_(std::move(hooks)) {}

    // A copy of what the screen shows now (on the loop).
    std::shared_ptr<ScreenSnapshot> snapshot();
    // A program's name as the screen gives it ("NK.EXE" for the device's own).
    std::string processName(uint32_t pid) const;

private:
    WindowTree& tree_;
    Shell& shell_;
    ProcessTable& procs_;
    const Profile& profile_;
    Hooks hooks_;
};

}  // namespace dev
