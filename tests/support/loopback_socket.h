// loopback_socket.h: a raw TCP connection to 127.0.0.1, for the tests that
// write requests and frames to the web server byte by byte (every read waits
// at most 10 s), and a client's WebSocket frame.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <cstdint>
#include <string>

namespace testnet {

// A WebSocket frame as a client sends it (masked; payloads under 64 KB).
inline std::string clientFrame(uint8_t opcode, const std::string& payload, bool fin = true) {
    std::string f;
    f += static_cast<char>((fin ? 0x80 : 0) | opcode);
    if (payload.size() < 126) {
        f += static_cast<char>(0x80 | payload.size());
    } else {
        f += static_cast<char>(0x80 | 126);
        f += static_cast<char>(payload.size() >> 8);
        f += static_cast<char>(payload.size() & 0xff);
    }
    const char mask[4] = {0x12, 0x34, 0x56, 0x78};
    f.append(mask, 4);
    for (size_t i = 0; i < payload.size(); ++i) f += static_cast<char>(payload[i] ^ mask[i & 3]);
    return f;
}

class LoopbackSocket {
public:
    explicit LoopbackSocket(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        timeval tv{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~LoopbackSocket() { ::close(fd_); }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    bool connected() const { return connected_; }
    bool send(const std::string& s) {
        return connected_ && ::send(fd_, s.data(), s.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(s.size());
    }

    // The next frame the server sends (unmasked): its opcode and payload;
    // false when none came whole.
    bool nextFrame(int& opcode, std::string& payload) {
        for (;;) {
            if (in_.size() >= 2) {
                size_t len = static_cast<uint8_t>(in_[1]) & 0x7f, at = 2;
                if (len == 126 && in_.size() >= 4) {
                    len = (size_t(uint8_t(in_[2])) << 8) | uint8_t(in_[3]);
                    at = 4;
                } else if (len == 127 && in_.size() >= 10) {
                    len = 0;
                    for (int i = 0; i < 8; ++i) len = (len << 8) | uint8_t(in_[2 + i]);
                    at = 10;
                }
                if ((len < 126 || at > 2) && in_.size() >= at + len) {
                    opcode = in_[0] & 0x0f;
                    payload = in_.substr(at, len);
                    in_.erase(0, at + len);
                    return true;
                }
            }
            if (!fill()) return false;
        }
    }

protected:
    // Appends what arrives next to in_; false at the end of the connection,
    // an error, or the read timeout.
    bool fill() {
        char buf[65536];
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) return false;
        in_.append(buf, static_cast<size_t>(n));
        return true;
    }

    int fd_ = -1;
    bool connected_ = false;
    std::string in_;  // read and not yet taken
};

}  // namespace testnet
