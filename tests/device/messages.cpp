#include "messages.h"
#include <sstream>
#include <winuser.rh>
#include <commctrl.rh>
#include "common/msgnames.h"

namespace devtest {

std::string messageName(uint32_t message) { return MessageName(message); }

static std::string line(const Msg& m) {
    return messageName(m.message) + (m.via == posted ? " posted " : " sent ") + std::to_string(m.wParam) + " " +
           std::to_string(m.lParam);
}

std::string describe(const std::vector<Msg>& messages) {
    std::string s;
    for (const Msg& m : messages) s += "  " + line(m) + "\n";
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
    if (!(in >> m.message >> m.wParam >> m.lParam >> how)) return false;
    m.via = how == "posted" ? posted : sent;
    *out = m;
    return true;
}

void PrintTo(const Msg& m, std::ostream* os) { *os << "{" << line(m) << "}"; }

}  // namespace devtest
