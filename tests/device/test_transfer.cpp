// Files and the registry in and out through the automation interface and
// cectl: binary files round trip, every path from outside stays inside the
// device's root and a refused one says why, sizes are bounded, cectl run
// deploys and starts a program, and a key lists as regedit shows it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <random>
#include "common/apiroutes.h"
#include "harness.h"
#include "loopback_http.h"
#include "statefolder.h"

using namespace devtest;
namespace fs = std::filesystem;

namespace transfer_suite {

// Makes text fit for a URL query by escaping it byte by byte: letters, digits, '-', '_' and '.'
// pass, the rest becomes '%' and two hex digits. "\My Documents" gives "%5CMy%20Documents", and a
// Japanese letter gives one escape for each of its UTF-8 bytes. Separators are escaped too, so the
// path arrives as one parameter value.
std::string query(const std::string& text) {
    std::string out;
    char buf[4];
    // The unsigned type matters: a UTF-8 byte above 0x7F held in a signed char would be out of
    // range for isalnum and would print as more than two hex digits.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            // Three characters and the closing NUL fill buf exactly.
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

// A push of raw bytes: the status and the answer.
int push(TestDevice& d, const std::string& path, const std::string& bytes, json* answer = nullptr,
         const std::string& type = "application/octet-stream") {
    cectl::HttpReply r;
    std::string error;
    // Speaks HTTP directly, without cectl, so that the device's own checks answer and not cectl's.
    // An exchange that fails gives -1, which is no HTTP status and so fails the callers'
    // comparisons.
    if (!cectl::httpRequest(d.port(), "POST", "/api/file?path=" + query(path),
                            {{"X-CE-Token", d.token()}, {"Content-Type", type}}, bytes, 30, r, error))
        return -1;
    // With exceptions turned off, a body that is not JSON becomes a discarded value here and does
    // not throw, so the status still gets back to the caller.
    if (answer) *answer = json::parse(r.body, nullptr, false);
    return r.status;
}

// Bytes of every value, NULs and CR LF among them, that no text handling keeps intact.
std::string binaryBytes(size_t n) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(31);
    std::string s(n, '\0');
    // The first 256 bytes count from 0 to 255, so even the 1000-byte piece cut off the front holds
    // every value; the rest is pseudo-random.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i < 256 ? i : rng() & 0xFF);
    return s;
}

TEST(Transfer, BinaryFilesRoundTripThroughCectl) {
    TestDevice d;
    TempFolder host;
    // 300 * 1024 is 307200, the size the listing must show further down.
    std::string bytes = binaryBytes(300 * 1024), out;
    writeFileBytes(host.path() + "/blob.bin", bytes);
    writeFileBytes(host.path() + "/データ.bin", bytes.substr(0, 1000));

    ASSERT_EQ(runCectl(d, "push " + host.path() + "/blob.bin '\\My Documents\\Blob.bin'", &out), 0) << out;
    EXPECT_EQ(out, "\\My Documents\\Blob.bin\n");
    EXPECT_EQ(readFileBytes(d.root() + "/My Documents/Blob.bin"), bytes);
    // A path ending in a separator names the folder; a name matches without regard to case.
    ASSERT_EQ(runCectl(d, "push " + host.path() + "/データ.bin '/my documents/'", &out), 0) << out;
    // The answer is the path as stored: the slashes are turned, the folder has its own capitals
    // again and the host file's name is added.
    EXPECT_EQ(out, "\\My Documents\\データ.bin\n");

    ASSERT_EQ(runCectl(d, "ls '\\My Documents'", &out), 0) << out;
    EXPECT_NE(out.find("<DIR>  Templates\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" 307200  Blob.bin\n"), std::string::npos) << out;
    EXPECT_NE(out.find("   1000  データ.bin\n"), std::string::npos) << out;
    // By name alone Blob.bin would come before Templates, so this order can only come from putting
    // folders first.
    EXPECT_LT(out.find("Templates"), out.find("Blob.bin")) << "folders first";
    json listing = d.call("ls", {{"path", "\\My Documents"}});
    EXPECT_EQ(listing["path"], "\\My Documents");

    ASSERT_EQ(runCectl(d, "pull '\\my documents\\BLOB.BIN' " + host.path() + "/back.bin", &out), 0) << out;
    EXPECT_EQ(readFileBytes(host.path() + "/back.bin"), bytes);
    ASSERT_EQ(runCectl(d, "pull '\\My Documents\\データ.bin' " + host.path() + "/back2.bin", &out), 0) << out;
    EXPECT_EQ(readFileBytes(host.path() + "/back2.bin"), bytes.substr(0, 1000));

    // Pushed again, the file is replaced whole; an empty file round trips too.
    writeFileBytes(host.path() + "/empty", "");
    ASSERT_EQ(runCectl(d, "push " + host.path() + "/empty '\\My Documents\\Blob.bin'", &out), 0) << out;
    // The file held 307200 bytes until now, so a size of 0 shows that the push cut the old content
    // off and did not just write over its start.
    EXPECT_EQ(fs::file_size(d.root() + "/My Documents/Blob.bin"), 0u);
    ASSERT_EQ(runCectl(d, "pull '\\My Documents\\Blob.bin' " + host.path() + "/back.bin", &out), 0) << out;
    // The earlier pull left 307200 bytes in back.bin, so this shows that cectl replaces the host
    // file as well.
    EXPECT_EQ(fs::file_size(host.path() + "/back.bin"), 0u);

    ASSERT_EQ(runCectl(d, "rm '\\My Documents\\Blob.bin'", &out), 0) << out;
    EXPECT_FALSE(fs::exists(d.root() + "/My Documents/Blob.bin"));
    EXPECT_NE(runCectl(d, "pull '\\My Documents\\Blob.bin' " + host.path() + "/gone", &out), 0);
    EXPECT_NE(out.find("pull \\My Documents\\Blob.bin: no such file"), std::string::npos) << out;
    // Templates and データ.bin are still in the folder, so rm must refuse it and not delete what it
    // holds.
    EXPECT_NE(runCectl(d, "rm '\\My Documents'", &out), 0);
    EXPECT_NE(out.find("the folder is not empty"), std::string::npos) << out;
    EXPECT_NE(runCectl(d, "push " + host.path() + "/empty '\\No Such Folder\\x'", &out), 0);
    EXPECT_NE(out.find("no such folder"), std::string::npos) << out;
    // Without a separator at the end the path names the target itself. Templates exists as a
    // folder, so the push is refused and does not go into it.
    EXPECT_NE(runCectl(d, "push " + host.path() + "/empty '\\My Documents\\Templates'", &out), 0);
    EXPECT_NE(out.find("a folder, not a file"), std::string::npos) << out;
}

// Paths from outside that must not be used, each with what its refusal says.
struct BadPath {
    std::string path;
    // A part of the error text, not all of it, so one reason can serve the answers of all four
    // routes.
    std::string why;
};

// Sends each bad path through pull, push, rm and ls, since each route must refuse it for itself,
// then looks at the host side to see that no refusal came after the damage was done.
TEST(Transfer, PathsThatLeaveTheRootOrNameNoFileAreRefusedWithTheReason) {
    TempFolder out, outside;
    Options o;
    o.outputDir = out.path();
    TestDevice d(o);
    // A secret outside the root, and links to it planted in the root.
    writeFileBytes(outside.path() + "/secret.txt", "secret");
    ASSERT_EQ(symlink(outside.path().c_str(), (d.root() + "/Escape").c_str()), 0);
    ASSERT_EQ(symlink((outside.path() + "/secret.txt").c_str(), (d.root() + "/My Documents/link.txt").c_str()), 0);
    // Each string breaks just one limit. The name of 256 is one over 255, yet with its backslash
    // the path is 257, within 259. The long path grows by 10 to exactly 260, one over, while its
    // names have only 9 characters each.
    std::string longName(256, 'n'), longPath;
    while (longPath.size() < 260) longPath += "\\abcdefghi";
    const BadPath bad[] = {
        {"\\..\\..\\etc\\passwd", "\"..\" is refused"},
        {"\\My Documents\\..\\..\\x", "\"..\" is refused"},
        {"..", "\"..\" is refused"},
        {"C:\\Windows\\Korvo.exe", "names a drive or a device"},
        {"\\COM1:", "names a drive or a device"},
        {"\\NUL", "a device's name"},
        {"\\My Documents\\con.txt", "a device's name"},
        {"\\My Documents\\lpt9", "a device's name"},
        {"\\a<b>", "no file name may hold"},
        {"\\what?", "no file name may hold"},
        {"", "the path is empty"},
        {"\\" + longName, "a name is 256 characters long, over 255"},
        {longPath, "characters long, over 259"},
        {"\\Escape\\secret.txt", "symbolic link"},
        {"\\Escape", "symbolic link"},
        {"\\My Documents\\link.txt", "symbolic link"},
    };
    for (const BadPath& b : bad) {
        SCOPED_TRACE(b.path);
        json answer;
        std::string body;
        EXPECT_EQ(d.rawGet("/api/file?path=" + query(b.path), d.token(), &body), 400);
        // The error starts with the route's name and the path as it was sent, before any
        // rewriting, so the caller can recognise it.
        EXPECT_NE(json::parse(body).value("error", "").find("pull " + b.path + ": "), std::string::npos) << body;
        EXPECT_NE(json::parse(body).value("error", "").find(b.why), std::string::npos) << body;
        EXPECT_EQ(push(d, b.path, "x", &answer), 400);
        EXPECT_NE(answer.value("error", "").find(b.why), std::string::npos) << answer.dump();
        EXPECT_EQ(d.rawPost("/api/rm", {{"path", b.path}}, &answer), 400);
        EXPECT_NE(answer.value("error", "").find(b.why), std::string::npos) << answer.dump();
        EXPECT_EQ(d.rawGet("/api/ls?path=" + query(b.path), d.token(), &body), 400);
        EXPECT_NE(json::parse(body).value("error", "").find(b.why), std::string::npos) << body;
    }
    EXPECT_EQ(readFileBytes(outside.path() + "/secret.txt"), "secret") << "nothing outside the root changed";
    // One entry means that only secret.txt is there: no push through Escape made a new file.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside.path()), fs::directory_iterator()), 1);
    // The rm above was refused, so the link itself must also still be in place.
    EXPECT_TRUE(fs::is_symlink(d.root() + "/My Documents/link.txt"));
    // A planted link is not listed: the device's programs cannot reach it either.
    json listing = d.call("ls", {{"path", "\\My Documents"}});
    for (const json& e : listing["entries"]) EXPECT_NE(e["name"], "link.txt");
    // An absolute host path is a device path like any other: inside the root.
    for (const std::string& p : {std::string("/etc/passwd"), d.root() + "/Windows/Korvo.exe"}) {
        std::string body;
        EXPECT_EQ(d.rawGet("/api/file?path=" + query(p), d.token(), &body), 400) << p;
        EXPECT_NE(body.find("no such file"), std::string::npos) << body;
    }
    // Each refusal names its route and path in the device's log too.
    std::string log = readFileBytes(out.path() + "/cedevice.err");
    // The log line carries the same route, path and reason as the answer, so a refusal can be
    // traced from either side.
    EXPECT_NE(log.find("cedevice: refused pull \\Escape\\secret.txt: the path leads through a symbolic link"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("cedevice: refused push \\NUL: \"NUL\" is a device's name"), std::string::npos) << log;
}

TEST(Transfer, FilesOverTheBoundAreRefusedBothWays) {
    TestDevice d;
    const uint64_t bound = ce::api::kMaxFileBytes;
    // Exactly the bound must pass and one byte more must fail, which pins the comparison down to
    // the byte.
    std::string full = binaryBytes(bound);
    json answer;
    EXPECT_EQ(push(d, "\\Temp\\full.bin", full, &answer), 200) << answer.dump();
    EXPECT_EQ(answer["size"], bound);
    std::string body;
    EXPECT_EQ(d.rawGet("/api/file?path=" + query("\\Temp\\full.bin"), d.token(), &body), 200);
    EXPECT_EQ(body, full);

    full.push_back('!');
    EXPECT_EQ(push(d, "\\Temp\\over.bin", full, &answer), 400);
    EXPECT_EQ(answer.value("error", ""), "push \\Temp\\over.bin: the file is " + std::to_string(bound + 1) +
                                             " bytes, over the bound of " + std::to_string(bound) + " bytes");
    // A refused push leaves no file behind, not even a partial one.
    EXPECT_FALSE(fs::exists(d.root() + "/Temp/over.bin"));
    // A file the device's own programs made larger is not taken off either.
    writeFileBytes(d.root() + "/Temp/big.bin", full);
    EXPECT_EQ(d.rawGet("/api/file?path=" + query("\\Temp\\big.bin"), d.token(), &body), 400);
    EXPECT_NE(body.find("over the bound"), std::string::npos) << body;
    // cectl says so before it sends anything.
    std::string out;
    EXPECT_NE(runCectl(d, "push " + d.root() + "/Temp/big.bin '\\Temp\\again.bin'", &out), 0);
    EXPECT_NE(out.find("over the device's bound of " + std::to_string(bound)), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(d.root() + "/Temp/again.bin"));
    // The bytes come only as bytes: a JSON body is refused.
    EXPECT_EQ(push(d, "\\Temp\\x.bin", "{}", &answer, "application/json"), 415);
    EXPECT_NE(answer.value("error", "").find("application/octet-stream"), std::string::npos) << answer.dump();
}

TEST(Transfer, RunPushesAProgramIntoProgramFilesAndStartsIt) {
    TestDevice d;
    TempFolder host;
    // The program is copied out to the host first, so that run has a host file to push and the
    // path checked below can only come from that push.
    fs::copy_file(d.root() + "/Windows/hello.exe", host.path() + "/hello.exe");
    std::string out;
    ASSERT_EQ(runCectl(d, "run " + host.path() + "/hello.exe", &out), 0) << out;
    // On success cectl prints the new process's id, and stoul stops at the line end after it.
    uint32_t pid = static_cast<uint32_t>(std::stoul(out));
    json p = d.process(pid);
    EXPECT_EQ(p.value("path", ""), "\\Program Files\\hello.exe") << p.dump();
    EXPECT_NE(access((d.root() + "/Program Files/hello.exe").c_str(), X_OK), -1) << "a program may be run";
    EXPECT_TRUE(d.waitScreen([&](const json& s) {
        return !findWindow(s, [&](const json& w) { return w.value("pid", 0u) == pid; }).is_null();
    })) << "the program opened its window";
}

TEST(Transfer, RegistryListsSubkeysAndValuesAsRegeditShowsThem) {
    TestDevice d;
    Probe p = d.launchProbe("writer");
    auto r = d.script(p, {"regset|Software\\List|Text|青い", "regset|Software\\List\\Sub B|x|1",
                          "regset|Software\\List\\sub a|x|1", "regsetraw|Software\\List|Bytes|3|AB",
                          "regsetraw|Software\\List|Empty|3|", "regsetraw|Software\\List|Many|7|one",
                          "regset|Software\\List||default"});
    // The second word is the registry call's result, and 0 is ERROR_SUCCESS.
    for (const std::string& line : r) EXPECT_EQ(words(line).at(1), "0") << line;
    d.call("reg set", {{"op", "set"}, {"path", "HKLM\\Software\\List"}, {"name", "Count"}, {"value", "42"}, {"type", "dword"}});
    json l = d.call("reg ls", {{"path", "HKLM\\Software\\List"}});
    // Case is ignored in the order: by bytes "Sub B" would come first, as 'S' is 0x53 and 's' is
    // 0x73. It was also created first, so this is not the order of creation.
    EXPECT_EQ(l["keys"], (json{"sub a", "Sub B"})) << l.dump();
    std::map<std::string, std::pair<std::string, std::string>> shown;
    for (const json& v : l["values"]) shown[v["name"]] = {v["type"], v["data"]};
    // Read from the array, because the map sorts by name and loses the device's order. The default
    // value was written last by the script, so its place here comes from the listing.
    EXPECT_EQ(l["values"][0]["name"], "") << "the default value first";
    EXPECT_EQ(shown[""], std::make_pair(std::string("REG_SZ"), std::string("default")));
    EXPECT_EQ(shown["Text"], std::make_pair(std::string("REG_SZ"), std::string("青い")));
    EXPECT_EQ(shown["Count"], std::make_pair(std::string("REG_DWORD"), std::string("0x0000002a (42)")));
    // The text AB is stored as UTF-16 with the low byte first: 0x0041 and 0x0042 become 41 00 42
    // 00.
    EXPECT_EQ(shown["Bytes"], std::make_pair(std::string("REG_BINARY"), std::string("41 00 42 00")));
    EXPECT_EQ(shown["Empty"], std::make_pair(std::string("REG_BINARY"), std::string("(zero-length binary value)")));
    EXPECT_EQ(shown["Many"], std::make_pair(std::string("REG_MULTI_SZ"), std::string("one")));
    std::string out;
    ASSERT_EQ(runCectl(d, "reg ls 'HKLM\\Software\\List'", &out), 0) << out;
    // Everything before the first value must be the subkeys, each marked by a backslash at its
    // end. Were "(Default)" missing, find would give npos, the whole output would be compared and
    // the check would fail.
    EXPECT_EQ(out.substr(0, out.find("(Default)")), "sub a\\\nSub B\\\n") << out;
    EXPECT_NE(out.find("Count                    REG_DWORD      0x0000002a (42)\n"), std::string::npos) << out;
    EXPECT_NE(runCectl(d, "reg ls 'HKLM\\Software\\Nothing'", &out), 0);
    EXPECT_NE(out.find("reg ls HKLM\\Software\\Nothing: no such key"), std::string::npos) << out;
}

}  // namespace transfer_suite
