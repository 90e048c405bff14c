// The device's loop takes work from the web server's threads through
// runOnLoop. Work handed over in the moment between boot and the loop's first
// wait must run on the loop's first turn, not when its next timer (the
// taskbar clock's minute) happens to wake it.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>
#include "device/device.h"

namespace {

struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/ce-loop-XXXXXX";
        path = ::mkdtemp(tmpl) ? tmpl : "";
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

TEST(DeviceLoop, WorkHandedOverBeforeTheLoopStartsRunsOnItsFirstTurn) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    sigset_t before;
    pthread_sigmask(SIG_SETMASK, nullptr, &before);
    {
        dev::Options o;
        o.stateDir = dir.path;
        o.profile = "ppc";
        o.startup = false;
        dev::Device device(o);
        std::string error;
        ASSERT_TRUE(device.boot(error)) << error;
        auto work = std::async(std::launch::async, [&] { return device.runOnLoop([] { return 42; }); });
        // Let the work be handed over before the loop starts; the check below
        // holds either way once it is.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::thread loop([&] { device.run(); });
        // Far less than a minute: the loop must not sit in its wait until the clock's tick.
        auto status = work.wait_for(std::chrono::seconds(10));
        device.stop();
        loop.join();
        ASSERT_EQ(status, std::future_status::ready) << "the work waited for the loop's next timer";
        EXPECT_EQ(work.get(), 42);
    }
    // The device blocks its signals for its signalfd; give the test process its own back.
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}
