// wine_session.cpp: Xvfb, the Wine prefix and the programs of one test run.
#include "wine_session.h"
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace winetest {

namespace {

using Clock = std::chrono::steady_clock;

// Bumped whenever the prefix's settings change: an older prefix is made anew.
const char kPrefixVersion[] = "korvo-wine-prefix 4";

void fail(const std::string& why) { throw std::runtime_error(why); }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
    if (!out) fail("cannot write " + path);
}

void drain(int fd, std::string& into) {
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return;
        into.append(buf, static_cast<size_t>(n));
    }
}

// A process started with the test's environment plus env, its output to the
// given descriptors (or /dev/null), dying with the test program.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& cwd, int out,
            int err, bool ownGroup) {
    pid_t child = fork();
    if (child < 0) fail("fork failed");
    if (child == 0) {
        if (ownGroup) setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(out >= 0 ? out : null, 1);
        dup2(err >= 0 ? err : null, 2);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        for (const std::string& e : env) putenv(strdup(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return child;
}

void putChunk(std::string& png, const char* type, const std::string& data) {
    auto be32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<char>((v >> s) & 0xFF));
    };
    be32(static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    be32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

Result runBounded(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& cwd,
                  double seconds) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) fail("pipe failed");
    pid_t child = spawn(argv, env, cwd, out[1], err[1], false);
    close(out[1]);
    close(err[1]);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    fcntl(err[0], F_SETFL, O_NONBLOCK);
    Result r;
    auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    // Until the process ends: a program it starts may keep the pipes open
    // for longer (Wine's desktop does), so their end is not waited for.
    for (;;) {
        int status = 0;
        pid_t done = waitpid(child, &status, WNOHANG);
        drain(out[0], r.out);
        drain(err[0], r.err);
        if (done == child) {
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (Clock::now() >= deadline) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            r.err += "\n(killed after " + std::to_string(seconds) + " s)";
            break;
        }
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        poll(fds, 2, 20);
    }
    close(out[0]);
    close(err[0]);
    return r;
}

std::string encodePng(const Image& image) {
    std::string raw;
    raw.reserve(static_cast<size_t>(image.height) * (image.width * 3 + 1));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < image.width; ++x) {
            uint32_t p = image.at(x, y);
            raw.push_back(static_cast<char>((p >> 16) & 0xFF));
            raw.push_back(static_cast<char>((p >> 8) & 0xFF));
            raw.push_back(static_cast<char>(p & 0xFF));
        }
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 6);
    packed.resize(size);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string head;
    for (uint32_t v : {static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height)})
        for (int s = 24; s >= 0; s -= 8) head.push_back(static_cast<char>((v >> s) & 0xFF));
    head += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    putChunk(png, "IHDR", head);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", "");
    return png;
}

WineDesktop::WineDesktop() {
    dir_ = CE_WINE_DIR;
    prefix_ = dir_ + "/prefix";
    artifacts_ = CE_ARTIFACTS_DIR "/wine";
    fs::create_directories(dir_);
    fs::create_directories(artifacts_);

    // Xvfb picks a free display and writes its number to the descriptor.
    int fdPipe[2];
    if (pipe(fdPipe) != 0) fail("pipe failed");
    pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        dup2(fdPipe[1], 3);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp", "-ac",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fdPipe[1]);
    xvfb_ = child;
    std::string number;
    pollfd p = {fdPipe[0], POLLIN, 0};
    auto deadline = Clock::now() + std::chrono::seconds(15);
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
        if (poll(&p, 1, 100) > 0) {
            char buf[32];
            ssize_t n = read(fdPipe[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, static_cast<size_t>(n));
        }
    }
    close(fdPipe[0]);
    if (number.find('\n') == std::string::npos) fail("Xvfb did not start");
    display_ = std::stoi(number);

    makePrefix();
}

WineDesktop::~WineDesktop() {
    try {
        stopAll();
    } catch (...) {
    }
    if (xvfb_ > 0) {
        kill(xvfb_, SIGTERM);
        waitpid(xvfb_, nullptr, 0);
    }
}

std::vector<std::string> WineDesktop::env() const {
    std::vector<std::string> e = {"WINEPREFIX=" + prefix_, "DISPLAY=:" + std::to_string(display_), "WINEDEBUG=-all",
                                  "LC_ALL=C.UTF-8", "WINEDLLOVERRIDES=mscoree,mshtml="};
    // Wine started through its 64-bit loader starts its own processes with it too.
    if (std::string(CE_WINE_LOADER) != "wine") e.push_back("WINELOADER=" CE_WINE_LOADER);
    return e;
}

void WineDesktop::makePrefix() {
    // A prefix made before 32-bit Wine was installed cannot run the i686
    // build: the stamp says which Wine made it.
    std::string made = std::string(kPrefixVersion) + (std::string(CE_WINE_LOADER) == "wine" ? " wow64" : "");
    std::string stamp = prefix_ + "/korvo-ready";
    if (fs::exists(stamp) && readFile(stamp) == made) return;
    std::error_code ec;
    fs::remove_all(prefix_, ec);
    // The prefix a person makes with scripts/wine-prefix, its settings in win32/wine/settings.reg.
    std::vector<std::string> e = env();
    e.push_back("WINE=" CE_WINE_LOADER);
    Result madeNow = runBounded({"bash", CE_SOURCE_DIR "/scripts/wine-prefix", prefix_}, e, "", 420);
    if (madeNow.status != 0) fail("scripts/wine-prefix failed: " + madeNow.err);
    writeFile(stamp, made);
}

Result WineDesktop::driverRaw(const std::vector<std::string>& args, double seconds) {
    std::vector<std::string> argv = {CE_WINE_LOADER, driverDir_ + "/windriver.exe"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runBounded(argv, env(), root_, seconds);
}

json WineDesktop::driver(const std::vector<std::string>& args, double seconds) {
    Result r = driverRaw(args, seconds);
    std::string step;
    for (const std::string& a : args) step += " " + a;
    if (r.status != 0) {
        // What the screen showed when the step failed, beside the other
        // screenshots (a failing screenshot step takes none).
        if (args[0] != "shot") {
            try {
                shot("failed-" + args[0]);
            } catch (...) {
            }
        }
        fail("windriver" + step + ": status " + std::to_string(r.status) + ": " + r.err);
    }
    json answer = json::parse(r.out, nullptr, false);
    if (answer.is_discarded()) fail("windriver" + step + " answered " + r.out);
    return answer;
}

json WineDesktop::driverUntil(const std::vector<std::string>& args, const std::function<bool(const json&)>& done,
                              double seconds) {
    auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    json answer = driver(args);
    while (!done(answer) && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        answer = driver(args);
    }
    return answer;
}

json WineDesktop::clickUntil(const std::vector<std::string>& click, const std::vector<std::string>& look,
                             const std::function<bool(const json&)>& done, double seconds) {
    auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    json answer;
    do {
        driver(click);
        auto retry = std::min(deadline, Clock::now() + std::chrono::seconds(5));
        do {
            Result r = driverRaw(look);
            if (r.status == 0) {
                json seen = json::parse(r.out, nullptr, false);
                if (!seen.is_discarded()) answer = seen;
                if (!seen.is_discarded() && done(seen)) return seen;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (Clock::now() < retry);
    } while (Clock::now() < deadline);
    return answer;
}

pid_t WineDesktop::start(const std::string& program) {
    std::string log = dir_ + "/" + program.substr(program.find_last_of('\\') + 1) + ".log";
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::string path = program.find('\\') == std::string::npos ? "K:\\Windows\\" + program : "K:" + program;
    pid_t pid = spawn({CE_WINE_LOADER, path}, env(), root_, out, out, true);
    if (out >= 0) close(out);
    started_.push_back(pid);
    return pid;
}

bool WineDesktop::waitExit(pid_t pid, double seconds, int* status) {
    auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    for (;;) {
        int s = 0;
        if (waitpid(pid, &s, WNOHANG) == pid) {
            if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
            std::erase(started_, pid);
            return true;
        }
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void WineDesktop::reset(const std::string& arch) {
    stopAll();
    arch_ = arch;
    root_ = CE_WINDOWS_DIR "/" + arch + "/image";
    driverDir_ = CE_WINDOWS_DIR "/" + arch + "/driver";
    fs::path k = fs::path(prefix_) / "dosdevices" / "k:";
    std::error_code ec;
    fs::remove(k, ec);
    fs::create_directory_symlink(root_, k);
    // One server for the session, so that no program started for a single
    // step (the driver) becomes its parent.
    runBounded({"wineserver", "-p"}, env(), "", 30);
}

void WineDesktop::stopAll() {
    runBounded({"wineserver", "-k"}, env(), "", 30);
    std::vector<pid_t> started = started_;  // waitExit takes each out
    for (pid_t pid : started) {
        if (!waitExit(pid, 10)) {
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    started_.clear();
    runBounded({"wineserver", "-w"}, env(), "", 30);
}

Image WineDesktop::shot(const std::string& name) {
    std::string bmp = dir_ + "/shot.bmp";
    std::string windowsPath = "Z:" + bmp;
    for (char& c : windowsPath)
        if (c == '/') c = '\\';
    driver({"shot", windowsPath});
    std::string data = readFile(bmp);
    Image image;
    auto le32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data[at + i]);
        return v;
    };
    if (data.size() < 54) fail("short screenshot");
    uint32_t offset = le32(10);
    image.width = static_cast<int>(le32(18));
    image.height = -static_cast<int32_t>(le32(22));  // top-down
    size_t count = static_cast<size_t>(image.width) * image.height;
    if (image.width <= 0 || image.height <= 0 || data.size() < offset + count * 4) fail("bad screenshot");
    image.pixels.resize(count);
    for (size_t i = 0; i < count; ++i) image.pixels[i] = le32(offset + i * 4) & 0xFFFFFF;
    writeFile(artifacts_ + "/" + arch_ + "-" + name + ".png", encodePng(image));
    return image;
}

}  // namespace winetest
