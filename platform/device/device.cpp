// device.cpp: the event loop and its clients, the device programs. The loop
// blocks in epoll until a program speaks, a child ends, a timer is due or a
// web request hands it a task; an idle device uses no CPU.
#include "device/device.h"
#include "device/win32.h"
#include <fcntl.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include "common/utf.h"
#include "device/hostinfo.h"
#include "protocol/messages.h"

namespace dev {

using namespace w32;

namespace {
// 16 MiB of unsent bytes for one program, frame headers included.
constexpr size_t kMaxClientBacklog = 16u << 20;
}  // namespace

// A signalfd receives only signals that are blocked, so this set has to be blocked before run()
// relies on it; an unblocked SIGTERM would end the process without the shutdown at the end of
// run().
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
    {
        // version_ is atomic, yet it is raised under the mutex: otherwise the change could fall
        // between a waiter's test and its sleep, and the notification would be lost.
        std::lock_guard<std::mutex> lk(versionMutex_);
        ++version_;
    }
    versionCv_.notify_all();
}

void Device::record(const char* event, uint32_t hwnd, uint32_t pid) {
    journal_.push_back({{"seq", ++journalSeq_}, {"event", event}, {"hwnd", hwnd}, {"pid", pid}, {"ticks", timers_.now()}});
    // Only the latest 2000 events are kept; the numbers go on rising as old ones leave.
    if (journal_.size() > 2000) journal_.pop_front();
}

// A caller passes the "last" of its previous answer to get only what is new. If the first event
// returned is numbered above seq + 1, those between have already left the journal.
json Device::eventsSince(uint64_t seq) {
    json list = json::array();
    for (auto& e : journal_)
        if (e["seq"].get<uint64_t>() > seq) list.push_back(e);
    return {{"events", list}, {"last", journalSeq_}};
}

void Device::waitForChange(uint64_t seen, int timeoutMs) {
    std::unique_lock<std::mutex> lk(versionMutex_);
    // The test runs before the first sleep, so a caller whose `seen` is already out of date
    // returns at once. Nothing tells it whether a change, the end or the timeout woke it.
    versionCv_.wait_for(lk, std::chrono::milliseconds(timeoutMs),
                        [&] { return version_.load() != seen || stopping_.load(); });
}

void Device::wake() {
    uint64_t one = 1;
    if (::write(wakeFd_, &one, sizeof one) < 0) {
        // The counter only saturates; the loop wakes either way.
    }
}

void Device::stop() {
    // The flag is set before the wake, so that the loop finds it when epoll_wait returns.
    stopping_ = true;
    wake();
    versionCv_.notify_all();
}

int Device::run() {
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    sigset_t mask = deviceSignals();
    signalFd_ = signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
    for (int fd : {listenFd_, wakeFd_, signalFd_}) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev);
    }
    long long lastMinute = std::chrono::duration_cast<std::chrono::minutes>(std::chrono::system_clock::now().time_since_epoch()).count();
    while (!stopping_) {
        epoll_event events[32];
        // The timeout reaches no further than just past the next full minute, so even an idle loop
        // comes round for the clock.
        int n = epoll_wait(epollFd_, events, 32, msUntilNextTimer());
        // After an interrupted wait n is -1: no events are handled, but tasks and timers still get
        // their turn.
        if (n < 0 && errno != EINTR) break;
        for (int i = 0; i < n; ++i) {
            int fd = events[i].data.fd;
            if (fd == listenFd_) {
                acceptClient();
            } else if (fd == wakeFd_) {
                uint64_t v;
                // The eventfd is emptied before the tasks are taken. A task queued later writes to
                // it again and so ends the next wait; emptying it after the tasks could swallow
                // that wake.
                while (::read(wakeFd_, &v, sizeof v) > 0) {
                }
            } else if (fd == signalFd_) {
                signalfd_siginfo si;
                // Pending SIGCHLDs merge into one, so a single record may stand for several ended
                // children.
                while (::read(signalFd_, &si, sizeof si) == sizeof si) {
                    if (si.ssi_signo == SIGCHLD) reapChildren();
                    else stopping_ = true;
                }
            } else {
                // Writing comes before reading because readClient() may drop the client and free
                // it. The lookup is by descriptor, as the client may be gone already.
                if (events[i].events & EPOLLOUT) {
                    auto it = clients_.find(fd);
                    if (it != clients_.end()) flushClient(*it->second);
                }
                // A hangup or error also goes to read(), whose result marks the client dead.
                if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) readClient(fd);
            }
        }
        for (;;) {
            std::function<void()> task;
            {
                // The lock covers only taking the task, so web threads can queue more while it
                // runs; those are run in this same pass.
                std::lock_guard<std::mutex> lk(tasksMutex_);
                if (tasks_.empty()) break;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
        fireTimers();
        auto minute = std::chrono::duration_cast<std::chrono::minutes>(std::chrono::system_clock::now().time_since_epoch()).count();
        // Tested for difference, not for greater, so a wall clock set back also redraws the
        // taskbar's clock.
        if (minute != lastMinute) {
            lastMinute = minute;
            changed();
        }
        // Clients marked dead while something was being sent to them are dropped here, when no
        // caller holds a reference to them. They are collected first because dropClient() erases
        // from the map being walked.
        std::vector<int> dead;
        for (auto& [fd, c] : clients_)
            if (c->dead) dead.push_back(fd);
        for (int fd : dead) dropClient(fd);
    }
    // Shutting down: end every program, then let the waiting web requests go.
    for (auto& [pid, p] : processes_)
        if (p.running && p.hostPid > 0) ::kill(p.hostPid, SIGTERM);
    // Programs get up to 50 * 20 ms, about one second, to end by themselves. waitpid() gives 0
    // while a program still runs; anything else means that it was reaped or is no longer a child.
    for (int i = 0; i < 50; ++i) {
        bool any = false;
        for (auto& [pid, p] : processes_)
            if (p.running && p.hostPid > 0 && ::waitpid(p.hostPid, nullptr, WNOHANG) == 0) any = true;
            else p.running = false;
        if (!any) break;
        usleep(20000);
    }
    for (auto& [pid, p] : processes_)
        if (p.running && p.hostPid > 0) {
            ::kill(p.hostPid, SIGKILL);
            ::waitpid(p.hostPid, nullptr, 0);
        }
    // The loop may also have ended through a failed epoll_wait, with the flag still unset.
    stopping_ = true;
    versionCv_.notify_all();
    {
        // Running the leftover tasks and setting loopDone_ happen under one lock. A task queued
        // between the two would never run, and its web thread would wait forever; from now on
        // runOnLoop() runs tasks itself.
        std::lock_guard<std::mutex> lk(tasksMutex_);
        for (auto& t : tasks_) t();
        tasks_.clear();
        loopDone_ = true;
    }
    ::unlink(socketPath_.c_str());
    return 0;
}

void Device::acceptClient() {
    for (;;) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        ucred cred{};
        socklen_t len = sizeof cred;
        Process* p = nullptr;
        // The kernel supplies the peer's host pid, so a program cannot claim to be another; the
        // client then goes by the device's own pid.
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0) p = processByHost(cred.pid);
        if (!p || p->connected || !p->running) {
            // Only programs that this device started may connect, once each.
            ::close(fd);
            continue;
        }
        auto c = std::make_unique<Client>();
        c->fd = fd;
        c->pid = p->pid;
        p->clientFd = fd;
        // dropClient() does not reset this, so a program that was dropped cannot connect again.
        p->connected = true;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev);
        clients_[fd] = std::move(c);
    }
}

// Takes in all that the socket holds, then handles the complete frames. The parser belongs to the
// client, so a frame cut off here is completed by a later call.
void Device::readClient(int fd) {
    auto it = clients_.find(fd);
    if (it == clients_.end()) return;
    Client& c = *it->second;
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            c.parser.feed(buf, size_t(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0 && errno == EINTR) continue;
        c.dead = true;  // closed or failed
        break;
    }
    proto::FrameHeader h{};
    std::vector<uint8_t> payload;
    for (;;) {
        int r = c.parser.next(h, payload);
        if (r == 0) break;
        if (r < 0) {
            c.dead = true;
            break;
        }
        handleFrame(c, h, payload);
        if (c.dead) break;
    }
    // This comes last, as it frees the client that c refers to.
    if (c.dead) dropClient(fd);
}

void Device::flushClient(Client& c) {
    while (!c.out.empty()) {
        // Without MSG_NOSIGNAL, writing to a program that has gone would raise SIGPIPE and end the
        // device.
        ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            c.out.erase(c.out.begin(), c.out.begin() + n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0 && errno == EINTR) continue;
        // Only marked, since callers still use c; the loop or readClient() drops it later.
        c.dead = true;
        return;
    }
    epoll_event ev{};
    // EPOLLOUT is asked for only while bytes are left. A socket with room reports it constantly,
    // and the idle loop would spin.
    ev.events = EPOLLIN | (c.out.empty() ? 0u : static_cast<uint32_t>(EPOLLOUT));
    ev.data.fd = c.fd;
    epoll_ctl(epollFd_, EPOLL_CTL_MOD, c.fd, &ev);
}

static void appendFrame(std::vector<uint8_t>& out, proto::Op op, uint32_t seq, const std::vector<uint8_t>& payload) {
    // The header goes out as it lies in memory, and its size field counts the payload alone.
    proto::FrameHeader h{static_cast<uint32_t>(payload.size()), static_cast<uint16_t>(op), 0, seq};
    auto p = reinterpret_cast<const uint8_t*>(&h);
    out.insert(out.end(), p, p + sizeof h);
    out.insert(out.end(), payload.begin(), payload.end());
}

void Device::reply(Client& c, uint32_t seq, const std::vector<uint8_t>& payload) {
    if (c.dead) return;
    appendFrame(c.out, proto::Op::Reply, seq, payload);
    // The new frame counts too, before any of it is written, so a single answer over the limit is
    // enough to drop the program.
    if (c.out.size() > kMaxClientBacklog) {
        c.dead = true;  // a program that stops reading is dropped
        return;
    }
    flushClient(c);
}

void Device::sendEvent(uint32_t pid, proto::Op op, const proto::MessageReq& m) {
    auto pit = processes_.find(pid);
    // An event for a program that has not connected, or no longer is, is discarded, not kept for
    // later.
    if (pit == processes_.end() || pit->second.clientFd < 0) return;
    auto cit = clients_.find(pit->second.clientFd);
    if (cit == clients_.end()) return;
    Client& c = *cit->second;
    if (c.dead) return;
    // Events carry sequence number 0, as they answer no request.
    appendFrame(c.out, op, 0, proto::encode(m));
    if (c.out.size() > kMaxClientBacklog) {
        c.dead = true;
        return;
    }
    flushClient(c);
}

void Device::dropClient(int fd) {
    auto it = clients_.find(fd);
    if (it == clients_.end()) return;
    uint32_t pid = it->second->pid;
    // Removed before the close, while the number still names this connection.
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    clients_.erase(it);
    auto pit = processes_.find(pid);
    // The system may give the same number to the next connection, and sendEvent() would then write
    // this program's events to another.
    if (pit != processes_.end()) pit->second.clientFd = -1;
    // The program has gone (or misbehaved): its windows and icons go at once.
    cleanupProcess(pid);
}

void Device::destroyWindows(const std::vector<uint32_t>& roots) {
    // The set returned tells which timers to forget; otherwise they would go on posting WM_TIMER
    // to windows that no longer exist.
    auto going = tree_.destroy(roots);
    if (!going.empty()) timers_.forgetWindows([&](uint32_t h) { return going.count(h) > 0; });
}

void Device::postTo(uint32_t hwnd, uint32_t msg, uint64_t wp, int64_t lp) {
    Window* w = tree_.window(hwnd);
    // Messages to unknown windows and to the shell's own are dropped silently.
    if (!w || w->pid == kShellPid) return;
    sendEvent(w->pid, proto::Op::EvPost, proto::MessageReq{hwnd, msg, wp, lp, 0, {}});
}

int Device::msUntilNextTimer() {
    // The taskbar's clock changes once a minute: the loop wakes for it.
    auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The extra 5 ms make the loop wake just after the minute has turned, so that run() sees a new
    // one: at 59.900 s the limit is 105 ms.
    return timers_.msUntilNext(static_cast<int>(60000 - wall % 60000) + 5);
}

void Device::fireTimers() {
    timers_.fireDue([&](const Timer& t) {
        // Sent by the timer's pid and not through postTo(), so it needs no window to find the
        // program.
        sendEvent(t.pid, proto::Op::EvPost, proto::MessageReq{t.hwnd, WM_TIMER, t.id, 0, 0, {}});
    });
}

}  // namespace dev
