// debuglog.h: the programs' debug output (OutputDebugStringW), a line at a
// time, for cectl debug and the page. Each program keeps at most
// kPerProgram lines (its oldest go first, counted as dropped), so however
// fast one writes it cannot push the others' lines out; the log as a whole
// keeps kKept. Each line is numbered, so a reader asks for what came after
// the last one it saw, and may wait for it. Every line also goes to the
// device's log file.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "device/answers.h"
#include "protocol/protocol.h"

namespace dev {

class DebugLog {
public:
    static constexpr size_t kPerProgram = 200;  // lines kept per program
    static constexpr size_t kKept = 2000;       // lines kept in all
    static constexpr size_t kLineUnits = 1024;  // UTF-16 units of a line kept; the rest is cut

    struct Hooks {
        // Wakes the interface's waiting readers (their flags are set first).
        std::function<void()> wake;
    };
    explicit DebugLog(Hooks hooks) : hooks_(std::move(hooks)) {}
    ~DebugLog();

    // Where each line is written too (appended); none when it cannot open.
    void openLogFile(const std::string& path);
    // What a program gave OutputDebugStringW: a line for each line break in
    // it (the last line break ends the last line; "\r\n" as "\n").
    void add(uint32_t pid, const std::string& process, int64_t ticks, const std::u16string& text);
    // The device's line for a program that faulted, among its own lines.
    void addCrash(uint32_t pid, const std::string& process, int64_t ticks, const std::string& crash);
    // The lines numbered after `since`, of one program or of all. When there
    // are none, `waiter` (if any) is set once there are.
    DebugLines read(uint64_t since, std::optional<uint32_t> pid, const std::shared_ptr<std::atomic<bool>>& waiter);

private:
    void keep(DebugLine line);
    void wakeReaders();

    Hooks hooks_;
    std::deque<DebugLine> lines_;
    std::map<uint32_t, size_t> perProgram_;  // lines kept of each program
    std::vector<std::weak_ptr<std::atomic<bool>>> waiters_;
    uint64_t seq_ = 0, dropped_ = 0;
    int logFd_ = -1;
};

}  // namespace dev
