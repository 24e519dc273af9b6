/*
 * Builds event frames with encodeFrame, feeds their bytes to a FrameDecoder whole, in pieces or
 * spoiled, and checks what comes out. A decoder collects bytes through feed, and next is then
 * called until it stops giving frames, because one feed may complete several. NeedMore means that
 * the bytes so far are in order but incomplete, while Error is final for that decoder. The
 * spoiling cases write at fixed header offsets, so they depend on the frame layout and have to
 * change with it.
 */
#include <ionwright/outside/events/EventFrame.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace ionwright::events;

namespace {

std::vector<uint8_t> frameBytes(FrameKind kind, int32_t code, const std::string& name,
                                std::vector<uint8_t> payload) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(encodeFrame(kind, code, name, payload, out));
    return out;
}

// Overwrites four bytes in place, low byte first, so 3 becomes 03 00 00 00. The buffer must
// already reach at + 4.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

} // namespace

TEST(EventFrame, RoundTripsFedWholeOrByteByByte) {
    std::vector<uint8_t> payload(40);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = uint8_t(i * 7);
    std::vector<uint8_t> stream = frameBytes(FrameKind::Reply, 4, "EV_PRM_STATUS", payload);
    auto second = frameBytes(FrameKind::Request, -16, "EV_PRM_UNREGISTER_CLIENT", {});
    stream.insert(stream.end(), second.begin(), second.end());
    // The names take 13 and 24 bytes and the first payload 40. The sum leaves no room for
    // terminators or padding.
    ASSERT_EQ(stream.size(), 2 * kFrameHeaderSize + 13 + 40 + 24);

    // The whole stream delivers both frames from one feed. Pieces of 1 and 7 bytes also split the
    // headers, so the decoder has to keep a partial header between feeds.
    for (size_t piece : {stream.size(), size_t(1), size_t(7)}) {
        FrameDecoder d;
        std::vector<Frame> got;
        for (size_t at = 0; at < stream.size(); at += piece) {
            d.feed(stream.data() + at, std::min(piece, stream.size() - at));
            Frame f;
            FrameDecoder::Result r;
            while ((r = d.next(f)) == FrameDecoder::Result::Frame)
                got.push_back(f);
            ASSERT_EQ(r, FrameDecoder::Result::NeedMore) << d.error();
        }
        ASSERT_EQ(got.size(), 2u) << "piece " << piece;
        EXPECT_EQ(got[0].kind, FrameKind::Reply);
        EXPECT_EQ(got[0].code, 4);
        EXPECT_EQ(got[0].name, "EV_PRM_STATUS");
        EXPECT_EQ(got[0].payload, payload);
        EXPECT_EQ(got[1].kind, FrameKind::Request);
        EXPECT_EQ(got[1].code, -16);
        EXPECT_EQ(got[1].name, "EV_PRM_UNREGISTER_CLIENT");
        EXPECT_TRUE(got[1].payload.empty());
        EXPECT_EQ(d.pending(), 0u);
    }
}

TEST(EventFrame, EncodeRefusesWhatTheBoundsForbid) {
    std::vector<uint8_t> out;
    // One byte over the limit. The pop_back further down brings it to exactly the limit, which
    // must be accepted.
    std::vector<uint8_t> big(kMaxPayloadSize + 1);
    EXPECT_FALSE(encodeFrame(FrameKind::Reply, 1, "X", big, out));
    EXPECT_FALSE(
        encodeFrame(FrameKind::Reply, 1, std::string(kMaxEventNameLength + 1, 'N'), {}, out));
    EXPECT_FALSE(encodeFrame(FrameKind::Reply, 1, std::string("A\nB"), {}, out));
    // Checked after all three refusals: a refused frame leaves nothing in the output that could be
    // sent by mistake.
    EXPECT_TRUE(out.empty());
    big.pop_back();
    EXPECT_TRUE(encodeFrame(FrameKind::Reply, 1, std::string(kMaxEventNameLength, 'N'), big, out));
    FrameDecoder d;
    // The longest name and the largest payload together must also pass the decoder's own bound on
    // the body, or the two sides would disagree on what is legal.
    d.feed(out.data(), out.size());
    Frame f;
    EXPECT_EQ(d.next(f), FrameDecoder::Result::Frame) << d.error();
    EXPECT_EQ(f.payload.size(), kMaxPayloadSize);
}

// Every way a header can lie is refused, before the rest of the frame has to arrive.
TEST(EventFrame, HostileHeadersAreRefused) {
    // A two-byte name and three payload bytes. The "parts disagree" case sets the payload length
    // to 2 and leaves the total as it was, so each length is within bounds and only their sum is
    // wrong.
    const auto good = frameBytes(FrameKind::Request, 15, "EV", {1, 2, 3});
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        const char* reason;
    } cases[] = {
        {"oversized", [](auto& b) { put32(b, 0, uint32_t(kMaxFrameBody + 1)); }, "out of bounds"},
        {"huge", [](auto& b) { put32(b, 0, 0xFFFFFFFFu); }, "out of bounds"},
        {"too short", [](auto& b) { put32(b, 0, 3); }, "out of bounds"},
        {"bad magic", [](auto& b) { b[4] = 'X'; }, "bad magic"},
        {"wrong version", [](auto& b) { b[8] = 2; }, "version 2"},
        {"unknown kind", [](auto& b) { b[9] = 9; }, "kind 9"},
        {"name too long", [](auto& b) { b[10] = 65; }, "name length"},
        {"payload too long", [](auto& b) { put32(b, 16, uint32_t(kMaxPayloadSize + 1)); },
         "payload length"},
        {"parts disagree", [](auto& b) { put32(b, 16, 2); }, "does not match"},
        {"unprintable name", [](auto& b) { b[kFrameHeaderSize] = 0x01; }, "not printable"},
    };
    for (const auto& c : cases) {
        auto bytes = good;
        c.spoil(bytes);
        FrameDecoder d;
        // The header alone must be enough to refuse it (the name check needs the name).
        size_t feedBytes =
            std::string(c.what) == "unprintable name" ? bytes.size() : kFrameHeaderSize;
        d.feed(bytes.data(), feedBytes);
        Frame f;
        EXPECT_EQ(d.next(f), FrameDecoder::Result::Error) << c.what;
        // Looks for the reason as well as the failure, so that a case caught by some other check
        // does not pass.
        EXPECT_NE(d.error().find(c.reason), std::string::npos) << c.what << ": " << d.error();
        // Once failed, it stays failed: the stream has lost its framing.
        d.feed(good.data(), good.size());
        EXPECT_EQ(d.next(f), FrameDecoder::Result::Error) << c.what;
    }
}

TEST(EventFrame, GarbageAndTruncationAreNotFrames) {
    // The first four bytes stand where the length belongs: "GET " read low byte first is
    // 0x20544547. The test asks only for an error, not for which check finds it.
    const std::string http = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
    FrameDecoder d;
    d.feed(reinterpret_cast<const uint8_t*>(http.data()), http.size());
    Frame f;
    EXPECT_EQ(d.next(f), FrameDecoder::Result::Error);

    auto bytes = frameBytes(FrameKind::Reply, 4, "EV_PRM_STATUS", std::vector<uint8_t>(40, 9));
    FrameDecoder t;
    // One byte short is no error to the decoder, since it cannot know whether more will come. The
    // caller has to judge that from pending when the stream ends.
    t.feed(bytes.data(), bytes.size() - 1);
    EXPECT_EQ(t.next(f), FrameDecoder::Result::NeedMore);
    EXPECT_EQ(t.pending(), bytes.size() - 1); // what a reader reports as a truncated frame
}
