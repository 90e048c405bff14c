// Host figures: threads and private memory of processes, bytes below a folder.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "device/hostinfo.h"
#include "device/storagemeter.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Measures processes and file trees that the tests set up themselves, so the right figures are
// known. The process tests take a reading, change threads or memory, and read again, with some
// slack because the rest of the process uses memory too. Condition variables and pipes hold
// threads and children still while they are counted. The folder tests share a fixture with a tree
// of fixed sizes, and the last one alters that tree step by step to see when StorageMeter walks it
// again.
constexpr uint64_t kMiB = 1024 * 1024;

// Polls `done` until it holds or `limit` passes.
template <class F>
bool eventually(F done, std::chrono::milliseconds limit = 5000ms) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so it gets at least one try even with a limit of
    // zero.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Waits for a child to end, killing it if it takes longer than `limit`.
bool reap(pid_t pid, std::chrono::milliseconds limit = 10000ms) {
    int status = 0;
    // With WNOHANG waitpid gives 0 while the child runs and its pid once it has ended. That
    // success also removes the child, so it must not be asked again; eventually() stops at the
    // first true.
    bool ended = eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit);
    if (!ended) {
        kill(pid, SIGKILL);
        // Waits without a limit after SIGKILL, so that no zombie stays behind for later tests.
        waitpid(pid, &status, 0);
    }
    return ended;
}

TEST(HostInfo, ThreadCountFollowsThreadsOfThisProcess) {
    const pid_t self = getpid();
    // A baseline rather than 1, as the test program may have other threads running.
    const int before = dev::processThreadCount(self);
    ASSERT_GE(before, 1);

    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    int started = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&] {
            // The mutex guards both started and release. wait() gives it up while sleeping, which
            // lets the next thread in to count itself.
            std::unique_lock<std::mutex> lock(m);
            ++started;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
        });
    {
        std::unique_lock<std::mutex> lock(m);
        // Once three have reported, none can end before release is set, so the count that follows
        // is steady.
        cv.wait(lock, [&] { return started == 3; });
    }
    EXPECT_EQ(dev::processThreadCount(self), before + 3);

    {
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    for (auto& t : threads) t.join();
    // The kernel drops a joined thread from the count shortly after.
    EXPECT_TRUE(eventually([&] { return dev::processThreadCount(self) == before; }))
        << dev::processThreadCount(self) << " threads, expected " << before;
}

TEST(HostInfo, ChildProcessThreadsAndPrivateMemory) {
    // The child writes to ready when it is set up. Nothing is ever written to hold; closing its
    // write end is the signal to finish.
    int ready[2], hold[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(hold), 0);
    constexpr size_t kTouched = 32 * kMiB;

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(30);  // never outlive the test
        close(ready[0]);
        // Needed for the child to end: while it kept its own copy of this write end, its reads on
        // hold would never see the end of the pipe.
        close(hold[1]);
        char* mem = static_cast<char*>(malloc(kTouched));
        if (!mem) _exit(2);
        // Writing to the pages makes them count; malloc alone only reserves addresses.
        memset(mem, 0x5A, kTouched);
        // Two extra threads, all three blocked until the parent closes `hold`.
        auto wait = [fd = hold[0]] {
            char c;
            while (read(fd, &c, 1) > 0) {
            }
        };
        std::thread t1(wait), t2(wait);
        // Sent after both threads exist, so the parent is sure to find three.
        if (write(ready[1], "r", 1) != 1) _exit(3);
        wait();
        // _exit runs no destructors, which matters because destroying a std::thread that was not
        // joined would terminate the process. It also keeps the child from running on into the
        // test framework's code.
        _exit(mem[kTouched - 1] == 0x5A ? 0 : 4);
    }
    // Without this copy closed, a child that died early would leave the pipe open. Now the poll
    // wakes, read returns 0 and isReady becomes false.
    close(ready[1]);
    close(hold[0]);

    pollfd p{ready[0], POLLIN, 0};
    bool isReady = poll(&p, 1, 10000) == 1;
    char c = 0;
    isReady = isReady && read(ready[0], &c, 1) == 1;
    if (isReady) {
        EXPECT_EQ(dev::processThreadCount(child), 3);
        uint64_t priv = dev::processPrivateBytes(child);
        EXPECT_GE(priv, kTouched);
        // The upper bound leaves 64 MiB for whatever the child holds besides its buffer.
        EXPECT_LT(priv, kTouched + 64 * kMiB);
    }
    // Releasing and reaping come before the ASSERTs, which return from the test at once and would
    // otherwise leave the child running.
    close(hold[1]);
    close(ready[0]);
    bool ended = reap(child);
    ASSERT_TRUE(isReady) << "the child never got ready";
    ASSERT_TRUE(ended) << "the child did not end when released";

    // Reaped: nothing left to report.
    EXPECT_EQ(dev::processThreadCount(child), 0);
    EXPECT_EQ(dev::processPrivateBytes(child), 0u);
}

TEST(HostInfo, PrivateBytesCountTouchedMemoryOnly) {
    const pid_t self = getpid();
    constexpr size_t kSize = 64 * kMiB;
    const uint64_t before = dev::processPrivateBytes(self);
    ASSERT_GT(before, 0u);

    // Taken with mmap so that munmap hands the pages straight back to the system; free() may keep
    // them.
    void* mem = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mem, MAP_FAILED);
    const uint64_t mapped = dev::processPrivateBytes(self);
    memset(mem, 1, kSize);
    const uint64_t touched = dev::processPrivateBytes(self);
    munmap(mem, kSize);
    const uint64_t released = dev::processPrivateBytes(self);

    // Checked only after the four readings are taken. The mapping may add less than 8 MiB,
    // touching it must add at least 60 of the 64 MiB, and unmapping must bring the figure down by
    // more than 32 MiB.
    EXPECT_LT(mapped, before + 8 * kMiB) << "reserved but untouched memory is not private bytes";
    EXPECT_GE(touched, before + kSize - 4 * kMiB);
    EXPECT_LT(released, touched - kSize / 2);
}

TEST(HostInfo, AnOpenStatmFollowsTheProcessAndReadsZeroOnceItHasGone) {
    constexpr size_t kSize = 64 * kMiB;
    // One reader is used for the three readings, so it has to fetch fresh figures each time rather
    // than keep the first.
    dev::StatmReader self(getpid());
    const uint64_t before = self.anonymousBytes();
    ASSERT_GT(before, 0u);
    void* mem = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mem, MAP_FAILED);
    memset(mem, 1, kSize);
    const uint64_t touched = self.anonymousBytes();  // the same open file, read again
    munmap(mem, kSize);
    EXPECT_GE(touched, before + kSize - 4 * kMiB);
    EXPECT_LT(self.anonymousBytes(), touched - kSize / 2);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Keeps the child alive until it is killed, so the reader has a live process to open.
        pause();
        _exit(0);
    }
    dev::StatmReader other(child);
    EXPECT_GT(other.anonymousBytes(), 0u);
    kill(child, SIGKILL);
    ASSERT_TRUE(reap(child));
    // The reader was opened while the child lived; after the reaping it must give zero, not its
    // last figure.
    EXPECT_EQ(other.anonymousBytes(), 0u);
    EXPECT_EQ(dev::StatmReader(-1).anonymousBytes(), 0u);
}

TEST(HostInfo, ProcessesThatDoNotExistReportZero) {
    // Starts at zero so that a failed read of the file is caught by the assertion.
    pid_t pidMax = 0;
    std::ifstream("/proc/sys/kernel/pid_max") >> pidMax;
    ASSERT_GT(pidMax, 0);
    // 0 and -1 are included because calls such as kill() give them a special meaning; here they
    // must count as no process.
    for (pid_t pid : {pidMax, pidMax + 1000, pid_t(0), pid_t(-1)}) {  // process ids stay below pid_max
        EXPECT_EQ(dev::processThreadCount(pid), 0) << pid;
        EXPECT_EQ(dev::processPrivateBytes(pid), 0u) << pid;
    }
}

TEST(HostInfo, ParsesSmapsRollupAndStatmText) {
    using namespace dev::hostinfo_detail;
    const std::string rollup =
        "55e807495000-7fffd9176000 ---p 00000000 00:00 0                          [rollup]\n"
        "Rss:                1764 kB\n"
        "Shared_Clean:       1576 kB\n"
        "Shared_Dirty:          0 kB\n"
        "Private_Clean:        76 kB\n"
        "Private_Dirty:       112 kB\n"
        "Private_Hugetlb:     999 kB\n";
    uint64_t bytes = 0;
    ASSERT_TRUE(privateBytesFromSmapsRollup(rollup, bytes));
    // Clean and dirty private pages together are 188 kB, or 192512 bytes. The 999 kB of the
    // Private_Hugetlb line must not be added.
    EXPECT_EQ(bytes, (76u + 112u) * 1024u);
    EXPECT_FALSE(privateBytesFromSmapsRollup("", bytes));  // a process without memory
    // With only one of the two private lines there is no usable sum, so the text is refused
    // instead of yielding 4 kB.
    EXPECT_FALSE(privateBytesFromSmapsRollup("Private_Clean:  4 kB\n", bytes));

    // The second and third numbers are resident and shared pages. 441-413 leaves 28 pages, which
    // at 4096 bytes each are 114688 bytes.
    struct Case {
        const char* text;
        bool ok;
        uint64_t bytes;
    } statm[] = {
        {"765 441 413 5 0 123 0\n", true, (441 - 413) * 4096u},
        {"0 0 0 0 0 0 0\n", true, 0},
        {"10 5 9 0 0 0 0\n", true, 0},  // shared above resident never wraps around
        {"765 441\n", false, 0},
        {"", false, 0},
        {"x y z\n", false, 0},
    };
    for (const auto& c : statm) {
        // A value no case expects, so the rows that want 0 pass only if the parser really stored
        // it.
        bytes = 12345;
        EXPECT_EQ(privateBytesFromStatm(c.text, 4096, bytes), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(bytes, c.bytes) << c.text;
        }
    }
}

class HostInfoFolderBytes : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so it needs a string it can modify.
        std::string tmpl = (fs::temp_directory_path() / "hostinfo-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        base = tmpl;
        root = base + "/root";
        const std::string outside = base + "/outside";
        fs::create_directories(root + "/sub/deeper");
        fs::create_directories(root + "/empty");
        fs::create_directories(outside + "/dir");
        write(root + "/a.txt", 100);
        write(root + "/sub/b.bin", 2000);
        write(root + "/sub/deeper/c", 3);
        write(root + "/skip.me", 5000);
        write(outside + "/big", 1 << 20);
        write(outside + "/dir/inside", 7777);
        fs::create_symlink(outside + "/big", root + "/link-to-file");
        fs::create_directory_symlink(outside + "/dir", root + "/sub/link-to-dir");
        fs::create_symlink(root + "/sub", root + "/sub/deeper/loop");  // a cycle if followed
        fs::create_hard_link(root + "/a.txt", root + "/sub/a-again");  // the same file twice
        ASSERT_EQ(mkfifo((root + "/pipe").c_str(), 0600), 0);          // not a regular file
    }
    void TearDown() override {
        // With an error code remove_all does not throw, so a failed cleanup cannot fail the test.
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    static void write(const std::string& path, size_t n) {
        // Opening cuts an existing file to nothing first, so a second write sets a new size
        // instead of appending. The stream is a temporary and closes at the end of the statement,
        // so the size is on disk before the next step.
        std::ofstream(path, std::ios::binary) << std::string(n, 'x');
    }

    std::string base, root;
};

TEST_F(HostInfoFolderBytes, CountsRegularFilesWithoutFollowingLinks) {
    std::set<std::string> asked;
    auto skip = [&](const std::string& p) {
        asked.insert(p);
        // The length is checked first because subtracting 8 from a shorter size would wrap around.
        return p.size() >= 8 && p.compare(p.size() - 8, 8, "/skip.me") == 0;
    };
    EXPECT_EQ(dev::folderBytes(root, skip), 100u + 2000u + 3u);
    EXPECT_EQ(dev::folderBytes(root + "/", skip), 100u + 2000u + 3u);
    // rfind from position 0 can match only at the start, so this tests that the predicate is given
    // full paths below the root.
    for (const auto& p : asked) EXPECT_EQ(p.rfind(root + "/", 0), 0u) << p;
    EXPECT_TRUE(asked.count(root + "/sub/deeper/c"));
    EXPECT_TRUE(asked.count(root + "/skip.me"));

    // A null predicate skips nothing, so skip.me adds its 5000 bytes.
    EXPECT_EQ(dev::folderBytes(root, nullptr), 100u + 2000u + 3u + 5000u);
}

TEST_F(HostInfoFolderBytes, SkippingAFolderLeavesOutEverythingInIt) {
    auto skipSub = [&](const std::string& p) { return p == root + "/sub"; };
    // a.txt still counts its 100 bytes through its name in root, although its other name is in the
    // skipped folder.
    EXPECT_EQ(dev::folderBytes(root, skipSub), 100u + 5000u);
    EXPECT_EQ(dev::folderBytes(root + "/sub", nullptr), 2000u + 3u + 100u);  // the hard link counts there
}

TEST_F(HostInfoFolderBytes, MissingFolderOrAFileIsZero) {
    EXPECT_EQ(dev::folderBytes(base + "/missing", nullptr), 0u);
    // The root itself must be a folder; a.txt does not give its own 100 bytes.
    EXPECT_EQ(dev::folderBytes(root + "/a.txt", nullptr), 0u);
    EXPECT_EQ(dev::folderBytes(root + "/empty", nullptr), 0u);
}

// The meter answers from its kept figure until something below the root
// changes, from whichever side: one walk per change, none per question.
TEST_F(HostInfoFolderBytes, StorageMeterWalksOnlyAfterAChange) {
    dev::StorageMeter meter({[&](const std::string& p) { return p == root + "/skip.me"; }});
    meter.open(root);
    const uint64_t first = 100u + 2000u + 3u;
    EXPECT_EQ(meter.usedBytes(), first);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(meter.usedBytes(), first);
    // The first question and the 50 repeats together cost one walk.
    EXPECT_EQ(meter.walks(), 1u);

    struct Change {
        const char* what;
        std::function<void()> act;
        uint64_t want;
    };
    // The changes run in this order and each expected total builds on the one before. Rewriting c
    // from 3 to 30 bytes adds 27, and f going from 9 to 19 adds 10. The third change makes folders
    // and a file in one go and still may cost just one walk.
    const std::vector<Change> changes = {
        {"new file at the root", [&] { write(root + "/new.txt", 40); }, first + 40},
        {"file grows deep down", [&] { write(root + "/sub/deeper/c", 30); }, first + 40 + 27},
        {"file in a folder made since",
         [&] {
             fs::create_directories(root + "/fresh/inner");
             write(root + "/fresh/inner/f", 9);
         },
         first + 40 + 27 + 9},
        {"a file in the new folder changes", [&] { write(root + "/fresh/inner/f", 19); }, first + 40 + 27 + 19},
        {"a folder removed", [&] { fs::remove_all(root + "/fresh"); }, first + 40 + 27},
        {"a file renamed out of the root", [&] { fs::rename(root + "/new.txt", base + "/outside/new.txt"); },
         first + 27},
        {"truncated", [&] { fs::resize_file(root + "/sub/b.bin", 0); }, first + 27 - 2000},
    };
    uint64_t walks = meter.walks();
    for (const Change& c : changes) {
        c.act();
        EXPECT_EQ(meter.usedBytes(), c.want) << c.what;
        // The second question must be answered from the kept figure, which the walk count below
        // confirms.
        EXPECT_EQ(meter.usedBytes(), c.want) << c.what;
        EXPECT_EQ(meter.walks(), walks + 1) << c.what;
        // Taken again after each change, so that a failure in one does not spread to the next.
        walks = meter.walks();
    }
}

}  // namespace
