// A probe status reply through the event service (request out, server handler, 40-byte reply
// frame back, client handler called from the wait), against a raw Asio TCP echo of the same
// frame bytes on loopback: the floor for one round trip. Also replies streamed from the server
// to one client, against the same bytes streamed by raw Asio.
#include <ionwright/outside/events/EventFrame.h>
#include <ionwright/outside/events/EventServer.h>
#include <ionwright/outside/events/EventService.h>
#include <ionwright/outside/events/detail/Asio.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <optional>
#include <thread>

namespace asio = boost::asio;
using asio::ip::tcp;
using namespace ionwright::events;

namespace {

// The payload of the status requests and of every reply. Both sides of each comparison use it, so
// they carry the same bytes.
const std::vector<uint8_t> kStatus(40, 0x5A);

// Encodes the status as the event service's own frame, which lets the raw Asio side send equal
// bytes without using the service.
std::vector<uint8_t> statusFrame(FrameKind kind) {
    std::vector<uint8_t> b;
    encodeFrame(kind, 4, "EV_PRM_STATUS", kStatus, b);
    return b;
}

struct Counter {
    int64_t replies = 0;
    // Static, because the handler is registered as a plain function pointer; the object comes back
    // through the user argument. The volatile read makes sure that the payload is really touched.
    static void onReply(void*, void* data, void* user) {
        auto* self = static_cast<Counter*>(user);
        benchmark::DoNotOptimize(*static_cast<volatile uint8_t*>(data));
        ++self->replies;
    }
};

// Request 15 answers with one status; request 17 with as many as its payload's first word says.
class StatusServer {
public:
    // Both handlers are registered before start, so a request cannot arrive ahead of its handler.
    // They capture this, so the object must stay where it was built.
    StatusServer() {
        server.onRequest(
            15, "EV_PRM_STATUS",
            [this](ionwright::EventServer::ClientId c, const ionwright::EventRequest&) {
                server.sendReply(c, 4, "EV_PRM_STATUS", kStatus);
            });
        server.onRequest(
            17, "EV_BURST",
            [this](ionwright::EventServer::ClientId c, const ionwright::EventRequest& r) {
                uint32_t n = 0;
                // A payload shorter than four bytes leaves n at 0 and gets no reply. The copy by
                // memcpy avoids any demand on the payload's alignment.
                if (r.payload.size() >= 4)
                    std::memcpy(&n, r.payload.data(), 4);
                for (uint32_t i = 0; i < n; ++i)
                    server.sendReply(c, 4, "EV_PRM_STATUS", kStatus);
            });
        // Port 0 lets the system choose a free port; the benchmarks ask the server for the number
        // afterwards.
        server.start(0);
    }
    ionwright::EventServer server;
};

// Raw Asio: echoes what it reads (latency), or writes N frames when told N (stream).
class RawServer {
public:
    // The accept is queued before the thread starts, because run() returns at once when the
    // context has no work. Only one connection is accepted, which is all a benchmark makes.
    explicit RawServer(bool stream)
        : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)), stream_(stream) {
        acceptor_.async_accept([this](const boost::system::error_code& ec, tcp::socket s) {
            if (ec)
                return;
            socket_.emplace(std::move(s));
            // Turns off Nagle's algorithm, so that a small frame goes out at once and does not
            // wait for an acknowledgement.
            socket_->set_option(tcp::no_delay(true));
            read();
        });
        thread_ = std::thread([this] { io_.run(); });
    }
    ~RawServer() {
        // The close is posted so that it runs on the thread that uses the socket, as Asio sockets
        // must not be used from two threads at once. Closing cancels the pending operation, its
        // handler starts no new one, and run() returns so that join can finish. If the client has
        // left already, run() is over and join returns directly.
        asio::post(io_, [this] {
            boost::system::error_code ec;
            if (socket_)
                socket_->close(ec);
            acceptor_.close(ec);
        });
        thread_.join();
    }
    unsigned short port() const { return acceptor_.local_endpoint().port(); }

private:
    // One link of a chain: read, write, then read again from the write's handler. With a single
    // operation open at a time, in_ and out_ are never used by two at once. An error starts
    // nothing further, which ends the chain.
    void read() {
        socket_->async_read_some(
            asio::buffer(in_), [this](const boost::system::error_code& ec, size_t n) {
                if (ec)
                    return;
                if (stream_) {
                    uint32_t count = 0;
                    std::memcpy(&count, in_.data(), 4);
                    out_.clear();
                    const auto frame = statusFrame(FrameKind::Reply);
                    // The frames go into one buffer and one write. A count of 1000 gives 1000
                    // frames back to back.
                    for (uint32_t i = 0; i < count; ++i)
                        out_.insert(out_.end(), frame.begin(), frame.end());
                } else {
                    // A read may deliver only part of a frame. Echoing just the n bytes received
                    // still returns the full frame over several rounds.
                    out_.assign(in_.begin(), in_.begin() + long(n));
                }
                // async_write returns before the data is sent, so the buffer has to be a member
                // and stay unchanged until the handler runs.
                asio::async_write(*socket_, asio::buffer(out_),
                                  [this](const boost::system::error_code& e, size_t) {
                                      if (!e)
                                          read();
                                  });
            });
    }
    // Declared before the acceptor and the socket so that it is destroyed after them; both depend
    // on it.
    asio::io_context io_;
    tcp::acceptor acceptor_;
    std::optional<tcp::socket> socket_;
    std::array<uint8_t, 65536> in_{};
    std::vector<uint8_t> out_;
    bool stream_;
    std::thread thread_;
};

} // namespace

static void BM_EventStatusReply(benchmark::State& state) {
    StatusServer s;
    void* ctx = clientConnectToEvntCntxt(s.server.port(), "127.0.0.1", nullptr, nullptr);
    if (!ctx) {
        state.SkipWithError("no connection");
        return;
    }
    Counter counter;
    // Registered before the first request, so that no reply arrives without a handler.
    eventClientHandleReply(ctx, 4, &Counter::onReply, &counter);
    for (auto _ : state) {
        _EventSendRequestToContext_(ctx, 15, "EV_PRM_STATUS", kStatus.data(), int(kStatus.size()));
        // One wait per request: the next request is not sent until this reply is handled, so the
        // loop measures round trips and not throughput. Any result but 1 ends the run.
        if (clientWaitForReplyFromEvntCntxt(ctx) != 1) {
            state.SkipWithError("wait failed");
            break;
        }
    }
    // Counts the replies that reached the handler, not the loop's iterations.
    state.SetItemsProcessed(counter.replies);
    clientDisconnectFromEvntCntxt(ctx);
}
// Part of the work happens on server threads, which the CPU time of the benchmark's thread would
// leave out. Hence the wall clock.
BENCHMARK(BM_EventStatusReply)->Name("StatusReply/ours")->UseRealTime();

static void BM_RawAsioEcho(benchmark::State& state) {
    RawServer s(false);
    asio::io_context io;
    tcp::socket c(io);
    c.connect({asio::ip::make_address("127.0.0.1"), s.port()});
    c.set_option(tcp::no_delay(true));
    const auto frame = statusFrame(FrameKind::Request);
    // As long as the frame sent, because the blocking read returns only when this buffer is full.
    std::vector<uint8_t> back(frame.size());
    int64_t n = 0;
    for (auto _ : state) {
        asio::write(c, asio::buffer(frame));
        asio::read(c, asio::buffer(back));
        benchmark::DoNotOptimize(back.data());
        ++n;
    }
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_RawAsioEcho)->Name("StatusReply/asio-echo-floor")->UseRealTime();

static void BM_EventRepliesStreamed(benchmark::State& state) {
    const uint32_t burst = uint32_t(state.range(0));
    StatusServer s;
    void* ctx = clientConnectToEvntCntxt(s.server.port(), "127.0.0.1", nullptr, nullptr);
    if (!ctx) {
        state.SkipWithError("no connection");
        return;
    }
    Counter counter;
    eventClientHandleReply(ctx, 4, &Counter::onReply, &counter);
    for (auto _ : state) {
        // The four bytes of burst are what the server's handler copies into its count, in the
        // machine's own byte order on both ends.
        _EventSendRequestToContext_(ctx, 17, "EV_BURST", &burst, 4);
        // Every reply needs a wait of its own, so a burst of 1000 takes 1000 waits for a single
        // request.
        for (uint32_t i = 0; i < burst; ++i)
            if (clientWaitForReplyFromEvntCntxt(ctx) != 1) {
                state.SkipWithError("wait failed");
                break;
            }
    }
    state.SetItemsProcessed(counter.replies);
    clientDisconnectFromEvntCntxt(ctx);
}
BENCHMARK(BM_EventRepliesStreamed)->Name("RepliesStreamed/ours")->Arg(1000)->UseRealTime();

static void BM_RawAsioStreamed(benchmark::State& state) {
    const uint32_t burst = uint32_t(state.range(0));
    RawServer s(true);
    asio::io_context io;
    tcp::socket c(io);
    c.connect({asio::ip::make_address("127.0.0.1"), s.port()});
    c.set_option(tcp::no_delay(true));
    // The stream has no separators on this side. Reading exactly one encoded frame's length each
    // time keeps the reads on frame boundaries.
    const size_t frameSize = statusFrame(FrameKind::Reply).size();
    std::vector<uint8_t> one(frameSize);
    int64_t n = 0;
    for (auto _ : state) {
        asio::write(c, asio::buffer(&burst, 4));
        // One read per frame, as a reader that takes frames one at a time would.
        for (uint32_t i = 0; i < burst; ++i) {
            asio::read(c, asio::buffer(one));
            benchmark::DoNotOptimize(one.data());
            ++n;
        }
    }
    // Counts frames and not bursts, which makes the rate comparable with the replies counted on
    // the service's side.
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_RawAsioStreamed)->Name("RepliesStreamed/asio-floor")->Arg(1000)->UseRealTime();

BENCHMARK_MAIN();
