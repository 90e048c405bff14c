// frame.cpp: frame I/O.
#include "protocol/frame.h"
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace proto {

static bool writeAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

static bool readAll(int fd, uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t r = ::read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

static std::vector<uint8_t> frameOf(Op op, uint32_t seq, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> frame(sizeof(FrameHeader) + payload.size());
    FrameHeader h{static_cast<uint32_t>(payload.size()), static_cast<uint16_t>(op), 0, seq};
    std::memcpy(frame.data(), &h, sizeof h);
    if (!payload.empty()) std::memcpy(frame.data() + sizeof h, payload.data(), payload.size());
    return frame;
}

bool writeFrame(int fd, Op op, uint32_t seq, const std::vector<uint8_t>& payload) {
    if (payload.size() > kMaxPayload) return false;
    std::vector<uint8_t> frame = frameOf(op, seq, payload);
    return writeAll(fd, frame.data(), frame.size());
}

bool writeFrameWithFd(int fd, Op op, uint32_t seq, const std::vector<uint8_t>& payload, int passFd) {
    if (payload.size() > kMaxPayload) return false;
    std::vector<uint8_t> frame = frameOf(op, seq, payload);
    iovec iov{frame.data(), frame.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* cm = CMSG_FIRSTHDR(&msg);
    cm->cmsg_level = SOL_SOCKET;
    cm->cmsg_type = SCM_RIGHTS;
    cm->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(cm), &passFd, sizeof(int));
    ssize_t w;
    do w = ::sendmsg(fd, &msg, MSG_NOSIGNAL);
    while (w < 0 && errno == EINTR);
    if (w <= 0) return false;
    // The descriptor went with the first bytes; the rest follows plainly.
    return writeAll(fd, frame.data() + w, frame.size() - size_t(w));
}

bool readFrame(int fd, FrameHeader& header, std::vector<uint8_t>& payload) {
    if (!readAll(fd, reinterpret_cast<uint8_t*>(&header), sizeof header)) return false;
    if (header.length > kMaxPayload) return false;
    payload.resize(header.length);
    return header.length == 0 || readAll(fd, payload.data(), header.length);
}

int FrameParser::next(FrameHeader& header, std::vector<uint8_t>& payload) {
    if (buf_.size() - off_ < sizeof(FrameHeader)) return 0;
    std::memcpy(&header, buf_.data() + off_, sizeof header);
    if (header.length > kMaxPayload) return -1;
    if (buf_.size() - off_ - sizeof header < header.length) return 0;
    const uint8_t* start = buf_.data() + off_ + sizeof header;
    payload.assign(start, start + header.length);
    off_ += sizeof header + header.length;
    if (off_ == buf_.size()) {
        buf_.clear();
        off_ = 0;
    } else if (off_ > 65536) {
        buf_.erase(buf_.begin(), buf_.begin() + long(off_));
        off_ = 0;
    }
    return 1;
}

}  // namespace proto
