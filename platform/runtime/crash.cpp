// crash.cpp: what a program that faults leaves behind. The runtime catches
// the fatal signals on an alternate stack (a stack overflow still reports)
// and writes, into the device's log (the program's standard error), the
// Windows CE exception code of the fault and a backtrace of the faulting
// thread, each frame named from the module's symbol table where it has one.
// Then the signal ends the program as it would have, and the device tells
// the code from the signal.
//
// Everything the handler does is async-signal-safe: system calls (open,
// read, mmap, write), its own formatting, and backtrace(), whose one unsafe
// step (loading the unwinder) is done at start.
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include "common/exitcodes.h"
#include "runtime.h"

namespace rt {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};
constexpr int kMaxFrames = 48;
char gProgram[256];  // the program's device path, for the report's first line

// A line built without the heap, written at once so that lines of programs
// crashing together do not mix.
struct Out {
    char buf[1024];
    size_t n = 0;
    Out& s(const char* t) {
        while (*t && n < sizeof buf - 1) buf[n++] = *t++;
        return *this;
    }
    Out& s(const char* t, size_t len) {
        for (size_t i = 0; i < len && t[i] && n < sizeof buf - 1; ++i) buf[n++] = t[i];
        return *this;
    }
    Out& hex(uint64_t v, int digits = 1) {
        char t[19];
        int i = 18;
        t[i] = 0;
        do {
            t[--i] = "0123456789abcdef"[v & 15];
            v >>= 4;
        } while ((v || 18 - i < digits) && i > 2);
        t[--i] = 'x';
        t[--i] = '0';
        return s(t + i);
    }
    Out& dec(uint64_t v) {
        char t[21];
        int i = 20;
        t[i] = 0;
        do t[--i] = static_cast<char>('0' + v % 10), v /= 10;
        while (v);
        return s(t + i);
    }
    void line() {
        buf[n++] = '\n';
        ssize_t w = ::write(2, buf, n);
        (void)w;
        n = 0;
    }
};

// The mapping of /proc/self/maps that holds `pc`: its file and the file
// offset of `pc`; false when none does or it maps no file.
bool findMapping(uintptr_t pc, char* path, size_t pathSize, uint64_t& fileOffset) {
    int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[4096], line[1024];
    size_t len = 0;
    bool found = false;
    ssize_t got;
    while (!found && (got = ::read(fd, buf, sizeof buf)) > 0) {
        for (ssize_t i = 0; i < got && !found; ++i) {
            if (buf[i] != '\n') {
                if (len < sizeof line - 1) line[len++] = buf[i];
                continue;
            }
            line[len] = 0;
            len = 0;
            // start-end perms offset dev inode path
            char* p = line;
            auto number = [&p]() {
                uint64_t v = 0;
                for (;; ++p) {
                    char c = *p;
                    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
                    if (d < 0) break;
                    v = v * 16 + static_cast<uint64_t>(d);
                }
                return v;
            };
            uint64_t start = number();
            if (*p++ != '-') continue;
            uint64_t end = number();
            if (pc < start || pc >= end) continue;
            auto field = [&p]() {  // past the next field
                while (*p == ' ') ++p;
                while (*p && *p != ' ') ++p;
            };
            field();  // perms
            while (*p == ' ') ++p;
            uint64_t offset = number();
            field();  // dev
            field();  // inode
            while (*p == ' ') ++p;
            // An anonymous mapping (or the stack) holds no file to name.
            if (*p != '/') continue;
            size_t k = 0;
            while (p[k] && k < pathSize - 1) path[k] = p[k], ++k;
            path[k] = 0;
            fileOffset = pc - start + offset;
            found = true;
        }
    }
    ::close(fd);
    return found;
}

// The function of an ELF file that holds the byte at `fileOffset`, from its
// symbol table (the dynamic one when the file has no other), and how far
// into it; false when no symbol holds it.
bool findSymbol(const char* path, uint64_t fileOffset, char* name, size_t nameSize, uint64_t& into) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    void* map = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && st.st_size > static_cast<off_t>(sizeof(Elf64_Ehdr)))
        map = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return false;
    const auto* base = static_cast<const unsigned char*>(map);
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(base);
    bool found = false;
    auto inside = [size](uint64_t off, uint64_t n) { return off <= size && n <= size - off; };
    if (std::memcmp(eh->e_ident, ELFMAG, SELFMAG) == 0 && eh->e_ident[EI_CLASS] == ELFCLASS64 &&
        inside(eh->e_phoff, uint64_t(eh->e_phnum) * sizeof(Elf64_Phdr)) &&
        inside(eh->e_shoff, uint64_t(eh->e_shnum) * sizeof(Elf64_Shdr))) {
        // The file offset as the address the symbols are given at.
        const auto* ph = reinterpret_cast<const Elf64_Phdr*>(base + eh->e_phoff);
        uint64_t addr = 0;
        bool mapped = false;
        for (int i = 0; i < eh->e_phnum && !mapped; ++i)
            if (ph[i].p_type == PT_LOAD && fileOffset >= ph[i].p_offset &&
                fileOffset < ph[i].p_offset + ph[i].p_filesz) {
                addr = fileOffset - ph[i].p_offset + ph[i].p_vaddr;
                mapped = true;
            }
        const auto* sh = reinterpret_cast<const Elf64_Shdr*>(base + eh->e_shoff);
        for (uint32_t want : {uint32_t(SHT_SYMTAB), uint32_t(SHT_DYNSYM)}) {
            if (!mapped || found) break;
            for (int i = 0; i < eh->e_shnum && !found; ++i) {
                if (sh[i].sh_type != want || sh[i].sh_link >= eh->e_shnum || !inside(sh[i].sh_offset, sh[i].sh_size))
                    continue;
                const Elf64_Shdr& strs = sh[sh[i].sh_link];
                if (!inside(strs.sh_offset, strs.sh_size)) continue;
                const auto* sym = reinterpret_cast<const Elf64_Sym*>(base + sh[i].sh_offset);
                uint64_t count = sh[i].sh_size / sizeof(Elf64_Sym);
                for (uint64_t k = 0; k < count; ++k) {
                    if (ELF64_ST_TYPE(sym[k].st_info) != STT_FUNC || sym[k].st_value == 0) continue;
                    if (addr < sym[k].st_value || addr >= sym[k].st_value + (sym[k].st_size ? sym[k].st_size : 1))
                        continue;
                    if (sym[k].st_name >= strs.sh_size) continue;
                    const char* s = reinterpret_cast<const char*>(base + strs.sh_offset + sym[k].st_name);
                    size_t n = 0;
                    while (n < nameSize - 1 && sym[k].st_name + n < strs.sh_size && s[n]) name[n] = s[n], ++n;
                    name[n] = 0;
                    into = addr - sym[k].st_value;
                    found = true;
                    break;
                }
            }
        }
    }
    ::munmap(map, static_cast<size_t>(size));
    return found;
}

uintptr_t faultingPc(void* context) {
    auto* uc = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

void onFatalSignal(int sig, siginfo_t* info, void* context) {
    int saved = errno;
    ce::EndOfSignal end = ce::endOfSignal(sig);
    Out o;
    o.s(gProgram).s(": exception ").s(ce::exitHexChars(end.code).data()).s(" (").s(end.reason).s(")");
    uintptr_t pc = faultingPc(context);
    if (pc) o.s(" at ").hex(pc);
    if (sig == SIGSEGV || sig == SIGBUS) o.s(", address ").hex(reinterpret_cast<uintptr_t>(info->si_addr));
    o.s(", thread ").dec(static_cast<uint64_t>(gettid())).s("; backtrace:");
    o.line();

    void* frames[kMaxFrames];
    int n = backtrace(frames, kMaxFrames);
    // The first frames are this handler and the kernel's return path: the
    // backtrace starts at the faulting instruction.
    int first = 0;
    for (int i = 0; i < n; ++i)
        if (reinterpret_cast<uintptr_t>(frames[i]) == pc) {
            first = i;
            break;
        }
    for (int i = first; i < n; ++i) {
        auto at = reinterpret_cast<uintptr_t>(frames[i]);
        // A return address is after its call: the call is what is named.
        uintptr_t lookup = i == first && pc ? at : at - 1;
        char path[512], name[256];
        uint64_t offset = 0, into = 0;
        o.s("  #").dec(static_cast<uint64_t>(i - first)).s(" ").hex(at);
        if (findMapping(lookup, path, sizeof path, offset)) {
            if (findSymbol(path, offset, name, sizeof name, into)) o.s(" ").s(name).s("+").hex(into + (at - lookup));
            const char* file = std::strrchr(path, '/');
            o.s(" (").s(file ? file + 1 : path).s("+").hex(offset + (at - lookup)).s(")");
        }
        o.line();
    }
    errno = saved;
    // The handler was reset as it ran (SA_RESETHAND): the signal, sent again,
    // ends the program once this returns, as a fault would have without it.
    ::raise(sig);
}

}  // namespace

void installCrashReport(const std::string& program) {
    size_t n = std::min(program.size(), sizeof gProgram - 1);
    std::memcpy(gProgram, program.data(), n);
    gProgram[n] = 0;
    // The unwinder loads on backtrace()'s first call; that must not happen in the handler.
    void* warm[2];
    backtrace(warm, 2);
    // The main thread's alternate stack, so that a stack overflow reports too.
    static const size_t kStack = 64 * 1024;
    void* stack = ::mmap(nullptr, kStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (stack != MAP_FAILED) {
        stack_t ss{};
        ss.ss_sp = stack;
        ss.ss_size = kStack;
        sigaltstack(&ss, nullptr);
    }
    struct sigaction sa{};
    sa.sa_sigaction = onFatalSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : kFatalSignals) sigaction(sig, &sa, nullptr);
}

}  // namespace rt
