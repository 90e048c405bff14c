// installplace.cpp: the device's files, relative to the running cedevice.
#include "device/installplace.h"
#include <filesystem>
#include <system_error>
#include "device/imagedir.h"

namespace fs = std::filesystem;

namespace dev {

namespace {

// The prefix: the folder above the one the executable is in (bin/).
fs::path installPrefix() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path().parent_path();
}

// The first candidate below the prefix where FILE exists; else FALLBACK,
// this build's own folder (for the tests' programs that are not cedevice).
std::string firstHolding(std::initializer_list<const char*> dirs, const char* file, const char* fallback) {
    fs::path prefix = installPrefix();
    std::error_code ec;
    if (!prefix.empty())
        for (const char* d : dirs)
            if (fs::exists(prefix / d / file, ec)) return (prefix / d).string();
    return fallback;
}

}  // namespace

std::string runtimeDir() { return firstHolding({"lib"}, "libceruntime.so", CE_RUNTIME_DIR); }

std::string defaultImageDir() { return firstHolding({"image", "share/cedevice/image"}, "Windows", CE_IMAGE_DIR); }

}  // namespace dev
