// Files: device paths map into the device's root folder and never leave it;
// share modes hold between programs.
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

// One program's handles keep another's out as their share modes say, an
// open file cannot be deleted, and the handles of a program that ends let
// go with it.
TEST(Files, ShareModesHoldBetweenPrograms) {
    TestDevice d;
    Probe a = d.launchProbe("holder");
    Probe b = d.launchProbe("other");
    const std::string path = "\\My Documents\\shared.txt";
    std::string held = d.script(a, {"open|" + path + "|w|r"})[0];
    ASSERT_EQ(held.find("error"), std::string::npos) << held;
    const std::string violation = "error " + std::to_string(ERROR_SHARING_VIOLATION);
    struct Case {
        std::string access, share, want;
    };
    const Case cases[] = {
        {"w", "rw", violation},  // the holder shares no writing
        {"r", "r", violation},   // this one would deny the holder's writing
        {"r", "rw", ""},         // reading beside it is shared
    };
    for (const Case& c : cases) {
        std::string got = d.script(b, {"open|" + path + "|" + c.access + "|" + c.share})[0];
        if (c.want.empty())
            EXPECT_EQ(got.find("error"), std::string::npos) << c.access << " " << c.share << ": " << got;
        else
            EXPECT_EQ(got, "open " + c.want) << c.access << " " << c.share;
    }
    EXPECT_EQ(d.script(b, {"delete|" + path})[0], "delete " + violation);
    // The holder ends: its handle goes with it, and so does the reader's own.
    d.script(a, {"quit|0"});
    d.waitExit(a.pid, 10);
    d.script(b, {"quit|0"});
    d.waitExit(b.pid, 10);
    Probe c = d.launchProbe("after");
    auto r = d.script(c, {"open|" + path + "|w|-", "delete|" + path});
    EXPECT_EQ(r[0].find("error"), std::string::npos) << r[0];
    EXPECT_EQ(r[1], "delete " + violation);  // its own handle is still open
}

}  // namespace files_suite
