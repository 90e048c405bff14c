// shell.h: the device's shell: the desktop window, the taskbar with its
// Start button and menu, task buttons (Handheld PC) and Done button (Pocket
// PC), the notification area's icons, and the input panel with its button
// and keys. It owns the shell's windows in the window tree and their state;
// what it needs from the rest of the device comes through its Hooks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include "device/answers.h"
#include "device/profile.h"
#include "device/wintree.h"
#include "protocol/protocol.h"

namespace dev {


constexpr size_t kMaxTrayIcons = 64, kMaxTrayIconsPerProcess = 8;

struct TrayIcon {
    uint32_t hwnd = 0, id = 0, pid = 0, callbackMessage = 0;
    std::u16string tip;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};
// What the device keeps for an icon, against its program's budget.
inline size_t keptOf(const TrayIcon& t) { return 2 * t.tip.size() + t.rgba.size(); }

class Shell {
public:
    // What the shell asks of the device around it.
    struct Hooks {
        std::function<void()> changed;                                               // the screen is different now
        std::function<void(const char* event, uint32_t hwnd, uint32_t pid)> record;  // into the journal
        // Starts a program for the Start menu; false with a Win32 error.
        std::function<bool(const std::u16string& path, uint32_t& pid, uint32_t& error)> start;
    };
    Shell(WindowTree& tree, const Profile& profile, const std::string& root, Hooks hooks)
        : tree_(tree), profile_(profile), root_(root), hooks_(std::move(hooks)) {}

    // Where programs' windows go by default: the screen but the taskbar.
    Rect workArea() const;
    // Makes the desktop, the taskbar, the input panel (and its button on a
    // Pocket PC) and the Start menu.
    void createWindows();
    uint32_t taskbar() const { return taskbar_; }
    uint32_t sipButton() const { return sipButton_; }
    uint32_t sipPanel() const { return sipPanel_; }
    uint32_t startMenu() const { return startMenu_; }

    // ---- the notification area (shell.cpp) ----
    // NIM_ADD, NIM_MODIFY or NIM_DELETE from a program; a Win32 error or 0.
    uint32_t notifyIcon(uint32_t pid, const proto::NotifyIconReq& r);
    const std::vector<TrayIcon>& tray() const { return tray_; }
    Rect trayIconRect(size_t index);
    // A program's icons go when it ends.
    void forgetProcess(uint32_t pid);

    // ---- the input panel (shell.cpp, sipkeys.cpp) ----
    // SipGetInfo and SipSetInfo: the panel's flags, rectangle and the
    // desktop it leaves visible.
    proto::SipRep sipInfo(const proto::SipReq& r);
    // The input panel's button shows or hides the panel.
    void toggleSip();
    struct SipKey {
        std::string text, key;  // key: a key name or character to type; empty for a layout switch
        Rect rect;
    };
    std::vector<SipKey> sipKeys();
    // The ｶﾅ/ABC and CAP keys switch the layout and the letters' case.
    void switchSipLayout(const std::string& keyText);

    // ---- the taskbar (shell.cpp, taskbar.cpp) ----
    // The Done (OK) button that a Pocket PC taskbar shows for the foreground
    // window when that window has one in its caption; empty otherwise.
    Rect taskbarOkRect();
    Rect startButtonRect();
    struct TaskButton {
        uint32_t hwnd = 0;
        std::u16string title;
        Rect rect;
    };
    std::vector<TaskButton> taskButtons();
    bool startMenuOpen();
    void closeStartMenu();
    // A tap inside the open Start menu: a row starts its program.
    void startMenuTap(int x, int y, InputOutcome& out);
    // The Start button or a task button; false when the tap hit neither.
    bool taskbarTap(int x, int y, InputOutcome& out);

    // The shell's parts as the screen shows them.
    ShellView view();

private:
    void layoutSip();
    void openStartMenu();
    SipView sipView();
    std::vector<TrayIconView> trayView();
    void describeTaskbar(TaskbarView& bar);

    WindowTree& tree_;
    const Profile& profile_;
    const std::string& root_;  // the device's file system, for the Start menu's programs
    Hooks hooks_;
    uint32_t taskbar_ = 0, sipButton_ = 0, sipPanel_ = 0, startMenu_ = 0;
    uint32_t sipFlags_ = 0;
    bool sipKana_ = false, sipCaps_ = false;  // the input panel's layout and letter case
    std::vector<std::u16string> startPaths_;  // the Start menu's programs, in its order
    std::vector<TrayIcon> tray_;
};

}  // namespace dev
