// websocket.h: the server side of a WebSocket (version 13) on a connection
// the HTTP server hands over after its 101 answer: the handshake's accept
// key, frames in and out, and a socket that reads whole text messages
// (blocking, no polling) while other threads send (writes serialised).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include "device/httpserver.h"

namespace dev::ws {

// The 20-byte SHA-1 digest of `data`.
std::string sha1(std::string_view data);
// Standard base64 with padding.
std::string base64(std::string_view data);
// Sec-WebSocket-Accept for a client's Sec-WebSocket-Key.
std::string acceptKey(std::string_view key);

// Checks a request's WebSocket handshake and, when sound, fills `res` with
// the 101 answer (the caller sets res.upgrade); else `res` gets the refusal
// (400, or 426 with the version this server speaks). Returns whether sound.
bool handshake(const http::Request& req, http::Response& res);

enum Opcode : uint8_t { kContinuation = 0, kText = 1, kBinary = 2, kClose = 8, kPing = 9, kPong = 10 };

// Close codes sent on errors.
constexpr int kCloseNormal = 1000, kCloseGoingAway = 1001, kCloseProtocol = 1002, kCloseUnsupported = 1003,
              kCloseTooBig = 1009;

struct Frame {
    bool fin = true;
    uint8_t opcode = kText;
    std::string payload;  // unmasked
};

// Reads one frame from the start of `in`. Returns the bytes it took (>0),
// 0 when `in` does not hold a whole frame yet, or minus a close code when
// the frame is refused: unmasked while `requireMask`, reserved bits or
// opcodes, a control frame fragmented or over 125 bytes (1002), a payload
// over `maxPayload` (1009, known from the header alone).
long long parseFrame(std::string_view in, bool requireMask, size_t maxPayload, Frame& out);

// One frame; masked with `mask` when given (a client's frame).
std::string encodeFrame(uint8_t opcode, std::string_view payload, bool fin = true, const uint8_t* mask = nullptr);

// A server-side WebSocket on a connection handed over by the HTTP server.
// receive() is called from one thread; send() and close() from any.
class Socket {
public:
    // `pending`: bytes read after the handshake's request.
    Socket(int fd, std::string pending, size_t maxMessage = 1024 * 1024);

    // Blocks for the next whole text message (continuations assembled),
    // answering pings and closes on the way. False when the connection has
    // ended: closed by the client, an error (close frame sent with its
    // code), or the socket's end.
    bool receive(std::string& message);
    // A text message; false when it could not be written.
    bool send(std::string_view text);
    // Sends a close frame (once) and ends writing.
    void close(int code);
    // The code of the close sent, 0 before.
    int closeCode() const { return closed_.load(); }

private:
    bool sendFrame(uint8_t opcode, std::string_view payload);
    int fd_;
    std::string in_;
    size_t maxMessage_;
    std::mutex writeMu_;
    std::atomic<int> closed_{0};  // set under writeMu_
};

}  // namespace dev::ws
