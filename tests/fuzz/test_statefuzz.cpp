// A fuzz round over the state folder: seeded damage to a good Handheld PC
// device's files (cut short, a range garbled, fields of config.json given
// wrong types, a file and a folder swapped, a file removed), one to three
// at a time. Whatever the damage, cedevice never dies of a signal or an
// internal error, and never boots as something else: it refuses with a
// message (status 1), or it boots as the same device, whose saved values
// all read back as they were.
//
// FUZZ_STATE_CASES (default 300) and FUZZ_SEED (default 1) set the round.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <random>
#include "harness.h"
#include "statefolder.h"

using namespace devtest;
namespace fs = std::filesystem;

namespace {

constexpr int kSavedValues = 200;

unsigned long long stateEnv(const char* name, unsigned long long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

const char* const kFiles[] = {"config.json", "token", "registry.db"};
const char* const kPaths[] = {"config.json", "token", "registry.db", "root", "root/Windows", "root/My Documents"};

// One damage, described for the failure message.
std::string damage(std::mt19937_64& rng, const std::string& dir) {
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    switch (pick(5)) {
        case 0: {  // cut short
            std::string f = kFiles[pick(3)], path = dir + "/" + f;
            std::error_code ec;
            if (!fs::is_regular_file(path, ec)) return "nothing (" + f + " is no file)";
            std::string bytes = readFileBytes(path);
            size_t keep = bytes.empty() ? 0 : pick(bytes.size());
            writeFileBytes(path, bytes.substr(0, keep));
            return f + " cut to " + std::to_string(keep) + " bytes";
        }
        case 1: {  // a range garbled
            std::string f = kFiles[pick(3)], path = dir + "/" + f;
            std::error_code ec;
            if (!fs::is_regular_file(path, ec)) return "nothing (" + f + " is no file)";
            std::string bytes = readFileBytes(path);
            if (bytes.empty()) return "nothing (" + f + " is empty)";
            size_t at = pick(bytes.size()), len = 1 + pick(pick(2) ? 16 : 4096);
            len = std::min(len, bytes.size() - at);
            for (size_t i = 0; i < len; ++i) bytes[at + i] = static_cast<char>(rng());
            writeFileBytes(path, bytes);
            return f + " garbled at " + std::to_string(at) + " for " + std::to_string(len) + " bytes";
        }
        case 2: {  // a field of the wrong type
            const char* fields[] = {"profile", "width", "height", "os_major", "os_minor"};
            const json wrong[] = {5, nullptr, true, json::array(), json::object(), 1.5, -1, 99999, "wide", "palmtop"};
            json cfg = json::parse(readFileBytes(dir + "/config.json"), nullptr, false);
            if (!cfg.is_object()) return "nothing (config.json is no object)";
            std::string field = fields[pick(5)];
            json value = wrong[pick(10)];
            if (field == "profile" ? value.is_string() && value != "palmtop" : value.is_number_integer() &&
                                                                                   value.get<int>() >= 0 &&
                                                                                   value.get<int>() <= 99)
                value = nullptr;  // only values no device has
            cfg[field] = value;
            writeFileBytes(dir + "/config.json", cfg.dump());
            return "config.json's " + field + " = " + value.dump();
        }
        case 3: {  // a file and a folder swapped
            std::string p = kPaths[pick(6)], path = dir + "/" + p;
            std::error_code ec;
            bool folder = fs::is_directory(path, ec);
            fs::remove_all(path, ec);
            if (folder) {
                writeFileBytes(path, "a file where a folder was");
                return p + " made a file";
            }
            fs::create_directories(path, ec);
            return p + " made a folder";
        }
        default: {  // removed
            std::string f = kFiles[pick(3)];
            std::error_code ec;
            fs::remove_all(dir + "/" + f, ec);
            return f + " removed";
        }
    }
}

TEST(StateFolderFuzz, ADamagedFolderIsRefusedOrBootsAsItself) {
    const unsigned long long cases = stateEnv("FUZZ_STATE_CASES", 300), seed = stateEnv("FUZZ_SEED", 1);
    TempFolder work;
    std::string good = work.path() + "/good";
    makeSavedDevice(good, "hpc", kSavedValues);
    std::mt19937_64 rng(seed);
    int refused = 0, booted = 0;
    for (unsigned long long i = 0; i < cases; ++i) {
        std::string dir = work.path() + "/case" + std::to_string(i), out = dir + ".out";
        copyFolder(good, dir);
        fs::create_directories(out);
        std::string what;
        int damages = 1 + static_cast<int>(rng() % 3);
        for (int k = 0; k < damages; ++k) what += (k ? "; " : "") + damage(rng, dir);
        SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(i) + ": " + what);
        {
            TestDevice d(folderDevice(dir, out));
            if (d.ended()) {
                ++refused;
                int status = d.endStatus();
                ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << d.errors();
                EXPECT_EQ(WEXITSTATUS(status), 1) << d.errors();
                EXPECT_NE(d.errors().find(dir), std::string::npos) << "the message names the folder's file\n"
                                                                   << d.errors();
            } else {
                ++booted;
                json s = d.screen();
                EXPECT_EQ(s["profile"], "hpc");
                EXPECT_EQ(s["width"], 640);
                EXPECT_EQ(s["height"], 240);
                for (int n = 0; n < kSavedValues; ++n)
                    EXPECT_EQ(readValue(d, savedKey(n), savedName(n)), savedText(n)) << "value " << n;
                int status = d.stop();
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "stop status " << status;
            }
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::remove_all(out, ec);
        if (HasFatalFailure()) return;
    }
    std::printf("%llu damaged folders (seed %llu): %d refused, %d booted as themselves\n", cases, seed, refused,
                booted);
    // The round damaged folders in ways that both refuse and boot.
    EXPECT_GT(refused, 0);
    EXPECT_GT(booted, 0);
}

}  // namespace
