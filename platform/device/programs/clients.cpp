// clients.cpp: the device programs' connections: accepted only from the
// programs this device started, read into frames for the requests, written
// without blocking the loop. What the device sends unasked is bounded (the
// queue quota, the sent messages' budget, the foreground events held back),
// so only a program that breaks the protocol (asking without reading its
// answers) outgrows the backlog limit, and is dropped.
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <string>
#include "common/utf.h"
#include "device/device.h"

namespace dev {

namespace {
constexpr size_t kMaxClientBacklog = 16u << 20;
}  // namespace

void Device::acceptClient() {
    for (;;) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        ucred cred{};
        socklen_t len = sizeof cred;
        Process* p = nullptr;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0) p = procs_.byHost(cred.pid);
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

PassedFds::~PassedFds() {
    for (int fd : fds_) ::close(fd);
}

int PassedFds::take() {
    if (fds_.empty()) return -1;
    int fd = fds_.front();
    fds_.pop_front();
    return fd;
}

namespace {

// A read that also takes the descriptors passed beside the bytes; false
// (with `why`) when the program passed more than the device keeps.
ssize_t readWithFds(int fd, uint8_t* buf, size_t size, PassedFds& passed, std::string& why) {
    iovec iov{buf, size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxPassedFds)];
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t n = ::recvmsg(fd, &msg, MSG_CMSG_CLOEXEC);
    if (n < 0) return n;
    for (cmsghdr* cm = CMSG_FIRSTHDR(&msg); cm; cm = CMSG_NXTHDR(&msg, cm)) {
        if (cm->cmsg_level != SOL_SOCKET || cm->cmsg_type != SCM_RIGHTS) continue;
        size_t count = (cm->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int passedFd;
            std::memcpy(&passedFd, CMSG_DATA(cm) + i * sizeof(int), sizeof(int));
            passed.push(passedFd);
        }
    }
    if ((msg.msg_flags & MSG_CTRUNC) || passed.size() > kMaxPassedFds)
        why = "it passed more than " + std::to_string(kMaxPassedFds) + " descriptors without their requests";
    return n;
}

}  // namespace

void Device::readClient(int fd) {
    auto it = clients_.find(fd);
    if (it == clients_.end()) return;
    Client& c = *it->second;
    uint8_t buf[65536];
    bool closed = false;
    for (;;) {
        std::string tooMany;
        ssize_t n = readWithFds(fd, buf, sizeof buf, c.passed, tooMany);
        if (!tooMany.empty()) {
            misbehaved(c, tooMany);
            break;
        }
        if (n > 0) {
            c.parser.feed(buf, size_t(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0 && errno == EINTR) continue;
        closed = true;  // closed or failed: what came before it still counts (an exit report)
        break;
    }
    proto::FrameHeader h{};
    std::vector<uint8_t> payload;
    while (!c.dead) {
        int r = c.parser.next(h, payload);
        if (r == 0) break;
        if (r < 0) {
            misbehaved(c, "a frame of " + std::to_string(h.length) + " bytes, over the limit of " +
                              std::to_string(proto::kMaxPayload) + " (operation " + std::to_string(h.op) + ")");
            break;
        }
        handleFrame(c, h, payload);
        if (c.dead) break;
    }
    if (closed) c.dead = true;
    if (c.dead) dropClient(fd);
}

void Device::flushClient(Client& c) {
    while (c.outOff < c.out.size()) {
        ssize_t n = ::send(c.fd, c.out.data() + c.outOff, c.out.size() - c.outOff, MSG_NOSIGNAL);
        if (n > 0) {
            c.outOff += size_t(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0 && errno == EINTR) continue;
        c.dead = true;
        return;
    }
    // What was sent goes at once when all was, else once it is half the buffer
    // (so that each byte moves at most once more).
    bool pending = c.outOff < c.out.size();
    if (!pending) {
        c.out.clear();
        c.outOff = 0;
        if (c.out.capacity() > (1u << 20)) c.out.shrink_to_fit();
    } else if (c.outOff > c.out.size() / 2) {
        c.out.erase(c.out.begin(), c.out.begin() + long(c.outOff));
        c.outOff = 0;
    }
    epoll_event ev{};
    ev.events = EPOLLIN | (pending ? static_cast<uint32_t>(EPOLLOUT) : 0u);
    ev.data.fd = c.fd;
    epoll_ctl(epollFd_, EPOLL_CTL_MOD, c.fd, &ev);
}

namespace {

void appendFrame(std::vector<uint8_t>& out, proto::Op op, uint32_t seq, const std::vector<uint8_t>& payload) {
    proto::FrameHeader h{static_cast<uint32_t>(payload.size()), static_cast<uint16_t>(op), 0, seq};
    auto p = reinterpret_cast<const uint8_t*>(&h);
    out.insert(out.end(), p, p + sizeof h);
    out.insert(out.end(), payload.begin(), payload.end());
}

}  // namespace

Client* Device::clientOf(uint32_t pid) {
    auto pit = procs_.all().find(pid);
    if (pit == procs_.all().end() || pit->second.clientFd < 0) return nullptr;
    auto cit = clients_.find(pit->second.clientFd);
    return cit == clients_.end() ? nullptr : cit->second.get();
}

void Device::send(Client& c, proto::Op op, uint32_t seq, const std::vector<uint8_t>& payload) {
    if (c.dead) return;
    if (c.out.size() - c.outOff + sizeof(proto::FrameHeader) + payload.size() > kMaxClientBacklog) {
        // A program that asks without reading its answers is dropped.
        const char* name = proto::opName(op);
        misbehaved(c, std::string("it does not read what the device sends: its backlog would pass ") +
                          std::to_string(kMaxClientBacklog >> 20) + " MB with " + (name ? name : "a frame"));
        return;
    }
    appendFrame(c.out, op, seq, payload);
    // Only a frame that joins an empty backlog is written at once; otherwise
    // the socket is full and EPOLLOUT says when it takes more.
    if (c.out.size() - c.outOff == sizeof(proto::FrameHeader) + payload.size()) flushClient(c);
}

void Device::reply(Client& c, uint32_t seq, const std::vector<uint8_t>& payload) {
    send(c, proto::Op::Reply, seq, payload);
}

void Device::misbehaved(Client& c, const std::string& why) {
    if (c.dead) return;
    c.dead = true;
    Process* p = procs_.find(c.pid);
    if (p) p->dropped = true;
    std::string name = p ? ce::utf16ToUtf8(p->exeName) : std::string("?");
    std::fprintf(stderr, "cedevice: dropped program %u (%s): %s\n", c.pid, name.c_str(), why.c_str());
    record("program-dropped", 0, c.pid).reason = why;
}

void Device::refused(Client& c, proto::Op op, const std::string& why) {
    const Process* p = procs_.find(c.pid);
    std::string name = p ? ce::utf16ToUtf8(p->exeName) : std::string("?");
    std::fprintf(stderr, "cedevice: refused %s of program %u (%s): %s\n", proto::opName(op), c.pid, name.c_str(),
                 why.c_str());
}

void Device::dropClient(int fd) {
    auto it = clients_.find(fd);
    if (it == clients_.end()) return;
    uint32_t pid = it->second->pid;
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    clients_.erase(it);
    auto pit = procs_.all().find(pid);
    if (pit != procs_.all().end()) pit->second.clientFd = -1;
    // The program has gone (or misbehaved): its windows and icons go at once.
    cleanupProcess(pid);
}

}  // namespace dev
