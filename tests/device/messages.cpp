/*
 * Turns the probe's log lines into Msg values, compares them with an expected table and words the
 * difference. parseMessage() fills the flags that tell how a message came; matches() weighs one
 * received message against one expected, and both MessagesMatch and contains() rest on it. line()
 * gives the one-line form shared by describe(), the failure report and gtest's own printing.
 */
#include "messages.h"
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <winuser.rh>
#include <commctrl.rh>
#include "common/msgnames.h"
#include "probe_messages.h"

namespace devtest {

std::string messageName(uint32_t message, const char* className) {
    // The probe's own messages, which no class of the platform names.
    if (message == WM_PROBE_SCRIPT) return "WM_PROBE_SCRIPT";
    if (message == WM_PROBE_ECHO) return "WM_PROBE_ECHO";
    char other[16];
    // The returned std::string is built while `other` is still alive, so a name written into that
    // buffer is copied out in time.
    return MessageNameIn(message, MessageFamilyOf(className), other);
}

namespace {

// Small numbers in decimal, the rest (pointers, packed words) in hex.
std::string param(long long v) {
    // 65536 prints as it is, 65537 as 0x10001; a negative below the range shows its 64-bit two's
    // complement, so -65537 is 0xfffffffffffeffff.
    if (v >= -65536 && v <= 65536) return std::to_string(v);
    char b[24];
    std::snprintf(b, sizeof b, "0x%llx", static_cast<unsigned long long>(v));
    return b;
}

// "WM_NOTIFY sent defwinproc wParam=1020 lParam=0x7ffd2c NM_CLICK": a received
// message with both parameters; an expected one with those it compares.
std::string line(const Msg& m, bool expected) {
    std::string s = messageName(m.message);
    if (m.flags & sent) s += " sent";
    if (m.flags & posted) s += " posted";
    if (m.flags & defwinproc) s += " defwinproc";
    if (!expected || (m.flags & wparam)) s += " wParam=" + param(m.wParam);
    if (!expected || (m.flags & lparam)) s += " lParam=" + param(m.lParam);
    if (m.message == WM_NOTIFY && (!expected || (m.flags & notify))) s += std::string(" ") + NotifyName(m.code);
    if (expected && (m.flags & optional)) s += " (optional)";
    return s;
}

bool matches(const Msg& got, const Msg& want) {
    if (got.message != want.message) return false;
    // An expected message with neither sent nor posted accepts both ways of coming.
    unsigned how = want.flags & (sent | posted);
    if (how && (got.flags & (sent | posted)) != how) return false;
    // Compared without a flag to ask for it: an expected message that lacks defwinproc refuses one
    // that came inside the default procedure.
    if ((got.flags & defwinproc) != (want.flags & defwinproc)) return false;
    if ((want.flags & wparam) && got.wParam != want.wParam) return false;
    if ((want.flags & lparam) && got.lParam != want.lParam) return false;
    if ((want.flags & notify) && got.code != want.code) return false;
    return true;
}

}  // namespace

std::string describe(std::span<const Msg> messages, bool expected, size_t mark) {
    std::string s;
    for (size_t i = 0; i < messages.size(); ++i) {
        std::string n = std::to_string(i);
        s += (i == mark ? "> " : "  ") + std::string(n.size() < 3 ? 3 - n.size() : 0, ' ') + n + "  " +
             line(messages[i], expected) + "\n";
    }
    return s.empty() ? "  (none)\n" : s;
}

std::vector<Msg> only(const std::vector<Msg>& messages, std::initializer_list<uint32_t> kinds) {
    std::vector<Msg> out;
    for (const Msg& m : messages)
        for (uint32_t k : kinds)
            if (m.message == k) out.push_back(m);
    return out;
}

bool parseMessage(const std::string& text, Msg* out) {
    if (text.rfind("MSG ", 0) != 0) return false;
    std::istringstream in(text.substr(4));
    std::string how;
    Msg m;
    // "MSG 273 1149 513 posted" gives message 273, wParam 1149, lParam 513 and the flag posted. On
    // a short or non-numeric line *out stays untouched.
    if (!(in >> m.message >> m.wParam >> m.lParam >> how)) return false;
    m.flags = how == "posted" ? posted : sent;
    for (std::string word; in >> word;) {
        if (word == "defwinproc") m.flags |= defwinproc;
        if (word.rfind("notify=", 0) == 0) m.code = static_cast<uint32_t>(std::stoul(word.substr(7)));
    }
    *out = m;
    return true;
}

::testing::AssertionResult MessagesMatch::operator()(const char* gotText, const char* wantText,
                                                     const std::vector<Msg>& got, std::span<const Msg> want) const {
    // One pass without going back: g advances only on a match, w on a match or a skipped optional.
    // For A, optional B, C against A, C: A matches, B is skipped at g = 1, C matches, and both
    // indexes reach their ends. An optional message that matches is always consumed, never left
    // for a later entry.
    size_t g = 0, w = 0;
    while (w < want.size()) {
        if (g < got.size() && matches(got[g], want[w])) {
            ++g, ++w;
        } else if (want[w].flags & optional) {
            ++w;
        } else {
            break;
        }
    }
    if (w == want.size() && g == got.size()) return ::testing::AssertionSuccess();
    std::string first;
    if (w < want.size() && g < got.size())
        first = "expected #" + std::to_string(w) + " " + line(want[w], true) + ",\n  received #" + std::to_string(g) +
                " " + line(got[g], false);
    else if (w < want.size())
        first = "expected #" + std::to_string(w) + " " + line(want[w], true) + ",\n  received nothing more";
    else
        first = "received #" + std::to_string(g) + " " + line(got[g], false) + " after the last one expected";
    // g and w stand at the first pair that did not match, so they mark that line in each list; an
    // index at its list's end marks none.
    return ::testing::AssertionFailure() << "the messages in " << gotText << " differ from " << wantText << ":\n  "
                                         << first << "\nreceived:\n"
                                         << describe(got, false, g) << "expected (" << wantText << "):\n"
                                         << describe(want, true, w);
}

bool contains(const std::vector<Msg>& got, const Msg& want) {
    for (const Msg& m : got)
        if (matches(m, want)) return true;
    return false;
}

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Msg.
void PrintTo(const Msg& m, std::ostream* os) { *os << "{" << line(m, false) << "}"; }

}  // namespace devtest
