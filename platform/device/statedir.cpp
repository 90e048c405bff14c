// statedir.cpp: the state folder that is a device: its root file system,
// registry, socket, access token and lock; the profiles; booting.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <signal.h>
#include <strings.h>
#include <sstream>
#include <unistd.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include "common/utf.h"
#include "device/device.h"
#include "device/imagedir.h"

namespace fs = std::filesystem;

namespace dev {

std::optional<Profile> profileByName(const std::string& name) {
    // name, platform name, screen, OS version, taskbar at the top, shell library, memory (MB)
    struct Row {
        const char* name;
        const char16_t* platformName;
        int width, height;
        uint32_t osMajor, osMinor, osBuild;
        bool taskbarTop, aygshell;
        uint64_t megabytes;
    };
    static const Row kProfiles[] = {
        {"ppc", u"Pocket PC", 240, 320, 3, 0, 126, true, true, 32},
        {"pspc", u"Palm-size PC", 240, 320, 2, 11, 0, false, false, 16},
        {"hpc", u"Handheld PC", 640, 240, 3, 0, 126, false, false, 16},
    };
    for (const Row& r : kProfiles) {
        if (name != r.name) continue;
        Profile p;
        p.name = r.name;
        p.platformName = r.platformName;
        p.width = r.width;
        p.height = r.height;
        p.osMajor = r.osMajor;
        p.osMinor = r.osMinor;
        p.osBuild = r.osBuild;
        p.taskbarTop = r.taskbarTop;
        p.aygshell = r.aygshell;
        p.programMemory = p.storageMemory = r.megabytes << 20;
        return p;
    }
    return std::nullopt;
}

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

bool Device::prepareState(std::string& error) {
    std::error_code ec;
    fs::create_directories(opt_.stateDir, ec);
    if (ec) {
        error = "cannot create the state folder " + opt_.stateDir + ": " + ec.message();
        return false;
    }
    ::chmod(opt_.stateDir.c_str(), 0700);
    opt_.stateDir = fs::canonical(opt_.stateDir).string();
    std::string lockPath = opt_.stateDir + "/lock";
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0 || flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        std::string pid = readFile(lockPath);
        error = "a device is already running in " + opt_.stateDir + (pid.empty() ? "" : " (process " + pid + ")");
        return false;
    }
    std::string me = std::to_string(getpid());
    if (ftruncate(lockFd_, 0) == 0 && ::pwrite(lockFd_, me.data(), me.size(), 0) < 0) {
        // The pid is only for the message above.
    }

    // The profile is fixed when the device is created.
    fs::path config = fs::path(opt_.stateDir) / "config.json";
    json cfg = json::object();
    bool fresh = !fs::exists(config);
    if (!fresh) cfg = json::parse(readFile(config), nullptr, false);
    if (!cfg.is_object()) cfg = json::object();
    std::string stored = cfg.value("profile", "");
    if (!stored.empty() && !opt_.profile.empty() && stored != opt_.profile) {
        error = "the device in " + opt_.stateDir + " is a '" + stored + "' device; it cannot boot as '" + opt_.profile +
                "'";
        return false;
    }
    std::string name = !stored.empty() ? stored : !opt_.profile.empty() ? opt_.profile : "ppc";
    auto prof = profileByName(name);
    if (!prof) {
        error = "unknown profile '" + name + "' (ppc, pspc or hpc)";
        return false;
    }
    profile_ = *prof;
    if (opt_.screenWidth > 0) cfg["width"] = opt_.screenWidth;
    if (opt_.screenHeight > 0) cfg["height"] = opt_.screenHeight;
    if (opt_.osMajor >= 0) cfg["os_major"] = opt_.osMajor;
    if (opt_.osMinor >= 0) cfg["os_minor"] = opt_.osMinor;
    profile_.width = std::clamp(cfg.value("width", profile_.width), 120, 2048);
    profile_.height = std::clamp(cfg.value("height", profile_.height), 120, 2048);
    profile_.osMajor = static_cast<uint32_t>(cfg.value("os_major", static_cast<int>(profile_.osMajor)));
    profile_.osMinor = static_cast<uint32_t>(cfg.value("os_minor", static_cast<int>(profile_.osMinor)));
    cfg["profile"] = name;
    writeFile(config, cfg.dump(2) + "\n");

    root_ = opt_.stateDir + "/root";
    for (const char* d : {"", "/Windows", "/My Documents", "/My Documents/Templates", "/Program Files", "/Temp"})
        fs::create_directories(root_ + d, ec);
    if (fresh) {
        writeFile(root_ + "/My Documents/はじめに.txt", "ようこそ。このフォルダに書類を保存します。\n");
        writeFile(root_ + "/My Documents/memo.txt", "Shopping: batteries, stylus\n");
        writeFile(root_ + "/My Documents/Templates/letter.txt", "Dear ...\n");
    }
    installImage();

    std::string dbError;
    if (!registry_.open(opt_.stateDir + "/registry.db", dbError)) {
        error = "cannot open the registry: " + dbError;
        return false;
    }
    int64_t probe = -1;
    if (registry_.resolvePath(u"HKLM\\Platform", false, probe) != 0) {
        // A new device: its name, and the programs its shell starts. Should a
        // power cut take them, the next boot finds the name missing and
        // writes them again.
        Registry::Batch batch(registry_, false);
        registry_.setStringAt(u"HKLM\\Platform", u"Name", profile_.platformName);
        registry_.setStringAt(u"HKLM\\init", u"Launch50", u"hello.exe");
        registry_.setStringAt(u"HKLM\\init", u"Launch51", u"notes.exe");
        registry_.setStringAt(u"HKLM\\init", u"Launch60", u"Korvo.exe");
        registry_.setStringAt(u"HKLM\\init", u"Launch70", u"picker.exe");
    }

    token_ = readFile(opt_.stateDir + "/token");
    while (!token_.empty() && (token_.back() == '\n' || token_.back() == '\r')) token_.pop_back();
    if (token_.size() < 32) {
        token_ = randomToken();
        writeFile(opt_.stateDir + "/token", token_ + "\n", 0600);
    }
    return true;
}

void Device::installImage() {
    // The device's programs and libraries sit in \Windows as ROM files:
    // refreshed from the build's image at every boot, not counted as storage.
    std::error_code ec;
    fs::path image = opt_.imageDir.empty() ? fs::path(CE_IMAGE_DIR) : fs::path(opt_.imageDir);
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

bool Device::boot(std::string& error) {
    // Signals reach the loop through a signalfd, so every thread the device
    // starts from here on (the web server's) must keep them blocked.
    sigset_t mask = deviceSignals();
    pthread_sigmask(SIG_BLOCK, &mask, nullptr);
    if (!prepareState(error)) return false;
    storage_.open(root_, [this](const std::string& p) { return romFiles_.count(p) > 0; });
    timers_.boot([this] {
        fireTimers();
        changed();
    });
    socketPath_ = opt_.stateDir + "/device.sock";
    procs_.configure(
        {root_, socketPath_, opt_.stateDir + "/device.log", static_cast<size_t>(std::max(0, opt_.processSlots))},
        [this](const char* event, uint32_t pid) {
            record(event, 0, pid);
            changed();  // the programs' list is different now
        });
    ::unlink(socketPath_.c_str());
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socketPath_.size() >= sizeof addr.sun_path) {
        error = "the state folder's path is too long for a socket: " + socketPath_;
        return false;
    }
    std::strcpy(addr.sun_path, socketPath_.c_str());
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 64) != 0) {
        error = "cannot listen on " + socketPath_ + ": " + std::strerror(errno);
        return false;
    }
    ::chmod(socketPath_.c_str(), 0600);
    if (!openLoop(error)) return false;
    tree_.configure(shell_.workArea(), profile_.name == "ppc", [this](const char* event, const Window& w) {
        json& e = record(event, w.hwnd, w.pid);
        // The journal keeps 2,000 events: a title as long as the screen shows a hidden window's.
        if (std::strcmp(event, "window-create") == 0) e["title"] = ce::utf16ToUtf8Cut(w.title, 256);
    });
    shell_.createWindows();
    // The boot programs start now, before the web server's threads: they load
    // while the device finishes starting, and their connections wait in the
    // socket's backlog until the loop runs.
    if (opt_.startup) startupPrograms();
    return true;
}

}  // namespace dev
