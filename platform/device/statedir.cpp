// statedir.cpp: the state folder: its lock, its profile, its root file
// system and ROM files, the registry's seed and the token.
#include "device/statedir.h"
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include "device/imagedir.h"

namespace fs = std::filesystem;

namespace dev {

namespace {

std::string randomToken() {
    unsigned char b[16];
    size_t got = 0;
    while (got < sizeof b) {
        ssize_t n = getrandom(b + got, sizeof b - got, 0);
        if (n > 0) got += size_t(n);
    }
    static const char hex[] = "0123456789abcdef";
    std::string s;
    for (unsigned char c : b) {
        s += hex[c >> 4];
        s += hex[c & 15];
    }
    return s;
}

void writeFile(const fs::path& p, const std::string& text, mode_t mode = 0644) {
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return;
    ssize_t w = ::write(fd, text.data(), text.size());
    (void)w;
    ::fchmod(fd, mode);
    ::close(fd);
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

StateFolder::~StateFolder() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool StateFolder::open(const Options& o, std::string& error) {
    if (!lock(o.stateDir, error) || !readProfile(o, error)) return false;
    makeRoot();
    installImage(o.imageDir);
    readToken();
    return true;
}

bool StateFolder::lock(const std::string& dir, std::string& error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot create the state folder " + dir + ": " + ec.message();
        return false;
    }
    ::chmod(dir.c_str(), 0700);
    path_ = fs::canonical(dir).string();
    std::string lockPath = path_ + "/lock";
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0 || flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        std::string pid = readFile(lockPath);
        error = "a device is already running in " + path_ + (pid.empty() ? "" : " (process " + pid + ")");
        return false;
    }
    std::string me = std::to_string(getpid());
    if (ftruncate(lockFd_, 0) == 0 && ::pwrite(lockFd_, me.data(), me.size(), 0) < 0) {
        // The pid is only for the message above.
    }
    return true;
}

bool StateFolder::readProfile(const Options& o, std::string& error) {
    // The profile is fixed when the device is created.
    fs::path config = fs::path(path_) / "config.json";
    nlohmann::json cfg = nlohmann::json::object();
    fresh_ = !fs::exists(config);
    if (!fresh_) cfg = nlohmann::json::parse(readFile(config), nullptr, false);
    if (!cfg.is_object()) cfg = nlohmann::json::object();
    std::string stored = cfg.value("profile", "");
    if (!stored.empty() && !o.profile.empty() && stored != o.profile) {
        error = "the device in " + path_ + " is a '" + stored + "' device; it cannot boot as '" + o.profile + "'";
        return false;
    }
    std::string name = !stored.empty() ? stored : !o.profile.empty() ? o.profile : "ppc";
    auto prof = profileByName(name);
    if (!prof) {
        error = "unknown profile '" + name + "' (ppc, pspc or hpc)";
        return false;
    }
    profile_ = *prof;
    if (o.screenWidth > 0) cfg["width"] = o.screenWidth;
    if (o.screenHeight > 0) cfg["height"] = o.screenHeight;
    if (o.osMajor >= 0) cfg["os_major"] = o.osMajor;
    if (o.osMinor >= 0) cfg["os_minor"] = o.osMinor;
    profile_.width = std::clamp(cfg.value("width", profile_.width), 120, 2048);
    profile_.height = std::clamp(cfg.value("height", profile_.height), 120, 2048);
    profile_.osMajor = static_cast<uint32_t>(cfg.value("os_major", static_cast<int>(profile_.osMajor)));
    profile_.osMinor = static_cast<uint32_t>(cfg.value("os_minor", static_cast<int>(profile_.osMinor)));
    cfg["profile"] = name;
    writeFile(config, cfg.dump(2) + "\n");
    return true;
}

void StateFolder::makeRoot() {
    std::error_code ec;
    root_ = path_ + "/root";
    for (const char* d : {"", "/Windows", "/My Documents", "/My Documents/Templates", "/Program Files", "/Temp"})
        fs::create_directories(root_ + d, ec);
    if (!fresh_) return;
    writeFile(root_ + "/My Documents/はじめに.txt", "ようこそ。このフォルダに書類を保存します。\n");
    writeFile(root_ + "/My Documents/memo.txt", "Shopping: batteries, stylus\n");
    writeFile(root_ + "/My Documents/Templates/letter.txt", "Dear ...\n");
}

void StateFolder::installImage(const std::string& imageDir) {
    // The device's programs and libraries sit in \Windows as ROM files:
    // refreshed from the build's image at every boot, not counted as storage.
    std::error_code ec;
    fs::path image = imageDir.empty() ? fs::path(CE_IMAGE_DIR) : fs::path(imageDir);
    fs::path windows = fs::path(root_) / "Windows";
    if (!fs::exists(image / "Windows")) return;
    for (auto& e : fs::directory_iterator(image / "Windows", ec)) {
        if (!e.is_regular_file()) continue;
        std::string name = e.path().filename().string();
        fs::path dst = windows / name;
        bool ayg = strcasecmp(name.c_str(), "AYGSHELL.DLL") == 0;
        if (ayg && !profile_.aygshell) {
            fs::remove(dst, ec);
            continue;
        }
        if (!fs::exists(dst) || fs::file_size(dst, ec) != e.file_size() ||
            fs::last_write_time(dst, ec) < fs::last_write_time(e.path(), ec)) {
            fs::path tmp = windows / ("." + name + ".new");
            fs::copy_file(e.path(), tmp, fs::copy_options::overwrite_existing, ec);
            fs::rename(tmp, dst, ec);
        }
        romFiles_.insert(dst.string());
    }
}

void StateFolder::readToken() {
    token_ = readFile(path_ + "/token");
    while (!token_.empty() && (token_.back() == '\n' || token_.back() == '\r')) token_.pop_back();
    if (token_.size() < 32) {
        token_ = randomToken();
        writeFile(path_ + "/token", token_ + "\n", 0600);
    }
}

bool StateFolder::openRegistry(Registry& registry, std::string& error) {
    std::string dbError;
    if (!registry.open(path_ + "/registry.db", dbError)) {
        error = "cannot open the registry: " + dbError;
        return false;
    }
    int64_t probe = -1;
    if (registry.resolvePath(u"HKLM\\Platform", false, probe) != 0) {
        // A new device: its name, and the programs its shell starts. Should a
        // power cut take them, the next boot finds the name missing and
        // writes them again.
        Registry::Batch batch(registry, false);
        registry.setStringAt(u"HKLM\\Platform", u"Name", profile_.platformName);
        registry.setStringAt(u"HKLM\\init", u"Launch50", u"hello.exe");
        registry.setStringAt(u"HKLM\\init", u"Launch51", u"notes.exe");
        registry.setStringAt(u"HKLM\\init", u"Launch60", u"Korvo.exe");
        registry.setStringAt(u"HKLM\\init", u"Launch70", u"picker.exe");
    }
    return true;
}

}  // namespace dev
