// websocket.cpp: see websocket.h.
#include "device/websocket.h"
#include <sys/socket.h>
#include <sys/time.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dev::ws {

namespace {

uint32_t rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

// Whether `key` is base64 of 16 bytes (24 characters, "==" at the end).
bool isNonce(std::string_view key) {
    if (key.size() != 24 || key.substr(22) != "==") return false;
    for (size_t i = 0; i < 22; ++i) {
        char c = key[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'))
            return false;
    }
    return true;
}

}  // namespace

std::string sha1(std::string_view data) {
    uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::string msg(data);
    uint64_t bits = static_cast<uint64_t>(data.size()) * 8;
    msg += static_cast<char>(0x80);
    while (msg.size() % 64 != 56) msg += '\0';
    for (int i = 7; i >= 0; --i) msg += static_cast<char>((bits >> (i * 8)) & 0xff);
    for (size_t off = 0; off < msg.size(); off += 64) {
        uint32_t w[80];
        for (int i = 0; i < 16; ++i) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(msg.data() + off + i * 4);
            w[i] = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
        }
        for (int i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            uint32_t f, k;
            if (i < 20) f = (b & c) | (~b & d), k = 0x5A827999;
            else if (i < 40) f = b ^ c ^ d, k = 0x6ED9EBA1;
            else if (i < 60) f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
            else f = b ^ c ^ d, k = 0xCA62C1D6;
            uint32_t t = rotl(a, 5) + f + e + k + w[i];
            e = d, d = c, c = rotl(b, 30), b = a, a = t;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
    }
    std::string out;
    for (uint32_t v : h)
        for (int i = 3; i >= 0; --i) out += static_cast<char>((v >> (i * 8)) & 0xff);
    return out;
}

std::string base64(std::string_view data) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        uint32_t v = (uint8_t(data[i]) << 16) | (uint8_t(data[i + 1]) << 8) | uint8_t(data[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    if (i + 1 == data.size()) {
        uint32_t v = uint8_t(data[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == data.size()) {
        uint32_t v = (uint8_t(data[i]) << 16) | (uint8_t(data[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string acceptKey(std::string_view key) {
    return base64(sha1(std::string(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"));
}

bool handshake(const http::Request& req, http::Response& res) {
    auto refuse = [&res](int status, const char* why) {
        res.status = status;
        res.setBody(std::string("{\"error\":\"") + why + "\"}", "application/json");
        return false;
    };
    if (req.method != "GET") return refuse(400, "a WebSocket opens with GET");
    if (!http::listsToken(req.header("Upgrade"), "websocket") || !http::listsToken(req.header("Connection"), "upgrade"))
        return refuse(400, "this address takes only a WebSocket");
    if (req.header("Sec-WebSocket-Version") != "13") {
        res.setHeader("Sec-WebSocket-Version", "13");
        res.status = 426;
        res.setBody("{\"error\":\"WebSocket version 13 only\"}", "application/json");
        return false;
    }
    std::string key = req.header("Sec-WebSocket-Key");
    if (!isNonce(key)) return refuse(400, "no sound Sec-WebSocket-Key");
    res.status = 101;
    res.setHeader("Upgrade", "websocket");
    res.setHeader("Sec-WebSocket-Accept", acceptKey(key));
    return true;
}

long long parseFrame(std::string_view in, bool requireMask, size_t maxPayload, Frame& out) {
    if (in.size() < 2) return 0;
    uint8_t b0 = uint8_t(in[0]), b1 = uint8_t(in[1]);
    bool fin = b0 & 0x80, masked = b1 & 0x80;
    uint8_t opcode = b0 & 0x0f;
    if (b0 & 0x70) return -kCloseProtocol;  // no extension was agreed
    bool control = opcode & 0x08;
    if (!(opcode <= kBinary || opcode == kClose || opcode == kPing || opcode == kPong)) return -kCloseProtocol;
    if (requireMask && !masked) return -kCloseProtocol;
    uint64_t len = b1 & 0x7f;
    size_t at = 2;
    if (control && (!fin || len > 125)) return -kCloseProtocol;
    if (len == 126) {
        if (in.size() < 4) return 0;
        len = (uint64_t(uint8_t(in[2])) << 8) | uint8_t(in[3]);
        at = 4;
    } else if (len == 127) {
        if (in.size() < 10) return 0;
        len = 0;
        for (int i = 0; i < 8; ++i) len = (len << 8) | uint8_t(in[2 + i]);
        if (len >> 63) return -kCloseProtocol;
        at = 10;
    }
    if (len > maxPayload) return -kCloseTooBig;
    uint8_t mask[4] = {0, 0, 0, 0};
    if (masked) {
        if (in.size() < at + 4) return 0;
        std::memcpy(mask, in.data() + at, 4);
        at += 4;
    }
    if (in.size() - at < len) return 0;
    out.fin = fin;
    out.opcode = opcode;
    out.payload.assign(in.data() + at, static_cast<size_t>(len));
    if (masked)
        for (size_t i = 0; i < out.payload.size(); ++i) out.payload[i] = static_cast<char>(out.payload[i] ^ mask[i & 3]);
    return static_cast<long long>(at + len);
}

std::string encodeFrame(uint8_t opcode, std::string_view payload, bool fin, const uint8_t* mask) {
    std::string f;
    f += static_cast<char>((fin ? 0x80 : 0) | (opcode & 0x0f));
    uint8_t m = mask ? 0x80 : 0;
    if (payload.size() < 126) {
        f += static_cast<char>(m | payload.size());
    } else if (payload.size() <= 0xffff) {
        f += static_cast<char>(m | 126);
        f += static_cast<char>(payload.size() >> 8);
        f += static_cast<char>(payload.size() & 0xff);
    } else {
        f += static_cast<char>(m | 127);
        for (int i = 7; i >= 0; --i) f += static_cast<char>((uint64_t(payload.size()) >> (i * 8)) & 0xff);
    }
    if (!mask) return f.append(payload);
    f.append(reinterpret_cast<const char*>(mask), 4);
    for (size_t i = 0; i < payload.size(); ++i) f += static_cast<char>(payload[i] ^ mask[i & 3]);
    return f;
}

Socket::Socket(int fd, std::string pending, size_t maxMessage)
    : fd_(fd), in_(std::move(pending)), maxMessage_(maxMessage) {
    // The page may send nothing for long: reads block until a frame, the
    // end, or the server's stop (which shuts the reading side).
    timeval none{0, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &none, sizeof none);
}

bool Socket::receive(std::string& message) {
    std::string assembled;
    bool inMessage = false;
    for (;;) {
        if (closed_) return false;
        Frame f;
        long long used = parseFrame(in_, true, maxMessage_ - std::min(maxMessage_, assembled.size()), f);
        if (used < 0) {
            close(static_cast<int>(-used));
            return false;
        }
        if (used == 0) {
            char buf[16384];
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                close(kCloseGoingAway);
                return false;
            }
            in_.append(buf, static_cast<size_t>(n));
            continue;
        }
        in_.erase(0, static_cast<size_t>(used));
        switch (f.opcode) {
        case kPing:
            sendFrame(kPong, f.payload);
            continue;
        case kPong:
            continue;
        case kClose:
            // Answered with the client's code (or none), then the end.
            {
                std::lock_guard<std::mutex> lock(writeMu_);
                if (!closed_) {
                    std::string frame = encodeFrame(kClose, f.payload.substr(0, std::min<size_t>(2, f.payload.size())));
                    http::sendAll(fd_, frame.data(), frame.size());
                    ::shutdown(fd_, SHUT_WR);
                    closed_ = kCloseNormal;
                }
            }
            return false;
        case kBinary:
            close(kCloseUnsupported);
            return false;
        case kText:
            if (inMessage) {
                close(kCloseProtocol);  // a new message inside an unfinished one
                return false;
            }
            assembled = std::move(f.payload);
            inMessage = true;
            break;
        case kContinuation:
            if (!inMessage) {
                close(kCloseProtocol);
                return false;
            }
            assembled += f.payload;
            break;
        }
        if (f.fin) {
            message = std::move(assembled);
            return true;
        }
    }
}

bool Socket::sendFrame(uint8_t opcode, std::string_view payload) {
    std::string frame = encodeFrame(opcode, payload);
    std::lock_guard<std::mutex> lock(writeMu_);
    if (closed_) return false;
    return http::sendAll(fd_, frame.data(), frame.size());
}

bool Socket::send(std::string_view text) { return sendFrame(kText, text); }

void Socket::close(int code) {
    std::lock_guard<std::mutex> lock(writeMu_);
    if (closed_) return;
    closed_ = code;
    std::string payload{static_cast<char>(code >> 8), static_cast<char>(code & 0xff)};
    std::string frame = encodeFrame(kClose, payload);
    http::sendAll(fd_, frame.data(), frame.size());
    ::shutdown(fd_, SHUT_WR);
}

}  // namespace dev::ws
