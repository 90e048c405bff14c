// process.cpp: a device program's life (start, imports, entry function,
// exit) and the kernel services: version, ticks, memory, storage, processes
// and the tool-help snapshot.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <windows.h>
#include <tlhelp32.h>
#include <unistd.h>
#include "common/metrics.h"
#include "common/utf.h"
#include "handles.h"
#include "module_abi.h"
#include "runtime.h"
#include "sync.h"

namespace rt {

bool connectToDevice(const char* socketPath, const std::u16string& devicePath, std::string& error);
void registerBuiltinClasses();
Module* createProgramModule(const CeModuleDescriptor* d, const std::u16string& devicePath, const std::string& hostPath);
HINSTANCE handleOf(Module* m);

namespace {
// Each thread has its own code, so a failure on one thread does not overwrite what another is
// about to read. setError and SetLastError write this same variable.
thread_local DWORD gLastError = 0;

// The process list is taken once, when the snapshot is made, so a walk does not see processes that
// start or end later. `next` is the index of the entry the following Process32Next hands out; it
// belongs to the handle, not to the caller.
struct SnapshotObject : KernelObject {
    std::vector<proto::ProcessEntry> processes;
    size_t next = 0;
};

void sendExit(uint32_t code) {
    proto::ExitingReq req{code};
    notify<proto::Op::Exiting>(req);
}

}  // namespace

void setError(DWORD e) { gLastError = e; }

// The environment is read on the first call only; a later change to the variable has no effect. An
// unset variable gives an empty string, which CeRuntimeRunProgram refuses.
const std::string& deviceRoot() {
    static const std::string root = [] {
        const char* r = std::getenv("CE_DEVICE_ROOT");
        return std::string(r ? r : "");
    }();
    return root;
}

}  // namespace rt

using namespace rt;

// Returns (with 1) only when the environment, the descriptor or the connection fails. From then on
// the process ends in here: through _Exit when an import cannot be bound, else through ExitProcess
// once the entry function is done.
extern "C" int CeRuntimeRunProgram(const CeModuleDescriptor* program, int argc, char** argv) {
    const char* sock = std::getenv("CE_DEVICE_SOCKET");
    const char* devPath = std::getenv("CE_DEVICE_PATH");
    const char* name = argc > 0 ? argv[0] : "program";
    if (!sock || !devPath || deviceRoot().empty()) {
        std::fprintf(stderr,
                     "%s: this is a Windows CE device program and runs only on a device.\n"
                     "Start it with 'cectl launch \\\\Windows\\\\NAME.exe' on a running cedevice.\n",
                     name);
        return 1;
    }
    // The version is compared before any other field is read, since a descriptor of another
    // version may be laid out differently. A null descriptor gets the same message.
    if (!program || program->abiVersion != kCeModuleAbiVersion) {
        std::fprintf(stderr, "%s: built for another runtime version\n", name);
        return 1;
    }
    std::u16string devicePath = ce::utf8ToUtf16(devPath);
    std::string error;
    if (!connectToDevice(sock, devicePath, error)) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        return 1;
    }
    // This follows the connection because the report's title carries the process id from
    // deviceInfo().
    installCrashReport(ce::utf16ToUtf8(devicePath) + " (process " + std::to_string(deviceInfo().pid) + ")");
    registerBuiltinClasses();
    Module* self = createProgramModule(program, devicePath, argc > 0 ? argv[0] : "");
    uint32_t code = 0;
    if (!bindImports(self, error, code)) {
        std::string msg = ce::utf16ToUtf8(devicePath) + ": cannot start: " + error;
        std::fprintf(stderr, "%s\n", msg.c_str());
        proto::StartFailedReq req{code, ce::utf8ToUtf16(msg)};
        notify<proto::Op::StartFailed>(req);
        // The entry function has not run, so this skips ExitProcess with its library detaching and
        // Exiting notice; the device has been told by StartFailed, which carries the full code.
        // The host's exit status keeps the low byte only.
        std::_Exit(static_cast<int>(code & 0xFF));
    }
    const char* cmd = std::getenv("CE_CMDLINE");
    // The entry function gets a pointer into this string and may write to it. The string lives as
    // long as the program does, because ExitProcess below never returns to unwind this frame.
    std::u16string cmdLine = ce::utf8ToUtf16(cmd ? cmd : "");
    auto entry = reinterpret_cast<int (*)(HINSTANCE, HINSTANCE, LPWSTR, int)>(program->entry);
    // A descriptor without an entry function counts as a program that returned 0. The previous
    // instance is always null.
    int result = entry ? entry(handleOf(self), nullptr, cmdLine.data(), SW_SHOW) : 0;
    ExitProcess(static_cast<UINT>(result));
}

extern "C" {

DWORD WINAPI GetLastError(void) { return gLastError; }
void WINAPI SetLastError(DWORD e) { gLastError = e; }

// The order matters: libraries are detached while the device can still be told things, then the
// exit code is sent, then stdio is flushed by hand because _Exit need not do it. Static
// destructors and atexit handlers do not run. The device receives the whole code, the host only
// its low byte: 300 is sent as 300 and leaves a host status of 44.
[[noreturn]] void WINAPI ExitProcess(UINT uExitCode) {
    detachAllLibraries();
    sendExit(uExitCode);
    std::fflush(nullptr);
    std::_Exit(static_cast<int>(uExitCode & 0xFF));
}

void WINAPI OutputDebugStringW(LPCWSTR text) {
    if (!text) return;
    // The device keeps what it is given in its debug log, bounded per
    // program, and writes it to its log file; a line past that bound is cut.
    size_t n = 0;
    while (n < proto::kDebugStringUnits && text[n]) ++n;
    // The loop tests the bound before it reads text[n], so nothing past the bound is touched even
    // when the text is longer.
    proto::DebugStringReq req{std::u16string(text, n)};
    notify<proto::Op::DebugString>(req);
}

BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW v) {
    // The caller must fill in the size first. A larger structure is accepted, and only the fields
    // of OSVERSIONINFOW are written.
    if (!v || v->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW)) {
        setError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto& d = deviceInfo();
    v->dwMajorVersion = d.osMajor;
    v->dwMinorVersion = d.osMinor;
    v->dwBuildNumber = d.osBuild;
    v->dwPlatformId = VER_PLATFORM_WIN32_CE;
    std::memset(v->szCSDVersion, 0, sizeof v->szCSDVersion);
    return TRUE;
}

DWORD WINAPI GetTickCount(void) {
    // A call that gets no answer yields 0, which a caller cannot tell from a real tick count of 0.
    auto st = call<proto::Op::GetTicks>({});
    return st ? static_cast<DWORD>(st->value) : 0;
}

UINT WINAPI GetDoubleClickTime(void) {
    auto st = call<proto::Op::GetDoubleTapTime>({});
    return st ? static_cast<UINT>(st->value) : ce::metrics::kDoubleTapMs;
}

BOOL WINAPI SetDoubleClickTime(UINT uInterval) {
    auto st = call<proto::Op::SetDoubleTapTime>({0, uInterval});
    return st && !st->error;
}

void WINAPI GlobalMemoryStatus(LPMEMORYSTATUS m) {
    if (!m) return;
    proto::MemoryRep rep = call<proto::Op::MemoryStatus>({}).value_or(proto::MemoryRep{});
    // Saturates instead of wrapping: 5 GB is reported as 0xFFFFFFFF, where a plain cast would give
    // 1 GB.
    auto clamp32 = [](uint64_t v) { return static_cast<DWORD>(std::min<uint64_t>(v, 0xFFFFFFFFu)); };
    m->dwLength = sizeof(MEMORYSTATUS);
    m->dwTotalPhys = clamp32(rep.totalPhys);
    m->dwAvailPhys = clamp32(rep.availPhys);
    // Percentage in use, from the unclamped figures: 64 MB in total with 16 MB free gives 48 * 100
    // / 64 = 75. A total of zero gives 0 rather than a division by zero.
    m->dwMemoryLoad = rep.totalPhys ? static_cast<DWORD>((rep.totalPhys - rep.availPhys) * 100 / rep.totalPhys) : 0;
    m->dwTotalPageFile = 0;
    m->dwAvailPageFile = 0;
    // Each process has a 32 MB slot of address space on the device.
    m->dwTotalVirtual = 32u << 20;
    // Capping the use at the slot size keeps the unsigned subtraction from wrapping: 10 MB used
    // leaves 22 MB, 40 MB used leaves 0.
    m->dwAvailVirtual = clamp32((32u << 20) - std::min<uint64_t>(rep.processBytes, 32u << 20));
}

BOOL WINAPI GetStoreInformation(LPSTORE_INFORMATION si) {
    if (!si) {
        setError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto rep = call<proto::Op::StoreInfo>({});
    if (!rep || rep->error) {
        // The device's own error wins; the fixed code covers a call that got no reply at all. The
        // process calls below do the same, each with its own fallback.
        setError(rep && rep->error ? rep->error : ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    si->dwStoreSize = static_cast<DWORD>(std::min<uint64_t>(rep->storeSize, 0xFFFFFFFFu));
    si->dwFreeSize = static_cast<DWORD>(std::min<uint64_t>(rep->freeSize, 0xFFFFFFFFu));
    return TRUE;
}

void WINAPI Sleep(DWORD ms) {
    // Sleeping does not process messages, as on the device. A program that
    // peeks at its queue and sleeps waits here: what it held back for the
    // device (control states, spy records) goes first.
    // A suspended thread stops here until it is resumed.
    sendHeldBack();
    {
        // The lock is confined to this block: held through the sleep below, it would stall every
        // other thread that needs the mutex.
        std::unique_lock<std::mutex> lk(syncMutex());
        stayWhileSuspended(lk);
    }
    if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// std::tm counts years from 1900 and months from 0, so tm_year 109 and tm_mon 0 become 2009 and 1.
// The weekday needs no shift, as both count from Sunday as 0.
static void toSystemTime(const std::tm& t, long ms, LPSYSTEMTIME st) {
    st->wYear = static_cast<WORD>(t.tm_year + 1900);
    st->wMonth = static_cast<WORD>(t.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(t.tm_wday);
    st->wDay = static_cast<WORD>(t.tm_mday);
    st->wHour = static_cast<WORD>(t.tm_hour);
    st->wMinute = static_cast<WORD>(t.tm_min);
    st->wSecond = static_cast<WORD>(t.tm_sec);
    st->wMilliseconds = static_cast<WORD>(ms);
}

void WINAPI GetLocalTime(LPSYSTEMTIME st) {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm t;
    localtime_r(&ts.tv_sec, &t);
    // The milliseconds come from the same clock reading as the seconds, so the two agree; the
    // division truncates, 987654321 ns giving 987.
    if (st) toSystemTime(t, ts.tv_nsec / 1000000, st);
}

void WINAPI GetSystemTime(LPSYSTEMTIME st) {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm t;
    gmtime_r(&ts.tv_sec, &t);
    if (st) toSystemTime(t, ts.tv_nsec / 1000000, st);
}

DWORD WINAPI GetCurrentProcessId(void) { return deviceInfo().pid; }
// A fixed pseudo-handle that is not allocated. TerminateProcess, GetExitCodeProcess and
// CloseHandle compare against it before they turn to the handle table.
HANDLE WINAPI GetCurrentProcess(void) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x42)); }

BOOL WINAPI CreateProcessW(LPCWSTR image, LPWSTR cmdLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD,
                           LPVOID, LPWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION pi) {
    if (!image) {
        setError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    proto::CreateProcessReq req{fromW(image), fromW(cmdLine)};
    auto st = call<proto::Op::CreateProcess>(req);
    if (!st || st->error) {
        setError(st && st->error ? st->error : ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Without `pi` the process still starts, but no handle is made. With it the caller owns
    // hProcess and gives it up through CloseHandle; there is no thread handle, and the process id
    // doubles as the thread id.
    if (pi) {
        auto obj = std::make_unique<ProcessObject>();
        obj->pid = static_cast<uint32_t>(st->value);
        pi->hProcess = allocHandle(std::move(obj));
        pi->hThread = nullptr;
        pi->dwProcessId = static_cast<DWORD>(st->value);
        pi->dwThreadId = static_cast<DWORD>(st->value);
    }
    return TRUE;
}

HANDLE WINAPI OpenProcess(DWORD, BOOL, DWORD id) {
    // Asked only to learn whether the device knows the id; whether the process still runs is not
    // looked at. The handle keeps just the id, so GetExitCodeProcess asks for the state afresh.
    auto rep = call<proto::Op::ProcessState>({id, 0});
    if (!rep || rep->error) {
        setError(rep && rep->error ? rep->error : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto obj = std::make_unique<ProcessObject>();
    obj->pid = id;
    return allocHandle(std::move(obj));
}

BOOL WINAPI TerminateProcess(HANDLE h, DWORD code) {
    uint32_t pid = 0;
    if (h == GetCurrentProcess())
        pid = GetCurrentProcessId();
    else if (auto* p = lookupHandleAs<ProcessObject>(h))
        pid = p->pid;
    if (!pid) {
        setError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A process that names itself, by the pseudo-handle or by an opened one, leaves through
    // ExitProcess, so its libraries are detached; this does not return.
    if (pid == GetCurrentProcessId()) ExitProcess(code);
    auto st = call<proto::Op::TerminateProcess>({pid, code});
    if (!st || st->error) {
        setError(st && st->error ? st->error : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI GetExitCodeProcess(HANDLE h, LPDWORD code) {
    // The pseudo-handle names this process, which is running.
    if (h == GetCurrentProcess() && code) {
        *code = STILL_ACTIVE;
        return TRUE;
    }
    auto* p = lookupHandleAs<ProcessObject>(h);
    // The pseudo-handle with a null `code` also gets past the shortcut above and fails here.
    if (!p || !code) {
        setError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto rep = call<proto::Op::ProcessState>({p->pid, 0});
    if (!rep || rep->error) {
        setError(rep && rep->error ? rep->error : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *code = rep->running ? STILL_ACTIVE : rep->exitCode;
    return TRUE;
}

BOOL WINAPI CloseHandle(HANDLE h) {
    if (h == GetCurrentProcess()) return TRUE;
    if (!releaseHandle(h)) {
        setError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

HANDLE WINAPI CreateToolhelp32Snapshot(DWORD flags, DWORD) {
    // Other flags may be set as well, but only processes are captured. Failure is
    // INVALID_HANDLE_VALUE, not null, unlike OpenProcess.
    if (!(flags & TH32CS_SNAPPROCESS)) {
        setError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto rep = call<proto::Op::ProcessList>({});
    if (!rep || rep->error) {
        setError(rep && rep->error ? rep->error : ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    auto snap = std::make_unique<SnapshotObject>();
    snap->processes = std::move(rep->processes);
    return allocHandle(std::move(snap));
}

static BOOL fillEntry(HANDLE h, LPPROCESSENTRY32 pe, bool first) {
    auto* snap = lookupHandleAs<SnapshotObject>(h);
    if (!snap || !pe || pe->dwSize < sizeof(PROCESSENTRY32)) {
        setError(snap ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (first) snap->next = 0;
    // At the end `next` stays put, so further calls keep failing with ERROR_NO_MORE_FILES until
    // Process32First rewinds.
    if (snap->next >= snap->processes.size()) {
        setError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    const auto& p = snap->processes[snap->next++];
    // Saved because the memset clears it; putting it back lets the caller pass the same structure
    // to the next call.
    DWORD size = pe->dwSize;
    std::memset(pe, 0, sizeof(PROCESSENTRY32));
    pe->dwSize = size;
    pe->cntUsage = 1;
    pe->th32ProcessID = p.pid;
    pe->cntThreads = p.threads;
    pe->th32ParentProcessID = p.parent;
    pe->pcPriClassBase = 3;
    // One unit is left for the terminator, which the memset has already written. With MAX_PATH at
    // 260, a name of 300 units is cut to 259.
    size_t n = std::min<size_t>(p.exeName.size(), MAX_PATH - 1);
    std::memcpy(pe->szExeFile, p.exeName.data(), n * 2);
    // Base and key both follow from the low five bits of the id: id 35 gives slot 3, hence base
    // 0x06000000 and key 8. Ids that are 32 apart share both values.
    pe->th32MemoryBase = 0x02000000u * (p.pid & 0x1F);
    pe->th32AccessKey = 1u << (p.pid & 0x1F);
    return TRUE;
}

BOOL WINAPI Process32First(HANDLE h, LPPROCESSENTRY32 pe) { return fillEntry(h, pe, true); }
BOOL WINAPI Process32Next(HANDLE h, LPPROCESSENTRY32 pe) { return fillEntry(h, pe, false); }
BOOL WINAPI CloseToolhelp32Snapshot(HANDLE h) { return CloseHandle(h); }

}  // extern "C"
