// test_sdk_example.cpp: Bookmarks (examples/bookmarks), built for Windows
// against the installed SDK by tests/sdk, started under Wine: its window
// with the list view, its tray icon's menu and the About dialog from its
// .rc, with Quillet.dll (bound by ordinal) beside it.
#include <gtest/gtest.h>
#include <filesystem>
#include "wine_session.h"

namespace sdk_wine_suite {

namespace fs = std::filesystem;
using winetest::json;
using winetest::WineDesktop;

bool hasControl(const json& window, const std::string& cls, const std::string& text) {
    for (const json& c : window["controls"])
        if (c.value("class", "") == cls && (text.empty() || c.value("text", "") == text)) return true;
    return false;
}

TEST(WineSdkExample, BookmarksRunsWithItsListTrayIconAndDialog) {
    fs::path built = CE_SDK_EXAMPLE_DIR;
    ASSERT_TRUE(fs::exists(built / "Bookmarks.exe")) << "tests/sdk did not build " << built;
    WineDesktop wine;
    wine.reset("x86_64");
    // The program and its Quillet.dll in a folder of their own on drive K:.
    fs::path folder = fs::path(wine.root()) / "SdkExample";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* f : {"Bookmarks.exe", "Quillet.dll"}) fs::copy_file(built / f, folder / f);
    struct Cleanup {
        fs::path dir;
        ~Cleanup() { fs::remove_all(dir); }
    } cleanup{folder};

    wine.start("\\SdkExample\\Bookmarks.exe");
    wine.driver({"wait-window", "BookmarksWClass", "Bookmarks", "20000"}, 40);
    json main = wine.driver({"window", "Bookmarks", "20000"});
    EXPECT_TRUE(hasControl(main, "Button", "Add...")) << main.dump();
    EXPECT_TRUE(hasControl(main, "SysListView32", "")) << main.dump();

    wine.driver({"tray-click", "0", "right"});
    wine.driver({"menu-click", "About...", "20000"});
    json about = wine.driver({"window", "About Bookmarks", "20000"});
    EXPECT_TRUE(hasControl(about, "Static", "Bookmarks 1.0")) << about.dump();
    EXPECT_TRUE(hasControl(about, "Static", "0 bookmarks")) << about.dump();
    wine.shot("sdk-example-about");
    wine.driver({"key", "Enter"});
    wine.driver({"wait-gone", "About Bookmarks", "20000"});
}

}  // namespace sdk_wine_suite
