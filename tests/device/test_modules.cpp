// Modules and resources: the optional shell library per profile, and
// resources found by type and by name or number.
#include <gtest/gtest.h>
#include <winerror.h>
#include "harness.h"

using namespace devtest;

namespace modules_suite {

TEST(Modules, TheOptionalShellLibraryFollowsTheProfile) {
    const std::pair<const char*, bool> cases[] = {{"ppc", true}, {"pspc", false}, {"hpc", false}};
    for (auto& [profile, present] : cases) {
        Options o;
        o.profile = profile;
        TestDevice d(o);
        Probe p = d.launchProbe("shell");
        auto r = d.script(p, {"attributes|/Windows/AYGSHELL.DLL", "loadlibrary|AYGSHELL.DLL|SHSipInfo",
                              "loadlibrary|aygshell|SHCloseApps"});
        if (present) {
            EXPECT_NE(r[0], "attributes 0xffffffff") << profile;
            EXPECT_EQ(r[1], "loadlibrary 1 0 proc 1");
            EXPECT_EQ(r[2], "loadlibrary 1 0 proc 1");
        } else {
            EXPECT_EQ(r[0], "attributes 0xffffffff") << profile;
            EXPECT_EQ(r[1], "loadlibrary 0 " + std::to_string(ERROR_MOD_NOT_FOUND));
        }
    }
}

TEST(Resources, FoundByTypeAndNameOrNumber) {
    TestDevice d;
    Probe p = d.launchProbe("finder");
    auto r = d.script(p, {"findresource|5|POPUP", "findresource|5|popup", "findresource|14|107", "findresource|16|1",
                          "findresource|5|NOSUCH", "findresource|14|105"});
    EXPECT_EQ(r[0].substr(0, 17), "findresource 1 1 ");
    EXPECT_EQ(r[1].substr(0, 17), "findresource 1 1 ");  // names match without regard to case
    EXPECT_EQ(r[2], "findresource 1 1 34");              // an icon group of two images
    EXPECT_EQ(r[3].substr(0, 17), "findresource 1 1 ");
    EXPECT_EQ(r[4], "findresource 0 0 0");
    EXPECT_EQ(r[5], "findresource 0 0 0");
}

}  // namespace modules_suite
