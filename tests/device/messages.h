// Message sequences: what a probe's window received (its log's MSG lines)
// and what a test expects, as tables of named messages:
//   {WM_LBUTTONDOWN, posted, MK_LBUTTON, MAKELPARAM(30, 74)}
// A failed comparison prints both sequences by name. The numbers and their
// names come from the platform's Win32 headers.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace devtest {

// How the message came: through SendMessage, or posted and dispatched.
enum Via { sent, posted };

struct Msg {
    uint32_t message = 0;
    Via via = sent;
    long long wParam = 0;
    long long lParam = 0;
    bool operator==(const Msg&) const = default;
};

// "WM_LBUTTONDOWN", "WM_APP+7", "WM_USER+3", or the number in hex (the
// platform's one table of names, common/msgnames.h).
std::string messageName(uint32_t message);
// One message a line: "WM_COMMAND posted 1149 513".
std::string describe(const std::vector<Msg>& messages);
// The messages of those numbers, in order.
std::vector<Msg> only(const std::vector<Msg>& messages, std::initializer_list<uint32_t> kinds);
// Reads a log line "MSG <number> <wParam> <lParam> <sent|posted>".
bool parseMessage(const std::string& line, Msg* out);

// gtest prints a Msg by name.
void PrintTo(const Msg& m, std::ostream* os);

}  // namespace devtest

// Compares what a window received with the expected table; on a mismatch
// both sequences are printed, one named message a line.
#define EXPECT_MESSAGES(got, ...)                                            \
    do {                                                                     \
        const std::vector<::devtest::Msg> got_ = (got), want_ = __VA_ARGS__; \
        EXPECT_EQ(got_, want_) << "received:\n"                              \
                               << ::devtest::describe(got_) << "expected:\n" \
                               << ::devtest::describe(want_);                \
    } while (0)
