// cectl, the automation interface's command-line client: it drives the
// device and reports failures with a clear message and a non-zero status.
#include <gtest/gtest.h>
#include <winerror.h>
#include <winuser.rh>
#include "harness.h"

using namespace devtest;

namespace cectl_suite {

TEST(Cectl, DrivesTheDeviceAndReportsFailures) {
    TestDevice d;
    auto run = [&](const std::string& args, std::string* out = nullptr) { return runCectl(d, args, out); };
    std::string out;
    EXPECT_EQ(run("launch '\\Windows\\Korvo.exe'", &out), 0);
    uint32_t pid = static_cast<uint32_t>(std::stoul(out));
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
    EXPECT_EQ(run("reg set 'HKLM\\Software\\Cectl' Count 0x10 --dword"), 0);
    EXPECT_EQ(run("reg get 'HKLM\\Software\\Cectl' Count", &out), 0);
    EXPECT_EQ(out, "16\n");
    EXPECT_EQ(run("ticks --set 5000", &out), 0);
    EXPECT_GE(std::stoll(out), 5000);
    json korvo = findWindow(d.screen(), [](const json& w) { return w["class"] == "KorvoWClass"; });
    EXPECT_EQ(run("post " + std::to_string(korvo["hwnd"].get<uint32_t>()) + " " + std::to_string(WM_CLOSE) + " 0 0"),
              0);
    EXPECT_EQ(run("wait タルヴィナ --gone --timeout 10"), 0);
    EXPECT_EQ(d.waitExit(pid), 0);
    // Failures: a clear message and a non-zero status.
    EXPECT_NE(run("launch '\\Windows\\nothing.exe'", &out), 0);
    EXPECT_NE(out.find("error " + std::to_string(ERROR_FILE_NOT_FOUND)), std::string::npos) << out;
    EXPECT_NE(run("press 'no such text'", &out), 0);
    EXPECT_NE(run("wait 'never shown' --timeout 1", &out), 0);
    EXPECT_NE(out.find("timed out"), std::string::npos);
    EXPECT_NE(run("post 12345 " + std::to_string(WM_CLOSE) + " 0 0"), 0);
    EXPECT_NE(run("tap one two"), 0);
    EXPECT_NE(run("--state /nonexistent/device ps", &out), 0);
    EXPECT_NE(out.find("no device is running"), std::string::npos);
}

}  // namespace cectl_suite
