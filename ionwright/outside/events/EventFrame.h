#pragma once
// The event service's frames on the wire (docs/event-service.md). Every frame starts with its
// length, so a reader knows how much to wait for before it has seen any of the rest, and every
// length is bounded, so a hostile or broken peer can make us reject its frame but never make us
// allocate or read past what the bounds allow.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ionwright::events {

constexpr uint32_t kFrameMagic = 0x56455749; // the bytes "IWEV"
constexpr uint8_t kFrameVersion = 1;
constexpr size_t kLengthFieldSize = 4;
constexpr size_t kFrameHeaderSize = 20; // length field included
constexpr size_t kMaxEventNameLength = 64;
constexpr size_t kMaxPayloadSize = 64 * 1024;
// The largest value the length field may hold: everything after the length field.
constexpr size_t kMaxFrameBody =
    kFrameHeaderSize - kLengthFieldSize + kMaxEventNameLength + kMaxPayloadSize;

enum class FrameKind : uint8_t { Request = 1, Reply = 2 };

struct Frame {
    FrameKind kind = FrameKind::Request;
    int32_t code = 0;
    std::string name;
    std::vector<uint8_t> payload;
};

// Appends one encoded frame to `out`. False (nothing appended) when the name is longer than
// kMaxEventNameLength or holds bytes outside printable ASCII, or the payload is over
// kMaxPayloadSize.
bool encodeFrame(FrameKind kind, int32_t code, std::string_view name,
                 std::span<const uint8_t> payload, std::vector<uint8_t>& out);
bool validEventName(std::string_view name);

// Takes a byte stream in pieces and hands out whole frames. Once it has reported an error it
// stays in error: the stream has lost its framing and nothing after the fault can be trusted.
class FrameDecoder {
public:
    enum class Result { NeedMore, Frame, Error };

    void feed(const uint8_t* data, size_t size);
    // The next whole frame, if the bytes fed so far hold one. The header is checked as soon as
    // its bytes are in, so an oversized or foreign frame is refused before its body arrives.
    Result next(Frame& frame);
    // Bytes of a frame that has started but not finished (a truncated frame when the stream
    // ends here).
    size_t pending() const { return buffer_.size() - start_; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    Result fail(std::string reason);

    std::vector<uint8_t> buffer_;
    size_t start_ = 0;
    std::string error_;
};

} // namespace ionwright::events
