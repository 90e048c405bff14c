// loop.cpp: the device's event loop. The loop blocks in epoll until a
// program speaks, a child ends, a timer is due or a web request hands it a
// task; an idle device uses no CPU. What the loop tells programs unasked
// (posts, timers, foreground changes) is bounded here.
#include "device/device.h"
#include <fcntl.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <unordered_map>
#include <winuser.rh>
#include "common/utf.h"
#include "protocol/messages.h"

namespace dev {

sigset_t deviceSignals() {
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGCHLD);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGHUP);
    return mask;
}

void Device::changed() {
    exposeShown();
    {
        std::lock_guard<std::mutex> lk(versionMutex_);
        ++version_;
    }
    versionCv_.notify_all();
}

void Device::exposeShown() {
    // Each program hears, before the answer to what it asked, which parts of
    // its windows came into view since the screen last changed.
    std::map<uint32_t, gdi::Region> now = tree_.shownClientParts();
    for (auto& [hwnd, part] : now) {
        gdi::Region fresh = part;
        if (auto was = shown_.find(hwnd); was != shown_.end()) fresh.subtract(was->second);
        if (fresh.empty()) continue;
        const Window* w = tree_.window(hwnd);
        if (!w) continue;
        proto::ExposeEv ev{hwnd, {}};
        for (const gdi::Rect& r : fresh.rects()) ev.rects.push_back({r.left, r.top, r.right, r.bottom});
        sendEvent<proto::Op::EvExpose>(w->pid, ev);
    }
    shown_ = std::move(now);
}

void Device::waitForChange(uint64_t seen, int timeoutMs, const std::atomic<bool>* cancel,
                           const std::atomic<bool>* alsoCancel) {
    std::unique_lock<std::mutex> lk(versionMutex_);
    versionCv_.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] {
        return version_.load() != seen || stopping_.load() || (cancel && cancel->load()) ||
               (alsoCancel && alsoCancel->load());
    });
}

void Device::wakeWaiters() {
    { std::lock_guard<std::mutex> lk(versionMutex_); }
    versionCv_.notify_all();
}

void Device::wake() {
    uint64_t one = 1;
    if (::write(wakeFd_, &one, sizeof one) < 0) {
        // The counter only saturates; the loop wakes either way.
    }
}

void Device::stop() {
    stopping_ = true;
    wake();
    versionCv_.notify_all();
}

bool Device::openLoop(std::string& error) {
    std::string socketPath = folder_.socketPath();
    ::unlink(socketPath.c_str());
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof addr.sun_path) {
        error = "the state folder's path is too long for a socket: " + socketPath;
        return false;
    }
    std::strcpy(addr.sun_path, socketPath.c_str());
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 64) != 0) {
        error = "cannot listen on " + socketPath + ": " + std::strerror(errno);
        return false;
    }
    ::chmod(socketPath.c_str(), 0600);
    // Made at boot, before the web server's threads can hand the loop a task:
    // a wake-up written before the loop first waits stays readable, so the
    // loop runs that task at once instead of at its next timer.
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    sigset_t mask = deviceSignals();
    signalFd_ = signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
    if (epollFd_ < 0 || wakeFd_ < 0 || signalFd_ < 0) {
        error = std::string("cannot set up the event loop: ") + std::strerror(errno);
        return false;
    }
    for (int fd : {listenFd_, wakeFd_, signalFd_}) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
            error = std::string("cannot set up the event loop: ") + std::strerror(errno);
            return false;
        }
    }
    return true;
}

namespace {
long long wallMinute() {
    return std::chrono::duration_cast<std::chrono::minutes>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
}  // namespace

int Device::run() {
    shownMinute_ = wallMinute();
    while (!stopping_) turn();
    shutdown();
    return 0;
}

void Device::turn() {
    epoll_event events[32];
    int n = epoll_wait(epollFd_, events, 32, msUntilNextTimer());
    if (n < 0 && errno != EINTR) {
        stopping_ = true;
        return;
    }
    for (int i = 0; i < n; ++i) take(events[i].data.fd, events[i].events);
    runTasks();
    syncForeground(0);
    fireTimers();
    spies_.expire();
    // The taskbar's clock shows the minute.
    if (long long minute = wallMinute(); minute != shownMinute_) {
        shownMinute_ = minute;
        changed();
    }
    std::vector<int> dead;
    for (auto& [fd, c] : clients_)
        if (c->dead) dead.push_back(fd);
    for (int fd : dead) dropClient(fd);
    if (!dead.empty()) syncForeground(0);
}

void Device::take(int fd, uint32_t events) {
    if (fd == listenFd_) {
        acceptClient();
    } else if (fd == wakeFd_) {
        uint64_t v;
        while (::read(wakeFd_, &v, sizeof v) > 0) {
        }
    } else if (fd == signalFd_) {
        takeSignals();
    } else {
        if (events & EPOLLOUT) {
            auto it = clients_.find(fd);
            if (it != clients_.end()) flushClient(*it->second);
        }
        if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) readClient(fd);
    }
}

void Device::takeSignals() {
    signalfd_siginfo si;
    while (::read(signalFd_, &si, sizeof si) == sizeof si) {
        if (si.ssi_signo == SIGCHLD)
            reapChildren();
        else
            stopping_ = true;
    }
}

void Device::runTasks() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> lk(tasksMutex_);
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

void Device::shutdown() {
    procs_.endAll();
    stopping_ = true;
    versionCv_.notify_all();
    {
        std::lock_guard<std::mutex> lk(tasksMutex_);
        for (auto& t : tasks_) t();
        tasks_.clear();
        loopDone_ = true;
    }
    ::unlink(folder_.socketPath().c_str());
}

// A program learns that one of its windows became, or stopped being, the
// foreground window through something other than its own call (a tap,
// another program, a window that went): its runtime sends the activation
// messages that Win32 sends. The program that asked for the change handles
// it itself, in the call.
void Device::syncForeground(uint32_t requester) {
    uint32_t now = tree_.foreground();
    if (now == notifiedForeground_) return;
    uint32_t before = notifiedForeground_;
    notifiedForeground_ = now;
    auto tell = [&](uint32_t hwnd, bool gained, uint32_t other) {
        Window* w = tree_.window(hwnd);
        if (!w || w->pid == kShellPid || w->pid == requester) return;
        if (Client* c = clientOf(w->pid)) tellForeground(*c, hwnd, gained, other);
    };
    tell(before, false, now);
    tell(now, true, before);
}

// A program that has not taken what it was told is told no more, only the
// outcome once it has (see onTaken): the events a hung program is owed stay few.
void Device::tellForeground(Client& c, uint32_t hwnd, bool gained, uint32_t other) {
    if (c.foregroundUntaken >= kMaxForegroundUntaken) {
        c.foregroundStale = true;
        return;
    }
    ++c.foregroundUntaken;
    sendEvent<proto::Op::EvForeground>(c, {hwnd, gained, other});
}

uint32_t Device::postTo(uint32_t hwnd, uint32_t msg, uint64_t wp, int64_t lp, bool fromProgram) {
    Window* w = tree_.window(hwnd);
    if (!w) return ERROR_INVALID_WINDOW_HANDLE;
    if (w->pid == kShellPid) return 0;
    Client* c = clientOf(w->pid);
    if (!c) return 0;  // a program that has not connected yet, or has gone: nothing waits for it
    if (c->posted >= kMaxPostedPerQueue + (fromProgram ? 0 : kDeviceInputSlack)) return ERROR_NOT_ENOUGH_QUOTA;
    ++c->posted;
    // A key the device typed goes to whichever window of that program has
    // the focus when the program takes it, as type-ahead does: a tap just
    // before it may move the focus once the program reads the tap. One for
    // the window holding the pen stays with it.
    bool typed = !fromProgram && msg >= WM_KEYDOWN && msg <= WM_SYSCHAR && !tree_.capture();
    sendEvent<proto::Op::EvPost>(*c, {hwnd, msg, wp, lp, 0, {}, typed, !fromProgram});
    return 0;
}

int Device::msUntilNextTimer() {
    // The taskbar's clock changes once a minute: the loop wakes for it.
    auto wall =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    int cap = spies_.msUntilExpiry(static_cast<int>(60000 - wall % 60000) + 5);
    return timers_.msUntilNext(cap, [&](uint32_t pid) {
        Client* c = clientOf(pid);
        return c && c->posted > 0;  // its timers wait for its report, not for the clock
    });
}

// Timers come to a program whose queue holds nothing the device posted;
// until then they stay due (and each fires once, however often it came
// due). Every timer of that program due now comes, each its own WM_TIMER.
void Device::fireTimers() {
    std::unordered_map<uint32_t, bool> ready;  // by process, as it was when this round began
    timers_.fireDue([&](const Timer& t) {
        Client* c = clientOf(t.pid);
        if (c && !ready.try_emplace(t.pid, c->posted == 0).first->second) return false;
        if (c) {
            ++c->posted;
            sendEvent<proto::Op::EvPost>(*c, {t.hwnd, WM_TIMER, t.id, 0, 0, {}});
        }
        return true;
    });
}

}  // namespace dev
