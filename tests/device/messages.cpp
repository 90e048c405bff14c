/*
 * Turns the probe's logged message lines into Msg values and back into readable text for test
 * failures. parseMessage reads one log line; only() narrows a list to the messages a test cares
 * about; describe() and PrintTo() print through one shared line format, which takes its names from
 * messageName. Nothing here keeps state apart from the constant name table.
 */
#include "messages.h"
#include <sstream>
#include <winuser.rh>

namespace devtest {

namespace {

struct Named {
    uint32_t message;
    const char* name;
};

// #m takes the argument as written, before macro expansion, so NAMED(WM_PAINT) gives both the
// number and the text "WM_PAINT".
#define NAMED(m) \
    { m, #m }
constexpr Named kNames[] = {
    NAMED(WM_NULL),
    NAMED(WM_CREATE),
    NAMED(WM_DESTROY),
    NAMED(WM_MOVE),
    NAMED(WM_SIZE),
    NAMED(WM_ACTIVATE),
    NAMED(WM_SETFOCUS),
    NAMED(WM_KILLFOCUS),
    NAMED(WM_ENABLE),
    NAMED(WM_SETREDRAW),
    NAMED(WM_SETTEXT),
    NAMED(WM_GETTEXT),
    NAMED(WM_GETTEXTLENGTH),
    NAMED(WM_PAINT),
    NAMED(WM_CLOSE),
    NAMED(WM_QUIT),
    NAMED(WM_ERASEBKGND),
    NAMED(WM_SYSCOLORCHANGE),
    NAMED(WM_SHOWWINDOW),
    NAMED(WM_SETTINGCHANGE),
    NAMED(WM_CANCELMODE),
    NAMED(WM_SETCURSOR),
    NAMED(WM_WINDOWPOSCHANGED),
    NAMED(WM_COPYDATA),
    NAMED(WM_NOTIFY),
    NAMED(WM_HELP),
    NAMED(WM_SETFONT),
    NAMED(WM_GETFONT),
    NAMED(WM_NCDESTROY),
    NAMED(WM_GETDLGCODE),
    NAMED(WM_KEYDOWN),
    NAMED(WM_KEYUP),
    NAMED(WM_CHAR),
    NAMED(WM_SYSKEYDOWN),
    NAMED(WM_SYSKEYUP),
    NAMED(WM_SYSCHAR),
    NAMED(WM_INITDIALOG),
    NAMED(WM_COMMAND),
    NAMED(WM_SYSCOMMAND),
    NAMED(WM_TIMER),
    NAMED(WM_HSCROLL),
    NAMED(WM_VSCROLL),
    NAMED(WM_INITMENUPOPUP),
    NAMED(WM_MENUSELECT),
    NAMED(WM_ENTERIDLE),
    NAMED(WM_CTLCOLORMSGBOX),
    NAMED(WM_CTLCOLOREDIT),
    NAMED(WM_CTLCOLORLISTBOX),
    NAMED(WM_CTLCOLORBTN),
    NAMED(WM_CTLCOLORDLG),
    NAMED(WM_CTLCOLORSCROLLBAR),
    NAMED(WM_CTLCOLORSTATIC),
    NAMED(WM_MOUSEMOVE),
    NAMED(WM_LBUTTONDOWN),
    NAMED(WM_LBUTTONUP),
    NAMED(WM_LBUTTONDBLCLK),
    NAMED(WM_RBUTTONDOWN),
    NAMED(WM_RBUTTONUP),
    NAMED(WM_RBUTTONDBLCLK),
};
#undef NAMED

}  // namespace

// The table is asked first, then the ranges: 0x8005 becomes WM_APP+5 and 0x0401 WM_USER+1. Other
// values, those from 0xC000 up included, stay plain decimal numbers.
std::string messageName(uint32_t message) {
    for (const Named& n : kNames)
        if (n.message == message) return n.name;
    if (message >= WM_APP && message < 0xC000) return "WM_APP+" + std::to_string(message - WM_APP);
    if (message >= WM_USER && message < WM_APP) return "WM_USER+" + std::to_string(message - WM_USER);
    return std::to_string(message);
}

static std::string line(const Msg& m) {
    return messageName(m.message) + (m.via == posted ? " posted " : " sent ") + std::to_string(m.wParam) + " " +
           std::to_string(m.lParam);
}

std::string describe(const std::vector<Msg>& messages) {
    std::string s;
    for (const Msg& m : messages) s += "  " + line(m) + "\n";
    return s.empty() ? "  (none)\n" : s;
}

// Keeps the order of arrival. Each kind should be listed once, as a repeated one would add its
// messages twice.
std::vector<Msg> only(const std::vector<Msg>& messages, std::initializer_list<uint32_t> kinds) {
    std::vector<Msg> out;
    for (const Msg& m : messages)
        for (uint32_t k : kinds)
            if (m.message == k) out.push_back(m);
    return out;
}

// "MSG 15 0 0 sent" gives message 15 with both parameters 0. A word other than posted counts as
// sent, and *out is left alone when false is returned.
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

// GoogleTest calls a PrintTo of this form, found through the namespace of Msg, to show values in
// failures.
void PrintTo(const Msg& m, std::ostream* os) { *os << "{" << line(m) << "}"; }

}  // namespace devtest
