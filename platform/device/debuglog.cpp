// debuglog.cpp: the programs' debug output, bounded per program.
#include "device/debuglog.h"
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include "common/utf.h"

namespace dev {

DebugLog::~DebugLog() {
    if (logFd_ >= 0) ::close(logFd_);
}

void DebugLog::openLogFile(const std::string& path) {
    if (logFd_ >= 0) ::close(logFd_);
    logFd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
}

void DebugLog::add(uint32_t pid, const std::string& process, int64_t ticks, const std::u16string& text) {
    if (text.empty()) return;
    // One call keeps at most a program's bound of lines, of its first kDebugStringUnits.
    size_t at = 0, count = 0, size = std::min<size_t>(text.size(), proto::kDebugStringUnits);
    while (at < size && count++ < kPerProgram) {
        size_t end = std::min(text.find(u'\n', at), size);
        std::u16string_view piece(text.data() + at, end - at);
        if (!piece.empty() && piece.back() == u'\r') piece.remove_suffix(1);
        DebugLine line;
        line.pid = pid;
        line.process = process;
        line.ticks = ticks;
        // Cut as UTF-16, so that the UTF-8 stays whole.
        line.text = ce::utf16ToUtf8Cut(std::u16string(piece), kLineUnits);
        keep(std::move(line));
        at = end + 1;
    }
    wakeReaders();
}

void DebugLog::addCrash(uint32_t pid, const std::string& process, int64_t ticks, const std::string& crash) {
    DebugLine line;
    line.pid = pid;
    line.process = process;
    line.ticks = ticks;
    line.text = "exception " + crash + "; its backtrace is in the device's log";
    line.crash = crash;
    keep(std::move(line));
    wakeReaders();
}

void DebugLog::wakeReaders() {
    for (auto& w : waiters_)
        if (auto flag = w.lock()) flag->store(true);
    waiters_.clear();
    hooks_.wake();
}

void DebugLog::keep(DebugLine line) {
    line.seq = ++seq_;
    if (logFd_ >= 0) {
        std::string out = line.process + " (process " + std::to_string(line.pid) + "): debug: " + line.text + "\n";
        if (::write(logFd_, out.data(), out.size()) < 0) {
            // The log file is a copy for people; the lines stay here either way.
        }
    }
    size_t& mine = perProgram_[line.pid];
    if (mine >= kPerProgram) {
        // The program's own oldest line makes room.
        auto oldest = std::find_if(lines_.begin(), lines_.end(), [&](const DebugLine& l) { return l.pid == line.pid; });
        if (oldest != lines_.end()) {
            lines_.erase(oldest);
            --mine;
            ++dropped_;
        }
    }
    ++mine;
    lines_.push_back(std::move(line));
    if (lines_.size() > kKept) {
        auto it = perProgram_.find(lines_.front().pid);
        if (it != perProgram_.end() && --it->second == 0) perProgram_.erase(it);
        lines_.pop_front();
        ++dropped_;
    }
}

DebugLines DebugLog::read(uint64_t since, std::optional<uint32_t> pid,
                          const std::shared_ptr<std::atomic<bool>>& waiter) {
    DebugLines out;
    // Lines are in number order: those after `since` are at the back.
    auto first = std::partition_point(lines_.begin(), lines_.end(), [&](const DebugLine& l) { return l.seq <= since; });
    for (auto it = first; it != lines_.end(); ++it)
        if (!pid || it->pid == *pid) out.lines.push_back(*it);
    out.last = seq_;
    out.dropped = dropped_;
    if (out.lines.empty() && waiter) {
        waiter->store(false);
        std::erase_if(waiters_, [](const auto& w) { return w.expired(); });
        waiters_.push_back(waiter);
    }
    return out;
}

}  // namespace dev
