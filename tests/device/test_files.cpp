// Files: device paths map into the device's root folder and never leave it.
#include <gtest/gtest.h>
#include <winerror.h>
#include "harness.h"

using namespace devtest;

namespace files_suite {

TEST(Files, SearchMapsDevicePathsIntoTheRoot) {
    TestDevice d;
    Probe p = d.launchProbe("finder");
    auto r = d.script(p, {"findfiles|\\*.*", "findfiles|/windows/*.DLL", "findfiles|\\..\\..\\*.*",
                          "attributes|\\windows", "attributes|\\nothing", "findfiles|\\nowhere\\*.*"});
    EXPECT_NE(r[0].find(" Windows/"), std::string::npos);
    EXPECT_NE(r[0].find(" My Documents/"), std::string::npos);
    EXPECT_EQ(r[0].find(" ./"), std::string::npos);
    EXPECT_EQ(r[0].find(" ../"), std::string::npos);
    EXPECT_NE(r[1].find("Quillet.dll"), std::string::npos);
    EXPECT_EQ(r[2], r[0]);  // ".." never leaves the root
    EXPECT_EQ(r[3], "attributes 0x10");
    EXPECT_EQ(r[4], "attributes 0xffffffff");
    EXPECT_EQ(r[5], "findfiles none " + std::to_string(ERROR_PATH_NOT_FOUND));
}

}  // namespace files_suite
