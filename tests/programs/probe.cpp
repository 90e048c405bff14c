// probe.cpp: a device program for the device tests. It opens a visible
// window titled with its first argument, records every message that window
// receives, and runs scripts of platform calls that the test hands it:
// the test writes <root>/probe-NAME.cmd.N and posts WM_PROBE_SCRIPT with
// wParam N; each line's result is appended to <root>/probe-NAME.log as
// "RESULT ...". The commands come in families, one file each (windows.cpp,
// messages.cpp, ...: kFamilies below); "help" logs every command's usage.
// Messages are logged as
// "MSG <number> <wParam> <lParam> <how>[ defwinproc][ notify=<code>]", how
// being "posted" (handed over by DispatchMessageW, from any message loop) or
// "sent"; "defwinproc" when the window's procedure was inside DefWindowProcW
// meanwhile; a WM_NOTIFY's code.
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "Quillet.h"
#include "common/utf.h"
#include "probe.h"
#include "probe_messages.h"

extern "C" unsigned long CeDiagDispatch(MSG* msg);

namespace probe {

HINSTANCE Instance;
HWND Main;

namespace {

FILE* Log;
std::string Name;
bool LogCreation;

}  // namespace

void logLine(const std::string& s) {
    if (!Log) return;
    std::fprintf(Log, "%s\n", s.c_str());
    std::fflush(Log);
}

std::string deviceRoot() { return std::getenv("CE_DEVICE_ROOT"); }

std::vector<std::string> split(const std::string& line, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t p = line.find(sep, start);
        out.push_back(line.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return out;
}

std::u16string wide(const std::string& s) { return ce::utf8ToUtf16(s); }
std::string narrow(const WCHAR* s) { return ce::utf16ToUtf8(std::u16string(s)); }

namespace {

// The command families, in the order "help" lists them.
std::span<const Command> (*const kFamilies[])() = {
    windowsCommands,  messagesCommands, inputCommands,   timersCommands,  dialogsCommands,   menusCommands,
    controlsCommands, trayCommands,     libraryCommands, modulesCommands, processesCommands, registryCommands,
    filesCommands,    systemCommands,   limitsCommands,  faultsCommands,  surfacesCommands,  gdiCommands,
    paintCommands,    threadsCommands,
};

void cmdHelp(Line&) {
    for (auto family : kFamilies)
        for (const Command& c : family()) logLine(std::string("USAGE ") + c.usage);
    logLine("USAGE help: a USAGE line for each command");
}

const Command* find(const std::string& name) {
    for (auto family : kFamilies)
        for (const Command& c : family())
            if (name == c.name) return &c;
    return nullptr;
}

// Runs one script line through its command's handler and logs the result.
void runLine(const std::string& text) {
    Line l;
    l.a = split(text, '|');
    l.r = "RESULT " + l.name();
    if (l.name() == "help")
        cmdHelp(l);
    else if (const Command* command = find(l.name()))
        command->run(l);
    else
        l.r += " unknown";
    logLine(l.r);
}

void runScript(WPARAM n) {
    std::string path = deviceRoot() + "/probe-" + Name + ".cmd." + std::to_string(n);
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        logLine("RESULT script missing " + path);
        return;
    }
    char buf[4096];
    std::vector<std::string> lines;
    while (std::fgets(buf, sizeof buf, f)) {
        std::string line = buf;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    std::fclose(f);
    for (auto& l : lines) runLine(l);
    logLine("DONE " + std::to_string(n));
}

// Whether a window procedure call is a posted message: the innermost
// DispatchMessageW hands over this very message and no call has claimed that
// dispatch yet (a message sent alike from inside it comes later).
bool isPosted(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    static unsigned long claimed = 0;
    MSG d;
    unsigned long serial = CeDiagDispatch(&d);
    if (!serial || serial == claimed || d.hwnd != hwnd || d.message != msg || d.wParam != wParam || d.lParam != lParam)
        return false;
    claimed = serial;
    return true;
}

// The windows whose procedure is inside DefWindowProcW now, innermost last:
// a message that reaches one of them meanwhile came from inside the default
// procedure (as WM_DESTROY does when WM_CLOSE is left to it).
std::vector<HWND> InDefault;

LRESULT defaultProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    InDefault.push_back(hwnd);
    LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
    InDefault.pop_back();
    return r;
}

void logMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::string line = "MSG " + std::to_string(msg) + " " + std::to_string(wParam) + " " + std::to_string(lParam) +
                       (isPosted(hwnd, msg, wParam, lParam) ? " posted" : " sent");
    if (std::find(InDefault.begin(), InDefault.end(), hwnd) != InDefault.end()) line += " defwinproc";
    if (msg == WM_NOTIFY && lParam) line += " notify=" + std::to_string(reinterpret_cast<const NMHDR*>(lParam)->code);
    logLine(line);
}

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (countedMessage(hwnd, msg, wParam)) return 0;
    if (msg == WM_PROBE_LOOP_POSTED) return SendMessageW(hwnd, WM_PROBE_LOOP_SENT, wParam, 0);
    if (msg == WM_PROBE_LOOP_SENT) return static_cast<LRESULT>(wParam + 1);
    // Until CreateWindowExW has returned, Main is not yet known: with the
    // option "logcreation" what the main window hears while it is made is
    // logged too (only WM_CREATE otherwise).
    if (hwnd == Main || msg == WM_CREATE || (LogCreation && !Main)) logMessage(hwnd, msg, wParam, lParam);
    if (paintedMessage(hwnd, msg)) return 0;
    if (drewItem(hwnd, msg, lParam)) return TRUE;
    switch (msg) {
    case WM_PROBE_SCRIPT: runScript(wParam); return 0;
    case WM_PROBE_ECHO: return static_cast<LRESULT>(wParam * 2 + 1);
    case WM_COPYDATA: {
        auto cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        std::string text(static_cast<const char*>(cds->lpData) ? static_cast<const char*>(cds->lpData) : "",
                         cds->cbData);
        logLine("COPYDATA " + std::to_string(cds->dwData) + " " + text);
        return static_cast<LRESULT>(cds->cbData) + 1000;
    }
    case WM_COMMAND:
        // The command 777 takes the tray icon down from inside the command,
        // as a program's "quit" item would.
        if (hwnd == Main && LOWORD(wParam) == 777) logLine("TRAYDELETE " + std::to_string(TrayIconDelete()));
        return defaultProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
        if (hwnd == Main) PostQuitMessage(7);
        return 0;
    default: return defaultProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace
}  // namespace probe

using namespace probe;

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int) {
    Instance = hInstance;
    Name = ce::utf16ToUtf8(lpCmdLine ? std::u16string(lpCmdLine) : std::u16string());
    size_t sp = Name.find(' ');
    std::string options = sp == std::string::npos ? "" : Name.substr(sp + 1);
    if (sp != std::string::npos) Name = Name.substr(0, sp);
    if (Name.empty()) Name = "probe";
    std::string logPath = deviceRoot() + "/probe-" + Name + ".log";
    Log = std::fopen(logPath.c_str(), "a");
    logLine("START " + std::to_string(GetCurrentProcessId()));
    // "class=NAME" gives the main window another class.
    std::u16string cls = u"ProbeWindow";
    size_t cp = options.find("class=");
    if (cp != std::string::npos) cls = ce::utf8ToUtf16(options.substr(cp + 6, options.find(' ', cp) - cp - 6));
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = hInstance;
    wc.lpszClassName = u"ProbeWindow";
    RegisterClassW(&wc);
    // "dblclks": that other class asks for double taps.
    if (options.find("dblclks") != std::string::npos) wc.style = CS_DBLCLKS;
    if (cls != u"ProbeWindow") {
        wc.lpszClassName = cls.c_str();
        RegisterClassW(&wc);
    }
    std::u16string title = ce::utf8ToUtf16(Name);
    LogCreation = options.find("logcreation") != std::string::npos;
    DWORD style = options.find("hidden") != std::string::npos ? 0 : WS_VISIBLE;
    Main = CreateWindowExW(0, cls.c_str(), title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, nullptr, nullptr, hInstance, nullptr);
    logLine("HWND " + hex(reinterpret_cast<uintptr_t>(Main)));
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    logLine("END " + std::to_string(m.wParam));
    return static_cast<int>(m.wParam);
}
