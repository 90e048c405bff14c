// The automation interface's definition against what follows from it: the
// device has a function for every defined route (and no other), and the
// README's route list is the definition's.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "common/apiroutes.h"
#include "device/webserver/web.h"

namespace apiroutes_test {

namespace api = ce::api;

// One row as the README lists it: "POST /api/tap {x, y, button?} -> {hwnd, x, y, ...}".
std::string readmeLine(const api::Route& r) {
    std::string fields;
    for (const api::Field& f : r.fields) {
        if (f.cli == api::Cli::Select) continue;
        std::string name = f.name;
        if (f.cli == api::Cli::Fixed)
            name += ":\"" + std::string(f.value) + "\"";
        else if (!f.required)
            name += "?";
        if (fields.find(name) != std::string::npos) continue;  // one field taken by two flags
        fields += (fields.empty() ? "" : ", ") + name;
    }
    std::string line = std::string(api::methodName(r.method)) + " " + r.path;
    if (!fields.empty()) line += std::string(r.method == api::Method::Get ? " query" : "") + " {" + fields + "}";
    return line + " -> " + r.reply;
}

std::string readme() {
    std::filesystem::path dir = std::getenv("CE_SOURCE_DIR") ? std::getenv("CE_SOURCE_DIR") : ".";
    std::ifstream in(dir / "README.md");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(ApiRoutes, EveryDefinedRouteHasItsFunctionAndNoOtherIsServed) {
    std::vector<std::string> problems = dev::apiRouteProblems();
    for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST(ApiRoutes, TheReadmeListsEveryRouteAsDefined) {
    std::string text = readme();
    ASSERT_FALSE(text.empty()) << "README.md not found (CE_SOURCE_DIR)";
    const std::string begin = "<!-- routes -->\n```\n", end = "```\n<!-- /routes -->";
    size_t a = text.find(begin), b = text.find(end);
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    std::string listed = text.substr(a + begin.size(), b - a - begin.size());
    std::string expected;
    for (const api::Route& r : api::kRoutes) expected += readmeLine(r) + "\n";
    EXPECT_EQ(listed, expected);
}

}  // namespace apiroutes_test
