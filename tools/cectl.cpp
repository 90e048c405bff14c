// cectl: the command-line client of a running device's automation interface.
// It finds the device through its state folder (device.json: port and token).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>
#include "gremlins.h"
#include "loopback_http.h"

using json = nlohmann::json;

namespace {

const char kUsage[] =
    "usage: cectl [--state DIR] COMMAND ...\n"
    "  screen [--json]                 the screen: windows in Z order, notification icons\n"
    "  tap X Y [--right]               tap the screen at X,Y\n"
    "  press TEXT                      tap the visible element that shows TEXT\n"
    "  key NAME                        Enter, Escape, Tab, Up, Down, Left, Right, Backspace,\n"
    "                                  Delete, Space, Home, End or one character\n"
    "  tray                            the notification icons\n"
    "  tray-tap INDEX [--right] [--double]\n"
    "  launch DEVICE-PATH [ARGS]       start a program; prints its process id\n"
    "  ps [--json]                     the device's processes\n"
    "  post HWND MSG WPARAM LPARAM     post a message to a window\n"
    "  ticks [--set N | --advance N] [--hold | --run]\n"
    "                                  the tick count (milliseconds since boot); --hold\n"
    "                                  stops the clock (only --set and --advance move it)\n"
    "  memory [FIGURE=BYTES ...] [store-error=N] | memory --real\n"
    "                                  test figures: program-total, program-free,\n"
    "                                  store-total, store-free; store-error makes\n"
    "                                  GetStoreInformation fail; --real ends them\n"
    "  reg get PATH NAME | reg set PATH NAME VALUE [--dword] | reg delete PATH [NAME]\n"
    "  wait TEXT [--gone] [--timeout S] wait until TEXT is (or is no longer) on the screen\n"
    "  gremlins [--seed N] [--events N] random taps, tray taps and keys (1000 by default); reports\n"
    "                                  programs that crash or stop answering, with the seed\n";

[[noreturn]] void fail(const std::string& msg, int code = 1) {
    std::fprintf(stderr, "cectl: %s\n", msg.c_str());
    std::exit(code);
}

struct Device {
    int port = 0;
    std::string token;
};

Device findDevice(const std::string& state) {
    std::ifstream in(state + "/device.json");
    if (!in) fail("no device is running in " + state + " (start one with cedevice --state " + state + ")");
    std::stringstream ss;
    ss << in.rdbuf();
    json j = json::parse(ss.str(), nullptr, false);
    if (!j.is_object() || !j.contains("port") || !j.contains("token")) fail("cannot read " + state + "/device.json");
    return Device{j["port"].get<int>(), j["token"].get<std::string>()};
}

json request(const Device& d, const std::string& method, const std::string& path, const json& body = nullptr,
             int timeoutSec = 30) {
    cectl::HttpReply r;
    std::string error;
    if (!cectl::httpRequest(d.port, method, path, {{"X-CE-Token", d.token}, {"Content-Type", "application/json"}},
                            method == "GET" ? std::string() : body.dump(), timeoutSec, r, error))
        fail("the device does not answer on port " + std::to_string(d.port) + ": " + error);
    json j = json::parse(r.body, nullptr, false);
    if (r.status != 200 || !j.is_object()) {
        std::string e = j.is_object() && j.contains("error") ? j["error"].get<std::string>() : r.body;
        fail(e.empty() ? "request failed (" + std::to_string(r.status) + ")" : e);
    }
    return j;
}

long long number(const std::string& s) {
    try {
        size_t used = 0;
        long long v = std::stoll(s, &used, 0);
        if (used != s.size()) throw 0;
        return v;
    } catch (...) {
        fail("not a number: " + s, 2);
    }
}

std::string urlEncode(const std::string& s) {
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += char(c);
        else {
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

std::string hex(uint64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%08llx", static_cast<unsigned long long>(v));
    return buf;
}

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
        std::printf("tray[%d] \"%s\" hwnd %s id %u pid %u\n", t["index"].get<int>(), t["tip"].get<std::string>().c_str(),
                    hex(t["hwnd"].get<uint64_t>()).c_str(), t["id"].get<unsigned>(), t["pid"].get<unsigned>());
}

// Every text a person can see: visible windows' titles and their state items.
void visibleTexts(const json& w, std::vector<std::string>& out) {
    if (!w["visible"].get<bool>()) return;
    out.push_back(w["title"].get<std::string>());
    if (w["state"].is_object() && w["state"].contains("items") && w["state"]["items"].is_array())
        for (auto& i : w["state"]["items"])
            if (i.is_object() && i.contains("text") && i["text"].is_string()) out.push_back(i["text"].get<std::string>());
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

}  // namespace

int main(int argc, char** argv) {
    const char* home = std::getenv("HOME");
    std::string state = std::string(home ? home : ".") + "/.cedevice";
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--state" && i + 1 < argc) state = argv[++i];
        else if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else args.push_back(a);
    }
    if (args.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    auto has = [&](const char* flag) {
        for (size_t i = 1; i < args.size(); ++i)
            if (args[i] == flag) return true;
        return false;
    };
    auto optValue = [&](const char* flag) -> std::string {
        for (size_t i = 1; i + 1 < args.size(); ++i)
            if (args[i] == flag) return args[i + 1];
        return {};
    };
    std::vector<std::string> pos;  // positional arguments after the command
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i].rfind("--", 0) == 0) {
            if (args[i] == "--set" || args[i] == "--advance" || args[i] == "--timeout" || args[i] == "--seed" ||
                args[i] == "--events")
                ++i;
            continue;
        }
        pos.push_back(args[i]);
    }
    const std::string& cmd = args[0];
    Device d = findDevice(state);

    if (cmd == "screen") {
        json s = request(d, "GET", "/api/screen");
        if (has("--json")) {
            std::printf("%s\n", s.dump(2).c_str());
            return 0;
        }
        std::printf("%s %dx%d, foreground %s, focus %s\n", s["profile"].get<std::string>().c_str(), s["width"].get<int>(),
                    s["height"].get<int>(), hex(s["foreground"].get<uint64_t>()).c_str(),
                    hex(s["focus"].get<uint64_t>()).c_str());
        for (auto& w : s["windows"]) printWindow(w, 0);
        printTray(s);
        return 0;
    }
    if (cmd == "tap") {
        if (pos.size() != 2) fail("tap X Y", 2);
        json r = request(d, "POST", "/api/tap",
                         {{"x", number(pos[0])}, {"y", number(pos[1])}, {"button", has("--right") ? "right" : "left"}});
        std::printf("%s\n", r.dump().c_str());
        return 0;
    }
    if (cmd == "press") {
        if (pos.size() != 1) fail("press TEXT", 2);
        request(d, "POST", "/api/press", {{"text", pos[0]}});
        return 0;
    }
    if (cmd == "key") {
        if (pos.size() != 1) fail("key NAME", 2);
        json r = request(d, "POST", "/api/key", {{"key", pos[0]}});
        if (r.contains("ignored")) fail(r["ignored"].get<std::string>());
        return 0;
    }
    if (cmd == "tray") {
        printTray(request(d, "GET", "/api/screen"));
        return 0;
    }
    if (cmd == "tray-tap") {
        if (pos.size() != 1) fail("tray-tap INDEX [--right] [--double]", 2);
        request(d, "POST", "/api/tray-tap", {{"index", number(pos[0])}, {"right", has("--right")}, {"double", has("--double")}});
        return 0;
    }
    if (cmd == "launch") {
        if (pos.empty()) fail("launch DEVICE-PATH [ARGS]", 2);
        std::string rest;
        for (size_t i = 1; i < pos.size(); ++i) rest += (i > 1 ? " " : "") + pos[i];
        json r = request(d, "POST", "/api/launch", {{"path", pos[0]}, {"args", rest}});
        std::printf("%u\n", r["pid"].get<unsigned>());
        return 0;
    }
    if (cmd == "ps") {
        json r = request(d, "GET", "/api/ps");
        if (has("--json")) {
            std::printf("%s\n", r.dump(2).c_str());
            return 0;
        }
        std::printf("%-6s %-8s %-20s %-7s %s\n", "PID", "HOST", "NAME", "THREADS", "STATE");
        for (auto& p : r["processes"]) {
            std::string st = p["running"].get<bool>() ? "running" : "exited " + std::to_string(p["exit_code"].get<uint32_t>());
            std::printf("%-6u %-8d %-20s %-7d %s\n", p["pid"].get<unsigned>(), p["host_pid"].get<int>(),
                        p["name"].get<std::string>().c_str(), p["threads"].get<int>(), st.c_str());
        }
        return 0;
    }
    if (cmd == "post") {
        if (pos.size() != 4) fail("post HWND MSG WPARAM LPARAM", 2);
        request(d, "POST", "/api/post",
                {{"hwnd", number(pos[0])}, {"msg", number(pos[1])}, {"wparam", number(pos[2])}, {"lparam", number(pos[3])}});
        return 0;
    }
    if (cmd == "ticks") {
        json body = json::object();
        if (has("--hold") || has("--run")) body["hold"] = has("--hold");
        if (has("--set")) body["set"] = number(optValue("--set"));
        if (has("--advance")) body["advance"] = number(optValue("--advance"));
        json r = body.empty() ? request(d, "GET", "/api/ticks") : request(d, "POST", "/api/ticks", body);
        std::printf("%u\n", r["ticks"].get<uint32_t>());
        return 0;
    }
    if (cmd == "memory") {
        json body = json::object();
        if (!has("--real")) {
            for (const std::string& p : pos) {
                size_t eq = p.find('=');
                std::string name = p.substr(0, eq);
                if (eq == std::string::npos ||
                    (name != "program-total" && name != "program-free" && name != "store-total" && name != "store-free" &&
                     name != "store-error"))
                    fail("memory FIGURE=BYTES: program-total, program-free, store-total, store-free, store-error", 2);
                for (char& c : name)
                    if (c == '-') c = '_';
                body[name] = number(p.substr(eq + 1));
            }
        }
        json r = pos.empty() && !has("--real") ? request(d, "GET", "/api/memory") : request(d, "POST", "/api/memory", body);
        std::printf("%s\n", r.dump().c_str());
        return 0;
    }
    if (cmd == "reg") {
        if (pos.size() < 2) fail("reg get|set|delete PATH ...", 2);
        const std::string& op = pos[0];
        if (op == "get") {
            if (pos.size() != 3) fail("reg get PATH NAME", 2);
            json r = request(d, "GET", "/api/reg?path=" + urlEncode(pos[1]) + "&name=" + urlEncode(pos[2]));
            if (r["value"].is_string()) std::printf("%s\n", r["value"].get<std::string>().c_str());
            else std::printf("%s\n", r["value"].dump().c_str());
            return 0;
        }
        if (op == "set") {
            if (pos.size() != 4) fail("reg set PATH NAME VALUE [--dword]", 2);
            // The value goes as typed: the device says why a dword it cannot take is refused.
            json value = pos[3];
            request(d, "POST", "/api/reg",
                    {{"op", "set"}, {"path", pos[1]}, {"name", pos[2]}, {"value", value}, {"type", has("--dword") ? "dword" : "sz"}});
            return 0;
        }
        if (op == "delete") {
            json body = {{"op", "delete"}, {"path", pos[1]}};
            if (pos.size() == 3) body["name"] = pos[2];
            request(d, "POST", "/api/reg", body);
            return 0;
        }
        fail("reg get|set|delete", 2);
    }
    if (cmd == "gremlins") {
        cectl::GremlinsOptions o;
        o.port = d.port;
        o.token = d.token;
        auto now = std::chrono::system_clock::now().time_since_epoch();
        o.seed = has("--seed") ? static_cast<uint64_t>(number(optValue("--seed")))
                               : static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
        if (has("--events")) {
            long long n = number(optValue("--events"));
            if (n < 0) fail("--events takes a count", 2);
            o.events = static_cast<uint64_t>(n);
        }
        std::fflush(stdout);
        return cectl::runGremlins(o);
    }
    if (cmd == "wait") {
        if (pos.size() != 1) fail("wait TEXT [--gone] [--timeout S]", 2);
        bool gone = has("--gone");
        double timeout = has("--timeout") ? static_cast<double>(number(optValue("--timeout"))) : 10.0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(timeout * 1000));
        json s = request(d, "GET", "/api/screen");
        for (;;) {
            if (shows(s, pos[0]) != gone) return 0;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) fail(std::string("timed out waiting for \"") + pos[0] + "\"" + (gone ? " to go" : ""));
            s = request(d, "GET", "/api/screen?since=" + std::to_string(s["version"].get<uint64_t>()) + "&wait=" +
                                      std::to_string(left), nullptr, static_cast<int>(left / 1000) + 5);
        }
    }
    std::fputs(kUsage, stderr);
    return 2;
}
