// clients.cpp: the device programs' connections: accepted only from the
// programs this device started, read into frames for the requests, written
// without blocking the loop; a program that stops reading is dropped.
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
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
    appendFrame(c.out, op, seq, payload);
    if (c.out.size() > kMaxClientBacklog) {
        c.dead = true;  // a program that stops reading is dropped
        return;
    }
    flushClient(c);
}

void Device::reply(Client& c, uint32_t seq, const std::vector<uint8_t>& payload) { send(c, proto::Op::Reply, seq, payload); }

void Device::sendEvent(uint32_t pid, proto::Op op, const proto::MessageReq& m) {
    if (Client* c = clientOf(pid)) send(*c, op, 0, proto::encode(m));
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
