// probe.h: what the probe's command families share. A script line is a
// command's name and its words, separated by '|'; the command's handler
// completes the line's result ("RESULT <command> ..."). Each family of
// commands lives in the file named after it and hands its table to
// probe.cpp, which looks a line's command up in every family's table.
#pragma once
#include <windows.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace probe {

// One script line: its words and the result line its handler completes.
struct Line {
    std::vector<std::string> a;
    std::string r;
    const std::string& name() const { return a[0]; }
    std::string arg(size_t i) const { return i < a.size() ? a[i] : std::string(); }
};

struct Command {
    const char* name;
    void (*run)(Line&);
    const char* usage;
};

// The families, in the order "help" lists them; each file defines its own.
std::span<const Command> windowsCommands();
std::span<const Command> messagesCommands();
std::span<const Command> inputCommands();
std::span<const Command> timersCommands();
std::span<const Command> dialogsCommands();
std::span<const Command> menusCommands();
std::span<const Command> controlsCommands();
std::span<const Command> trayCommands();
std::span<const Command> libraryCommands();
std::span<const Command> modulesCommands();
std::span<const Command> processesCommands();
std::span<const Command> registryCommands();
std::span<const Command> filesCommands();
std::span<const Command> systemCommands();
std::span<const Command> limitsCommands();
std::span<const Command> faultsCommands();
std::span<const Command> surfacesCommands();
std::span<const Command> gdiCommands();
std::span<const Command> paintCommands();
std::span<const Command> threadsCommands();

// The probe's instance and main window (the window the tests read).
extern HINSTANCE Instance;
extern HWND Main;

// Appends a line to the probe's log.
void logLine(const std::string& s);
// Where the device's root folder is on the host (for the script and hold files).
std::string deviceRoot();

// The messages family's part of the window procedure: whether this message
// is the one "countmsg" counts (and so counted, not logged).
bool countedMessage(HWND hwnd, UINT msg, WPARAM wParam);
// The paint family's part: whether the main window painted itself and
// logged it (after the message itself was logged).
bool paintedMessage(HWND hwnd, UINT msg);
// The controls family's part: whether this was WM_DRAWITEM to the main
// window, logged as "DRAWITEM type id item action state control|other data
// left top right bottom" and drawn (navy when selected, yellow otherwise, a
// black 4 x 4 square at 2,2 with the focus; after "drawdestroy", the
// control is destroyed there when its turn comes).
bool drewItem(HWND hwnd, UINT msg, LPARAM lParam);

inline std::string hex(uintptr_t v) {
    char b[32];
    std::snprintf(b, sizeof b, "0x%llx", static_cast<unsigned long long>(v));
    return b;
}
inline std::string hex(const void* handle) { return hex(reinterpret_cast<uintptr_t>(handle)); }

std::vector<std::string> split(const std::string& line, char sep);
inline long long num(const std::string& s) { return std::strtoll(s.c_str(), nullptr, 0); }
inline HWND window(const std::string& s) { return reinterpret_cast<HWND>(num(s)); }
std::u16string wide(const std::string& s);
std::string narrow(const WCHAR* s);
// A text argument where "-" stands for none (a null pointer).
inline LPCWSTR optional(const std::u16string& s) { return s == u"-" ? nullptr : s.c_str(); }

}  // namespace probe
