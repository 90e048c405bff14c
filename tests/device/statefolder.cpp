// statefolder.cpp: state folders made, copied, printed and damaged for the tests.
#include "statefolder.h"
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace devtest {

// Fills a device's registry with predictable values, then fingerprints, copies and searches the
// files it leaves and reads values back over HTTP. The key, name and text of a saved value follow
// from its number alone, so a test can work out what to expect without a list: fifty values share
// a key, so 120 is V120 under K2. makeSavedDevice stops its device before returning, and
// folderDevice gives the options to boot on such a folder again.
std::string savedKey(int n) { return "HKCU\\Software\\Saved\\K" + std::to_string(n / 50); }
std::string savedName(int n) { return "V" + std::to_string(n); }
std::string savedText(int n) { return "value " + std::to_string(n) + " kept across boots"; }

void makeSavedDevice(const std::string& dir, const std::string& profile, int values) {
    Options o;
    o.profile = profile;
    o.stateDir = dir;
    TestDevice d(o);
    for (int n = 0; n < values; ++n)
        d.call("reg set", {{"op", "set"}, {"path", savedKey(n)}, {"name", savedName(n)}, {"value", savedText(n)}});
    d.stop();
    // Comes after the stop, so that the finished folder does not carry this run's output.
    fs::remove(dir + "/cedevice.out");
}

// A folder that cannot be opened gives an empty map, not an exception.
std::map<std::string, std::string> folderPrint(const std::string& dir) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::string rel = fs::relative(it->path(), dir, ec).string();
        if (rel == "lock") continue;
        struct stat st;
        // lstat describes a link by its own mode, not its target's.
        if (::lstat(it->path().c_str(), &st) != 0) continue;
        std::string print = std::to_string(st.st_mode);
        if (S_ISREG(st.st_mode)) {
            // FNV-1a over the bytes.
            uint64_t h = 1469598103934665603ull;
            // The byte must be unsigned: a signed 0x80 would be sign-extended and change the upper
            // bits of the hash. The product wraps modulo 2^64.
            for (unsigned char c : readFileBytes(it->path().string())) h = (h ^ c) * 1099511628211ull;
            print += " " + std::to_string(st.st_size) + " " + std::to_string(h);
        }
        out[rel] = print;
    }
    return out;
}

void copyFolder(const std::string& from, const std::string& to) {
    // Without an overwrite option, a file already present in the target makes this throw.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

long pageHolding(const std::string& path, const std::string& text, size_t& pageSize) {
    std::string bytes = readFileBytes(path);
    if (bytes.size() < 100) return -1;
    pageSize = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
    // 65536 does not fit the header's two bytes, so SQLite stores it as 1.
    if (pageSize == 1) pageSize = 65536;
    size_t at = bytes.find(text);
    // Pages count from zero: text at offset 9000 with 4096-byte pages is on page 2.
    return at == std::string::npos || pageSize == 0 ? -1 : static_cast<long>(at / pageSize);
}

std::optional<std::string> readValue(TestDevice& d, const std::string& key, const std::string& name) {
    auto escape = [](const std::string& s) {
        std::string out;
        char buf[4];
        for (unsigned char c : s) {
            if (std::isalnum(c)) {
                out += static_cast<char>(c);
            } else {
                std::snprintf(buf, sizeof buf, "%%%02X", c);
                out += buf;
            }
        }
        return out;
    };
    std::string body;
    int status = d.rawGet("/api/reg?path=" + escape(key) + "&name=" + escape(name), d.token(), &body);
    json j = json::parse(body, nullptr, false);
    if (status == 200 && j.contains("value") && j["value"].is_string()) return j["value"].get<std::string>();
    if (status == 400 && j.value("code", 0) == 2) return std::nullopt;  // ERROR_FILE_NOT_FOUND
    throw std::runtime_error("reg get " + key + " " + name + " -> " + std::to_string(status) + " " + body);
}

Options folderDevice(const std::string& dir, const std::string& outputDir, std::vector<std::string> extra) {
    Options o;
    o.profile.clear();
    o.stateDir = dir;
    o.outputDir = outputDir;
    o.mayEnd = true;
    o.extra = std::move(extra);
    return o;
}

TempFolder::TempFolder() {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/cedevice-folder-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("cannot make a temporary folder");
    path_ = tmpl;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

}  // namespace devtest
