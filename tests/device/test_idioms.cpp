// test_idioms.cpp: the table of Windows CE program idioms (tests/programs/
// idioms.cpp), compiled against the SDK's headers alone, run on a device:
// every row must pass, and each row's result is in the device's log.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "harness.h"

using namespace devtest;

namespace idioms_suite {

namespace fs = std::filesystem;

TEST(Idioms, EveryTypicalProgramIdiomCompilesAndWorksOnTheDevice) {
    TestDevice d;
    fs::create_directories(d.root() + "/Test");
    fs::copy_file(CE_BUILD_DIR "/testimage/Test/idioms.exe", d.root() + "/Test/idioms.exe");
    uint32_t pid = d.launch("\\Test\\idioms.exe");
    long long code = d.waitExit(pid, 20);
    std::ifstream log(d.root() + "/../device.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_EQ(code, 0) << "failed rows:\n" << text.str();
    // Each row ran and said so (a table that stopped early fails here).
    size_t rows = 0;
    for (size_t at = text.str().find("idioms: passed"); at != std::string::npos;
         at = text.str().find("idioms: passed", at + 1))
        ++rows;
    EXPECT_EQ(rows, 12u) << text.str();
}

}  // namespace idioms_suite
