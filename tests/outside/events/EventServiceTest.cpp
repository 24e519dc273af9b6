/*
 * Runs the event client functions against real servers over loopback sockets, covering requests
 * and replies, shutdown callbacks, timeouts, cancelled waits, malformed frames and many clients at
 * once. A client connects, registers a reply handler, sends a request and then waits; the tests
 * read 1 from the wait as a reply handled, 0 as a wait cut short and -1 as a connection gone.
 * EventServer plays a correct server, while raw sockets send the bytes that it would not. Servers
 * and clients notice each other's actions late, so such effects are polled with waitUntil, not
 * checked at once.
 */
#include "common/EventTestSupport.h"

#include <ionwright/outside/events/EventFrame.h>
#include <ionwright/outside/events/EventServer.h>
#include <ionwright/outside/events/EventService.h>
#include <ionwright/outside/events/UIThread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstring>
#include <future>

namespace asio = boost::asio;
using asio::ip::tcp;
using ionwright::EventRequest;
using ionwright::EventServer;
using namespace ionwright::events;
using Clock = std::chrono::steady_clock;

namespace {

// Passed as the user pointer of the shutdown callback. The fields are atomic because the callback
// may run on another thread than the test, and the context is stored before the count goes up, so
// whoever sees the new count sees its context too.
struct Shutdowns {
    std::atomic<int> count{0};
    std::atomic<void*> context{nullptr};
    static void record(void* context, void* user) {
        auto* self = static_cast<Shutdowns*>(user);
        self->context = context;
        ++self->count;
    }
};

// Copies each reply while its handler runs, the only time clientReplySize has a size to give. The
// handler also reads the byte just behind the payload, which must be zero so that text can be used
// as a C string; one miss keeps terminated false for good.
struct Replies {
    std::vector<std::vector<uint8_t>> payloads;
    std::vector<int> sizes;
    bool terminated = true;
    static void record(void* context, void* data, void* user) {
        auto* self = static_cast<Replies*>(user);
        int size = ionwright::clientReplySize(context);
        self->sizes.push_back(size);
        auto* p = static_cast<const uint8_t*>(data);
        self->payloads.emplace_back(p, p + std::max(size, 0));
        self->terminated = self->terminated && p[std::max(size, 0)] == 0;
    }
};

std::vector<uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

// A server that answers request 15 with reply 5 (no client handler) and then reply 4 carrying
// the request's payload reversed.
class EchoServer {
public:
    EchoServer() {
        server.onRequest(15, "EV_ECHO", [this](EventServer::ClientId c, const EventRequest& r) {
            std::vector<uint8_t> back(r.payload.rbegin(), r.payload.rend());
            server.sendReply(c, 5, "EV_IGNORED", back);
            server.sendReply(c, 4, "EV_ECHOED", back);
        });
        std::string error;
        // Port 0 lets the system pick a free port, which port() then gives, so tests running side
        // by side do not collide.
        EXPECT_TRUE(server.start(0, "127.0.0.1", &error)) << error;
    }
    EventServer server;
};

// Without a recorder the callback is null as well, since record would write through a null user
// pointer.
void* connectTo(unsigned short port, Shutdowns* shutdowns = nullptr) {
    return clientConnectToEvntCntxt(port, "127.0.0.1", shutdowns ? &Shutdowns::record : nullptr,
                                    shutdowns);
}

} // namespace

TEST(EventService, RequestsReachTheServerAndRepliesTheirHandler) {
    EchoServer echo;
    ASSERT_EQ(winsockRegister(), 1);
    Shutdowns shutdowns;
    void* ctx =
        clientConnectToEvntCntxt(echo.server.port(), "localhost", &Shutdowns::record, &shutdowns);
    ASSERT_NE(ctx, nullptr);
    EXPECT_TRUE(ionwright::clientConnected(ctx));
    Replies replies;
    ASSERT_EQ(eventClientHandleReply(ctx, 4, &Replies::record, &replies), 1);
    const std::string text = "probe";
    // The size leaves out the terminator, so the server gets exactly five bytes and "probe" comes
    // back as "eborp".
    ASSERT_EQ(_EventSendRequestToContext_(ctx, 15, "EV_ECHO", text.data(), int(text.size())), 1);
    // Reply 5 has no handler: dropped, and the wait goes on to reply 4.
    EXPECT_EQ(clientWaitForReplyFromEvntCntxt(ctx), 1);
    ASSERT_EQ(replies.payloads.size(), 1u);
    EXPECT_EQ(replies.payloads[0], bytesOf("eborp"));
    EXPECT_EQ(replies.sizes[0], 5);
    EXPECT_TRUE(replies.terminated);
    EXPECT_EQ(ionwright::clientReplySize(ctx), -1) << "outside a handler";

    // An empty request works too; a request out of bounds is refused and changes nothing.
    ASSERT_EQ(_EventSendRequestToContext_(ctx, 15, "EV_ECHO", nullptr, 0), 1);
    EXPECT_EQ(clientWaitForReplyFromEvntCntxt(ctx), 1);
    EXPECT_EQ(replies.sizes.back(), 0);
    // Three requests that must be refused before anything is sent: a payload one byte too large, a
    // name of 65 characters, and a null pointer with a length of 3. The connection stays up after
    // them.
    std::vector<char> big(kMaxPayloadSize + 1);
    EXPECT_EQ(_EventSendRequestToContext_(ctx, 15, "EV_ECHO", big.data(), int(big.size())), 0);
    EXPECT_EQ(_EventSendRequestToContext_(ctx, 15, std::string(65, 'E').c_str(), nullptr, 0), 0);
    EXPECT_EQ(_EventSendRequestToContext_(ctx, 15, "EV_ECHO", nullptr, 3), 0);
    EXPECT_TRUE(ionwright::clientConnected(ctx));

    // The callback has run by the time this returns, as the count is read straight away without
    // polling. Calling it again on the dead handle gives null and does not run the callback a
    // second time.
    EXPECT_EQ(clientDisconnectFromEvntCntxt(ctx), nullptr);
    EXPECT_EQ(shutdowns.count, 1);
    EXPECT_EQ(shutdowns.context, ctx);
    // The handle is dead now; every use of it fails cleanly.
    EXPECT_EQ(_EventSendRequestToContext_(ctx, 15, "EV_ECHO", nullptr, 0), 0);
    EXPECT_EQ(clientWaitForReplyFromEvntCntxt(ctx), -1);
    EXPECT_EQ(eventClientHandleReply(ctx, 4, &Replies::record, &replies), 0);
    EXPECT_EQ(clientDisconnectFromEvntCntxt(ctx), nullptr);
    EXPECT_EQ(shutdowns.count, 1);
    EXPECT_TRUE(iwtest::waitUntil([&] { return echo.server.clientCount() == 0; }));
}

TEST(EventService, ServerClosingCallsShutdownOnceAndEndsTheWait) {
    EventServer server;
    // Zero stands for no client yet. The id arrives through onConnect, possibly after the client's
    // connect call has returned, hence the poll before it is used.
    std::atomic<EventServer::ClientId> client{0};
    server.onConnect([&](EventServer::ClientId c) { client = c; });
    ASSERT_TRUE(server.start(0));
    Shutdowns shutdowns;
    void* ctx = connectTo(server.port(), &shutdowns);
    ASSERT_NE(ctx, nullptr);
    ASSERT_TRUE(iwtest::waitUntil([&] { return client != 0; }));
    server.disconnect(client);
    EXPECT_EQ(clientWaitForReplyFromEvntCntxt(ctx), -1);
    EXPECT_EQ(shutdowns.count, 1);
    EXPECT_FALSE(ionwright::clientConnected(ctx));
    EXPECT_EQ(_EventSendRequestToContext_(ctx, 15, "EV", nullptr, 0), 0);
    EXPECT_EQ(clientWaitForReplyFromEvntCntxt(ctx), -1);
    clientDisconnectFromEvntCntxt(ctx);
    EXPECT_EQ(shutdowns.count, 1);
}

// The probe ramp client's pattern: the shutdown callback disconnects the context it is told of.
TEST(EventService, ShutdownCallbackMayDisconnectItsContext) {
    EventServer server;
    ASSERT_TRUE(server.start(0));
    // The callback gets the context as an argument, but tests its own copy first: that is still
    // null if the callback runs before the connect call has returned. The null that the disconnect
    // returns then clears the copy.
    struct State {
        void* ctx = nullptr;
        int calls = 0;
    } state;
    state.ctx = clientConnectToEvntCntxt(
        server.port(), "127.0.0.1",
        [](void* context, void* user) {
            auto* s = static_cast<State*>(user);
            ++s->calls;
            if (s->ctx)
                s->ctx = clientDisconnectFromEvntCntxt(context);
        },
        &state);
    ASSERT_NE(state.ctx, nullptr);
    // Keeps the handle for the wait below, because the callback sets state.ctx to null. That wait
    // must give -1 whether the callback has already run or runs during it, and the count of 1
    // shows that disconnecting inside the callback does not call it again.
    void* ctx = state.ctx;
    server.stop();
    EXPECT_EQ(clientWaitForReplyFromEvntCntxt(ctx), -1);
    EXPECT_EQ(state.calls, 1);
    EXPECT_EQ(state.ctx, nullptr);
}

TEST(EventService, ConnectFailuresGiveNull) {
    unsigned short closedPort = 0;
    {
        // Takes a port and gives it up at the end of the block, which leaves a number that very
        // likely has no listener, so the connection is refused.
        iwtest::RawPeerServer s;
        closedPort = s.port();
    }
    Shutdowns shutdowns;
    auto start = Clock::now();
    EXPECT_EQ(connectTo(closedPort, &shutdowns), nullptr);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3)) << "a refusal is not a timeout";
    // Names under .invalid are reserved and do not resolve. The three calls after it fail on their
    // arguments: an empty host, a null host and port 0.
    EXPECT_EQ(clientConnectToEvntCntxt(4108, "no-such-host.invalid", nullptr, nullptr), nullptr);
    EXPECT_EQ(clientConnectToEvntCntxt(4108, "", nullptr, nullptr), nullptr);
    EXPECT_EQ(clientConnectToEvntCntxt(4108, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(clientConnectToEvntCntxt(0, "127.0.0.1", nullptr, nullptr), nullptr);
    EXPECT_EQ(shutdowns.count, 0) << "no connection, no shutdown";
}

TEST(EventService, ConnectGivesUpAtItsTimeout) {
    // A listener that never accepts, with its backlog filled: further handshakes get no answer.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    // The address was bound with port 0, so the port that was really given has to be read back
    // before anyone can connect.
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, because a blocking connect to a full backlog would hang the test itself.
        int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(f, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(f);
    }
    // Gives the fillers' handshakes time to take up the backlog before the measured connect
    // begins.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ionwright::setEventConnectTimeout(std::chrono::milliseconds(300));
    auto start = Clock::now();
    void* ctx = connectTo(ntohs(addr.sin_port));
    auto took = Clock::now() - start;
    // The timeout is a setting shared by all connects, so it is put back before the skip or a
    // failed check can leave the test.
    ionwright::setEventConnectTimeout(std::chrono::milliseconds(5000));
    for (int f : fillers)
        ::close(f);
    ::close(listener);
    if (ctx) {
        clientDisconnectFromEvntCntxt(ctx);
        GTEST_SKIP() << "this system completes handshakes past a full backlog";
    }
    // The lower bound is a little under the 300 ms set, to allow for timer slack. The upper bound
    // is below the usual 5 seconds and so shows that the short setting was used.
    EXPECT_GE(took, std::chrono::milliseconds(250));
    EXPECT_LT(took, std::chrono::seconds(3));
}

TEST(EventService, WaitsCanBeCancelled) {
    EventServer silent;
    ASSERT_TRUE(silent.start(0));
    void* ctx = connectTo(silent.port());
    ASSERT_NE(ctx, nullptr);
    // Asked before the wait: the next wait returns at once.
    ionwright::clientCancelWait(ctx);
    // A cancel with no wait running is remembered and ends the next one with 0.
    EXPECT_EQ(clientWaitForReplyFromEvntCntxt(ctx), 0);
    // Asked from another thread during the wait.
    auto waiting =
        std::async(std::launch::async, [&] { return clientWaitForReplyFromEvntCntxt(ctx); });
    // Still waiting after 50 ms: the first cancel was used up by one wait and does not end this
    // one.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    ionwright::clientCancelWait(ctx);
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(waiting.get(), 0);
    // Cancelling ends the wait only, not the connection.
    EXPECT_TRUE(ionwright::clientConnected(ctx));
    clientDisconnectFromEvntCntxt(ctx);
}

TEST(EventService, DisconnectFromAnotherThreadEndsTheWait) {
    EventServer silent;
    ASSERT_TRUE(silent.start(0));
    Shutdowns shutdowns;
    void* ctx = connectTo(silent.port(), &shutdowns);
    ASSERT_NE(ctx, nullptr);
    // Raised just before the wait is entered, not inside it. The short sleep after the poll makes
    // it likely that the thread is really waiting when the disconnect comes.
    std::atomic<bool> waitingNow{false};
    auto waiting = std::async(std::launch::async, [&] {
        waitingNow = true;
        return clientWaitForReplyFromEvntCntxt(ctx);
    });
    ASSERT_TRUE(iwtest::waitUntil([&] { return waitingNow.load(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(clientDisconnectFromEvntCntxt(ctx), nullptr);
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    int r = waiting.get();
    // The wait may have ended as cancelled by the disconnect or as a closed connection; either
    // way the callback has run exactly once.
    EXPECT_TRUE(r == -1 || r == 0) << r;
    EXPECT_EQ(shutdowns.count, 1);
    EXPECT_TRUE(iwtest::waitUntil([&] { return silent.clientCount() == 0; }));
}

namespace {
// A thread that waits on a silent server; its messages must still get through.
class WaitingThread : public CUIThread {
public:
    // Message 1 connects to the port it carries and then waits again and again, so its handler
    // stays busy until message 2 or a stop request ends the loop. Message 2 can therefore be
    // handled only from inside a wait.
    WaitingThread() {
        MessageHandlerAdd(1, [](CUIThread* t, unsigned int, long port) -> long {
            auto* self = static_cast<WaitingThread*>(t);
            self->ctx =
                clientConnectToEvntCntxt((unsigned short)port, "127.0.0.1", nullptr, nullptr);
            self->connected = self->ctx != nullptr;
            while (self->ctx && !self->done && !t->IsStopRequested()) {
                ++self->waits;
                self->results.push_back(clientWaitForReplyFromEvntCntxt(self->ctx));
            }
            return 0;
        });
        MessageHandlerAdd(2, [](CUIThread* t, unsigned int, long value) -> long {
            auto* self = static_cast<WaitingThread*>(t);
            self->onOwnThread = CUIThread::GetCurrent() == t;
            self->done = true;
            return value + 1;
        });
    }
    // The thread must have ended before the context is released, since its loop still uses it. It
    // must also end here and not in the base destructor, which runs when the members below are
    // already gone.
    ~WaitingThread() override {
        StopThread();
        if (ctx)
            clientDisconnectFromEvntCntxt(ctx);
    }
    void* ctx = nullptr;
    std::atomic<bool> connected{false};
    std::atomic<bool> done{false};
    std::atomic<int> waits{0};
    // Not atomic: the waiting thread appends to it, so the tests read it only after StopThread.
    std::vector<int> results;
    bool onOwnThread = false;
};
} // namespace

TEST(EventService, AThreadWaitingOnASilentServerTakesItsMessages) {
    EventServer silent;
    ASSERT_TRUE(silent.start(0));
    // Declared after the server and so destroyed first, which ends the thread and its connection
    // while the server still exists.
    WaitingThread t;
    ASSERT_TRUE(t.CreateThread());
    t.MessagePost(1, silent.port());
    ASSERT_TRUE(iwtest::waitUntil([&] { return t.waits.load() > 0; }));
    // A sent message is handled on the waiting thread, inside its wait, and answered.
    EXPECT_EQ(t.MessageSend(2, 41), 42);
    EXPECT_TRUE(t.onOwnThread);
    ASSERT_TRUE(iwtest::waitUntil([&] { return !t.IsRunning() || t.done; }));
    EXPECT_TRUE(t.StopThread());
    ASSERT_FALSE(t.results.empty());
    // The last wait was interrupted and returned 0. A -1 here would mean that the connection had
    // been lost instead.
    EXPECT_EQ(t.results.back(), 0);
}

TEST(EventService, StoppingAThreadWaitingOnASilentServerIsPrompt) {
    EventServer silent;
    ASSERT_TRUE(silent.start(0));
    WaitingThread t;
    ASSERT_TRUE(t.CreateThread());
    t.MessagePost(1, silent.port());
    ASSERT_TRUE(iwtest::waitUntil([&] { return t.waits.load() > 0; }));
    // The server never sends anything, so the wait would not end by itself and StopThread has to
    // break it.
    auto start = Clock::now();
    EXPECT_TRUE(t.StopThread());
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    // Rules out a quick stop that came only from a failed connect, in which case the loop would
    // never have waited.
    EXPECT_TRUE(t.connected);
}

namespace {

std::vector<uint8_t> goodReply() {
    std::vector<uint8_t> b;
    encodeFrame(FrameKind::Reply, 4, "EV_PRM_STATUS", std::vector<uint8_t>(40, 1), b);
    return b;
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// One way for a peer to misbehave. The bytes come from a function so that each use builds them
// afresh, and trace is a piece of the message that must be logged when the connection is closed.
struct Hostile {
    const char* what;
    std::function<std::vector<uint8_t>()> bytes;
    bool closeAfter; // the peer closes after sending
    const char* trace;
};

// A client may receive only replies and a server only requests, so the caller names the kind that
// is wrong for its side. The other cases are spoiled replies for both sides; their faults are
// reported as such, ahead of any complaint about the kind.
std::vector<Hostile> hostileCases(FrameKind wrongKind) {
    return {
        {"oversized",
         [] {
             auto b = goodReply();
             put32(b, 0, 0x7FFFFFFF);
             return b;
         },
         false, "out of bounds"},
        {"wrong version",
         [] {
             auto b = goodReply();
             b[8] = 9;
             return b;
         },
         false, "version 9"},
        {"garbage",
         [] {
             std::string g = "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03 hello there, garbage";
             return std::vector<uint8_t>(g.begin(), g.end());
         },
         false, "closing the connection"},
        {"truncated",
         [] {
             auto b = goodReply();
             b.resize(b.size() - 10);
             return b;
         },
         true, "truncated frame"},
        {"wrong kind",
         [wrongKind] {
             std::vector<uint8_t> b;
             encodeFrame(wrongKind, 4, "EV", {}, b);
             return b;
         },
         false, "sent a"},
    };
}

} // namespace

TEST(EventService, HostileServerFramesCloseTheClientsConnection) {
    for (const auto& c : hostileCases(FrameKind::Request)) {
        // A new capture for each case, so that a message from an earlier one cannot satisfy the
        // check.
        iwtest::TraceCapture traces;
        iwtest::RawPeerServer peer;
        Shutdowns shutdowns;
        void* ctx = connectTo(peer.port(), &shutdowns);
        ASSERT_NE(ctx, nullptr) << c.what;
        Replies replies;
        eventClientHandleReply(ctx, 4, &Replies::record, &replies);
        tcp::socket s = peer.accept();
        // A good reply first: what came before the fault is still delivered.
        asio::write(s, asio::buffer(goodReply()));
        asio::write(s, asio::buffer(c.bytes()));
        if (c.closeAfter)
            s.close();
        // The first wait delivers the good reply and the second meets the fault, even if both
        // arrived in one read.
        EXPECT_EQ(clientWaitForReplyFromEvntCntxt(ctx), 1) << c.what;
        EXPECT_EQ(clientWaitForReplyFromEvntCntxt(ctx), -1) << c.what;
        EXPECT_EQ(shutdowns.count, 1) << c.what;
        EXPECT_EQ(replies.payloads.size(), 1u) << c.what;
        EXPECT_TRUE(traces.has(c.trace)) << c.what << ":\n" << traces.all();
        // In the truncated case the test has closed its own end, so there is nothing left to read
        // from.
        if (!c.closeAfter) {
            EXPECT_TRUE(iwtest::readsUntilClosed(s)) << c.what << ": the client hangs up";
        }
        clientDisconnectFromEvntCntxt(ctx);
        EXPECT_EQ(shutdowns.count, 1) << c.what;
    }
}

TEST(EventService, AFrameHeldHalfSentClosesTheConnection) {
    iwtest::TraceCapture traces;
    ionwright::setEventFrameTimeout(std::chrono::milliseconds(100));
    iwtest::RawPeerServer peer;
    Shutdowns shutdowns;
    void* ctx = connectTo(peer.port(), &shutdowns);
    ASSERT_NE(ctx, nullptr);
    tcp::socket s = peer.accept();
    auto b = goodReply();
    // Twelve bytes are less than a header, and the socket stays open. Neither a bad field nor an
    // end of stream can close the connection, which leaves only the frame timeout.
    asio::write(s, asio::buffer(b.data(), 12));
    EXPECT_EQ(clientWaitForReplyFromEvntCntxt(ctx), -1);
    ionwright::setEventFrameTimeout(std::chrono::milliseconds(10000));
    EXPECT_EQ(shutdowns.count, 1);
    EXPECT_TRUE(traces.has("did not arrive whole")) << traces.all();
    clientDisconnectFromEvntCntxt(ctx);
}

TEST(EventService, HostileClientFramesCloseOnlyThatConnection) {
    iwtest::TraceCapture traces;
    ionwright::EventServerLimits limits;
    // The server has its timeout in its own limits, unlike the client's shared setting, so nothing
    // has to be put back afterwards.
    limits.frameTimeout = std::chrono::milliseconds(200);
    EventServer server(limits);
    server.onRequest(15, "EV_ECHO", [&](EventServer::ClientId c, const EventRequest& r) {
        server.sendReply(c, 4, "EV_ECHOED", r.payload);
    });
    std::atomic<int> disconnects{0};
    server.onDisconnect([&](EventServer::ClientId) { ++disconnects; });
    ASSERT_TRUE(server.start(0));
    void* good = connectTo(server.port());
    ASSERT_NE(good, nullptr);
    Replies replies;
    eventClientHandleReply(good, 4, &Replies::record, &replies);

    auto cases = hostileCases(FrameKind::Reply);
    // Six bytes and then silence with the socket open, so only the 200 ms limit can end it.
    cases.push_back({"held half-sent",
                     [] {
                         auto b = goodReply();
                         b.resize(6);
                         return b;
                     },
                     false, "did not arrive whole"});
    asio::io_context io;
    uint64_t faults = 0;
    for (const auto& c : cases) {
        tcp::socket s = iwtest::rawConnect(io, server.port());
        asio::write(s, asio::buffer(c.bytes()));
        // Closes the sending side only: the server sees the end of the stream, and the test can
        // still read until the server hangs up.
        if (c.closeAfter)
            s.shutdown(tcp::socket::shutdown_send);
        EXPECT_TRUE(iwtest::readsUntilClosed(s)) << c.what;
        // Exactly one more fault for each bad connection. The count is kept by the server, so it
        // is polled before the traces are searched.
        ASSERT_TRUE(iwtest::waitUntil([&] { return server.protocolFaults() == faults + 1; }))
            << c.what << ":\n"
            << traces.all();
        ++faults;
        EXPECT_TRUE(traces.has(c.trace)) << c.what << ":\n" << traces.all();
        // The well-behaved client is still served.
        const char one = char('a' + faults);
        ASSERT_EQ(_EventSendRequestToContext_(good, 15, "EV_ECHO", &one, 1), 1) << c.what;
        ASSERT_EQ(clientWaitForReplyFromEvntCntxt(good), 1) << c.what;
        EXPECT_EQ(replies.payloads.back(), std::vector<uint8_t>{uint8_t(one)});
    }
    EXPECT_TRUE(iwtest::waitUntil([&] { return disconnects.load() == int(cases.size()); }));
    // Only the bad connections were dropped, one for each case; the good client is the one left.
    EXPECT_EQ(server.clientCount(), 1u);
    clientDisconnectFromEvntCntxt(good);
}

TEST(EventService, AClientThatDoesNotReadIsDropped) {
    iwtest::TraceCapture traces;
    ionwright::EventServerLimits limits;
    // The limit of 262144 bytes has room for four payloads of 60000 but not for five. The sockets
    // take some of the data first, so the drop comes later than the fifth send.
    limits.maxQueuedBytes = 256 * 1024;
    EventServer server(limits);
    std::atomic<EventServer::ClientId> client{0};
    server.onConnect([&](EventServer::ClientId c) { client = c; });
    ASSERT_TRUE(server.start(0));
    void* ctx = connectTo(server.port());
    ASSERT_NE(ctx, nullptr);
    ASSERT_TRUE(iwtest::waitUntil([&] { return client != 0; }));
    std::vector<uint8_t> chunk(60000, 7);
    // Far more than the socket buffers hold, while the client never reads.
    for (int i = 0; i < 2000 && server.clientCount() == 1; ++i)
        server.sendReply(client, 4, "EV_BULK", chunk);
    // The loop sends at most 120 million bytes and stops early once the client is gone. The poll
    // covers a drop that is still under way when the loop ends.
    EXPECT_TRUE(iwtest::waitUntil([&] { return server.clientCount() == 0; }));
    EXPECT_TRUE(traces.has("does not read")) << traces.all();
    // The client's handle still has to be released, though the server has ended the connection.
    clientDisconnectFromEvntCntxt(ctx);
}

TEST(EventService, FiftyClientsOnOneServer) {
    EchoServer echo;
    constexpr int kClients = 50;
    // Both barriers count the main thread as well. The first holds everyone until every client has
    // tried to connect, and the second holds them while the main thread checks that the server
    // counts all 50.
    std::barrier allConnected(kClients + 1);
    std::barrier go(kClients + 1);
    std::atomic<int> ok{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&, i] {
            void* ctx = connectTo(echo.server.port());
            Replies replies;
            // A client that failed still goes through both barriers, because one missing arrival
            // would block all the others for ever. It only skips the rounds and is not counted in
            // ok.
            bool good = ctx && eventClientHandleReply(ctx, 4, &Replies::record, &replies);
            allConnected.arrive_and_wait();
            go.arrive_and_wait();
            for (int round = 0; good && round < 20; ++round) {
                // Client and round make each text different, so a reply sent to the wrong client
                // or left from an earlier round shows up: client 3 in round 7 sends "3:7" and must
                // get "7:3".
                std::string mine = std::to_string(i) + ":" + std::to_string(round);
                good = _EventSendRequestToContext_(ctx, 15, "EV_ECHO", mine.data(),
                                                   int(mine.size())) == 1 &&
                       clientWaitForReplyFromEvntCntxt(ctx) == 1 &&
                       replies.payloads.back() == std::vector<uint8_t>(mine.rbegin(), mine.rend());
            }
            if (good)
                ++ok;
            if (ctx)
                clientDisconnectFromEvntCntxt(ctx);
        });
    }
    allConnected.arrive_and_wait();
    // All are connected at once before any of them talks or leaves.
    EXPECT_TRUE(iwtest::waitUntil([&] { return echo.server.clientCount() == size_t(kClients); }));
    go.arrive_and_wait();
    // Joined before ok is read, so every client has finished counting and disconnected.
    for (auto& t : clients)
        t.join();
    EXPECT_EQ(ok, kClients);
    EXPECT_TRUE(iwtest::waitUntil([&] { return echo.server.clientCount() == 0; }));
}
