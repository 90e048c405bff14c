// cectl: the command-line client of a running device's automation interface.
// It finds the device through its state folder (device.json: port and token).
// Its commands, their arguments and the usage text come from the interface's
// definition (common/apiroutes.h); a few commands of its own (tray, wait,
// spy, gremlins) are built on those.
#include <signal.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <winuser.rh>
#include <commctrl.rh>
#include "common/apiroutes.h"
#include "common/handletext.h"
#include "common/msgnames.h"
#include "common/version.h"
#include "gremlins.h"
#include "loopback_http.h"

using json = nlohmann::json;

namespace {

namespace api = ce::api;

// The commands cectl offers besides the interface's routes.
const char kOwnUsage[] =
    "  url                             the page's address, with the device's token\n"
    "  tray                            the notification icons\n"
    "  wait TEXT [--gone] [--timeout S] wait until TEXT is (or is no longer) on the screen\n"
    "  shot HWND FILE.png              the window's client area as a PNG file: its pixels, or white where\n"
    "                                  it has not painted\n"
    "  spy HWND [--children] [--json]  the messages the window (and its children) receives, one a line,\n"
    "                                  until it goes or cectl is interrupted\n"
    "  debug [--since N] [--pid N] [--follow] [--json]\n"
    "                                  the programs' OutputDebugStringW lines, \"[TICKS] NAME (PID): TEXT\";\n"
    "                                  --follow keeps printing them as they come, until interrupted\n"
    "  gremlins [--seed N] [--events N] random taps, tray taps and keys (1000 by default); reports\n"
    "                                  programs that crash or stop answering, with the seed\n"
    "  push LOCAL PATH                 put a host file on the device (PATH ending in \\: into that folder)\n"
    "  pull PATH LOCAL                 take a file off the device\n"
    "  run LOCAL [ARGS]                push a program into \\Program Files and start it; prints its process id\n";

// A route's command line: "tap X Y [--right]".
std::string commandLine(const api::Route& r) {
    std::string line = r.command;
    for (const api::Field& f : r.fields) {
        std::string w = f.word;
        switch (f.cli) {
        case api::Cli::Arg: line += " " + w; break;
        case api::Cli::OptArg:
        case api::Cli::Rest: line += " [" + w + "]"; break;
        case api::Cli::Flag:
        case api::Cli::Select: line += " [" + w + "]"; break;
        case api::Cli::Option: line += " [" + w + " N]"; break;
        case api::Cli::Assign: line += " [" + w + "=N]"; break;
        case api::Cli::Fixed:
        case api::Cli::None: break;
        }
    }
    return line;
}

std::string usage() {
    std::string u = "usage: cectl [--state DIR] COMMAND ...\n";
    for (const api::Route& r : api::kRoutes) {
        if (!*r.command) continue;
        std::string line = "  " + commandLine(r);
        if (line.size() < 34)
            line.resize(34, ' ');
        else
            line += "\n" + std::string(34, ' ');
        u += line + r.help + "\n";
    }
    return u + kOwnUsage;
}

[[noreturn]] void fail(const std::string& msg, int code = 1) {
    std::fprintf(stderr, "cectl: %s\n", msg.c_str());
    std::exit(code);
}

struct Device {
    int port = 0;
    std::string token;
};

bool exists(const std::string& path) { return std::ifstream(path).good(); }

Device findDevice(const std::string& state) {
    std::ifstream in(state + "/device.json");
    if (!in) {
        // The advice fits the folder: a device's that is not running, or one that holds no device.
        if (exists(state + "/config.json"))
            fail("no device is running in " + state + ": the device there is stopped; start it with cedevice --state " +
                 state);
        fail("no device is running in " + state + ", which holds no device; name a device's folder with --state " +
             "(the default is ~/.cedevice), or make a new device with cedevice --state NEW-FOLDER");
    }
    std::stringstream ss;
    ss << in.rdbuf();
    json j = json::parse(ss.str(), nullptr, false);
    if (!j.is_object() || !j.contains("port") || !j.contains("token")) fail("cannot read " + state + "/device.json");
    return Device{j["port"].get<int>(), j["token"].get<std::string>()};
}

// The device's answer, or (false) why there is none: it does not answer, or
// it refused the request.
bool tryRequest(const Device& d, const std::string& method, const std::string& path, const json& body, int timeoutSec,
                json& answer, std::string& why) {
    cectl::HttpReply r;
    std::string error;
    if (!cectl::interfaceRequest(d.port, d.token, method, path, body.dump(), timeoutSec, r, error)) {
        why = "the device does not answer on port " + std::to_string(d.port) + ": " + error;
        return false;
    }
    answer = json::parse(r.body, nullptr, false);
    if (r.status != 200 || !answer.is_object()) {
        std::string e = answer.is_object() && answer.contains("error") ? answer["error"].get<std::string>() : r.body;
        why = e.empty() ? "request failed (" + std::to_string(r.status) + ")" : e;
        return false;
    }
    return true;
}

json request(const Device& d, const std::string& method, const std::string& path, const json& body = nullptr,
             int timeoutSec = 30) {
    json answer;
    std::string why;
    if (!tryRequest(d, method, path, body, timeoutSec, answer, why)) fail(why);
    return answer;
}

// A number in decimal or 0x hex; nothing when the text is not one.
std::optional<long long> parseNumber(const std::string& s) {
    try {
        size_t used = 0;
        long long v = std::stoll(s, &used, 0);
        if (used != s.size()) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

long long number(const std::string& s, const std::string& what = "a number") {
    auto v = parseNumber(s);
    if (!v) fail(what + " must be a whole number (decimal or 0x hex), not \"" + s + "\"", 2);
    return *v;
}

// A message by its number or its name (WM_CLOSE, LVM_GETITEMCOUNT), from
// the one table of message names.
long long messageNumber(const std::string& s) {
    if (auto v = parseNumber(s)) return *v;
    static const CeNamedNumber tables[] = {CE_MESSAGE_NAMES(CE_NAMED_NUMBER) CE_DIALOG_MESSAGE_NAMES(CE_NAMED_NUMBER)
                                               CE_LISTVIEW_MESSAGE_NAMES(CE_NAMED_NUMBER)
                                                   CE_TREEVIEW_MESSAGE_NAMES(CE_NAMED_NUMBER)};
    for (const CeNamedNumber& n : tables)
        if (s == n.name) return n.number;
    fail("MSG must be a message's number (decimal or 0x hex) or its name, such as WM_CLOSE; \"" + s +
             "\" is neither",
         2);
}

std::string urlEncode(const std::string& s) {
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
            out += char(c);
        else {
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

std::string hex(uint64_t v) { return ce::handleText(v); }

void printWindow(const json& w, int depth) {
    auto r = w["rect"];
    std::printf("%*s%s %s \"%s\" [%d,%d %dx%d] pid %u %s%s\n", depth * 2, "", hex(w["hwnd"].get<uint64_t>()).c_str(),
                w["class"].get<std::string>().c_str(), w["title"].get<std::string>().c_str(), r[0].get<int>(),
                r[1].get<int>(), r[2].get<int>() - r[0].get<int>(), r[3].get<int>() - r[1].get<int>(),
                w["pid"].get<unsigned>(), w["process"].get<std::string>().c_str(),
                w["visible"].get<bool>() ? "" : " (hidden)");
    for (auto& c : w["children"]) printWindow(c, depth + 1);
}

void printTray(const json& s) {
    for (auto& t : s["tray"])
        std::printf("tray[%d] \"%s\" hwnd %s id %u pid %u\n", t["index"].get<int>(),
                    t["tip"].get<std::string>().c_str(), hex(t["hwnd"].get<uint64_t>()).c_str(),
                    t["id"].get<unsigned>(), t["pid"].get<unsigned>());
}

// Every text a person can see: visible windows' titles and their state items.
void visibleTexts(const json& w, std::vector<std::string>& out) {
    if (!w["visible"].get<bool>()) return;
    out.push_back(w["title"].get<std::string>());
    if (w["state"].is_object() && w["state"].contains("items") && w["state"]["items"].is_array())
        for (auto& i : w["state"]["items"])
            if (i.is_object() && i.contains("text") && i["text"].is_string())
                out.push_back(i["text"].get<std::string>());
    for (auto& c : w["children"]) visibleTexts(c, out);
}

bool shows(const json& screen, const std::string& text) {
    std::vector<std::string> texts;
    for (auto& w : screen["windows"]) visibleTexts(w, texts);
    for (auto& t : screen["tray"]) texts.push_back(t["tip"].get<std::string>());
    for (auto& t : texts)
        if (t.find(text) != std::string::npos) return true;
    return false;
}

// A command line read against one row of the interface: the fields it
// gives. False when the line does not fit the row (an argument it does not
// take, or one it needs missing).
bool readCommand(const api::Route& r, const std::vector<std::string>& args, json& fields, bool& json_) {
    fields = json::object();
    json_ = false;
    auto value = [](const api::Field& f, const std::string& text) -> json {
        if (std::string_view(f.name) == "msg") return messageNumber(text);
        if (f.type == api::Type::Int || f.type == api::Type::Count) return number(text, f.word);
        if (f.type == api::Type::Bool) return text != "false";
        return text;
    };
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const api::Field* match = nullptr;
        for (const api::Field& f : r.fields) {
            bool flag = f.cli == api::Cli::Flag || f.cli == api::Cli::Select || f.cli == api::Cli::Option;
            bool assign = f.cli == api::Cli::Assign && a.rfind(std::string(f.word) + "=", 0) == 0;
            if ((flag && a == f.word) || assign) match = &f;
        }
        if (!match) {
            if (a.rfind("--", 0) == 0) return false;
            positional.push_back(a);
            continue;
        }
        switch (match->cli) {
        case api::Cli::Flag: fields[match->name] = match->value ? value(*match, match->value) : json(true); break;
        case api::Cli::Select:
            if (std::string(match->word) == "--json") json_ = true;
            break;
        case api::Cli::Option:
            if (i + 1 >= args.size()) return false;
            fields[match->name] = value(*match, args[++i]);
            break;
        default: fields[match->name] = value(*match, a.substr(a.find('=') + 1)); break;
        }
    }
    size_t next = 0;
    for (const api::Field& f : r.fields) {
        if (f.cli == api::Cli::Fixed) fields[f.name] = f.value;
        if (f.cli == api::Cli::Arg) {
            if (next >= positional.size()) return false;
            fields[f.name] = value(f, positional[next++]);
        } else if (f.cli == api::Cli::OptArg && next < positional.size()) {
            fields[f.name] = value(f, positional[next++]);
        } else if (f.cli == api::Cli::Rest && next < positional.size()) {
            std::string rest;
            for (; next < positional.size(); ++next) rest += (rest.empty() ? "" : " ") + positional[next];
            fields[f.name] = rest;
        }
    }
    return next == positional.size();
}

// Calls a route with these fields: a GET's in its query, a POST's as its body.
json call(const Device& d, const api::Route& r, const json& fields) {
    if (r.method == api::Method::Post) return request(d, "POST", r.path, fields);
    std::string path = r.path;
    char sep = '?';
    for (auto& [k, v] : fields.items()) {
        path += sep + urlEncode(k) + "=" + urlEncode(v.is_string() ? v.get<std::string>() : v.dump());
        sep = '&';
    }
    return request(d, "GET", path);
}

// Whether a field holds a window handle, which people read in hex.
bool isHandle(const std::string& key) {
    return key == "hwnd" || key == "parent" || key == "owner" || key == "foreground" || key == "focus" ||
           key == "window";
}

std::string scalarText(const std::string& key, const json& v) {
    if (v.is_number_unsigned() && isHandle(key)) return hex(v.get<uint64_t>());
    if (v.is_string()) return v.get<std::string>();
    if (v.is_array() && v.size() == 4 && std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_number(); }))
        return "[" + v[0].dump() + "," + v[1].dump() + " " + std::to_string(v[2].get<long long>() - v[0].get<long long>()) +
               "x" + std::to_string(v[3].get<long long>() - v[1].get<long long>()) + "]";
    return v.dump(-1, ' ', false, json::error_handler_t::replace);
}

// An object's fields on one line: "key value, key value".
std::string fieldsLine(const json& o) {
    std::string line;
    for (auto& [k, v] : o.items()) line += (line.empty() ? "" : ", ") + k + " " + scalarText(k, v);
    return line;
}

// An answer for people: a field a line, a list of objects an object a line.
void printForPeople(const json& answer) {
    if (!answer.is_object()) {
        std::printf("%s\n", answer.dump().c_str());
        return;
    }
    for (auto& [k, v] : answer.items()) {
        if (v.is_array() && !v.empty() && v[0].is_object()) {
            std::printf("%s:\n", k.c_str());
            for (auto& e : v) std::printf("  %s\n", fieldsLine(e).c_str());
        } else if (v.is_object()) {
            std::printf("%s: %s\n", k.c_str(), fieldsLine(v).c_str());
        } else {
            std::printf("%s: %s\n", k.c_str(), scalarText(k, v).c_str());
        }
    }
}

void printAnswer(const api::Route& r, const json& answer, bool asJson) {
    if (r.failIf && answer.contains(r.failIf))
        fail(answer[r.failIf].is_string() ? answer[r.failIf].get<std::string>() : answer[r.failIf].dump());
    if (asJson) {
        std::printf("%s\n", answer.dump(2, ' ', false, json::error_handler_t::replace).c_str());
        return;
    }
    if (!r.print) return;
    if (*r.print) {
        const json& v = answer.contains(r.print) ? answer[r.print] : json(nullptr);
        std::printf("%s\n", v.is_string() ? v.get<std::string>().c_str() : v.dump().c_str());
        return;
    }
    std::string command = r.command;
    if (command == "screen") {
        std::printf("%s %dx%d, foreground %s, focus %s\n", answer["profile"].get<std::string>().c_str(),
                    answer["width"].get<int>(), answer["height"].get<int>(),
                    hex(answer["foreground"].get<uint64_t>()).c_str(), hex(answer["focus"].get<uint64_t>()).c_str());
        for (auto& w : answer["windows"]) printWindow(w, 0);
        printTray(answer);
    } else if (command == "ps") {
        std::printf("%-6s %-8s %-20s %-7s %s\n", "PID", "HOST", "NAME", "THREADS", "STATE");
        for (auto& p : answer["processes"]) {
            // An ended program's code in hex, as Windows shows it, and why it ended.
            std::string st = "running";
            if (!p["running"].get<bool>()) {
                std::string why = p.value("end_reason", "exited");
                std::string code = p.value("exit_hex", "");
                st = why == "exited" ? "exited " + code : "ended " + code + " (" + why + ")";
            }
            std::printf("%-6u %-8d %-20s %-7d %s\n", p["pid"].get<unsigned>(), p["host_pid"].get<int>(),
                        p["name"].get<std::string>().c_str(), p["threads"].get<int>(), st.c_str());
        }
    } else if (command == "ls") {
        for (auto& e : answer["entries"]) {
            std::string size = e["folder"].get<bool>() ? "<DIR>" : std::to_string(e["size"].get<uint64_t>());
            std::printf("%s  %10s  %s\n", e["modified"].get<std::string>().c_str(), size.c_str(),
                        e["name"].get<std::string>().c_str());
        }
    } else if (command == "reg ls") {
        for (auto& k : answer["keys"]) std::printf("%s\\\n", k.get<std::string>().c_str());
        for (auto& v : answer["values"]) {
            std::string name = v["name"].get<std::string>();
            std::printf("%-24s %-14s %s\n", name.empty() ? "(Default)" : name.c_str(),
                        v["type"].get<std::string>().c_str(), v["data"].get<std::string>().c_str());
        }
    } else {
        printForPeople(answer);
    }
}

// The command line after cectl's own options: the command and its arguments.
struct Line {
    std::vector<std::string> args;  // args[0] is the command

    bool has(const char* flag) const {
        for (size_t i = 1; i < args.size(); ++i)
            if (args[i] == flag) return true;
        return false;
    }
    std::string optValue(const char* flag) const {
        for (size_t i = 1; i + 1 < args.size(); ++i)
            if (args[i] == flag) return args[i + 1];
        return {};
    }
    // The arguments after the command that are neither options nor their values.
    std::vector<std::string> positional() const {
        std::vector<std::string> pos;
        for (size_t i = 1; i < args.size(); ++i) {
            if (args[i].rfind("--", 0) == 0) {
                if (args[i] == "--timeout" || args[i] == "--seed" || args[i] == "--events" || args[i] == "--since" ||
                    args[i] == "--pid")
                    ++i;
                continue;
            }
            pos.push_back(args[i]);
        }
        return pos;
    }
};

// A command of the interface: one word ("tap") or two ("reg set"), run by
// the first of its rows that the line fits. False when no route has that command.
bool runRoute(const std::string& state, const Line& line) {
    const std::vector<std::string>& args = line.args;
    std::vector<const api::Route*> rows;
    size_t words = 0;
    for (size_t n : {size_t(2), size_t(1)}) {
        if (args.size() < n || !rows.empty()) continue;
        std::string name = n == 2 ? args[0] + " " + args[1] : args[0];
        for (const api::Route& r : api::kRoutes)
            if (name == r.command) rows.push_back(&r);
        words = n;
    }
    if (rows.empty()) return false;
    std::vector<std::string> rest(args.begin() + static_cast<long>(words), args.end());
    // Every command takes --json: its answer as the device gave it.
    bool wantJson = std::erase(rest, std::string("--json")) > 0;
    for (const api::Route* r : rows) {
        json fields;
        bool asJson = false;
        if (!readCommand(*r, rest, fields, asJson)) continue;
        printAnswer(*r, call(findDevice(state), *r, fields), asJson || wantJson);
        return true;
    }
    std::string forms;
    for (const api::Route* r : rows) forms += (forms.empty() ? "" : " | ") + commandLine(*r);
    fail(forms, 2);
}

int runGremlinsCommand(const std::string& state, const Line& line) {
    Device d = findDevice(state);
    cectl::GremlinsOptions o;
    o.port = d.port;
    o.token = d.token;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    o.seed = line.has("--seed")
                 ? static_cast<uint64_t>(number(line.optValue("--seed")))
                 : static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
    if (line.has("--events")) {
        long long n = number(line.optValue("--events"));
        if (n < 0) fail("--events takes a count", 2);
        o.events = static_cast<uint64_t>(n);
    }
    std::fflush(stdout);
    return cectl::runGremlins(o);
}

// Long-polls the screen until the text shows (or, with --gone, no longer does).
int runWait(const std::string& state, const Line& line) {
    std::vector<std::string> pos = line.positional();
    if (pos.size() != 1) fail("wait TEXT [--gone] [--timeout S]", 2);
    Device d = findDevice(state);
    bool gone = line.has("--gone");
    double timeout = line.has("--timeout") ? static_cast<double>(number(line.optValue("--timeout"), "--timeout")) : 10.0;
    if (timeout < 0 || timeout > 3600) fail("wait's --timeout is from 0 to 3600 seconds, not " + line.optValue("--timeout"), 2);
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(timeout * 1000));
    json s = request(d, "GET", "/api/screen");
    for (;;) {
        if (shows(s, pos[0]) != gone) return 0;
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) fail(std::string("timed out waiting for \"") + pos[0] + "\"" + (gone ? " to go" : ""));
        s = request(
            d, "GET",
            "/api/screen?since=" + std::to_string(s["version"].get<uint64_t>()) + "&wait=" + std::to_string(left),
            nullptr, static_cast<int>(left / 1000) + 5);
    }
}

// One spy record a line: "#12 0x00010024 Button WM_LBUTTONUP posted 0x0 0x140014",
// a sent message with "-> RESULT" ("-> ?" until its procedure returns; the
// result follows in a line of its own).
void printSpyRecord(const json& r) {
    std::string cls = r.value("class", std::string("-"));
    std::string name = r["name"].get<std::string>();
    if (r.contains("notify")) name += "(" + r["notify"].get<std::string>() + ")";
    std::printf("#%llu %s %s %s", static_cast<unsigned long long>(r["seq"].get<uint64_t>()),
                hex(r["hwnd"].get<uint64_t>()).c_str(), cls.c_str(), name.c_str());
    if (r.contains("of")) {
        std::printf(" returned %s (#%llu)\n", r["result"].dump().c_str(),
                    static_cast<unsigned long long>(r["of"].get<uint64_t>()));
        return;
    }
    std::string via = r["via"].get<std::string>();
    if (r.contains("from")) via += r["from"] == "thread" ? "" : " from another program";
    char params[64];
    std::snprintf(params, sizeof params, "0x%llx 0x%llx", static_cast<unsigned long long>(r["wparam"].get<uint64_t>()),
                  static_cast<unsigned long long>(r["lparam"].get<int64_t>()));
    std::printf(" %s %s", via.c_str(), params);
    if (r.contains("result")) std::printf(" -> %s", r["result"].is_null() ? "?" : r["result"].dump().c_str());
    if (r.contains("detail")) std::printf("  %s", r["detail"].get<std::string>().c_str());
    std::printf("\n");
}

// Follows a window's messages until the window goes or cectl is stopped.
// An interrupt stops the spy on the device before cectl ends (otherwise
// its lease would end it a little later): the signal's thread says so
// first, so that a read the stop ends (the spy is gone) leaves the ending
// to that thread rather than failing.
int runSpy(const std::string& state, const Line& line) {
    std::vector<std::string> pos = line.positional();
    if (pos.size() != 1) fail("spy HWND [--children] [--json]", 2);
    Device d = findDevice(state);
    json started = request(d, "POST", "/api/spy", {{"hwnd", number(pos[0])}, {"children", line.has("--children")}});
    uint64_t id = started["id"].get<uint64_t>();
    sigset_t stops;
    sigemptyset(&stops);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, sig);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    static std::atomic<bool> stopping{false};
    std::thread([d, id, stops] {
        int sig = 0;
        sigwait(&stops, &sig);
        stopping = true;
        std::fflush(stdout);
        json answer;
        std::string why;
        tryRequest(d, "POST", "/api/spy-stop", {{"id", id}}, 5, answer, why);
        std::_Exit(128 + sig);
    }).detach();
    bool asJson = line.has("--json");
    uint64_t since = 0, lost = 0;
    for (;;) {
        json r;
        std::string why;
        if (!tryRequest(d, "GET",
                        "/api/spy?id=" + std::to_string(id) + "&since=" + std::to_string(since) + "&wait=20000",
                        nullptr, 30, r, why)) {
            while (stopping) pause();  // the signal's thread ends cectl once the spy is stopped
            fail(why);
        }
        if (r["lost"].get<uint64_t>() > lost) {
            lost = r["lost"].get<uint64_t>();
            if (asJson)
                std::printf("%s\n", json{{"lost", lost}}.dump().c_str());
            else
                std::printf("(%llu messages lost so far)\n", static_cast<unsigned long long>(lost));
        }
        for (auto& rec : r["records"]) {
            if (asJson)
                std::printf("%s\n", rec.dump(-1, ' ', false, json::error_handler_t::replace).c_str());
            else
                printSpyRecord(rec);
        }
        std::fflush(stdout);
        since = r["last"].get<uint64_t>();
        if (r["ended"].get<bool>()) {
            request(d, "POST", "/api/spy-stop", {{"id", id}});
            std::fprintf(stderr, "cectl: window %s has gone\n", hex(r["hwnd"].get<uint64_t>()).c_str());
            return 0;
        }
    }
}

// The programs' debug output after --since (all that is kept when not
// given), of one program with --pid; with --follow, then each line as it
// comes until cectl is interrupted.
int runDebug(const std::string& state, const Line& line) {
    const char* form = "debug [--since N] [--pid N] [--follow] [--json]";
    if (!line.positional().empty()) fail(form, 2);
    Device d = findDevice(state);
    std::string query;
    if (line.has("--pid")) query += "&pid=" + std::to_string(number(line.optValue("--pid")));
    uint64_t since = line.has("--since") ? number(line.optValue("--since")) : 0;
    bool follow = line.has("--follow"), asJson = line.has("--json");
    for (;;) {
        json r = request(d, "GET", "/api/debug?since=" + std::to_string(since) + query + (follow ? "&wait=20000" : ""),
                         nullptr, 30);
        for (auto& l : r["lines"]) {
            if (asJson)
                std::printf("%s\n", l.dump(-1, ' ', false, json::error_handler_t::replace).c_str());
            else
                std::printf("[%lld] %s (%u): %s\n", static_cast<long long>(l["ticks"].get<int64_t>()),
                            l["process"].get<std::string>().c_str(), l["pid"].get<unsigned>(),
                            l["text"].get<std::string>().c_str());
        }
        std::fflush(stdout);
        since = r["last"].get<uint64_t>();
        if (!follow) return 0;
    }
}

// cectl's version, and the running device's, from its device.json.
int printVersions(const std::string& state) {
    std::printf("cectl %s\n", CE_VERSION);
    std::ifstream in(state + "/device.json");
    std::stringstream ss;
    ss << in.rdbuf();
    json j = json::parse(ss.str(), nullptr, false);
    if (!in || !j.is_object()) {
        std::printf("no device is running in %s\n", state.c_str());
        return 0;
    }
    std::printf("device %s in %s (%s, port %d)\n", j.value("version", std::string("before 1.0.0")).c_str(),
                state.c_str(), j.value("profile", std::string("?")).c_str(), j.value("port", 0));
    return 0;
}

}  // namespace

// shot HWND FILE.png: the route's PNG written to the file.
int runShot(const std::string& state, const Line& line) {
    if (line.args.size() != 3) fail("shot HWND FILE.png", 2);
    long long hwnd = number(line.args[1], "HWND");
    Device d = findDevice(state);
    cectl::HttpReply r;
    std::string error;
    if (!cectl::interfaceRequest(d.port, d.token, "GET", "/api/shot?hwnd=" + std::to_string(hwnd), "", 30, r, error))
        fail("the device does not answer on port " + std::to_string(d.port) + ": " + error);
    if (r.status != 200) {
        json answer = json::parse(r.body, nullptr, false);
        fail(answer.is_object() && answer.contains("error") ? answer["error"].get<std::string>()
                                                            : "request failed (" + std::to_string(r.status) + ")");
    }
    std::ofstream out(line.args[2], std::ios::binary | std::ios::trunc);
    out.write(r.body.data(), static_cast<std::streamsize>(r.body.size()));
    out.close();
    if (!out) fail("cannot write " + line.args[2]);
    return 0;
}

// ---- files in and out: the /api/file rows, with the bytes as the body or the answer ----

[[noreturn]] void failAnswer(const cectl::HttpReply& r) {
    json answer = json::parse(r.body, nullptr, false);
    fail(answer.is_object() && answer.contains("error") ? answer["error"].get<std::string>()
                                                        : "request failed (" + std::to_string(r.status) + ")");
}

// A host file's bytes, held to the device's bound before anything is sent.
std::string localBytes(const std::string& local) {
    std::ifstream in(local, std::ios::binary);
    if (!in) fail("cannot read " + local);
    in.seekg(0, std::ios::end);
    auto size = static_cast<uint64_t>(in.tellg());
    if (size > api::kMaxFileBytes)
        fail(local + " is " + std::to_string(size) + " bytes, over the device's bound of " +
             std::to_string(api::kMaxFileBytes));
    in.seekg(0);
    std::string bytes(size, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    if (!in) fail("cannot read " + local);
    return bytes;
}

// Pushes the bytes to PATH; the device path the file has there.
std::string pushBytes(const Device& d, const std::string& path, const std::string& bytes) {
    cectl::HttpReply r;
    std::string error;
    if (!cectl::httpRequest(d.port, "POST", "/api/file?path=" + urlEncode(path),
                            {{"X-CE-Token", d.token}, {"Content-Type", "application/octet-stream"}}, bytes, 60, r,
                            error))
        fail("the device does not answer on port " + std::to_string(d.port) + ": " + error);
    if (r.status != 200) failAnswer(r);
    json answer = json::parse(r.body, nullptr, false);
    return answer.is_object() ? answer.value("path", path) : path;
}

std::string baseName(const std::string& local) { return local.substr(local.find_last_of('/') + 1); }

// push LOCAL PATH: PATH ending in a separator names the folder the file goes into.
int runPush(const std::string& state, const Line& line) {
    if (line.args.size() != 3) fail("push LOCAL PATH", 2);
    std::string local = line.args[1], path = line.args[2];
    std::string bytes = localBytes(local);
    if (!path.empty() && (path.back() == '\\' || path.back() == '/')) path += baseName(local);
    std::printf("%s\n", pushBytes(findDevice(state), path, bytes).c_str());
    return 0;
}

// pull PATH LOCAL: the file's bytes written to LOCAL.
int runPull(const std::string& state, const Line& line) {
    if (line.args.size() != 3) fail("pull PATH LOCAL", 2);
    Device d = findDevice(state);
    cectl::HttpReply r;
    std::string error;
    if (!cectl::interfaceRequest(d.port, d.token, "GET", "/api/file?path=" + urlEncode(line.args[1]), "", 60, r,
                                 error))
        fail("the device does not answer on port " + std::to_string(d.port) + ": " + error);
    if (r.status != 200) failAnswer(r);
    std::ofstream out(line.args[2], std::ios::binary | std::ios::trunc);
    out.write(r.body.data(), static_cast<std::streamsize>(r.body.size()));
    out.close();
    if (!out) fail("cannot write " + line.args[2]);
    return 0;
}

// run LOCAL [ARGS]: pushed into \Program Files and started, as launch prints it.
int runRun(const std::string& state, const Line& line) {
    if (line.args.size() < 2) fail("run LOCAL [ARGS]", 2);
    std::string bytes = localBytes(line.args[1]);
    Device d = findDevice(state);
    std::string path = pushBytes(d, "\\Program Files\\" + baseName(line.args[1]), bytes);
    std::string args;
    for (size_t i = 2; i < line.args.size(); ++i) args += (args.empty() ? "" : " ") + line.args[i];
    const api::Route* launch = api::findRoute(api::Method::Post, "/api/launch");
    json fields = {{"path", path}};
    if (!args.empty()) fields["args"] = args;
    printAnswer(*launch, call(d, *launch, fields), false);
    return 0;
}

int main(int argc, char** argv) {
    const char* home = std::getenv("HOME");
    std::string state = std::string(home ? home : ".") + "/.cedevice";
    Line line;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--state" && i + 1 < argc) {
            state = argv[++i];
        } else if (a == "--version" && line.args.empty()) {
            return printVersions(state);
        } else if (a == "-h" || a == "--help" || (a == "help" && line.args.empty())) {
            std::fputs(usage().c_str(), stdout);
            return 0;
        } else {
            line.args.push_back(a);
        }
    }
    if (line.args.empty()) {
        std::fputs(usage().c_str(), stderr);
        return 2;
    }
    const std::string& cmd = line.args[0];
    if (runRoute(state, line)) return 0;
    if (cmd == "reg") fail("reg get|set|delete|ls", 2);
    if (cmd == "tray") {
        json screen = request(findDevice(state), "GET", "/api/screen");
        if (line.has("--json"))
            std::printf("%s\n", screen["tray"].dump(2, ' ', false, json::error_handler_t::replace).c_str());
        else
            printTray(screen);
        return 0;
    }
    if (cmd == "url") {
        Device d = findDevice(state);
        request(d, "GET", "/api/ticks");  // it answers
        std::printf("http://127.0.0.1:%d/?token=%s\n", d.port, d.token.c_str());
        return 0;
    }
    if (cmd == "gremlins") return runGremlinsCommand(state, line);
    if (cmd == "wait") return runWait(state, line);
    if (cmd == "spy") return runSpy(state, line);
    if (cmd == "debug") return runDebug(state, line);
    if (cmd == "shot") return runShot(state, line);
    if (cmd == "push") return runPush(state, line);
    if (cmd == "pull") return runPull(state, line);
    if (cmd == "run") return runRun(state, line);
    fail("unknown command \"" + cmd + "\" (cectl --help lists the commands)", 2);
}
