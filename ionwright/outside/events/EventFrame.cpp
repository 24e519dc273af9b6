/*
 * Turns events into length-prefixed frames and a byte stream back into events. Numbers go out low
 * byte first, in the order length, magic, version, kind, name length, code, payload length, then
 * the name and payload bytes. A reader calls feed() with whatever arrived and then next() until it
 * stops returning Frame; start_ marks how much of the buffer has been handed out.
 */
#include <ionwright/outside/events/EventFrame.h>

#include <cstring>

namespace ionwright::events {

namespace {

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

uint16_t get16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

// The casts come before the shifts because a top byte of 0x80 or more would not fit a shifted int.
uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace

bool validEventName(std::string_view name) {
    if (name.size() > kMaxEventNameLength)
        return false;
    // Bytes above 0x7F fail whether char is signed or not: they are either negative or over 0x7E.
    // An empty name passes.
    for (char c : name)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

bool encodeFrame(FrameKind kind, int32_t code, std::string_view name,
                 std::span<const uint8_t> payload, std::vector<uint8_t>& out) {
    if (!validEventName(name) || payload.size() > kMaxPayloadSize)
        return false;
    // The length leaves itself out: a 5 byte name and a 10 byte payload give 16 + 5 + 10 = 31, for
    // 35 bytes in all.
    const uint32_t body =
        uint32_t(kFrameHeaderSize - kLengthFieldSize + name.size() + payload.size());
    out.reserve(out.size() + kLengthFieldSize + body);
    put32(out, body);
    put32(out, kFrameMagic);
    out.push_back(kFrameVersion);
    out.push_back(uint8_t(kind));
    put16(out, uint16_t(name.size()));
    put32(out, uint32_t(code));
    put32(out, uint32_t(payload.size()));
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), payload.begin(), payload.end());
    return true;
}

void FrameDecoder::feed(const uint8_t* data, size_t size) {
    if (failed() || size == 0)
        return;
    // Drop what earlier frames used before growing, so the buffer stays near one frame.
    if (start_ > 0 && start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > kMaxFrameBody) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), data, data + size);
}

FrameDecoder::Result FrameDecoder::fail(std::string reason) {
    // The reason must not be empty, because failed() tells the error state by this text alone.
    error_ = std::move(reason);
    buffer_.clear();
    start_ = 0;
    return Result::Error;
}

FrameDecoder::Result FrameDecoder::next(Frame& frame) {
    if (failed())
        return Result::Error;
    const size_t have = buffer_.size() - start_;
    const uint8_t* p = buffer_.data() + start_;
    if (have < kLengthFieldSize)
        return Result::NeedMore;
    const uint32_t body = get32(p);
    if (body < kFrameHeaderSize - kLengthFieldSize || body > kMaxFrameBody)
        return fail("frame length " + std::to_string(body) + " out of bounds");
    if (have < kFrameHeaderSize)
        return Result::NeedMore;
    if (get32(p + 4) != kFrameMagic)
        return fail("not an event frame (bad magic)");
    if (p[8] != kFrameVersion)
        return fail("frame version " + std::to_string(p[8]) + " not supported");
    if (p[9] != uint8_t(FrameKind::Request) && p[9] != uint8_t(FrameKind::Reply))
        return fail("unknown frame kind " + std::to_string(p[9]));
    const uint16_t nameLength = get16(p + 10);
    const uint32_t payloadLength = get32(p + 16);
    if (nameLength > kMaxEventNameLength)
        return fail("event name length " + std::to_string(nameLength) + " out of bounds");
    // The bound on the whole body is not enough: 65616 bytes with an empty name would leave 65600
    // for the payload, over the limit of 65536.
    if (payloadLength > kMaxPayloadSize)
        return fail("payload length " + std::to_string(payloadLength) + " out of bounds");
    if (size_t(body) != kFrameHeaderSize - kLengthFieldSize + nameLength + payloadLength)
        return fail("frame length does not match its parts");
    const size_t total = kLengthFieldSize + body;
    if (have < total)
        return Result::NeedMore;
    std::string_view name(reinterpret_cast<const char*>(p + kFrameHeaderSize), nameLength);
    if (!validEventName(name))
        return fail("event name holds bytes that are not printable");
    frame.kind = FrameKind(p[9]);
    frame.code = int32_t(get32(p + 12));
    // Name and payload are copied out, as a later feed() may move or clear the buffer that p
    // points into.
    frame.name.assign(name);
    frame.payload.assign(p + kFrameHeaderSize + nameLength, p + total);
    start_ += total;
    return Result::Frame;
}

} // namespace ionwright::events
