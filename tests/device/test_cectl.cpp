// cectl, the automation interface's command-line client: it drives the
// device and reports failures with a clear message and a non-zero status.
#include <gtest/gtest.h>
#include <filesystem>
#include <regex>
#include <winerror.h>
#include <winuser.rh>
#include "common/handletext.h"
#include "harness.h"

using namespace devtest;
namespace fs = std::filesystem;

namespace cectl_suite {

// Runs cectl command lines against live devices and checks the exit status and the printed text.
// The first test is one continuous session: the process and window from its launch serve the later
// steps until WM_CLOSE ends the program, and failing commands follow. The second runs a table of
// mistakes with their exact status and wording, then checks JSON output, the event list and the
// version line against the same device.
TEST(Cectl, DrivesTheDeviceAndReportsFailures) {
    TestDevice d;
    auto run = [&](const std::string& args, std::string* out = nullptr) { return runCectl(d, args, out); };
    std::string out;
    EXPECT_EQ(run("launch '\\Windows\\Korvo.exe'", &out), 0);
    // launch prints the process id. stoul stops at the first character that is not a digit, and
    // the id is needed below to collect the exit code.
    uint32_t pid = static_cast<uint32_t>(std::stoul(out));
    // The window has to be up before tray and screen are asked about it.
    EXPECT_EQ(run("wait タルヴィナ --timeout 10"), 0);
    EXPECT_EQ(run("tray", &out), 0);
    EXPECT_NE(out.find("tray[0] \"タルヴィナ\""), std::string::npos) << out;
    EXPECT_EQ(run("ps", &out), 0);
    EXPECT_NE(out.find("Korvo.exe"), std::string::npos);
    EXPECT_EQ(run("screen", &out), 0);
    EXPECT_NE(out.find("KorvoWClass \"タルヴィナ\""), std::string::npos) << out;
    EXPECT_NE(out.find("(hidden)"), std::string::npos);
    EXPECT_EQ(run("screen --json", &out), 0);
    EXPECT_TRUE(json::parse(out, nullptr, false).contains("windows"));
    EXPECT_EQ(run("reg set 'HKLM\\Software\\Cectl' Word hello"), 0);
    EXPECT_EQ(run("reg get 'HKLM\\Software\\Cectl' Word", &out), 0);
    EXPECT_EQ(out, "hello\n");
    // Written in hex and read back as decimal 16, which shows that the value was stored as a
    // number and not as the text given.
    EXPECT_EQ(run("reg set 'HKLM\\Software\\Cectl' Count 0x10 --dword"), 0);
    EXPECT_EQ(run("reg get 'HKLM\\Software\\Cectl' Count", &out), 0);
    EXPECT_EQ(out, "16\n");
    EXPECT_EQ(run("ticks --set 5000", &out), 0);
    // The tick count may move on after it is set, so only a lower bound holds.
    EXPECT_GE(std::stoll(out), 5000);
    json korvo = findWindow(d.screen(), [](const json& w) { return w["class"] == "KorvoWClass"; });
    EXPECT_EQ(run("post " + std::to_string(korvo["hwnd"].get<uint32_t>()) + " WM_CLOSE 0 0"), 0);  // by its name
    EXPECT_EQ(run("wait タルヴィナ --gone --timeout 10"), 0);
    // The window being gone is not enough: the process must also have ended with code 0.
    EXPECT_EQ(d.waitExit(pid), 0);
    // Failures: a clear message and a non-zero status.
    EXPECT_NE(run("launch '\\Windows\\nothing.exe'", &out), 0);
    EXPECT_NE(out.find("error " + std::to_string(ERROR_FILE_NOT_FOUND)), std::string::npos) << out;
    EXPECT_NE(run("press 'no such text'", &out), 0);
    EXPECT_NE(run("wait 'never shown' --timeout 1", &out), 0);
    EXPECT_NE(out.find("timed out"), std::string::npos);
    // The message is a valid number here, which leaves the window handle as the thing to refuse.
    EXPECT_NE(run("post 12345 " + std::to_string(WM_CLOSE) + " 0 0"), 0);
    EXPECT_NE(run("tap one two"), 0);
    EXPECT_NE(run("--state /nonexistent/device ps", &out), 0);
    EXPECT_NE(out.find("no device is running"), std::string::npos);
}

// Every mistake gets a line that says what is wrong and what to do, with
// exit status 2 for a command line cectl cannot read and 1 for a request
// the device refused.
TEST(Cectl, MistakesSayWhatWentWrong) {
    TestDevice d;
    TestDevice stopped;
    // Stopping leaves a folder that once had a device, which cectl must tell apart from the empty
    // folder made next.
    stopped.stop();
    std::string empty = d.stateDir() + "-not-a-device";
    fs::create_directories(empty);
    // The desktop window is there without launching anything, so its handle serves as a valid
    // target for ping.
    json desktop = findWindow(d.screen(), [](const json& w) { return w["class"] == "DesktopExplorerWindow"; });
    std::string shell = ce::handleText(desktop["hwnd"].get<uint32_t>());
    // The status must match exactly, while says is a fragment found anywhere in the output.
    struct Case {
        std::string args;
        int status;
        std::string says;
    };
    // The status shows who rejected the command. A timeout of -1 gives 1 for ping, where the
    // device refuses it, but 2 for wait, where cectl does. On a screen 240 wide the last column is
    // 239, so "tap 240 0" is the nearest miss to the right.
    const Case cases[] = {
        {"foo", 2, "unknown command \"foo\" (cectl --help lists the commands)"},
        {"help", 0, "usage: cectl"},
        {"tap -5 99999", 1, "(-5, 99999) is outside the screen, which is 240 x 320"},
        {"tap 240 0", 1, "outside the screen"},
        {"post 0x99999 WM_CLOSE 0 0", 1, "no window 0x00099999"},
        {"post 1 WM_NOPE 0 0", 2, "or its name, such as WM_CLOSE; \"WM_NOPE\" is neither"},
        {"tap one 2", 2, "X must be a whole number (decimal or 0x hex), not \"one\""},
        {"ping " + shell, 0, "process: NK.EXE"},
        {"ping " + shell + " --timeout -1", 1, "ping's timeout is from 0 to 30000 ms, not -1"},
        {"wait x --timeout -1", 2, "wait's --timeout is from 0 to 3600 seconds"},
        {"--state " + empty + " ps", 1, "holds no device; name a device's folder with --state"},
        {"--state " + stopped.stateDir() + " ps", 1, "the device there is stopped; start it with cedevice --state"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(runCectl(d, c.args, &out), c.status) << c.args << ": " << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args << ": " << out;
    }
    // Every command answers as JSON with --json, and in lines for people without.
    std::string out;
    // The bare "ping " is a placeholder: the handle is known only at run time, so the loop adds it
    // together with --json.
    for (const char* command : {"ticks --json", "memory --json", "events --json", "tray --json", "ping " }) {
        std::string args = command;
        if (args == "ping ") args += shell + " --json";
        ASSERT_EQ(runCectl(d, args, &out), 0) << args << ": " << out;
        // With exceptions off, text that is not JSON comes back as a discarded value instead of
        // throwing.
        EXPECT_FALSE(json::parse(out, nullptr, false).is_discarded()) << args << ": " << out;
    }
    ASSERT_EQ(runCectl(d, "events", &out), 0);
    EXPECT_NE(out.find("event window-create, hwnd " + shell), std::string::npos) << out;
    // Its version and the running device's, which match in one build.
    ASSERT_EQ(runCectl(d, "--version", &out), 0);
    std::smatch m;
    // The match holds iterators into out, so out must stay unchanged until m[1] has been used
    // below.
    ASSERT_TRUE(std::regex_search(out, m, std::regex("^cectl ([0-9]+\\.[0-9]+\\.[0-9]+)\n"))) << out;
    EXPECT_NE(out.find("device " + m[1].str() + " in " + d.stateDir() + " (ppc, port " + std::to_string(d.port()) +
                       ")"),
              std::string::npos)
        << out;
    fs::remove_all(empty);
}

}  // namespace cectl_suite
