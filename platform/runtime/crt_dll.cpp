// crt_dll.cpp: the start-up object linked into every device DLL. The runtime
// finds the library's descriptor through the one exported symbol below.
#include <windows.h>
#include "module_abi.h"

extern "C" {
extern const unsigned char ce_res_data[] __attribute__((weak, visibility("hidden")));
extern const size_t ce_res_size __attribute__((weak, visibility("hidden")));
extern const CeImportEntry __start_ce_imports[] __attribute__((weak, visibility("hidden")));
extern const CeImportEntry __stop_ce_imports[] __attribute__((weak, visibility("hidden")));
extern const CeExportEntry ce_export_table[] __attribute__((weak, visibility("hidden")));
extern const size_t ce_export_count __attribute__((weak, visibility("hidden")));
}
BOOL WINAPI DllMain(HANDLE, DWORD, LPVOID) __attribute__((weak));

extern "C" __attribute__((visibility("default"))) const CeModuleDescriptor* ce_dll_descriptor() {
    static const CeModuleDescriptor self = {
        kCeModuleAbiVersion, ce_res_data,     &ce_res_size ? ce_res_size : 0,         __start_ce_imports,
        __stop_ce_imports,   ce_export_table, &ce_export_count ? ce_export_count : 0, reinterpret_cast<void*>(&DllMain),
    };
    return &self;
}
