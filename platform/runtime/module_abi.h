// module_abi.h: what a device module (program or DLL) carries for the
// runtime: its resources, its ordinal imports, its export table and its entry
// function. The start-up objects (crt_program.cpp, crt_dll.cpp) fill it in;
// the build generates the import stubs, the export table and the resource blob.
#pragma once
#include <stddef.h>
#include <stdint.h>

extern "C" {

// One import by ordinal: the stub for `name` jumps through *slot.
struct CeImportEntry {
    const char* dll;  // file name as the program names it, e.g. "Quillet.dll"
    uint64_t ordinal;
    void** slot;
    const char* name;  // the export's name, for error messages
};

// One export of a DLL, from its .def file.
struct CeExportEntry {
    uint32_t ordinal;
    const char* name;  // null for an export by ordinal only (NONAME)
    void* address;
};

constexpr uint32_t kCeModuleAbiVersion = 1;

struct CeModuleDescriptor {
    uint32_t abiVersion;
    const unsigned char* resources;  // compiled .res file, or null
    size_t resourcesSize;
    const CeImportEntry* importsBegin;
    const CeImportEntry* importsEnd;
    const CeExportEntry* exports;
    size_t exportCount;
    void* entry;  // WinMain for a program, DllMain for a DLL (may be null)
};

// Implemented by the runtime.
int CeRuntimeRunProgram(const CeModuleDescriptor* program, int argc, char** argv);
}
