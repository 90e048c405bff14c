// apiroutes.h: the automation interface, defined once. Each row is a route
// (method and path) with the fields it takes and what it answers, and the
// cectl command that calls it. The device serves exactly these routes (it
// checks at start that each has its handler), cectl's commands and usage
// text come from them, and the test harness checks its calls against them.
// Several rows may share a route when cectl offers it in several forms
// ("reg set", "reg delete").
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace ce::api {

enum class Method { Get, Post };

// The largest file put on the device or taken off it (/api/file).
inline constexpr uint64_t kMaxFileBytes = 4 * 1024 * 1024;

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
    // A POST whose body is bytes (application/octet-stream), not JSON: its
    // fields are then the query's, as a GET's.
    bool bytes = false;
};

// A field's JSON as given (a route that takes a text or a number).
using AnyValue = std::string;

// A request's field: the value, or (not required) nothing when not given.
template <class T, bool required>
using ArgOf = std::conditional_t<required, T, std::optional<T>>;

// ---- the requests (apirequests.def) -------------------------------------------

// The request structs, one member per field.
#define REQUEST(name) struct name {
#define ARGN(ctype, member, field, type, required, cli, word, value) ArgOf<ctype, required> member{};
#define ARG(ctype, member, ...) ARGN(ctype, member, #member, __VA_ARGS__)
#define FORM(field, type, cli, word, value)
#define END \
    }       \
    ;
#include "common/apirequests.def"
#include "common/apirequests_done.h"

// Each request's fields as cectl and the harness read them, in order; an
// empty entry closes each list.
namespace fields {
#define REQUEST(name) inline constexpr Field name[] = {
#define ARGN(ctype, member, field, type, required, cli, word, value) \
    {field, Type::type, required, Cli::cli, word, value},
#define ARG(ctype, member, ...) ARGN(ctype, member, #member, __VA_ARGS__)
#define FORM(field, type, cli, word, value) {#field, Type::type, false, Cli::cli, word, value},
#define END \
    {}      \
    }       \
    ;
#include "common/apirequests.def"
#include "common/apirequests_done.h"
}  // namespace fields

// The fields of a request type.
template <class R>
inline constexpr std::span<const Field> kFieldsOf{};
#define REQUEST(name) \
    template <>       \
    inline constexpr std::span<const Field> kFieldsOf<name>{fields::name, std::size(fields::name) - 1};
#define ARGN(...)
#define ARG(...)
#define FORM(...)
#define END
#include "common/apirequests.def"
#include "common/apirequests_done.h"

// A request's walk: hands each field to v.arg(name, type, member), in order.
#define REQUEST(name)  \
    template <class V> \
    void visitArgs(V& v, name& s) {
#define ARGN(ctype, member, field, type, required, cli, word, value) v.arg(field, Type::type, s.member);
#define ARG(ctype, member, ...) ARGN(ctype, member, #member, __VA_ARGS__)
#define FORM(...)
#define END }
#include "common/apirequests.def"
#include "common/apirequests_done.h"

inline constexpr Route kRoutes[] = {
    {"screen", Method::Get, "/api/screen", kFieldsOf<ScreenRequest>,
     "{profile, width, height, version, foreground, focus, windows, tray, taskbar, sip, clock, metrics}",
     "windows in Z order, notification icons, foreground", ""},
    {"events", Method::Get, "/api/events", kFieldsOf<EventsRequest>, "{events, last}",
     "what happened on the device (processes, windows, boxes) since an event number", ""},
    {"window", Method::Get, "/api/window", kFieldsOf<WindowRequest>,
     "{hwnd, class, title, process, pid, rect, client, visible, owner, style, styleNames, exstyle, exStyleNames, "
     "state, children, ...}",
     "one window as the device sees it, its styles by name", ""},
    {"tap", Method::Post, "/api/tap", kFieldsOf<TapRequest>, "{hwnd, x, y, ...}", "tap the screen at X,Y", ""},
    {"press", Method::Post, "/api/press", kFieldsOf<PressRequest>, "{hwnd, pressed, x, y}",
     "tap the visible element that shows TEXT", nullptr},
    {"key", Method::Post, "/api/key", kFieldsOf<KeyRequest>, "{hwnd, vk} or {hwnd: 0, ignored}",
     "Enter, Escape, Tab, Up, Down, Left, Right, Backspace, Delete, Space, Home, End or one character, "
     "after Shift+ or Ctrl+ if held", nullptr,
     "ignored"},
    {"tray-tap", Method::Post, "/api/tray-tap", kFieldsOf<TrayTapRequest>, "{hwnd, id, messages}", "tap a notification icon",
     nullptr},
    {"launch", Method::Post, "/api/launch", kFieldsOf<LaunchRequest>, "{pid, host_pid}", "start a program; prints its process id",
     "pid"},
    {"ps", Method::Get, "/api/ps", kFieldsOf<ProcessesRequest>,
     "{processes: [{pid, host_pid, name, threads, running, exit_code, exit_hex, end_reason, surface_bytes}]}",
     "the device's processes: id, host id, name, threads, running or exit code (hex) and why it ended", ""},
    {"post", Method::Post, "/api/post", kFieldsOf<PostRequest>, "{ok} or {error, code}",
     "post a message to a window (numbers in decimal or 0x hex)", nullptr},
    {"ping", Method::Post, "/api/ping", kFieldsOf<PingRequest>, "{answered, ended, hurried, ms, pid, process}",
     "whether the window's program takes a sent message within the timeout (ms)", ""},
    {"ticks",
     Method::Get,
     "/api/ticks",
     kFieldsOf<NoRequest>,
     "{ticks, ticks64, held}",
     "the tick count (milliseconds since boot)",
     "ticks"},
    {"ticks", Method::Post, "/api/ticks", kFieldsOf<SetTicksRequest>, "{ticks, ticks64, held}",
     "set or advance the tick count (due timers run); --hold stops the clock, --run lets it go", "ticks"},
    {"memory",
     Method::Get,
     "/api/memory",
     kFieldsOf<NoRequest>,
     "{program_total, program_free, store_total, store_free, store_error}",
     "the test memory figures (null: the real one)",
     ""},
    {"memory", Method::Post, "/api/memory", kFieldsOf<SetMemoryRequest>,
     "{program_total, program_free, store_total, store_free, store_error}",
     "test figures in bytes for GlobalMemoryStatus and GetStoreInformation (store-error=N makes it fail); "
     "--real ends them",
     ""},
    {"snapshot", Method::Post, "/api/snapshot", kFieldsOf<SnapshotRequest>, "{fail, error_code}",
     "the next COUNT process snapshots fail with a Win32 error", ""},
    {"reg get", Method::Get, "/api/reg", kFieldsOf<RegGetRequest>, "{value, type} or {error, code}", "a registry value", "value"},
    {"reg set", Method::Post, "/api/reg", kFieldsOf<RegSetRequest>, "{ok}", "set a registry value (a string, or --dword)",
     nullptr},
    {"reg delete", Method::Post, "/api/reg", kFieldsOf<RegDeleteRequest>, "{ok}", "delete a registry key or value", nullptr},
    // The message spy: cectl's own spy command follows a window's log with these.
    {"", Method::Post, "/api/spy", kFieldsOf<SpyStartRequest>, "{id, hwnd, pid, lease, received}",
     "spy on the messages a window (and its children) receives", nullptr},
    {"", Method::Get, "/api/spy", kFieldsOf<SpyReadRequest>, "{id, hwnd, records, last, lost, ended, received}",
     "a spy's records after SINCE, waiting up to WAIT ms for one", nullptr},
    {"", Method::Post, "/api/spy-stop", kFieldsOf<SpyStopRequest>, "{ok}", "end a spy", nullptr},
    // Files in and out; cectl's own push, pull and run commands call the
    // /api/file rows, the file's bytes as the body or the answer.
    {"ls", Method::Get, "/api/ls", kFieldsOf<ListFilesRequest>, "{path, entries: [{name, folder, size, modified}]}",
     "a folder's folders and files", ""},
    {"rm", Method::Post, "/api/rm", kFieldsOf<RemoveFileRequest>, "{ok}", "remove a file or an empty folder", nullptr},
    {"", Method::Get, "/api/file", kFieldsOf<PullRequest>, "application/octet-stream", "a file's bytes", nullptr},
    {"", Method::Post, "/api/file", kFieldsOf<PushRequest>, "{path, size}",
     "write a file whole with the body's bytes (application/octet-stream)", nullptr, nullptr, true},
    {"reg ls", Method::Get, "/api/reg-ls", kFieldsOf<RegListRequest>,
     "{path, keys, values: [{name, type, data, value}]}", "a registry key's subkeys and values, shown as regedit shows them",
     ""},
    // Debug output: cectl's own debug command prints the lines (and with
    // --follow waits for more).
    {"", Method::Get, "/api/debug", kFieldsOf<DebugRequest>, "{lines: [{seq, pid, process, ticks, text}], last, dropped}",
     "the programs' OutputDebugStringW lines after SINCE, waiting up to WAIT ms for one", nullptr},
    // cectl's own shot command writes the answer to a file.
    {"", Method::Get, "/api/shot", kFieldsOf<ShotRequest>, "image/png",
     "a window's client area as PNG: its pixels, or its background where it has not painted", nullptr},
};

inline constexpr std::string_view methodName(Method m) { return m == Method::Get ? "GET" : "POST"; }

// The first row of that route; null when there is none.
inline const Route* findRoute(Method m, std::string_view path) {
    for (const Route& r : kRoutes)
        if (r.method == m && path == r.path) return &r;
    return nullptr;
}

// Whether a POST to that path takes bytes, not JSON.
inline bool takesBytes(std::string_view path) {
    const Route* r = findRoute(Method::Post, path);
    return r && r->bytes;
}

}  // namespace ce::api
