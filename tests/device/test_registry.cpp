// The registry: every write kept across a restart and a kill, and DWORD
// values from the automation interface held to 32-bit unsigned numbers; a
// refused write leaves nothing behind.
#include <gtest/gtest.h>
#include <winerror.h>
#include <windows.h>
#include "harness.h"

using namespace devtest;

namespace registry_suite {

// Checks the registry from two sides: through scripts run by probe programs, and through the
// /api/reg interface and the command line tool that tests use on the same device. One test writes,
// restarts and kills the device, reading back after each step. The others send values that must be
// refused, then read the registry to see that neither a value nor a key was left.
TEST(Registry, KeepsEveryWriteAcrossRestartAndKill) {
    TestDevice d;
    Probe p = d.launchProbe("writer");
    auto r = d.script(p, {"regset|Software\\Test|Colour|青", "regget|Software\\Test|Colour",
                          "regget|Software\\Test|Nothing", "regget|Platform|Name"});
    const std::string missing = "regget " + std::to_string(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(r[0], "regset 0 " + std::to_string(REG_CREATED_NEW_KEY));
    EXPECT_EQ(r[1], "regget 0 青");
    EXPECT_EQ(r[2], missing);
    EXPECT_EQ(r[3], "regget 0 Pocket PC");  // seeded from the profile
    d.stop(false);
    d.start();
    p = d.launchProbe("reader");
    // The lower-case path and name must find the value written in mixed case. Size is set just
    // before the kill, so it survives only if the write does not depend on an orderly stop.
    r = d.script(p, {"regget|software\\test|colour", "regset|Software\\Test|Size|L"});
    EXPECT_EQ(r[0], "regget 0 青");
    EXPECT_EQ(r[1], "regset 0 " + std::to_string(REG_OPENED_EXISTING_KEY));
    d.stop(true);  // kill -9
    d.start();
    p = d.launchProbe("again");
    r = d.script(p, {"regget|Software\\Test|Size", "regdelete|Software\\Test|Size", "regget|Software\\Test|Size"});
    EXPECT_EQ(r, (std::vector<std::string>{"regget 0 L", "regdelete 0", missing}));
    EXPECT_EQ(d.get("/api/reg?path=HKLM%5CSoftware%5CTest&name=Colour")["value"], "青");
}

TEST(Registry, DwordValuesMustBeThirtyTwoBitUnsignedNumbers) {
    TestDevice d;
    // 4294967296 is 2^32, one past the largest DWORD. "12abc" and " 7" would pass a parser that
    // stops at the first bad character or skips leading blanks, as strtoul does.
    json bad[] = {"zz", "99999999999", "-5", 4294967296LL, -1, "0x1FFFFFFFF", 1.5, true, "", "12abc", " 7", nullptr};
    for (const auto& v : bad) {
        json answer;
        EXPECT_EQ(
            d.rawPost("/api/reg",
                      {{"op", "set"}, {"path", "HKLM\\Test"}, {"name", "N"}, {"type", "dword"}, {"value", v}}, &answer),
            400)
            << v.dump();
        EXPECT_NE(answer.value("error", "").find("4294967295"), std::string::npos) << answer.dump();
    }
    // Has to run before the accepted values below, which store under the same name.
    EXPECT_EQ(d.rawGet("/api/reg?path=HKLM%5CTest&name=N", d.token()), 400) << "nothing was stored";
    struct Good {
        json value;
        uint32_t stored;
    } good[] = {{"0xFFFFFFFF", 4294967295u}, {42, 42}, {"17", 17}, {"0", 0}};
    for (const auto& g : good) {
        json answer;
        ASSERT_EQ(
            d.rawPost("/api/reg",
                      {{"op", "set"}, {"path", "HKLM\\Test"}, {"name", "N"}, {"type", "dword"}, {"value", g.value}},
                      &answer),
            200)
            << answer.dump();
        EXPECT_EQ(d.get("/api/reg?path=HKLM%5CTest&name=N")["value"].get<uint32_t>(), g.stored);
    }
    // N still holds 0 from the last accepted value, so the 16 read at the end can only come from
    // the 0x10 command.
    std::string out;
    EXPECT_NE(runCectl(d, "reg set 'HKLM\\Test' N -5 --dword", &out), 0);
    EXPECT_NE(out.find("whole number"), std::string::npos) << out;
    EXPECT_EQ(runCectl(d, "reg set 'HKLM\\Test' N 0x10 --dword"), 0);
    EXPECT_EQ(d.get("/api/reg?path=HKLM%5CTest&name=N")["value"].get<uint32_t>(), 16u);
}

// A refused set stores nothing: not the value and not the key it names.
TEST(Registry, ARefusedSetCreatesNoKey) {
    TestDevice d;
    struct Refused {
        const char* type;
        json value;
    } refused[] = {{"dword", "zz"}, {"dword", -1}, {"sz", 5}, {"sz", nullptr}, {"binary", "00"}};
    for (const auto& r : refused) {
        json answer;
        EXPECT_EQ(
            d.rawPost(
                "/api/reg",
                {{"op", "set"}, {"path", "HKLM\\Fresh\\Deeper"}, {"name", "N"}, {"type", r.type}, {"value", r.value}},
                &answer),
            400)
            << r.type << " " << r.value.dump();
        // A missing code counts as 0 here.
        EXPECT_EQ(answer.value("code", 0), 0) << "refused for its value, not for the key: " << answer.dump();
    }
    std::string body;
    // Asks for the parent of the refused path, so a key created only part of the way down would
    // show too.
    EXPECT_EQ(d.rawGet("/api/reg?path=HKLM%5CFresh", d.token(), &body), 400);
    EXPECT_NE(body.find("no such key"), std::string::npos) << body;
}

}  // namespace registry_suite
