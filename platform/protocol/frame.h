// frame.h: reading and writing whole frames on a stream socket.
#pragma once
#include "protocol/protocol.h"

namespace proto {

// Blocking; false when the peer has gone or the frame is malformed.
bool writeFrame(int fd, Op op, uint32_t seq, const std::vector<uint8_t>& payload);
bool readFrame(int fd, FrameHeader& header, std::vector<uint8_t>& payload);
// writeFrame with a descriptor passed beside the frame's first byte
// (SCM_RIGHTS): the receiver finds it queued when it reads the frame.
bool writeFrameWithFd(int fd, Op op, uint32_t seq, const std::vector<uint8_t>& payload, int passFd);

// Incremental parsing of a non-blocking stream: feed bytes, take frames.
class FrameParser {
public:
    void feed(const uint8_t* data, size_t n) { buf_.insert(buf_.end(), data, data + n); }
    // 1: a frame was taken; 0: need more bytes; -1: the stream is corrupt.
    int next(FrameHeader& header, std::vector<uint8_t>& payload);

private:
    std::vector<uint8_t> buf_;
    size_t off_ = 0;
};

}  // namespace proto
