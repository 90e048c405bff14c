// modules.cpp: the program's module and the DLLs it loads. Behind each DLL
// file on the device stands a host shared object; its export table by
// ordinal comes from its .def file, and a program's imports by ordinal are
// bound before its entry function runs.
#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include "common/paths.h"
#include "common/utf.h"
#include "module_abi.h"
#include "runtime.h"

namespace rt {

// Keeps the list of loaded modules and implements the loader calls over it. A load maps the name
// to a host file, reuses the module already loaded from it or opens it with dlopen, fetches its
// descriptor, binds its imports by loading those DLLs in turn, and then runs its entry function. A
// handle is the Module's own address, checked against the list before use. createProgramModule
// sets the program that null handles and the search for bare names fall back on, so it belongs
// before those calls.
struct Module {
    uint32_t magic = 0x4D4F444C;
    // The program's module isn't counted or unloaded: LoadLibraryW and FreeLibrary return early
    // for it.
    bool isProgram = false;
    std::u16string devicePath;
    // Identifies a loaded file: findLoaded compares this, not the device path.
    std::string hostPath;
    // Stays null for the program, which isn't opened through dlopen here.
    void* dl = nullptr;
    const CeModuleDescriptor* desc = nullptr;
    ce::ResourceIndex resources;
    // Starts at 1, and a repeated LoadLibraryW adds one, including those made by bindImports.
    // detachAllLibraries sets it to 0 to mark a library as detached.
    int refs = 0;
};

namespace {

// Held by pointer so that a Module keeps its address, and with it its handle, when the vector
// grows or shrinks.
std::vector<std::unique_ptr<Module>> gModules;  // load order
Module* gProgram = nullptr;

std::u16string fileNameOf(const std::u16string& path) {
    size_t p = path.find_last_of(u"\\/");
    return p == std::u16string::npos ? path : path.substr(p + 1);
}

std::u16string folderOf(const std::u16string& path) {
    size_t p = path.find_last_of(u"\\/");
    // A file in the root, such as "\a.exe", gives an empty folder, to which locate adds "\" and
    // the name, so the search stays in the root.
    return p == std::u16string::npos ? std::u16string() : path.substr(0, p);
}

bool sameName(const std::u16string& a, const std::u16string& b) {
    return lstrcmpiW(reinterpret_cast<LPCWSTR>(a.c_str()), reinterpret_cast<LPCWSTR>(b.c_str())) == 0;
}

// An ELF shared object without an interpreter: a DLL, not a program.
bool isElfLibrary(const std::string& host) {
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char h[20] = {};
    ssize_t n = ::read(fd, h, sizeof h);
    ::close(fd);
    // A file shorter than the 20 bytes asked for is refused along with one that lacks the ELF
    // mark.
    if (n < 20 || std::memcmp(h,
                              "\x7f"
                              "ELF",
                              4) != 0)
        return false;
    uint16_t type;
    // The type field follows the 16 identification bytes. Copying it out avoids a misaligned read.
    std::memcpy(&type, h + 16, 2);
    return type == 3;  // ET_DYN
}

// Finds a DLL's file: a path as given, or a bare name in the program's
// folder and then in \Windows. Adds ".dll" to a name without an extension.
bool locate(const std::u16string& name, std::u16string& devicePath, std::string& hostPath) {
    std::u16string n = name;
    // Only the last path part is searched for a dot, so "\app.1\core" still becomes
    // "\app.1\core.dll".
    if (fileNameOf(n).find(u'.') == std::u16string::npos) n += u".dll";
    std::vector<std::u16string> candidates;
    if (n.find_first_of(u"\\/") != std::u16string::npos) {
        candidates.push_back(n);
    } else {
        // The first readable candidate wins, so a DLL beside the program takes precedence over one
        // of the same name in \Windows.
        if (gProgram) candidates.push_back(folderOf(gProgram->devicePath) + u"\\" + n);
        candidates.push_back(u"\\Windows\\" + n);
    }
    for (auto& c : candidates) {
        auto host = ce::mapDevicePath(deviceRoot(), c);
        if (host && ::access(host->c_str(), R_OK) == 0) {
            devicePath = c;
            hostPath = *host;
            return true;
        }
    }
    return false;
}

void* exportByOrdinal(Module* m, uint64_t ordinal) {
    if (!m->desc) return nullptr;
    for (size_t i = 0; i < m->desc->exportCount; ++i)
        if (m->desc->exports[i].ordinal == ordinal) return m->desc->exports[i].address;
    return nullptr;
}

void* exportByName(Module* m, const std::string& name) {
    if (!m->desc) return nullptr;
    for (size_t i = 0; i < m->desc->exportCount; ++i) {
        const char* n = m->desc->exports[i].name;
        // Exports without a name are passed over, since they can be reached by ordinal only. The
        // comparison is case-sensitive.
        if (n && name == n) return m->desc->exports[i].address;
    }
    return nullptr;
}

void indexResources(Module* m) {
    if (m->desc && m->desc->resources && m->desc->resourcesSize)
        m->resources.parse(m->desc->resources, m->desc->resourcesSize);
}

Module* findLoaded(const std::string& hostPath) {
    for (auto& m : gModules)
        if (m->hostPath == hostPath) return m.get();
    return nullptr;
}

}  // namespace

HINSTANCE handleOf(Module* m) { return reinterpret_cast<HINSTANCE>(m); }

Module* programModule() { return gProgram; }

Module* moduleFromHandle(HINSTANCE h) {
    // Null stands for the program here. FreeLibrary and GetProcAddressW test for null first,
    // because to them it is an error.
    if (!h) return gProgram;
    // The handle is compared and not dereferenced, so a stale or foreign value gives null instead
    // of a bad read.
    for (auto& m : gModules)
        if (reinterpret_cast<HINSTANCE>(m.get()) == h) return m.get();
    return nullptr;
}

const ce::ResourceIndex* resourcesOf(HINSTANCE h) {
    Module* m = moduleFromHandle(h);
    return m ? &m->resources : nullptr;
}

// The caller has only the data pointer, so all modules are searched. It must be the exact start of
// a resource; a pointer into the middle gives 0.
size_t resourceSizeOf(const void* p) {
    for (auto& m : gModules)
        for (auto& e : m->resources.entries())
            if (e.data == p) return e.size;
    return 0;
}

Module* createProgramModule(const CeModuleDescriptor* d, const std::u16string& devicePath,
                            const std::string& hostPath) {
    auto m = std::make_unique<Module>();
    m->isProgram = true;
    m->devicePath = devicePath;
    m->hostPath = hostPath;
    m->desc = d;
    m->refs = 1;
    indexResources(m.get());
    gProgram = m.get();
    gModules.push_back(std::move(m));
    // The local pointer was moved into the list, so the result comes from gProgram.
    return gProgram;
}

bool bindImports(Module* m, std::string& error, uint32_t& code) {
    if (!m->desc || !m->desc->importsBegin) return true;
    for (const CeImportEntry* e = m->desc->importsBegin; e < m->desc->importsEnd; ++e) {
        std::u16string dll = ce::utf8ToUtf16(e->dll ? e->dll : "");
        // Runs once per import entry, and each run takes a reference: three imports from a DLL
        // first loaded here leave its refs at 3.
        HMODULE h = LoadLibraryW(reinterpret_cast<LPCWSTR>(dll.c_str()));
        if (!h) {
            error =
                "cannot load " + std::string(e->dll ? e->dll : "?") + " (error " + std::to_string(GetLastError()) + ")";
            code = ERROR_MOD_NOT_FOUND;
            return false;
        }
        void* fn = exportByOrdinal(reinterpret_cast<Module*>(h), e->ordinal);
        if (!fn) {
            error = std::string(e->dll) + " has no export at ordinal " + std::to_string(e->ordinal) + " (" +
                    (e->name ? e->name : "?") + ")";
            code = ERROR_PROC_NOT_FOUND;
            return false;
        }
        *e->slot = fn;
    }
    return true;
}

void detachAllLibraries() {
    // Process detach in the reverse order of loading.
    for (auto it = gModules.rbegin(); it != gModules.rend(); ++it) {
        Module* m = it->get();
        // The program, libraries already detached and those without an entry function get no call.
        if (m->isProgram || m->refs <= 0 || !m->desc || !m->desc->entry) continue;
        auto dllMain = reinterpret_cast<BOOL (*)(HANDLE, DWORD, LPVOID)>(m->desc->entry);
        // Cleared before the call, so that a second pass doesn't detach the library again.
        m->refs = 0;
        // A non-null last argument tells DllMain that the process is ending; FreeLibrary passes
        // null for a plain unload. Nothing is closed or erased here, so pointers into the
        // libraries stay valid.
        dllMain(reinterpret_cast<HANDLE>(m), DLL_PROCESS_DETACH, reinterpret_cast<LPVOID>(1));
    }
}

}  // namespace rt

using namespace rt;

extern "C" {

HINSTANCE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) {
    if (!lpLibFileName) {
        setError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::u16string devicePath;
    std::string host;
    if (!locate(fromW(lpLibFileName), devicePath, host)) {
        setError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // Looked up before dlopen so that one host file has one Module, however its name was written.
    if (Module* m = findLoaded(host)) {
        if (m->isProgram) return handleOf(m);
        ++m->refs;
        return handleOf(m);
    }
    if (!isElfLibrary(host)) {
        setError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    void* dl = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
        setError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    auto descFn = reinterpret_cast<const CeModuleDescriptor* (*)()>(dlsym(dl, "ce_dll_descriptor"));
    const CeModuleDescriptor* desc = descFn ? descFn() : nullptr;
    // The version is tested before the other fields are used, as their layout depends on it.
    if (!desc || desc->abiVersion != kCeModuleAbiVersion) {
        dlclose(dl);
        setError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    auto owned = std::make_unique<Module>();
    Module* m = owned.get();
    m->devicePath = devicePath;
    m->hostPath = host;
    m->dl = dl;
    m->desc = desc;
    m->refs = 1;
    indexResources(m);
    // The module joins the list before its imports are bound. Two DLLs that import each other then
    // find the first one here instead of loading each other without end, and DllMain can already
    // use its own handle.
    gModules.push_back(std::move(owned));
    std::string error;
    uint32_t code = 0;
    bool ok = bindImports(m, error, code);
    if (ok && desc->entry) {
        auto dllMain = reinterpret_cast<BOOL (*)(HANDLE, DWORD, LPVOID)>(desc->entry);
        ok = dllMain(reinterpret_cast<HANDLE>(m), DLL_PROCESS_ATTACH, nullptr) != FALSE;
        if (!ok) code = ERROR_DLL_INIT_FAILED;
    }
    if (!ok) {
        // The module is searched for again because its imports may have been added behind it, so
        // it need not be last. After the erase m is dangling, and only the local dl may be used.
        gModules.erase(std::find_if(gModules.begin(), gModules.end(), [&](auto& p) { return p.get() == m; }));
        dlclose(dl);
        setError(code ? code : ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return handleOf(m);
}

BOOL WINAPI FreeLibrary(HMODULE h) {
    Module* m = h ? moduleFromHandle(h) : nullptr;
    if (!m) {
        setError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (m->isProgram) return TRUE;
    if (--m->refs > 0) return TRUE;
    if (m->desc && m->desc->entry) {
        auto dllMain = reinterpret_cast<BOOL (*)(HANDLE, DWORD, LPVOID)>(m->desc->entry);
        dllMain(reinterpret_cast<HANDLE>(m), DLL_PROCESS_DETACH, nullptr);
    }
    // Copied out because the erase destroys the Module. The library is closed last: DllMain and
    // the descriptor belong to it and must stay mapped until they are no longer used.
    void* dl = m->dl;
    gModules.erase(std::find_if(gModules.begin(), gModules.end(), [&](auto& p) { return p.get() == m; }));
    if (dl) dlclose(dl);
    return TRUE;
}

FARPROC WINAPI GetProcAddressW(HMODULE h, LPCWSTR name) {
    Module* m = h ? moduleFromHandle(h) : nullptr;
    if (!m || !name) {
        setError(m ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A value that fits in 16 bits is an ordinal and not a pointer, so it must not be read as
    // text.
    void* fn = IS_INTRESOURCE(name) ? exportByOrdinal(m, reinterpret_cast<uintptr_t>(name))
                                    : exportByName(m, ce::utf16ToUtf8(fromW(name)));
    if (!fn) {
        setError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(fn);
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR name) {
    if (!name) return handleOf(gProgram);
    std::u16string want = fileNameOf(fromW(name));
    for (auto& m : gModules) {
        std::u16string file = fileNameOf(m->devicePath);
        // The folder is ignored and ".dll" may be left out: "core" finds "core.dll". The reference
        // count doesn't change.
        if (sameName(file, want) || sameName(file, want + u".dll")) return handleOf(m.get());
    }
    setError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD WINAPI GetModuleFileNameW(HMODULE h, LPWSTR buf, DWORD size) {
    Module* m = moduleFromHandle(h);
    if (!m || !buf || size == 0) {
        setError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // The size counts characters and includes the terminator: with 5 and a path of 10, 4 are
    // copied, buf[4] becomes 0 and 4 is returned. The earlier test for 0 keeps size - 1 from
    // wrapping.
    size_t n = std::min<size_t>(m->devicePath.size(), size - 1);
    std::memcpy(buf, m->devicePath.data(), n * 2);
    buf[n] = 0;
    return static_cast<DWORD>(n);
}

}  // extern "C"
