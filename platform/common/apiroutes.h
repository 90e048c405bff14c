// apiroutes.h: the automation interface, defined once. Each row is a route
// (method and path) with the fields it takes and what it answers, and the
// cectl command that calls it. The device serves exactly these routes (it
// checks at start that each has its handler), cectl's commands and usage
// text come from them, and the test harness checks its calls against them.
// Several rows may share a route when cectl offers it in several forms
// ("reg set", "reg delete").
#pragma once
#include <cstddef>
#include <span>
#include <string_view>

namespace ce::api {

enum class Method { Get, Post };

// A field's JSON type: a whole number, a count (0 and up), a true/false, a
// text, or any JSON value.
enum class Type { Int, Count, Bool, Text, Any };

// How cectl takes a field.
enum class Cli {
    None,    // not from the command line
    Arg,     // the next positional argument ("X")
    OptArg,  // the next positional argument, when there is one
    Rest,    // the remaining positional arguments joined by spaces, when there are any
    Flag,    // present when the flag is given, with `value` (or true)
    Option,  // "--name VALUE"
    Assign,  // "name=VALUE" among the arguments
    Fixed,   // always `value`
    Select,  // a flag that only chooses this form of the command: nothing is sent
};

struct Field {
    const char* name;  // the JSON field (POST) or the query parameter (GET)
    Type type;
    bool required;  // the device refuses a request without it
    Cli cli = Cli::None;
    const char* word = "";        // cectl's placeholder, flag or option ("X", "--right", "--set", "program-total")
    const char* value = nullptr;  // a Flag's or Fixed field's value; a Flag without one sends true
};

struct Route {
    const char* command;  // cectl's command ("" when cectl does not offer it)
    Method method;
    const char* path;
    std::span<const Field> fields;
    const char* reply;             // what the device answers
    const char* help;              // one line for the usage text
    const char* print;             // the answer's field cectl prints; "" the whole answer; nullptr nothing
    const char* failIf = nullptr;  // an answer's field that makes cectl fail with its text
};

namespace fields {
inline constexpr Field screen[] = {
    {"since", Type::Count, false, Cli::None, "", nullptr},       {"wait", Type::Int, false, Cli::None, "", nullptr},
    {"delta", Type::Text, false, Cli::None, "", nullptr},        {"base", Type::Text, false, Cli::None, "", nullptr},
    {"json", Type::Bool, false, Cli::Select, "--json", nullptr},
};
inline constexpr Field events[] = {{"since", Type::Count, false, Cli::Option, "--since", nullptr}};
inline constexpr Field tap[] = {
    {"x", Type::Int, true, Cli::Arg, "X", nullptr},
    {"y", Type::Int, true, Cli::Arg, "Y", nullptr},
    {"button", Type::Text, false, Cli::Flag, "--right", "right"},
};
inline constexpr Field key[] = {{"key", Type::Text, true, Cli::Arg, "NAME", nullptr}};
inline constexpr Field press[] = {{"text", Type::Text, true, Cli::Arg, "TEXT", nullptr}};
inline constexpr Field trayTap[] = {
    {"index", Type::Int, true, Cli::Arg, "INDEX", nullptr},
    {"right", Type::Bool, false, Cli::Flag, "--right", nullptr},
    {"double", Type::Bool, false, Cli::Flag, "--double", nullptr},
};
inline constexpr Field launch[] = {
    {"path", Type::Text, true, Cli::Arg, "DEVICE-PATH", nullptr},
    {"args", Type::Text, false, Cli::Rest, "ARGS", nullptr},
};
inline constexpr Field ps[] = {{"json", Type::Bool, false, Cli::Select, "--json", nullptr}};
inline constexpr Field post[] = {
    {"hwnd", Type::Count, true, Cli::Arg, "HWND", nullptr},
    {"msg", Type::Count, true, Cli::Arg, "MSG", nullptr},
    {"wparam", Type::Count, false, Cli::Arg, "WPARAM", nullptr},
    {"lparam", Type::Int, false, Cli::Arg, "LPARAM", nullptr},
};
inline constexpr Field window[] = {{"hwnd", Type::Count, true, Cli::Arg, "HWND", nullptr}};
inline constexpr Field ping[] = {
    {"hwnd", Type::Count, true, Cli::Arg, "HWND", nullptr},
    {"timeout", Type::Int, false, Cli::Option, "--timeout", nullptr},
};
inline constexpr Field setTicks[] = {
    {"set", Type::Int, false, Cli::Option, "--set", nullptr},
    {"advance", Type::Int, false, Cli::Option, "--advance", nullptr},
    {"hold", Type::Bool, false, Cli::Flag, "--hold", "true"},
    {"hold", Type::Bool, false, Cli::Flag, "--run", "false"},
};
inline constexpr Field setMemory[] = {
    {"program_total", Type::Count, false, Cli::Assign, "program-total", nullptr},
    {"program_free", Type::Count, false, Cli::Assign, "program-free", nullptr},
    {"store_total", Type::Count, false, Cli::Assign, "store-total", nullptr},
    {"store_free", Type::Count, false, Cli::Assign, "store-free", nullptr},
    {"store_error", Type::Count, false, Cli::Assign, "store-error", nullptr},
    {"real", Type::Bool, false, Cli::Select, "--real", nullptr},
};
inline constexpr Field snapshot[] = {
    {"fail", Type::Count, true, Cli::Arg, "COUNT", nullptr},
    {"error", Type::Count, false, Cli::Option, "--error", nullptr},
};
inline constexpr Field regGet[] = {
    {"path", Type::Text, true, Cli::Arg, "PATH", nullptr},
    {"name", Type::Text, false, Cli::Arg, "NAME", nullptr},
};
inline constexpr Field regSet[] = {
    {"op", Type::Text, true, Cli::Fixed, "", "set"},
    {"path", Type::Text, true, Cli::Arg, "PATH", nullptr},
    {"name", Type::Text, false, Cli::Arg, "NAME", nullptr},
    {"value", Type::Any, false, Cli::Arg, "VALUE", nullptr},
    {"type", Type::Text, false, Cli::Flag, "--dword", "dword"},
};
inline constexpr Field regDelete[] = {
    {"op", Type::Text, true, Cli::Fixed, "", "delete"},
    {"path", Type::Text, true, Cli::Arg, "PATH", nullptr},
    {"name", Type::Text, false, Cli::OptArg, "NAME", nullptr},
};
inline constexpr Field spyStart[] = {
    {"hwnd", Type::Count, true, Cli::None, "", nullptr},
    {"children", Type::Bool, false, Cli::None, "", nullptr},
    {"lease", Type::Int, false, Cli::None, "", nullptr},
};
inline constexpr Field spyRead[] = {
    {"id", Type::Count, true, Cli::None, "", nullptr},
    {"since", Type::Count, false, Cli::None, "", nullptr},
    {"wait", Type::Int, false, Cli::None, "", nullptr},
};
inline constexpr Field spyStop[] = {{"id", Type::Count, true, Cli::None, "", nullptr}};
}  // namespace fields

inline constexpr Route kRoutes[] = {
    {"screen", Method::Get, "/api/screen", fields::screen,
     "{profile, width, height, version, foreground, focus, windows, tray, taskbar, sip, clock, metrics}",
     "windows in Z order, notification icons, foreground", ""},
    {"events", Method::Get, "/api/events", fields::events, "{events, last}",
     "what happened on the device (processes, windows, boxes) since an event number", ""},
    {"window", Method::Get, "/api/window", fields::window,
     "{hwnd, class, title, process, pid, rect, client, visible, owner, style, styleNames, exstyle, exStyleNames, "
     "state, children, ...}",
     "one window as the device sees it, its styles by name", ""},
    {"tap", Method::Post, "/api/tap", fields::tap, "{hwnd, x, y, ...}", "tap the screen at X,Y", ""},
    {"press", Method::Post, "/api/press", fields::press, "{hwnd, pressed, x, y}",
     "tap the visible element that shows TEXT", nullptr},
    {"key", Method::Post, "/api/key", fields::key, "{hwnd, vk} or {hwnd: 0, ignored}",
     "Enter, Escape, Tab, Up, Down, Left, Right, Backspace, Delete, Space, Home, End or one character", nullptr,
     "ignored"},
    {"tray-tap", Method::Post, "/api/tray-tap", fields::trayTap, "{hwnd, id, messages}", "tap a notification icon",
     nullptr},
    {"launch", Method::Post, "/api/launch", fields::launch, "{pid, host_pid}", "start a program; prints its process id",
     "pid"},
    {"ps", Method::Get, "/api/ps", fields::ps, "{processes: [{pid, host_pid, name, threads, running, exit_code}]}",
     "the device's processes: id, host id, name, threads, running or exit code", ""},
    {"post", Method::Post, "/api/post", fields::post, "{ok} or {error, code}",
     "post a message to a window (numbers in decimal or 0x hex)", nullptr},
    {"ping", Method::Post, "/api/ping", fields::ping, "{answered, ended, ms}",
     "whether the window's program takes a sent message within the timeout (ms)", ""},
    {"ticks",
     Method::Get,
     "/api/ticks",
     {},
     "{ticks, ticks64, held}",
     "the tick count (milliseconds since boot)",
     "ticks"},
    {"ticks", Method::Post, "/api/ticks", fields::setTicks, "{ticks, ticks64, held}",
     "set or advance the tick count (due timers run); --hold stops the clock, --run lets it go", "ticks"},
    {"memory",
     Method::Get,
     "/api/memory",
     {},
     "{program_total, program_free, store_total, store_free, store_error}",
     "the test memory figures (null: the real one)",
     ""},
    {"memory", Method::Post, "/api/memory", fields::setMemory,
     "{program_total, program_free, store_total, store_free, store_error}",
     "test figures in bytes for GlobalMemoryStatus and GetStoreInformation (store-error=N makes it fail); "
     "--real ends them",
     ""},
    {"snapshot", Method::Post, "/api/snapshot", fields::snapshot, "{fail, error_code}",
     "the next COUNT process snapshots fail with a Win32 error", ""},
    {"reg get", Method::Get, "/api/reg", fields::regGet, "{value, type} or {error, code}", "a registry value", "value"},
    {"reg set", Method::Post, "/api/reg", fields::regSet, "{ok}", "set a registry value (a string, or --dword)",
     nullptr},
    {"reg delete", Method::Post, "/api/reg", fields::regDelete, "{ok}", "delete a registry key or value", nullptr},
    // The message spy: cectl's own spy command follows a window's log with these.
    {"", Method::Post, "/api/spy", fields::spyStart, "{id, hwnd, pid, lease, received}",
     "spy on the messages a window (and its children) receives", nullptr},
    {"", Method::Get, "/api/spy", fields::spyRead, "{id, hwnd, records, last, lost, ended, received}",
     "a spy's records after SINCE, waiting up to WAIT ms for one", nullptr},
    {"", Method::Post, "/api/spy-stop", fields::spyStop, "{ok}", "end a spy", nullptr},
};

inline constexpr std::string_view methodName(Method m) { return m == Method::Get ? "GET" : "POST"; }

// The first row of that route; null when there is none.
inline const Route* findRoute(Method m, std::string_view path) {
    for (const Route& r : kRoutes)
        if (r.method == m && path == r.path) return &r;
    return nullptr;
}

}  // namespace ce::api
