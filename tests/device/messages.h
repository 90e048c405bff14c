// Message sequences: what a probe's window received (its log's MSG lines)
// and what a test expects, as named static tables of messages with flags:
//
//   constexpr Msg kTrayTap[] = {
//       {WM_COMMAND, posted | wparam | lparam, TRAY_ICON_ID, WM_LBUTTONDOWN},
//       {WM_COMMAND, posted | wparam | lparam, TRAY_ICON_ID, WM_LBUTTONUP},
//   };
//   EXPECT_MESSAGES(d.messages("owner", mark), kTrayTap);
//
// A parameter is compared only where its flag says so; an optional message
// may be missing. A failed comparison names the table and the first message
// that differs, and prints both sequences by name (the platform's one table
// of names, common/msgnames.h).
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace devtest {

// What is known of a message: how it came (a received message has one of
// sent or posted, and defwinproc where it applies) and, in an expected
// table, what to compare.
enum : unsigned {
    sent = 1u << 0,        // through SendMessageW or a direct call of the procedure
    posted = 1u << 1,      // posted, and handed over by DispatchMessageW
    defwinproc = 1u << 2,  // came while the window's procedure was inside DefWindowProcW
    optional = 1u << 3,    // expected only: may be missing
    wparam = 1u << 4,      // expected only: compare wParam
    lparam = 1u << 5,      // expected only: compare lParam
    notify = 1u << 6,      // expected only: compare a WM_NOTIFY's code
};

struct Msg {
    uint32_t message = 0;
    unsigned flags = 0;
    long long wParam = 0;
    long long lParam = 0;
    uint32_t code = 0;  // WM_NOTIFY: the code of its NMHDR
};

// "WM_LBUTTONDOWN", "WM_APP+7", "WM_USER+3", or the number in hex; the
// messages of the WM_USER range by the class whose meaning they take
// ("SysListView32": "LVM_INSERTITEMW").
std::string messageName(uint32_t message, const char* className = nullptr);
// One message a line, numbered: "   2  WM_COMMAND posted wParam=1149 lParam=513";
// an expected one shows only the parameters it compares. The line `mark`
// is marked with ">".
std::string describe(std::span<const Msg> messages, bool expected = false, size_t mark = SIZE_MAX);
// The messages of those numbers, in order.
std::vector<Msg> only(const std::vector<Msg>& messages, std::initializer_list<uint32_t> kinds);
// Reads a log line "MSG <number> <wParam> <lParam> <sent|posted>[ defwinproc][ notify=<code>]".
bool parseMessage(const std::string& line, Msg* out);

// No message at all: what a window expects when nothing should reach it.
inline constexpr std::span<const Msg> kNothing;

// A named table, for a table of cases whose each case expects a sequence:
// SEQUENCE(kTrayTap) is {"kTrayTap", kTrayTap}.
struct Sequence {
    const char* name;
    std::span<const Msg> messages;
};
#define SEQUENCE(table) \
    ::devtest::Sequence { #table, table }

// Whether the received messages are the expected ones, in order: each
// expected message matches the next received one (its number, how it came,
// whether it came inside the default procedure, and the parameters its
// flags name), or is optional and skipped; nothing is left over. The report
// names the expected table and the first message that differs.
struct MessagesMatch {
    ::testing::AssertionResult operator()(const char* gotText, const char* wantText, const std::vector<Msg>& got,
                                          std::span<const Msg> want) const;
    ::testing::AssertionResult operator()(const char* gotText, const char*, const std::vector<Msg>& got,
                                          const Sequence& want) const {
        return (*this)(gotText, want.name, got, want.messages);
    }
};

// Whether a message like `want` (compared as in a table) was received.
bool contains(const std::vector<Msg>& got, const Msg& want);

// gtest prints a Msg by name.
void PrintTo(const Msg& m, std::ostream* os);

}  // namespace devtest

// Compares what a window received with an expected table of messages (or
// a Sequence); on a mismatch both sequences are printed, one named message
// a line.
#define EXPECT_MESSAGES(got, want)                                                                               \
    switch (0)                                                                                                   \
    case 0:                                                                                                      \
    default:                                                                                                     \
        if (const ::testing::AssertionResult devtest_match = ::devtest::MessagesMatch{}(#got, #want, got, want)) \
            ;                                                                                                    \
        else                                                                                                     \
            GTEST_NONFATAL_FAILURE_(devtest_match.failure_message())
