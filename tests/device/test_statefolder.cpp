// The state folder: a damaged one is refused with a message that names the
// file, what is wrong and what to do, and the folder is left as it was;
// cedevice --repair saves what can still be read of a damaged registry; a
// token of another form is replaced; a device whose making stopped before
// config.json was written is made again.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <regex>
#include "harness.h"
#include "statefolder.h"

using namespace devtest;
namespace fs = std::filesystem;

namespace statefolder_suite {

constexpr int kValues = 500;

// One good Handheld PC device with 500 values, made once for the suite:
// each case damages a copy of it.
class StateFolder : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        good_ = new TempFolder;
        makeSavedDevice(good_->path() + "/state", "hpc", kValues);
    }
    static void TearDownTestSuite() {
        delete good_;
        good_ = nullptr;
    }
    // A fresh copy of the good device.
    std::string copy() {
        std::string dir = work_.path() + "/state" + std::to_string(++copies_);
        copyFolder(good_->path() + "/state", dir);
        return dir;
    }
    std::string out() {
        std::string dir = work_.path() + "/out" + std::to_string(copies_);
        fs::create_directories(dir);
        return dir;
    }

    static TempFolder* good_;
    TempFolder work_;
    int copies_ = 0;
};
TempFolder* StateFolder::good_ = nullptr;

// Garbles the page of registry.db that holds saved value n.
void garblePageOf(const std::string& dir, int n) {
    std::string db = dir + "/registry.db";
    size_t pageSize = 0;
    std::string utf16;  // a string value's data: UTF-16LE
    for (char c : savedText(n)) utf16 += std::string{c, '\0'};
    long page = pageHolding(db, utf16, pageSize);
    ASSERT_GT(page, 0) << "no page holds value " << n;
    std::string bytes = readFileBytes(db);
    std::mt19937 rng(7);
    for (size_t i = 0; i < pageSize; ++i) bytes[page * pageSize + i] = static_cast<char>(rng());
    writeFileBytes(db, bytes);
}

// Damage that swaps a folder of the device for a file, or a file for a folder.
std::function<void(const std::string&)> fileInPlaceOf(const std::string& rel) {
    return [rel](const std::string& d) {
        fs::remove_all(d + "/" + rel);
        writeFileBytes(d + "/" + rel, "not a folder");
    };
}
std::function<void(const std::string&)> folderInPlaceOf(const std::string& rel) {
    return [rel](const std::string& d) {
        fs::remove(d + "/" + rel);
        fs::create_directory(d + "/" + rel);
    };
}

struct Refusal {
    const char* what;
    std::function<void(const std::string& dir)> damage;
    const char* file;      // the file the message names, in the folder
    const char* wrong;     // what it says is wrong
    const char* toDo;      // what it says to do
    std::vector<std::string> extra = {};
};

TEST_F(StateFolder, DamagedFoldersAreRefusedAndLeftAsTheyWere) {
    const std::string repair = "--repair";
    const Refusal cases[] = {
        {"a garbled page in the middle of the hive", [](const std::string& d) { garblePageOf(d, kValues / 2); },
         "registry.db", "is damaged", repair.c_str()},
        {"the hive cut to 0 bytes", [](const std::string& d) { fs::resize_file(d + "/registry.db", 0); },
         "registry.db", "is empty (0 bytes)", repair.c_str()},
        {"the hive missing", [](const std::string& d) { fs::remove(d + "/registry.db"); }, "registry.db", "is missing",
         repair.c_str()},
        {"a hive that is not a database",
         [](const std::string& d) { writeFileBytes(d + "/registry.db", std::string(8192, 'x')); }, "registry.db",
         "is damaged", repair.c_str()},
        {"the hive without its seed",
         [](const std::string& d) {
             TestDevice dev(folderDevice(d, d + "/.."));
             dev.call("reg delete", {{"op", "delete"}, {"path", "HKLM\\Platform"}, {"name", "Name"}});
         },
         "registry.db", "lacks HKEY_LOCAL_MACHINE\\Platform's Name", repair.c_str()},
        {"a garbled config.json",
         [](const std::string& d) { writeFileBytes(d + "/config.json", "{\n  \"profile\": \x01\xfe\"hp"); },
         "config.json", "is not valid JSON", "does not boot until it is correct"},
        {"a profile that is a number", [](const std::string& d) { writeFileBytes(d + "/config.json", "{\"profile\":5}"); },
         "config.json", "\"profile\" that is not a string", "does not boot until it is correct"},
        {"a width that is a word",
         [](const std::string& d) { writeFileBytes(d + "/config.json", R"({"profile":"hpc","width":"wide"})"); },
         "config.json", "\"width\" that is not a whole number from 120 to 2048", "does not boot until it is correct"},
        {"a height that is a fraction",
         [](const std::string& d) { writeFileBytes(d + "/config.json", R"({"profile":"hpc","height":240.5})"); },
         "config.json", "\"height\" that is not a whole number", "does not boot until it is correct"},
        {"an unknown profile",
         [](const std::string& d) { writeFileBytes(d + "/config.json", R"({"profile":"palmtop"})"); }, "config.json",
         "unknown profile \"palmtop\"", "does not boot until it is correct"},
        {"a field no device has",
         [](const std::string& d) { writeFileBytes(d + "/config.json", R"({"profile":"hpc","widht":640})"); },
         "config.json", "\"widht\" that no device has", "does not boot until it is correct"},
        {"a config that names no profile", [](const std::string& d) { writeFileBytes(d + "/config.json", "{}"); },
         "config.json", "names no \"profile\"", "does not boot until it is correct"},
        {"config.json missing beside a device's hive", [](const std::string& d) { fs::remove(d + "/config.json"); },
         "config.json", "is missing, but", "put config.json back"},
        {"config.json and the hive missing beside a file system",
         [](const std::string& d) {
             fs::remove(d + "/config.json");
             fs::remove(d + "/registry.db");
         },
         "root", "is what is left of a device, not a new one", "move what is left away"},
        {"root replaced by a file", fileInPlaceOf("root"), "root", "is a file where the device keeps a folder", "move it away"},
        {"a file in place of \\Windows", fileInPlaceOf("root/Windows"), "root/Windows", "is a file where the device keeps a folder", "move it away"},
        {"a folder in place of the token", folderInPlaceOf("token"), "token", "is a folder where the device keeps a file", "move it away"},
        {"a folder in place of the hive", folderInPlaceOf("registry.db"), "registry.db", "is a folder where the device keeps a file", "move it away"},
        {"another profile asked for", [](const std::string&) {}, "", "is a 'hpc' device; it cannot boot as 'ppc'", "",
         {"--profile", "ppc"}},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = copy();
        c.damage(dir);
        auto before = folderPrint(dir);
        TestDevice d(folderDevice(dir, out(), c.extra));
        ASSERT_TRUE(d.ended()) << "booted";
        EXPECT_TRUE(WIFEXITED(d.endStatus()) && WEXITSTATUS(d.endStatus()) == 1) << "status " << d.endStatus();
        std::string err = d.errors();
        EXPECT_NE(err.find(*c.file ? dir + "/" + c.file : dir), std::string::npos) << err;
        EXPECT_NE(err.find(c.wrong), std::string::npos) << err;
        EXPECT_NE(err.find(c.toDo), std::string::npos) << err;
        EXPECT_EQ(folderPrint(dir), before);
    }
}

// Saved value n as the repaired device reads it: equal, or gone.
struct ReadBack {
    int equal = 0, gone = 0, other = 0;
};
ReadBack readBack(TestDevice& d) {
    ReadBack r;
    for (int n = 0; n < kValues; ++n) {
        auto v = readValue(d, savedKey(n), savedName(n));
        (v ? (*v == savedText(n) ? r.equal : r.other) : r.gone)++;
    }
    return r;
}

TEST_F(StateFolder, RepairSavesEveryValueThatCanStillBeRead) {
    std::string dir = copy();
    garblePageOf(dir, kValues / 2);
    std::string damaged = readFileBytes(dir + "/registry.db");
    TestDevice fix(folderDevice(dir, out(), {"--repair"}));
    ASSERT_TRUE(fix.ended());
    ASSERT_TRUE(WIFEXITED(fix.endStatus()) && WEXITSTATUS(fix.endStatus()) == 0) << fix.errors();
    std::smatch m;
    std::string report = fix.output();
    ASSERT_TRUE(std::regex_search(report, m,
                                  std::regex("saved (\\d+) keys and (\\d+) values, lost (\\d+) keys and (\\d+) values")))
        << report;
    int valuesSaved = std::stoi(m[2]), valuesLost = std::stoi(m[4]);
    // The 500 values and the seed's six (HKLM\Platform's Name and the five
    // programs HKLM\init starts); the garbled page held some of them.
    EXPECT_EQ(valuesSaved + valuesLost, kValues + 6) << report;
    EXPECT_GT(valuesLost, 0) << report;
    EXPECT_EQ(std::stoi(m[1]), 4 + kValues / 50) << "HKLM\\Platform, HKLM\\init, Software, Saved, K0..K9";
    EXPECT_EQ(std::stoi(m[3]), 0);
    // The damaged file is kept as it was, under a dated name.
    std::vector<std::string> kept;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("registry.db", 0) == 0) kept.push_back(e.path().string());
    ASSERT_EQ(kept.size(), 2u) << "registry.db and the damaged file, no log beside them";
    kept.erase(std::remove(kept.begin(), kept.end(), dir + "/registry.db"), kept.end());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(std::regex_match(fs::path(kept[0]).filename().string(),
                                 std::regex("registry\\.db\\.damaged-\\d{8}T\\d{6}")));
    EXPECT_EQ(readFileBytes(kept[0]), damaged);
    EXPECT_NE(report.find(kept[0]), std::string::npos) << report;

    // The repaired device boots as itself, with every saved value as it was.
    TestDevice d(folderDevice(dir, out()));
    ASSERT_FALSE(d.ended()) << d.errors();
    json s = d.screen();
    EXPECT_EQ(s["profile"], "hpc");
    EXPECT_EQ(s["width"], 640);
    ReadBack r = readBack(d);
    EXPECT_EQ(r.other, 0);
    EXPECT_EQ(r.gone, valuesLost);
    EXPECT_EQ(readValue(d, "HKLM\\Platform", "Name"), "Handheld PC");
}

TEST_F(StateFolder, RepairOfALostOrSoundHive) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> damage;
        const char* says;
        bool changes;  // the folder
        int equal;     // saved values read back afterwards
    };
    const Case cases[] = {
        {"missing", [](const std::string& d) { fs::remove(d + "/registry.db"); }, "was missing: nothing could be saved",
         true, 0},
        {"empty", [](const std::string& d) { fs::resize_file(d + "/registry.db", 0); },
         "was empty: nothing could be saved", true, 0},
        {"sound", [](const std::string&) {}, "is sound: nothing to repair", false, kValues},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = copy();
        c.damage(dir);
        auto before = folderPrint(dir);
        TestDevice fix(folderDevice(dir, out(), {"--repair"}));
        ASSERT_TRUE(fix.ended());
        EXPECT_TRUE(WIFEXITED(fix.endStatus()) && WEXITSTATUS(fix.endStatus()) == 0) << fix.errors();
        EXPECT_NE(fix.output().find(c.says), std::string::npos) << fix.output();
        EXPECT_EQ(folderPrint(dir) != before, c.changes);
        TestDevice d(folderDevice(dir, out()));
        ASSERT_FALSE(d.ended()) << d.errors();
        EXPECT_EQ(d.screen()["profile"], "hpc");
        // A new hive has the profile's first values, the programs the shell starts among them.
        EXPECT_EQ(readValue(d, "HKLM\\Platform", "Name"), "Handheld PC");
        EXPECT_EQ(readValue(d, "HKLM\\init", "Launch60"), "Korvo.exe");
        EXPECT_EQ(readBack(d).equal, c.equal);
    }
}

TEST_F(StateFolder, RepairRefusesAFolderThatIsNoDevice) {
    std::string dir = copy();
    fs::remove(dir + "/config.json");
    auto before = folderPrint(dir);
    TestDevice fix(folderDevice(dir, out(), {"--repair"}));
    ASSERT_TRUE(fix.ended());
    EXPECT_TRUE(WIFEXITED(fix.endStatus()) && WEXITSTATUS(fix.endStatus()) == 1);
    EXPECT_NE(fix.errors().find(dir + "/config.json is missing"), std::string::npos) << fix.errors();
    EXPECT_EQ(folderPrint(dir), before);
}

TEST_F(StateFolder, ATokenOfAnotherFormIsReplacedAndSaidSo) {
    const std::string tokens[] = {std::string("\xff\xfe\x80\x81", 4) + std::string(36, '\xc3'),  // 40 bytes, not UTF-8
                                  std::string(32, 'A') + "\n", std::string(32, 'a'), std::string(31, 'b') + "\n"};
    for (const std::string& t : tokens) {
        SCOPED_TRACE(t);
        std::string dir = copy();
        writeFileBytes(dir + "/token", t);
        TestDevice d(folderDevice(dir, out()));
        ASSERT_FALSE(d.ended()) << d.errors();
        EXPECT_NE(d.errors().find(dir + "/token did not hold a token of the device's form"), std::string::npos)
            << d.errors();
        EXPECT_NE(d.errors().find("the page's address has changed"), std::string::npos);
        EXPECT_TRUE(std::regex_match(d.token(), std::regex("[0-9a-f]{32}"))) << d.token();
        EXPECT_EQ(readFileBytes(dir + "/token"), d.token() + "\n");
        std::string old = t.substr(0, t.find('\n'));
        if (std::all_of(old.begin(), old.end(), [](char c) { return c > ' ' && c < 127; })) {
            EXPECT_EQ(d.rawGet("/api/screen", old), 403);
        }
        EXPECT_EQ(readValue(d, savedKey(7), savedName(7)), savedText(7));
    }
}

TEST_F(StateFolder, ADeviceWhoseMakingStoppedBeforeItsConfigIsMadeAgain) {
    // A new Handheld PC's folder as a crash before config.json leaves it:
    // the hive holds its seed and nothing else.
    TempFolder t;
    std::string dir = t.path() + "/state";
    {
        TestDevice d(folderDevice(dir, out(), {"--profile", "hpc"}));
        ASSERT_FALSE(d.ended()) << d.errors();
    }
    fs::remove(dir + "/config.json");
    TestDevice again(folderDevice(dir, out(), {"--profile", "hpc"}));
    ASSERT_FALSE(again.ended()) << again.errors();
    EXPECT_EQ(again.screen()["width"], 640);
    EXPECT_EQ(readFileBytes(dir + "/config.json"), "{\n  \"profile\": \"hpc\"\n}\n");
    again.stop();
    // As another profile, the seed is not its own: refused.
    fs::remove(dir + "/config.json");
    TestDevice other(folderDevice(dir, out(), {"--profile", "ppc"}));
    ASSERT_TRUE(other.ended());
    EXPECT_NE(other.errors().find("Platform Name is \"Handheld PC\""), std::string::npos) << other.errors();
}

TEST_F(StateFolder, ASoundFolderIsNotWrittenAtBoot) {
    std::string dir = copy();
    auto before = folderPrint(dir);
    {
        TestDevice d(folderDevice(dir, out()));
        ASSERT_FALSE(d.ended()) << d.errors();
        EXPECT_EQ(readValue(d, savedKey(kValues - 1), savedName(kValues - 1)), savedText(kValues - 1));
    }
    // config.json and the token as they were; the hive may have been checkpointed.
    auto after = folderPrint(dir);
    EXPECT_EQ(after["config.json"], before["config.json"]);
    EXPECT_EQ(after["token"], before["token"]);
}

}  // namespace statefolder_suite

namespace statefolder_suite {

// A port of 127.0.0.1 that something else holds while it lives.
class HeldPort {
public:
    HeldPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 1) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("cannot hold a port");
        port_ = ntohs(a.sin_port);
    }
    ~HeldPort() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1, port_ = 0;
};

// A device boots as what its folder is; while it runs, another start on the
// folder answers with its page's address, as cectl url does; a start that
// fails leaves no half-made device behind, and nothing of what was there.
TEST_F(StateFolder, AStartFollowsItsFolderAndAFailedOneLeavesNone) {
    std::string dir = copy();
    TestDevice d(folderDevice(dir, out()));
    ASSERT_FALSE(d.ended()) << d.errors();
    EXPECT_EQ(d.screen()["profile"], "hpc") << "an hpc device boots as one with no profile asked for";
    std::string address = "http://127.0.0.1:" + std::to_string(d.port()) + "/?token=" + d.token();
    {
        // Started as a person would start it again (the harness's start reads the folder's device.json anew).
        std::string cmd = "timeout 20 " CE_BUILD_DIR "/bin/cedevice --state '" + dir + "' --port 0 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string said;
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) said.append(buf, n);
        int status = pclose(p);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << said;
        EXPECT_NE(said.find("a device is already running in " + dir), std::string::npos) << said;
        EXPECT_NE(said.find("its page: " + address), std::string::npos) << said;
    }
    std::string url;
    EXPECT_EQ(runCectl(d, "url", &url), 0);
    EXPECT_EQ(url, address + "\n");
    // The page without its token tells a person how to get the address.
    std::string page;
    EXPECT_EQ(d.rawGet("/", "", &page), 403);
    EXPECT_NE(page.find("<code>cectl url</code>"), std::string::npos) << page;

    HeldPort held;
    std::string kept = work_.path() + "/kept";
    fs::create_directories(kept);
    writeFileBytes(kept + "/notes.txt", "mine");  // a folder of the person's own, with what it holds
    auto keptBefore = folderPrint(kept);
    struct Failed {
        const char* what;
        std::string dir;
        std::vector<std::string> args;
    };
    const Failed cases[] = {
        {"an unknown profile, a new folder", work_.path() + "/new1", {"--profile", "palm"}},
        {"the port held, a new folder", work_.path() + "/new2", {"--profile", "ppc", "--port", std::to_string(held.port())}},
        {"the port held, the person's folder", kept, {"--profile", "ppc", "--port", std::to_string(held.port())}},
    };
    for (const Failed& c : cases) {
        SCOPED_TRACE(c.what);
        TestDevice failed(folderDevice(c.dir, out(), c.args));
        ASSERT_TRUE(failed.ended()) << "booted";
        EXPECT_EQ(WEXITSTATUS(failed.endStatus()), 1) << failed.errors();
    }
    EXPECT_FALSE(fs::exists(work_.path() + "/new1"));
    EXPECT_FALSE(fs::exists(work_.path() + "/new2"));
    EXPECT_EQ(folderPrint(kept), keptBefore) << "what was in the folder before stays, and nothing more";
}

}  // namespace statefolder_suite
