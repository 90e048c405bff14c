// The device's WebSocket: SHA-1 and the handshake's accept key, the
// handshake's checks, frames in and out, and a socket served by the HTTP
// server (echo) driven over a raw connection: messages, fragments, ping,
// close, the refusals with their close codes, and stop() with a socket open.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <cerrno>
#include <memory>
#include <string>
#include "device/httpserver.h"
#include "device/websocket.h"
#include "loopback_socket.h"

namespace websocket_test {

using dev::http::Request;
using dev::http::Response;
using dev::http::Server;
namespace ws = dev::ws;

// Writes two lower-case digits a byte, high half first, so 0xda gives "da". The loop variable is
// unsigned because a negative char from 0x80 up would index outside the digits.
std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST(WebSocketKeys, Sha1Base64AndTheAcceptKey) {
    struct Case {
        std::string in, digest;
    };
    // The 56-byte message also needs a second block: the padding's first byte and the 8-byte
    // length no longer fit into the 64. The million bytes fill 15625 blocks exactly.
    const Case sha[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        // 64 bytes: the padding takes a block of its own.
        {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Case& c : sha) EXPECT_EQ(hex(ws::sha1(c.in)), c.digest) << c.in.size() << " bytes";

    // One, two and three input bytes give the three endings: two pad signs, one, none. The last
    // case has only bytes above 0x7f, which must not be sign-extended; its 6-bit groups are 63,
    // 63, 59 and 61, hence "//79".
    const std::pair<std::string, std::string> b64[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe\xfd", "//79"}};
    for (auto& [in, out] : b64) EXPECT_EQ(ws::base64(in), out) << in;

    EXPECT_EQ(ws::acceptKey("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

Request upgradeRequest(const std::string& version = "13", const std::string& key = "dGhlIHNhbXBsZSBub25jZQ==") {
    Request r;
    r.method = "GET";
    r.path = "/ws";
    // The handshake test changes these headers by position, so Upgrade must stay first and
    // Connection second. Connection holds a list, so a handshake that compared the whole value
    // with "Upgrade" would fail here.
    r.headers = {{"Upgrade", "websocket"}, {"Connection", "keep-alive, Upgrade"}, {"Sec-WebSocket-Version", version},
                 {"Sec-WebSocket-Key", key}};
    return r;
}

TEST(WebSocketHandshake, AcceptsVersion13WithASoundKeyOnly) {
    Response ok;
    ASSERT_TRUE(ws::handshake(upgradeRequest(), ok));
    EXPECT_EQ(ok.status, 101);
    EXPECT_EQ(ok.header("Sec-WebSocket-Accept"), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    EXPECT_EQ(ok.header("Upgrade"), "websocket");

    // A wrong version is told apart from a malformed request: it gets 426 and the version to retry
    // with, not 400.
    Response old;
    EXPECT_FALSE(ws::handshake(upgradeRequest("8"), old));
    EXPECT_EQ(old.status, 426);
    EXPECT_EQ(old.header("Sec-WebSocket-Version"), "13");

    struct Case {
        const char* what;
        Request req;
    };
    // Each copy is spoilt in one place only, so a refusal can be put down to that one check.
    Request noUpgrade = upgradeRequest(), noConnection = upgradeRequest(), post = upgradeRequest();
    noUpgrade.headers[0].second = "h2c";
    noConnection.headers[1].second = "keep-alive";
    post.method = "POST";
    // The last key is 24 characters long like the sound one, so checking the length of the text
    // alone would let it through.
    const Case bad[] = {
        {"no Upgrade: websocket", noUpgrade},
        {"Connection without upgrade", noConnection},
        {"POST", post},
        {"a short key", upgradeRequest("13", "abc")},
        {"a key not of 16 bytes", upgradeRequest("13", "dGhlIHNhbXBsZSBub25jZQ=x")},
    };
    for (const Case& c : bad) {
        Response r;
        EXPECT_FALSE(ws::handshake(c.req, r)) << c.what;
        EXPECT_EQ(r.status, 400) << c.what;
    }
}

// A fixed mask keeps the frames the same in each run. These are also the mask bytes in the sample
// "Hello" frame below.
const uint8_t kMask[4] = {0x37, 0xfa, 0x21, 0x3d};

TEST(WebSocketFrames, ParsesMaskedFramesOfEveryLengthAndRefusesUnsoundOnes) {
    // Round trips through the three length forms, masked and not.
    for (size_t size : {size_t(0), size_t(5), size_t(125), size_t(126), size_t(65535), size_t(65536)}) {
        std::string payload(size, 'x');
        // The sizes stand at the edges of the length forms: up to 125 fits in the second byte, 126
        // to 65535 takes two more bytes, and 65536 needs eight. The running alphabet shows up
        // bytes that are shifted or swapped, which a payload of one repeated letter would hide.
        for (size_t i = 0; i < size; ++i) payload[i] = static_cast<char>('a' + i % 26);
        for (bool masked : {true, false}) {
            std::string frame = ws::encodeFrame(ws::kText, payload, true, masked ? kMask : nullptr);
            ws::Frame f;
            // The result is the number of bytes the frame took, 0 while it is incomplete, or the
            // negated close code when it is refused. The flag says whether the frame has to be
            // masked, and the cap of 1048576 lies well above the largest payload here.
            EXPECT_EQ(ws::parseFrame(frame, masked, 1 << 20, f), static_cast<long long>(frame.size())) << size;
            EXPECT_EQ(f.payload, payload) << size;
            EXPECT_EQ(f.opcode, ws::kText);
            // Every cut short: not yet a frame.
            for (size_t cut : {size_t(1), frame.size() / 2, frame.size() - 1}) {
                // The shortest frame, empty and unmasked, has 2 bytes, so its three cuts all fall
                // at 1. The guard admits only cuts that leave something but not the whole frame.
                if (cut > 0 && cut < frame.size()) {
                    EXPECT_EQ(ws::parseFrame(frame.substr(0, cut), masked, 1 << 20, f), 0) << size << " cut at " << cut;
                }
            }
        }
    }
    // The RFC's sample: a masked "Hello".
    const char hello[] = "\x81\x85\x37\xfa\x21\x3d\x7f\x9f\x4d\x51\x58";
    ws::Frame f;
    // Two header bytes, four of mask and five of payload make 11; the length is given so that the
    // literal's closing zero stays out. The first payload byte unmasks as 0x7f ^ 0x37 = 0x48, 'H'.
    EXPECT_EQ(ws::parseFrame(std::string(hello, 11), true, 1024, f), 11);
    EXPECT_EQ(f.payload, "Hello");

    struct Case {
        const char* what;
        std::string frame;
        long long result;
    };
    std::string fragmentedPing = ws::encodeFrame(ws::kPing, "x", false, kMask);
    std::string rsv = ws::encodeFrame(ws::kText, "x", true, kMask);
    // Sets the first of the three reserved bits, turning the first byte from 0x81 into 0xc1. Only
    // a negotiated extension may give it a meaning.
    rsv[0] = static_cast<char>(rsv[0] | 0x40);
    const Case bad[] = {
        {"unmasked from a client", ws::encodeFrame(ws::kText, "hi"), -1002},
        {"a reserved bit", rsv, -1002},
        {"a reserved opcode", ws::encodeFrame(3, "x", true, kMask), -1002},
        {"a control frame fragmented", fragmentedPing, -1002},
        {"a control frame over 125 bytes", ws::encodeFrame(ws::kPing, std::string(126, 'p'), true, kMask), -1002},
        // Refused from its header alone, before the payload came.
        {"over the cap", ws::encodeFrame(ws::kText, std::string(2000, 'b'), true, kMask).substr(0, 8), -1009},
    };
    // The capped frame is cut to 8 bytes, exactly its header: two bytes, two of extended length,
    // four of mask. A parser that waited for the payload before checking the cap would return 0
    // here, not -1009.
    for (const Case& c : bad) EXPECT_EQ(ws::parseFrame(c.frame, true, 1024, f), c.result) << c.what;
}

// A raw client; every read waits at most 10 s.
class Client : public testnet::LoopbackSocket {
public:
    using LoopbackSocket::LoopbackSocket;
    // Opens the socket: the answer's status line ("" if none), the rest of
    // the head kept in `head`.
    std::string open(const std::string& path = "/ws", const std::string& version = "13") {
        return exchange("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: " + version + "\r\n\r\n");
    }
    // Sends a request; the answer's status line, its head kept in `head`.
    std::string exchange(const std::string& request) {
        if (!connected_ || !send(request)) return "";
        size_t end;
        // The head may arrive in pieces, so the whole buffer is searched again after each read.
        while ((end = in_.find("\r\n\r\n")) == std::string::npos)
            if (!fill()) return "";
        // Keeps the last header's line end, so a test can look for "Name: value\r\n" wherever the
        // header stands. Only the blank line is dropped after it; bytes that came behind the head
        // stay in the buffer for next() to parse as frames.
        head = in_.substr(0, end + 2);
        in_.erase(0, end + 4);
        return head.substr(0, head.find("\r\n"));
    }
    // A fragmented message starts with fin false, and its later pieces pass kContinuation as the
    // opcode; the last one has fin true.
    bool sendText(const std::string& text, bool fin = true, uint8_t opcode = ws::kText) {
        return send(ws::encodeFrame(opcode, text, fin, kMask));
    }
    // The next frame from the server; opcode 0xff when none came.
    ws::Frame next() {
        ws::Frame f;
        for (;;) {
            // Parses before reading, as one read may have brought several frames. The server's
            // frames must be unmasked, so a masked one counts as none.
            long long used = ws::parseFrame(in_, false, 1 << 24, f);
            if (used > 0) {
                in_.erase(0, static_cast<size_t>(used));
                return f;
            }
            // An opcode has four bits on the wire, so 0xff cannot be mistaken for a real one.
            if (used < 0 || !fill()) return ws::Frame{true, 0xff, ""};
        }
    }
    // The next frame is a close with this code, and then the connection ends.
    ::testing::AssertionResult closedWith(int code) {
        // Takes the very next frame, so echoes still due have to be read before this is called.
        ws::Frame f = next();
        if (f.opcode != ws::kClose || f.payload.size() < 2)
            return ::testing::AssertionFailure() << "no close frame (opcode " << int(f.opcode) << ")";
        // The code comes high byte first: 0x03 0xe8 is 1000. Without the casts 0xe8 could be
        // sign-extended and spoil the result.
        int got = (uint8_t(f.payload[0]) << 8) | uint8_t(f.payload[1]);
        if (got != code) return ::testing::AssertionFailure() << "close code " << got;
        char c;
        // Only 0 means that the peer ended the connection in order; a further byte, a timeout or a
        // reset fails the check.
        if (::recv(fd_, &c, 1, 0) != 0) return ::testing::AssertionFailure() << "the connection did not end";
        return ::testing::AssertionSuccess();
    }
    std::string head;
};

// A server whose /ws echoes each message back ("echo:" + it), messages up
// to 64 bytes; any other path answers 200.
class WebSocketServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<Server>([](const Request& req, Response& res) {
            // Returning without setting upgrade leaves an ordinary HTTP answer, which is how a
            // refused handshake's 426 reaches the client.
            if (req.path != "/ws" || !ws::handshake(req, res)) return;
            res.upgrade = [](int fd, std::string pending) {
                // The cap of 64 is what the refusal test exceeds, with one message of 65 bytes and
                // with two fragments of 40.
                ws::Socket s(fd, std::move(pending), 64);
                std::string m;
                while (s.receive(m))
                    if (!s.send("echo:" + m)) break;
            };
        });
        std::string error;
        // Port 0 lets the system pick a free port; the tests ask the server for it.
        ASSERT_TRUE(server->start(0, error)) << error;
    }
    std::unique_ptr<Server> server;
};

TEST_F(WebSocketServerTest, EchoesMessagesAssemblesFragmentsAndAnswersPingAndClose) {
    Client c(server->port());
    ASSERT_EQ(c.open(), "HTTP/1.1 101 Switching Protocols");
    EXPECT_NE(c.head.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"), std::string::npos);
    EXPECT_NE(c.head.find("Upgrade: websocket\r\n"), std::string::npos);
    EXPECT_EQ(c.head.find("Content-Length"), std::string::npos);

    ASSERT_TRUE(c.sendText("hello"));
    ws::Frame f = c.next();
    EXPECT_EQ(f.opcode, ws::kText);
    EXPECT_EQ(f.payload, "echo:hello");

    // A message in three frames, a ping between them answered at once.
    ASSERT_TRUE(c.sendText("one ", false));
    ASSERT_TRUE(c.send(ws::encodeFrame(ws::kPing, "are you there", true, kMask)));
    f = c.next();
    EXPECT_EQ(f.opcode, ws::kPong);
    EXPECT_EQ(f.payload, "are you there");
    // The message begun before the ping must have survived it: these pieces carry on from "one ".
    ASSERT_TRUE(c.sendText("two ", false, ws::kContinuation));
    ASSERT_TRUE(c.sendText("three", true, ws::kContinuation));
    f = c.next();
    EXPECT_EQ(f.payload, "echo:one two three");

    // Two frames in one write: both answered, in order.
    ASSERT_TRUE(c.send(ws::encodeFrame(ws::kText, "a", true, kMask) + ws::encodeFrame(ws::kText, "b", true, kMask)));
    EXPECT_EQ(c.next().payload, "echo:a");
    EXPECT_EQ(c.next().payload, "echo:b");

    ASSERT_TRUE(c.send(ws::encodeFrame(ws::kClose, "\x03\xe8", true, kMask)));
    EXPECT_TRUE(c.closedWith(1000));
}

TEST_F(WebSocketServerTest, RefusesWithTheCloseCodeOfTheFault) {
    struct Case {
        const char* what;
        std::string frames;
        int code;
    };
    const Case cases[] = {
        {"unmasked", ws::encodeFrame(ws::kText, "hi"), 1002},
        {"binary", ws::encodeFrame(ws::kBinary, "hi", true, kMask), 1003},
        {"a continuation without a start", ws::encodeFrame(ws::kContinuation, "hi", true, kMask), 1002},
        {"a new message inside a fragmented one",
         ws::encodeFrame(ws::kText, "a", false, kMask) + ws::encodeFrame(ws::kText, "b", true, kMask), 1002},
        {"a message over the cap", ws::encodeFrame(ws::kText, std::string(65, 'x'), true, kMask), 1009},
        {"fragments over the cap together",
         ws::encodeFrame(ws::kText, std::string(40, 'x'), false, kMask) +
             ws::encodeFrame(ws::kContinuation, std::string(40, 'y'), true, kMask),
         1009},
    };
    // A refusal ends the connection, so each case opens its own.
    for (const Case& k : cases) {
        Client c(server->port());
        ASSERT_EQ(c.open(), "HTTP/1.1 101 Switching Protocols") << k.what;
        ASSERT_TRUE(c.send(k.frames)) << k.what;
        EXPECT_TRUE(c.closedWith(k.code)) << k.what;
    }
}

TEST_F(WebSocketServerTest, AnotherVersionIsAnsweredAsHttpWithTheOneSpoken) {
    Client c(server->port());
    EXPECT_EQ(c.open("/ws", "8"), "HTTP/1.1 426 Upgrade Required");
    EXPECT_NE(c.head.find("Sec-WebSocket-Version: 13\r\n"), std::string::npos);
    EXPECT_NE(c.head.find("Content-Length: "), std::string::npos);
}

TEST_F(WebSocketServerTest, StopEndsAnOpenSocketPromptly) {
    Client c(server->port());
    ASSERT_EQ(c.open(), "HTTP/1.1 101 Switching Protocols");
    ASSERT_TRUE(c.sendText("x"));
    // Reading the echo also clears it out of the way, so that the close frame is the next one
    // closedWith() sees.
    ASSERT_EQ(c.next().payload, "echo:x");  // the socket is being read
    server->stop();                         // returns only once the socket's thread has
    EXPECT_TRUE(c.closedWith(1001));
}

}  // namespace websocket_test
