// korvo.h: Korvo on a test device: launched and found (for the suites and
// the benchmarks), and for the suites of its dialogs started on a profile,
// a dialog opened by its menu command and closed, a message box answered,
// the journal read.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include <winuser.rh>
#include "harness.h"

namespace devtest {

// The dialogs' captions and the registry failure's text.
inline constexpr char kAbout[] = "ﾊﾞｰｼﾞｮﾝ情報";
inline constexpr char kSysInfo[] = "システム情報";
inline constexpr char kProcesses[] = "ﾌﾟﾛｾｽ情報";
inline constexpr char kValueFailure[] = "レジストリ値獲得に失敗しました.";

// Korvo launched on a device: its process and its main window (hidden),
// once its tray icon is up; `failure` says what did not come (empty when
// all did), for the caller to fail in its own way.
struct KorvoUp {
    uint32_t pid = 0;
    uint32_t main = 0;
    std::string failure;
};
KorvoUp launchKorvo(TestDevice& d, double seconds = 10);

struct Korvo {
    std::unique_ptr<TestDevice> dev;
    uint32_t pid = 0;
    uint32_t main = 0;  // its main window, hidden
    TestDevice& d() { return *dev; }
};

// A device of that profile with Korvo running and its icon up.
Korvo startKorvo(const std::string& profile, std::vector<std::string> extra = {});
// Posts a dialog command to Korvo's main window and waits for the dialog.
json openDialog(Korvo& k, uint32_t command, const std::string& caption);
// Ends the dialog with that command (IDOK unless told) and waits until it has gone.
void closeDialog(Korvo& k, const std::string& caption, uint32_t id = IDOK);
// Answers the box with this text (and the default caption) with the button.
void answerBox(TestDevice& d, const std::string& text, const std::string& button);
// The journal's events after `since`.
std::vector<json> events(TestDevice& d, uint64_t since);

}  // namespace devtest
