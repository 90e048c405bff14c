// device.cpp: the event loop and the requests of device programs. The loop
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
constexpr size_t kMaxClientBacklog = 16u << 20;
}  // namespace

sigset_t deviceSignals() {
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGCHLD);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGHUP);
    return mask;
}

int64_t Device::tickNow() const {
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (heldAt_) now = *heldAt_;
    return now - bootMs_ + tickOffset_;
}

void Device::changed() {
    {
        std::lock_guard<std::mutex> lk(versionMutex_);
        ++version_;
    }
    versionCv_.notify_all();
}

void Device::record(const char* event, uint32_t hwnd, uint32_t pid) {
    journal_.push_back({{"seq", ++journalSeq_}, {"event", event}, {"hwnd", hwnd}, {"pid", pid}, {"ticks", tickNow()}});
    if (journal_.size() > 2000) journal_.pop_front();
}

json Device::eventsSince(uint64_t seq) {
    json list = json::array();
    for (auto& e : journal_)
        if (e["seq"].get<uint64_t>() > seq) list.push_back(e);
    return {{"events", list}, {"last", journalSeq_}};
}

void Device::waitForChange(uint64_t seen, int timeoutMs) {
    std::unique_lock<std::mutex> lk(versionMutex_);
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
        int n = epoll_wait(epollFd_, events, 32, msUntilNextTimer());
        if (n < 0 && errno != EINTR) break;
        for (int i = 0; i < n; ++i) {
            int fd = events[i].data.fd;
            if (fd == listenFd_) {
                acceptClient();
            } else if (fd == wakeFd_) {
                uint64_t v;
                while (::read(wakeFd_, &v, sizeof v) > 0) {
                }
            } else if (fd == signalFd_) {
                signalfd_siginfo si;
                while (::read(signalFd_, &si, sizeof si) == sizeof si) {
                    if (si.ssi_signo == SIGCHLD) reapChildren();
                    else stopping_ = true;
                }
            } else {
                if (events[i].events & EPOLLOUT) {
                    auto it = clients_.find(fd);
                    if (it != clients_.end()) flushClient(*it->second);
                }
                if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) readClient(fd);
            }
        }
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard<std::mutex> lk(tasksMutex_);
                if (tasks_.empty()) break;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
        fireTimers();
        auto minute = std::chrono::duration_cast<std::chrono::minutes>(std::chrono::system_clock::now().time_since_epoch()).count();
        if (minute != lastMinute) {
            lastMinute = minute;
            changed();
        }
        std::vector<int> dead;
        for (auto& [fd, c] : clients_)
            if (c->dead) dead.push_back(fd);
        for (int fd : dead) dropClient(fd);
    }
    // Shutting down: end every program, then let the waiting web requests go.
    for (auto& [pid, p] : processes_)
        if (p.running && p.hostPid > 0) ::kill(p.hostPid, SIGTERM);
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
    stopping_ = true;
    versionCv_.notify_all();
    {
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
        p->connected = true;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev);
        clients_[fd] = std::move(c);
    }
}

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
    if (c.dead) dropClient(fd);
}

void Device::flushClient(Client& c) {
    while (!c.out.empty()) {
        ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            c.out.erase(c.out.begin(), c.out.begin() + n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0 && errno == EINTR) continue;
        c.dead = true;
        return;
    }
    epoll_event ev{};
    ev.events = EPOLLIN | (c.out.empty() ? 0u : static_cast<uint32_t>(EPOLLOUT));
    ev.data.fd = c.fd;
    epoll_ctl(epollFd_, EPOLL_CTL_MOD, c.fd, &ev);
}

static void appendFrame(std::vector<uint8_t>& out, proto::Op op, uint32_t seq, const std::vector<uint8_t>& payload) {
    proto::FrameHeader h{static_cast<uint32_t>(payload.size()), static_cast<uint16_t>(op), 0, seq};
    auto p = reinterpret_cast<const uint8_t*>(&h);
    out.insert(out.end(), p, p + sizeof h);
    out.insert(out.end(), payload.begin(), payload.end());
}

void Device::reply(Client& c, uint32_t seq, const std::vector<uint8_t>& payload) {
    if (c.dead) return;
    appendFrame(c.out, proto::Op::Reply, seq, payload);
    if (c.out.size() > kMaxClientBacklog) {
        c.dead = true;  // a program that stops reading is dropped
        return;
    }
    flushClient(c);
}

void Device::sendEvent(uint32_t pid, proto::Op op, const proto::MessageReq& m) {
    auto pit = processes_.find(pid);
    if (pit == processes_.end() || pit->second.clientFd < 0) return;
    auto cit = clients_.find(pit->second.clientFd);
    if (cit == clients_.end()) return;
    Client& c = *cit->second;
    if (c.dead) return;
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
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    clients_.erase(it);
    auto pit = processes_.find(pid);
    if (pit != processes_.end()) pit->second.clientFd = -1;
    // The program has gone (or misbehaved): its windows and icons go at once.
    cleanupProcess(pid);
}

void Device::postTo(uint32_t hwnd, uint32_t msg, uint64_t wp, int64_t lp) {
    Window* w = window(hwnd);
    if (!w || w->pid == kShellPid) return;
    sendEvent(w->pid, proto::Op::EvPost, proto::MessageReq{hwnd, msg, wp, lp, 0, {}});
}

int Device::msUntilNextTimer() {
    // The taskbar's clock changes once a minute: the loop wakes for it.
    auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    int untilMinute = static_cast<int>(60000 - wall % 60000) + 5;
    // A held clock brings no timer due: only set and advance move it.
    if (timers_.empty() || heldAt_) return untilMinute;
    int64_t now = tickNow();
    int64_t best = now + untilMinute;
    for (auto& t : timers_) best = std::min(best, t.due);
    int64_t wait = best - now;
    if (wait < 0) return 0;
    return static_cast<int>(std::min<int64_t>(wait, 3600000));
}

void Device::fireTimers() {
    int64_t now = tickNow();
    for (auto& t : timers_) {
        if (t.due > now) continue;
        sendEvent(t.pid, proto::Op::EvPost, proto::MessageReq{t.hwnd, WM_TIMER, t.id, 0, 0, {}});
        t.due += t.elapse;
        if (t.due <= now) t.due = now + t.elapse;
    }
}

void Device::handleFrame(Client& c, const proto::FrameHeader& h, const std::vector<uint8_t>& payload) {
    using proto::Op;
    auto pit = processes_.find(c.pid);
    if (pit == processes_.end()) {
        c.dead = true;
        return;
    }
    Process& proc = pit->second;
    auto bad = [&] { c.dead = true; };  // nonsense ends the conversation
    auto ownWindow = [&](uint32_t hwnd) {
        Window* w = window(hwnd);
        return w && w->pid == c.pid ? w : nullptr;
    };
    switch (static_cast<Op>(h.op)) {
        case Op::Hello: {
            proto::HelloReq r;
            if (!proto::decode(payload, r)) return bad();
            proto::HelloRep rep;
            if (r.version != proto::kVersion) rep.error = ERROR_INVALID_PARAMETER;
            rep.pid = c.pid;
            rep.screenWidth = static_cast<uint32_t>(profile_.width);
            rep.screenHeight = static_cast<uint32_t>(profile_.height);
            rep.osMajor = profile_.osMajor;
            rep.osMinor = profile_.osMinor;
            rep.osBuild = profile_.osBuild;
            Rect wa = workArea();
            rep.workArea = {wa.left, wa.top, wa.right, wa.bottom};
            rep.profile = ce::utf8ToUtf16(profile_.name);
            return replyWith(c, h.seq, rep);
        }
        case Op::CreateWindow: {
            proto::CreateWindowReq r;
            if (!proto::decode(payload, r)) return bad();
            uint32_t error = 0;
            uint32_t hwnd = createWindow(c.pid, r, error);
            changed();
            return replyWith(c, h.seq, proto::Status{error, hwnd});
        }
        case Op::DestroyWindow: {
            proto::HwndReq r;
            if (!proto::decode(payload, r)) return bad();
            if (!ownWindow(r.hwnd)) return replyWith(c, h.seq, proto::Status{ERROR_ACCESS_DENIED, 0});
            destroyWindow(r.hwnd);
            changed();
            return replyWith(c, h.seq, proto::Status{0, 1});
        }
        case Op::SetWindowText: {
            proto::SetTextReq r;
            if (!proto::decode(payload, r)) return bad();
            Window* w = window(r.hwnd);
            if (!w || w->pid == kShellPid) return replyWith(c, h.seq, proto::Status{ERROR_INVALID_WINDOW_HANDLE, 0});
            w->title = r.text;
            changed();
            return replyWith(c, h.seq, proto::Status{0, 1});
        }
        case Op::SetWindowPos: {
            proto::SetPosReq r;
            if (!proto::decode(payload, r)) return bad();
            Window* w = window(r.hwnd);
            if (!w || w->pid == kShellPid) return replyWith(c, h.seq, proto::Status{ERROR_INVALID_WINDOW_HANDLE, 0});
            setWindowPos(r);
            changed();
            return replyWith(c, h.seq, proto::Status{0, 1});
        }
        case Op::ShowWindow: {
            proto::HwndValueReq r;
            if (!proto::decode(payload, r)) return bad();
            Window* w = window(r.hwnd);
            if (!w || w->pid == kShellPid) return replyWith(c, h.seq, proto::Status{ERROR_INVALID_WINDOW_HANDLE, 0});
            bool was = false;
            showWindow(r.hwnd, static_cast<int>(r.value), was);
            changed();
            return replyWith(c, h.seq, proto::Status{0, was ? 1u : 0u});
        }
        case Op::EnableWindow: {
            proto::HwndValueReq r;
            if (!proto::decode(payload, r)) return bad();
            Window* w = window(r.hwnd);
            if (!w || w->pid == kShellPid) return replyWith(c, h.seq, proto::Status{ERROR_INVALID_WINDOW_HANDLE, 0});
            bool wasDisabled = (w->style & WS_DISABLED) != 0;
            if (r.value) w->style &= ~WS_DISABLED;
            else w->style |= WS_DISABLED;
            changed();
            return replyWith(c, h.seq, proto::Status{0, wasDisabled ? 1u : 0u});
        }
        case Op::SetStyle: {
            proto::SetStyleReq r;
            if (!proto::decode(payload, r)) return bad();
            Window* w = ownWindow(r.hwnd);
            if (!w) return replyWith(c, h.seq, proto::Status{ERROR_ACCESS_DENIED, 0});
            // Visibility goes through ShowWindow; a window stays a child or top-level as created.
            w->style = (r.style & ~(WS_VISIBLE | WS_CHILD)) | (w->style & WS_CHILD);
            w->exStyle = r.exStyle;
            changed();
            return replyWith(c, h.seq, proto::Status{0, 1});
        }
        case Op::SetForeground: {
            proto::HwndReq r;
            if (!proto::decode(payload, r)) return bad();
            if (!window(r.hwnd)) return replyWith(c, h.seq, proto::Status{ERROR_INVALID_WINDOW_HANDLE, 0});
            setForeground(r.hwnd);
            changed();
            return replyWith(c, h.seq, proto::Status{0, 1});
        }
        case Op::SetCapture: {
            proto::HwndValueReq r;
            if (!proto::decode(payload, r)) return bad();
            uint32_t prev = capture_;
            if (r.value) {
                if (!ownWindow(r.hwnd)) return replyWith(c, h.seq, proto::Status{ERROR_INVALID_WINDOW_HANDLE, 0});
                capture_ = r.hwnd;
            } else if (window(capture_) && window(capture_)->pid == c.pid) {
                capture_ = 0;
            }
            return replyWith(c, h.seq, proto::Status{0, prev});
        }
        case Op::Foreground: {
            return replyWith(c, h.seq, proto::Status{0, foreground_});
        }
        case Op::SetFocus: {
            proto::HwndValueReq r;
            if (!proto::decode(payload, r)) return bad();
            uint32_t prev = focus_;
            if (r.value == 1) return replyWith(c, h.seq, proto::Status{0, prev});
            if (r.hwnd && !ownWindow(r.hwnd)) return replyWith(c, h.seq, proto::Status{ERROR_ACCESS_DENIED, 0});
            focus_ = r.hwnd;
            changed();
            return replyWith(c, h.seq, proto::Status{0, prev});
        }
        case Op::WindowInfo: {
            proto::HwndReq r;
            if (!proto::decode(payload, r)) return bad();
            proto::WindowInfoRep rep;
            Window* w = window(r.hwnd);
            if (!w) {
                rep.error = ERROR_INVALID_WINDOW_HANDLE;
                return replyWith(c, h.seq, rep);
            }
            rep.pid = w->pid;
            rep.className = w->className;
            rep.title = w->title;
            rep.style = w->style | (w->visible ? WS_VISIBLE : 0u);
            rep.exStyle = w->exStyle;
            Rect sr = screenRect(*w), cr = clientRect(*w);
            rep.rect = {sr.left, sr.top, sr.right, sr.bottom};
            rep.client = {cr.left, cr.top, cr.right, cr.bottom};
            rep.parent = w->parent;
            rep.owner = w->owner;
            rep.id = w->id;
            rep.visible = isVisibleOnScreen(*w);
            return replyWith(c, h.seq, rep);
        }
        case Op::FindWindow: {
            proto::FindWindowReq r;
            if (!proto::decode(payload, r)) return bad();
            return replyWith(c, h.seq, proto::Status{0, findWindow(r)});
        }
        case Op::EnumWindows: {
            proto::HwndList list;
            list.hwnds = zorder_;
            return replyWith(c, h.seq, list);
        }
        case Op::PostMessage: {
            proto::MessageReq r;
            if (!proto::decode(payload, r)) return bad();
            Window* w = window(r.hwnd);
            if (!w) return replyWith(c, h.seq, proto::Status{ERROR_INVALID_WINDOW_HANDLE, 0});
            // A posted pointer would point at nothing in the receiver.
            if (proto::carryOf(r.msg) != proto::Carry::Value)
                return replyWith(c, h.seq, proto::Status{ERROR_MESSAGE_SYNC_ONLY, 0});
            postTo(r.hwnd, r.msg, r.wParam, r.lParam);
            return replyWith(c, h.seq, proto::Status{0, 1});
        }
        case Op::SendMessage: {
            proto::MessageReq r;
            if (!proto::decode(payload, r)) return bad();
            Window* w = window(r.hwnd);
            if (!w) return replyWith(c, h.seq, proto::SendRep{ERROR_INVALID_WINDOW_HANDLE, 0, {}});
            uint32_t error = checkCarried(r);
            if (error) return replyWith(c, h.seq, proto::SendRep{error, 0, {}});
            auto tp = processes_.find(w->pid);
            if (w->pid == kShellPid || tp == processes_.end() || tp->second.clientFd < 0)
                return replyWith(c, h.seq, proto::SendRep{});
            size_t waiting = std::count_if(sends_.begin(), sends_.end(), [&](auto& kv) { return kv.second.callerPid == c.pid; });
            if (waiting >= kMaxPendingSendsPerProcess)
                return replyWith(c, h.seq, proto::SendRep{ERROR_NOT_ENOUGH_MEMORY, 0, {}});
            uint32_t call = nextCall_++;
            sends_[call] = PendingSend{c.pid, h.seq, w->pid, r.msg, r.wParam};
            r.callId = call;
            sendEvent(w->pid, Op::EvSend, r);
            return;  // the reply waits for the target's answer
        }
        case Op::SendReply: {
            proto::SendReplyReq r;
            if (!proto::decode(payload, r)) return bad();
            auto it = sends_.find(r.callId);
            if (it == sends_.end() || it->second.targetPid != c.pid) return;  // not a call made to this program
            PendingSend ps = it->second;
            sends_.erase(it);
            if (ps.callerPid == 0) {  // a ping
                pings_.insert(r.callId);
                changed();
                return;
            }
            // Only WM_GETTEXT answers with data, at most what the caller's buffer holds.
            proto::SendRep rep{0, r.result, {}};
            if (proto::carryOf(ps.msg) == proto::Carry::TextOut)
                rep.data.assign(r.data.begin(), r.data.begin() + long(std::min<uint64_t>(r.data.size() / 2, ps.capacity) * 2));
            auto cp = processes_.find(ps.callerPid);
            if (cp == processes_.end() || cp->second.clientFd < 0) return;
            auto cc = clients_.find(cp->second.clientFd);
            if (cc != clients_.end()) replyWith(*cc->second, ps.seq, rep);
            return;
        }
        case Op::SetTimer: {
            proto::TimerReq r;
            if (!proto::decode(payload, r)) return bad();
            if (r.hwnd && !ownWindow(r.hwnd)) return replyWith(c, h.seq, proto::Status{ERROR_INVALID_WINDOW_HANDLE, 0});
            uint32_t elapse = std::max<uint32_t>(r.elapse, 10);
            size_t mine = 0;
            for (auto& t : timers_) {
                if (t.pid != c.pid) continue;
                ++mine;
                if (t.hwnd == r.hwnd && t.id == r.id) {
                    t.elapse = elapse;
                    t.due = tickNow() + elapse;
                    return replyWith(c, h.seq, proto::Status{0, r.id});
                }
            }
            if (timers_.size() >= kMaxTimers || mine >= kMaxTimersPerProcess)
                return replyWith(c, h.seq, proto::Status{ERROR_NOT_ENOUGH_MEMORY, 0});
            timers_.push_back(Timer{c.pid, r.hwnd, r.id, elapse, tickNow() + elapse});
            return replyWith(c, h.seq, proto::Status{0, r.id});
        }
        case Op::KillTimer: {
            proto::TimerReq r;
            if (!proto::decode(payload, r)) return bad();
            size_t before = timers_.size();
            std::erase_if(timers_, [&](const Timer& t) { return t.pid == c.pid && t.hwnd == r.hwnd && t.id == r.id; });
            return replyWith(c, h.seq, proto::Status{before == timers_.size() ? ERROR_INVALID_PARAMETER : 0u, 0});
        }
        case Op::SetState: {
            proto::SetStateReq r;
            if (!proto::decode(payload, r)) return bad();
            Window* w = ownWindow(r.hwnd);
            if (!w) return;
            std::string text = ce::utf16ToUtf8(r.json);
            if (!json::accept(text)) return;  // unreadable state is ignored
            w->stateJson = std::move(text);
            changed();
            return;
        }
        case Op::GetTicks:
            return replyWith(c, h.seq, proto::Status{0, static_cast<uint64_t>(tickNow())});
        case Op::MemoryStatus: {
            proto::MemoryRep rep;
            uint64_t used = 0;
            for (auto& [pid, p] : processes_)
                if (p.running && p.hostPid > 0) used += processPrivateBytes(p.hostPid);
            rep.totalPhys = profile_.programMemory;
            rep.availPhys = profile_.programMemory - std::min(used, profile_.programMemory);
            if (memoryOverride_.programTotal) rep.totalPhys = *memoryOverride_.programTotal;
            if (memoryOverride_.programFree) rep.availPhys = *memoryOverride_.programFree;
            rep.processBytes = processPrivateBytes(proc.hostPid);
            return replyWith(c, h.seq, rep);
        }
        case Op::StoreInfo: {
            proto::StoreRep rep;
            uint64_t used = storage_.usedBytes();
            rep.storeSize = profile_.storageMemory;
            rep.freeSize = profile_.storageMemory - std::min(used, profile_.storageMemory);
            if (memoryOverride_.storeTotal) rep.storeSize = *memoryOverride_.storeTotal;
            if (memoryOverride_.storeFree) rep.freeSize = *memoryOverride_.storeFree;
            rep.error = memoryOverride_.storeError;
            return replyWith(c, h.seq, rep);
        }
        case Op::CreateProcess: {
            proto::CreateProcessReq r;
            if (!proto::decode(payload, r)) return bad();
            uint32_t pid = 0, error = 0;
            if (!spawn(r.path, r.cmdLine, c.pid, pid, error)) return replyWith(c, h.seq, proto::Status{error, 0});
            changed();
            return replyWith(c, h.seq, proto::Status{0, pid});
        }
        case Op::ProcessState: {
            proto::PidReq r;
            if (!proto::decode(payload, r)) return bad();
            proto::ProcessStateRep rep;
            if (r.pid == kShellPid) {
                rep.running = true;
                return replyWith(c, h.seq, rep);
            }
            auto it = processes_.find(r.pid);
            if (it == processes_.end()) rep.error = ERROR_INVALID_PARAMETER;
            else {
                rep.running = it->second.running;
                rep.exitCode = it->second.exitCode;
            }
            return replyWith(c, h.seq, rep);
        }
        case Op::TerminateProcess: {
            proto::PidReq r;
            if (!proto::decode(payload, r)) return bad();
            if (r.pid == kShellPid) return replyWith(c, h.seq, proto::Status{ERROR_ACCESS_DENIED, 0});
            auto it = processes_.find(r.pid);
            if (it == processes_.end()) return replyWith(c, h.seq, proto::Status{ERROR_INVALID_HANDLE, 0});
            // As in Win32: a process that has ended cannot be terminated again.
            if (!it->second.running) return replyWith(c, h.seq, proto::Status{ERROR_ACCESS_DENIED, 0});
            it->second.terminated = true;
            if (it->second.hostPid > 0) ::kill(it->second.hostPid, SIGKILL);
            processEnded(r.pid, r.code);
            changed();
            return replyWith(c, h.seq, proto::Status{0, 1});
        }
        case Op::ProcessList: {
            // The snapshot is of this moment: programs that have ended or
            // said they are ending are not in it.
            reapChildren();
            proto::ProcessListRep rep;
            if (snapshotFailures_ > 0) {
                --snapshotFailures_;
                rep.error = snapshotError_;
                return replyWith(c, h.seq, rep);
            }
            proto::ProcessEntry nk;
            nk.pid = kShellPid;
            nk.threads = static_cast<uint32_t>(std::max(1, processThreadCount(getpid())));
            nk.exeName = u"NK.EXE";
            rep.processes.push_back(nk);
            for (auto& [pid, p] : processes_) {
                if (!p.running || p.exitReported) continue;
                proto::ProcessEntry e;
                e.pid = pid;
                e.parent = p.parent;
                e.threads = static_cast<uint32_t>(std::max(1, processThreadCount(p.hostPid)));
                e.exeName = p.exeName;
                rep.processes.push_back(e);
            }
            return replyWith(c, h.seq, rep);
        }
        case Op::RegCreateKey:
        case Op::RegOpenKey:
        case Op::RegDeleteKey: {
            proto::RegKeyReq r;
            if (!proto::decode(payload, r)) return bad();
            proto::RegKeyRep rep;
            int64_t parent = -1;
            rep.error = regResolve(proc, r.key, parent);
            if (rep.error) return replyWith(c, h.seq, rep);
            if (static_cast<Op>(h.op) == Op::RegDeleteKey) {
                rep.error = r.subKey.empty() ? ERROR_INVALID_PARAMETER : registry_.deleteKey(parent, r.subKey);
                return replyWith(c, h.seq, rep);
            }
            int64_t key = -1;
            bool created = false;
            rep.error = static_cast<Op>(h.op) == Op::RegCreateKey ? registry_.createKey(parent, r.subKey, key, created)
                                                                  : registry_.openKey(parent, r.subKey, key);
            if (!rep.error) {
                if (proc.regKeys.size() >= 4096) {
                    rep.error = 4;  // ERROR_TOO_MANY_OPEN_FILES
                } else {
                    rep.key = proc.nextRegKey++;
                    proc.regKeys[rep.key] = key;
                    rep.created = created;
                }
            }
            return replyWith(c, h.seq, rep);
        }
        case Op::RegCloseKey: {
            proto::RegKeyReq r;
            if (!proto::decode(payload, r)) return bad();
            proto::RegKeyRep rep;
            if (r.key >= 0x80000000u && r.key <= 0x80000003u) return replyWith(c, h.seq, rep);
            rep.error = proc.regKeys.erase(r.key) ? 0u : ERROR_INVALID_HANDLE;
            return replyWith(c, h.seq, rep);
        }
        case Op::RegQueryValue:
        case Op::RegSetValue:
        case Op::RegDeleteValue: {
            proto::RegValueReq r;
            if (!proto::decode(payload, r)) return bad();
            proto::RegValueRep rep;
            int64_t key = -1;
            rep.error = regResolve(proc, r.key, key);
            if (rep.error) return replyWith(c, h.seq, rep);
            Op op = static_cast<Op>(h.op);
            if (op == Op::RegQueryValue) rep.error = registry_.queryValue(key, r.name, rep.type, rep.data);
            else if (op == Op::RegSetValue) rep.error = registry_.setValue(key, r.name, r.type, r.data);
            else rep.error = registry_.deleteValue(key, r.name);
            return replyWith(c, h.seq, rep);
        }
        case Op::NotifyIcon: {
            proto::NotifyIconReq r;
            if (!proto::decode(payload, r)) return bad();
            uint32_t error = handleNotifyIcon(c.pid, r);
            changed();
            return replyWith(c, h.seq, proto::Status{error, error ? 0u : 1u});
        }
        case Op::SipInfo: {
            proto::SipReq r;
            if (!proto::decode(payload, r)) return bad();
            if (r.set) {
                sipFlags_ = r.flags & 0x7;
                layoutSip();
                changed();
            }
            proto::SipRep rep;
            rep.flags = sipFlags_;
            Rect wa = workArea();
            Window* panel = window(sipPanel_);
            Rect sr = panel ? panel->rect : Rect{};
            rep.sipRect = {sr.left, sr.top, sr.right, sr.bottom};
            if (sipFlags_ & 1) wa.bottom = std::min(wa.bottom, sr.top);
            rep.visibleDesktop = {wa.left, wa.top, wa.right, wa.bottom};
            return replyWith(c, h.seq, rep);
        }
        case Op::Exiting: {
            proto::ExitingReq r;
            if (!proto::decode(payload, r)) return bad();
            proc.exitCode = r.code;
            proc.exitReported = true;
            return;
        }
        case Op::StartFailed: {
            proto::StartFailedReq r;
            if (!proto::decode(payload, r)) return bad();
            proc.failure = ce::utf16ToUtf8(r.message.substr(0, 1000));  // cut as UTF-16: the UTF-8 stays whole
            proc.exitCode = r.code;
            proc.exitReported = true;
            return;
        }
        default:
            return bad();
    }
}

uint32_t Device::checkCarried(proto::MessageReq& r) {
    // The device carries what a pointer parameter points at, never the pointer.
    switch (proto::carryOf(r.msg)) {
        case proto::Carry::Value:
            r.data.clear();
            return 0;
        case proto::Carry::TextIn:
            if (r.data.size() % 2 || r.data.size() > size_t(proto::kMaxString) * 2) return ERROR_INVALID_PARAMETER;
            r.lParam = 0;
            return 0;
        case proto::Carry::TextOut:
            if (r.wParam == 0 || r.wParam > proto::kMaxString) return ERROR_INVALID_PARAMETER;
            r.data.clear();
            r.lParam = 0;
            return 0;
        case proto::Carry::CopyData:
            if (r.data.size() < 8) return ERROR_INVALID_PARAMETER;
            r.lParam = 0;
            return 0;
        case proto::Carry::Local:
            break;
    }
    return ERROR_INVALID_PARAMETER;
}

uint32_t Device::regResolve(Process& p, uint32_t key, int64_t& id) {
    if (key >= 0x80000000u && key <= 0x80000003u) {
        id = registry_.rootKey(key);
        return id < 0 ? ERROR_BADKEY : 0;
    }
    auto it = p.regKeys.find(key);
    if (it == p.regKeys.end()) return ERROR_INVALID_HANDLE;
    id = it->second;
    return 0;
}

}  // namespace dev
