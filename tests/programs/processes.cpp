// processes.cpp: the probe's process commands: programs started and terminated,
// exit codes, the process snapshot, and the probe's own end.
#include <windows.h>
#include <tlhelp32.h>
#include <cstdlib>
#include "probe.h"

namespace probe {
namespace {

void cmdCreateProcess(Line& l) {
    std::u16string path = wide(l.arg(1));
    PROCESS_INFORMATION pi{};
    BOOL ok = CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi);
    l.r += ok ? " ok " + std::to_string(pi.dwProcessId) : " fail " + std::to_string(GetLastError());
    if (ok) CloseHandle(pi.hProcess);
}

void cmdTerminate(Line& l) {
    HANDLE h = OpenProcess(STANDARD_RIGHTS_REQUIRED, FALSE, static_cast<DWORD>(num(l.arg(1))));
    BOOL ok = h && TerminateProcess(h, static_cast<DWORD>(num(l.arg(2))));
    l.r += " " + std::to_string(ok) + " " + std::to_string(ok ? 0 : GetLastError());
    if (h) CloseHandle(h);
}

void cmdExitCode(Line& l) {
    HANDLE h = OpenProcess(0, FALSE, static_cast<DWORD>(num(l.arg(1))));
    DWORD code = 0;
    BOOL ok = h && GetExitCodeProcess(h, &code);
    l.r += ok ? " " + std::to_string(code) : " fail " + std::to_string(GetLastError());
    if (h) CloseHandle(h);
}

void cmdSnapshot(Line& l) {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 pe;
    pe.dwSize = sizeof pe;
    for (BOOL ok = Process32First(snap, &pe); ok; ok = Process32Next(snap, &pe))
        l.r +=
            " " + narrow(pe.szExeFile) + ":" + std::to_string(pe.th32ProcessID) + ":" + std::to_string(pe.cntThreads);
    CloseHandle(snap);
}

void cmdExit(Line& l) {
    logLine(l.r);
    ExitProcess(static_cast<UINT>(num(l.arg(1))));
}

void cmdDebug(Line& l) {
    // OutputDebugStringW of the text ("\\n" and "\\r" in it line breaks), COUNT
    // times (once when not given), each numbered after a '#' in it.
    std::string text = l.arg(1);
    for (size_t at; (at = text.find("\\n")) != std::string::npos;) text.replace(at, 2, "\n");
    for (size_t at; (at = text.find("\\r")) != std::string::npos;) text.replace(at, 2, "\r");
    long count = l.arg(2).empty() ? 1 : static_cast<long>(num(l.arg(2)));
    for (long i = 0; i < count; ++i) {
        std::string one = text;
        if (size_t hash = one.find('#'); hash != std::string::npos) one.replace(hash, 1, std::to_string(i));
        OutputDebugStringW(wide(one).c_str());
    }
    OutputDebugStringW(nullptr);  // nothing, as in Win32
}

const Command kCommands[] = {
    {"debug", cmdDebug, "debug|TEXT[|COUNT]: OutputDebugStringW (\\n, \\r line breaks; # the call's number)"},
    {"createprocess", cmdCreateProcess, "createprocess|PATH: ok PID, or fail ERROR"},
    {"terminate", cmdTerminate, "terminate|PID|CODE: TerminateProcess; the result and the error"},
    {"exitcode", cmdExitCode, "exitcode|PID: GetExitCodeProcess"},
    {"snapshot", cmdSnapshot, "snapshot: each process as NAME:PID:THREADS"},
    {"exit", cmdExit, "exit|CODE: ExitProcess, after the result line"},
};

}  // namespace

std::span<const Command> processesCommands() { return kCommands; }

}  // namespace probe
