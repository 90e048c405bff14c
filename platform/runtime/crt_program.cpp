// crt_program.cpp: the start-up object linked into every device program.
// It describes the program to the runtime and hands over to it; the runtime
// connects to the device, binds the imports and calls WinMain.
#include <windows.h>
#include "module_abi.h"

extern "C" {
extern const unsigned char ce_res_data[] __attribute__((weak, visibility("hidden")));
extern const size_t ce_res_size __attribute__((weak, visibility("hidden")));
extern const CeImportEntry __start_ce_imports[] __attribute__((weak, visibility("hidden")));
extern const CeImportEntry __stop_ce_imports[] __attribute__((weak, visibility("hidden")));
}

int main(int argc, char** argv) {
    static const CeModuleDescriptor self = {
        kCeModuleAbiVersion,
        ce_res_data,
        &ce_res_size ? ce_res_size : 0,
        __start_ce_imports,
        __stop_ce_imports,
        nullptr,
        0,
        reinterpret_cast<void*>(&WinMain),
    };
    return CeRuntimeRunProgram(&self, argc, argv);
}
