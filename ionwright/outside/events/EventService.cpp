/*
 * Runs the client end of an event connection over TCP with Boost.Asio. Connecting yields a
 * numbered handle that later calls look up in a process-wide table, and the shared pointer they
 * get keeps the connection alive while they use it. No background thread reads: a wait drives the
 * connection's io_context, decodes incoming bytes into an inbox and hands over one reply per call.
 * Senders write straight to the descriptor and other threads set flags under a mutex, then post to
 * the io_context to wake the waiter. Two latches, ended and shutdownCalled, make the shutdown
 * callback run once.
 */
#include <ionwright/outside/Trace.h>
#include <ionwright/outside/events/EventFrame.h>
#include <ionwright/outside/events/EventService.h>
#include <ionwright/outside/events/UIThread.h>
#include <ionwright/outside/events/detail/SocketSupport.h>
#include <ionwright/platform/windows/core/Pump.h>

#include <ionwright/outside/events/detail/Asio.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;
using ionwright::events::Frame;
using ionwright::events::FrameDecoder;
using ionwright::events::FrameKind;

namespace {

// Timeouts are kept as millisecond counts in atomics, so they can be changed while other threads
// connect or send. Each is read when an operation starts, so a change does not move a deadline
// already set.
std::atomic<int64_t> g_connectTimeoutMs{5000};
std::atomic<int64_t> g_sendTimeoutMs{5000};
std::atomic<int64_t> g_frameTimeoutMs{10000};

// One connection. Three groups of fields have different guards: writeMutex covers closing and
// writing, mutex covers the state shared with other threads, and the decoder and read fields
// belong to the thread running io.
struct ClientContext {
    // The io_context is run only by the thread waiting on the context (or, while nobody waits,
    // by the thread that connects or closes it); other threads post to it.
    asio::io_context io{1};
    // Built from io, so io must stay declared before the socket and the timer: members are
    // destroyed in reverse order, and both need a living io_context.
    tcp::socket socket{io};
    asio::steady_timer frameTimer{io};
    void* handle = nullptr;
    std::string peer;
    EventShutdownFunction shutdown = nullptr;
    void* shutdownUser = nullptr;

    // Writers go straight to the descriptor, one at a time; closing takes the same lock so a
    // descriptor is never closed under a writer.
    std::mutex writeMutex;
    // Guarded by writeMutex and separate from ended: a connection can be over while its descriptor
    // is still open, waiting for the right thread to close it.
    bool closed = false;

    std::mutex mutex; // the fields below
    std::map<int, std::pair<EventReplyHandler, void*>> handlers;
    // One read may complete several frames, but a wait delivers one; the rest stay here for later
    // waits.
    std::deque<Frame> inbox;
    bool ended = false;
    // Whoever turns this true under the mutex owes the callback, and makes the call after
    // releasing the lock.
    bool shutdownCalled = false;
    bool cancelPending = false;
    bool waiting = false;
    std::thread::id waiter;

    // Used only by the thread that runs io.
    FrameDecoder decoder;
    // A read stays outstanding when a wait returns early. The next wait must not start a second
    // one into the same buffer.
    bool readPending = false;
    uint64_t frameTimerGeneration = 0;
    bool frameTimerArmed = false;
    std::array<uint8_t, 16384> buffer{};
};

// Handles are counters, not addresses. They go up from 0x100 and are not handed out again, so a
// handle kept after a disconnect finds nothing instead of a freed or different connection.
struct ContextTable {
    std::mutex mutex;
    std::unordered_map<uintptr_t, std::shared_ptr<ClientContext>> live;
    uintptr_t next = 0x100;
};

ContextTable& table() {
    static ContextTable t;
    return t;
}

std::shared_ptr<ClientContext> find(void* handle) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.live.find(reinterpret_cast<uintptr_t>(handle));
    return it == t.live.end() ? nullptr : it->second;
}

// Lookup and removal happen under one lock, so of two threads disconnecting the same handle one
// gets the context and the other gets null.
std::shared_ptr<ClientContext> take(void* handle) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.live.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.live.end())
        return nullptr;
    auto c = std::move(it->second);
    t.live.erase(it);
    return c;
}

struct CurrentReply {
    void* handle = nullptr;
    int size = -1;
};
// Per thread, so handlers running at the same time for different contexts each see their own reply
// size.
thread_local CurrentReply t_reply;

void trace(const char* what, const std::string& peer, const std::string& reason) {
    if (GetGlobalTraceLogLevel() >= 2)
        TraceLine("Event service: %s %s: %s", what, peer.c_str(), reason.c_str());
}

// The empty handler makes a blocked run_one return, and the wait loop then looks at the flags
// again. If nobody waits, it stays queued and costs the next wait one extra turn.
void wakeUp(ClientContext& c) {
    asio::post(c.io, [] {});
}

// May be called repeatedly. It waits for a write in progress, and closing completes any pending
// read with an error. That read's handler then finds the connection already ended and traces
// nothing more.
void closeSocket(ClientContext& c) {
    std::lock_guard lock(c.writeMutex);
    if (c.closed)
        return;
    error_code ec;
    c.socket.shutdown(tcp::socket::shutdown_both, ec);
    c.socket.close(ec);
    c.closed = true;
}

// Marks the connection over; the first reason given is the one traced.
void markEnded(ClientContext& c, const std::string& reason, bool protocolFault) {
    {
        std::lock_guard lock(c.mutex);
        if (c.ended)
            return;
        c.ended = true;
    }
    trace(protocolFault ? "closing the connection to" : "connection ended with", c.peer, reason);
}

void disarmFrameTimer(ClientContext& c) {
    if (!c.frameTimerArmed)
        return;
    c.frameTimerArmed = false;
    // Cancelling cannot recall a handler that is already queued with success. The changed
    // generation makes such a handler return without closing the connection.
    ++c.frameTimerGeneration;
    c.frameTimer.cancel();
}

// A frame that has begun must arrive whole in time, or the peer is holding the stream.
void armFrameTimer(ClientContext& c) {
    // An armed timer keeps its deadline, so a peer that trickles bytes cannot push it back.
    if (c.frameTimerArmed)
        return;
    c.frameTimerArmed = true;
    const uint64_t generation = ++c.frameTimerGeneration;
    c.frameTimer.expires_after(ionwright::eventFrameTimeout());
    c.frameTimer.async_wait([&c, generation](const error_code& ec) {
        if (ec || generation != c.frameTimerGeneration)
            return;
        c.frameTimerArmed = false;
        markEnded(c, "a frame did not arrive whole in time", true);
        closeSocket(c);
    });
}

// Starts a read if none is outstanding. The handler runs inside runOne on the waiting thread,
// moves complete replies to the inbox and does not call reply handlers itself; waitLoop does that
// on its next turn.
void startRead(ClientContext& c) {
    if (c.readPending)
        return;
    c.readPending = true;
    c.socket.async_read_some(asio::buffer(c.buffer), [&c](const error_code& ec, size_t n) {
        c.readPending = false;
        if (ec) {
            // End of stream between frames is a normal close. With undecoded bytes left over, the
            // last frame was cut short, which counts as a protocol fault.
            if (ec == asio::error::eof)
                markEnded(c, c.decoder.pending() ? "truncated frame" : "closed by the server",
                          c.decoder.pending() != 0);
            else
                markEnded(c, ec.message(), false);
            disarmFrameTimer(c);
            closeSocket(c);
            return;
        }
        c.decoder.feed(c.buffer.data(), n);
        for (;;) {
            Frame frame;
            auto r = c.decoder.next(frame);
            if (r == FrameDecoder::Result::NeedMore)
                break;
            if (r == FrameDecoder::Result::Error) {
                // Good frames decoded before the bad one are already in the inbox, and waitLoop
                // still delivers them before it reports the end.
                markEnded(c, c.decoder.error(), true);
                disarmFrameTimer(c);
                closeSocket(c);
                return;
            }
            if (frame.kind != FrameKind::Reply) {
                markEnded(c, "the server sent a request", true);
                disarmFrameTimer(c);
                closeSocket(c);
                return;
            }
            std::lock_guard lock(c.mutex);
            c.inbox.push_back(std::move(frame));
        }
        // Bytes left after the loop are the start of a frame still to come, so the clock runs;
        // with none left, an idle connection may stay silent without limit.
        if (c.decoder.pending())
            armFrameTimer(c);
        else
            disarmFrameTimer(c);
    });
}

// An io_context that runs out of work becomes stopped, and run_one would then return at once
// without doing anything. Restarting first lets the caller's loop block again.
void runOne(asio::io_context& io) {
    if (io.stopped())
        io.restart();
    io.run_one();
}

// Watches the calling thread's message queue from an io_context: ready() turns true when
// something has arrived since arm().
class QueueWatch {
public:
    // When not active, nothing is watched and ready() stays false. Callers rely on this: they use
    // their CUIThread pointer without a null check once ready() is true.
    QueueWatch(asio::io_context& io, bool active) {
        if (!active)
            return;
        // The stream_descriptor closes what it owns, so it gets a duplicate and the message queue
        // keeps its own descriptor.
        int fd = ::dup(ionwright::messageQueueWakeFd());
        if (fd < 0)
            return;
        error_code ec;
        descriptor_.emplace(io);
        descriptor_->assign(fd, ec);
        if (ec) {
            ::close(fd);
            descriptor_.reset();
            return;
        }
        arm();
    }
    ~QueueWatch() {
        if (descriptor_) {
            error_code ec;
            descriptor_->cancel(ec);
            descriptor_->close(ec);
        }
    }
    QueueWatch(const QueueWatch&) = delete;
    QueueWatch& operator=(const QueueWatch&) = delete;

    bool ready() const { return *ready_; }
    // One wait reports one arrival, so this must be called again after each time ready() was acted
    // on, or later messages go unnoticed.
    void arm() {
        *ready_ = false;
        if (!descriptor_)
            return;
        // The handler may outlive this object (cancelled, never run): it keeps its own flag.
        descriptor_->async_wait(asio::posix::descriptor_base::wait_read,
                                [flag = ready_](const error_code& ec) {
                                    if (!ec)
                                        *flag = true;
                                });
    }

private:
    std::optional<asio::posix::stream_descriptor> descriptor_;
    std::shared_ptr<bool> ready_ = std::make_shared<bool>(false);
};

// Name resolution may block for long in the system's resolver; it runs on a thread of its own so
// that the connect timeout and a stop request bound the wait. An abandoned lookup ends alone.
struct Resolution {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    std::vector<tcp::endpoint> endpoints;
    std::string error;
};

// An address literal is used directly, without a thread. Otherwise the call waits for the lookup
// thread until the deadline or a stop request, and fills either endpoints or error.
bool resolve(const std::string& host, unsigned short port,
             std::chrono::steady_clock::time_point deadline, CUIThread* ui,
             std::vector<tcp::endpoint>& endpoints, std::string& error) {
    error_code ec;
    asio::ip::address address = asio::ip::make_address(host, ec);
    if (!ec) {
        endpoints.assign(1, tcp::endpoint(address, port));
        return true;
    }
    // Shared with the detached thread, which may still be in the system resolver long after this
    // call has given up.
    auto state = std::make_shared<Resolution>();
    try {
        std::thread([state, host, port] {
            asio::io_context io;
            tcp::resolver resolver(io);
            error_code rec;
            auto results = resolver.resolve(host, std::to_string(port), rec);
            std::lock_guard lock(state->mutex);
            if (rec)
                state->error = rec.message();
            else
                for (const auto& entry : results)
                    state->endpoints.push_back(entry.endpoint());
            state->done = true;
            state->cv.notify_all();
        }).detach();
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    // A stop request to the calling thread ends the wait too; look for one now and then.
    std::unique_lock lock(state->mutex);
    bool finished = false;
    for (;;) {
        // Waits in slices of at most 20 ms, cut to the deadline: with 5 ms left, the slice is 5
        // ms.
        auto until =
            std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
        if (state->cv.wait_until(lock, until, [&] { return state->done; })) {
            finished = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        // Released during the stop check so that the lookup thread can store its result meanwhile.
        lock.unlock();
        bool stop = ui && ui->quitPending();
        lock.lock();
        if (stop) {
            finished = true;
            break;
        }
    }
    // Finished also covers a stop request. If the lookup completed during that last check, done is
    // true and its result is used.
    if (!finished || !state->done) {
        error = finished ? "cancelled" : "name lookup timed out";
        return false;
    }
    if (!state->error.empty() || state->endpoints.empty()) {
        error = state->error.empty() ? "no address" : state->error;
        return false;
    }
    endpoints = state->endpoints;
    return true;
}

// Runs the io_context on the calling thread until the connect completes. The context is not in the
// table yet, so no other thread can reach it.
bool connectSocket(ClientContext& c, const std::vector<tcp::endpoint>& endpoints,
                   std::chrono::steady_clock::time_point deadline, CUIThread* ui,
                   std::string& error) {
    bool done = false;
    bool timedOut = false;
    error_code result;
    asio::steady_timer timer(c.io);
    asio::async_connect(c.socket, endpoints, [&](const error_code& ec, const tcp::endpoint&) {
        result = ec;
        done = true;
        timer.cancel();
    });
    timer.expires_at(deadline);
    timer.async_wait([&](const error_code& ec) {
        if (ec || done)
            return;
        timedOut = true;
        error_code ignored;
        // Closing the socket makes async_connect complete with an error, which sets done and ends
        // the loop below. Cancelling on a stop request works the same way.
        c.socket.close(ignored);
    });
    bool cancelled = false;
    {
        // Scoped so that the watch is gone, and its wait cancelled, before the poll below runs the
        // leftover handlers.
        QueueWatch queue(c.io, ui != nullptr);
        while (!done) {
            if (queue.ready()) {
                if (ui->quitPending() && !cancelled) {
                    cancelled = true;
                    error_code ignored;
                    c.socket.close(ignored);
                }
                queue.arm();
            }
            runOne(c.io);
        }
    }
    timer.cancel();
    // Let the cancelled timer's handler run now, while what it refers to still exists.
    c.io.restart();
    c.io.poll();
    c.io.restart();
    if (!result)
        return true;
    // After a timeout or a stop, the connect's own error only reflects the closed socket, so the
    // real cause is named first.
    error = timedOut ? "connect timed out" : cancelled ? "cancelled" : result.message();
    return false;
}

} // namespace

int winsockRegister() {
    // Writes use MSG_NOSIGNAL, so a peer that has gone never raises SIGPIPE: nothing to prepare.
    return 1;
}

EVENT_CONTEXT clientConnectToEvntCntxt(unsigned short port, const char* hostName,
                                       EventShutdownFunction shutdown, void* userData) {
    const std::string host = hostName ? hostName : "";
    const std::string peer = host + ":" + std::to_string(port);
    if (host.empty() || port == 0) {
        trace("cannot connect to", peer, "no host or port");
        return nullptr;
    }
    CUIThread* ui = CUIThread::GetCurrent();
    if (ui && ui->quitPending())
        return nullptr;
    // One deadline covers lookup and connect together: with the default 5000 ms, a lookup that
    // takes 3000 leaves 2000 for connecting.
    const auto deadline = std::chrono::steady_clock::now() + ionwright::eventConnectTimeout();
    std::vector<tcp::endpoint> endpoints;
    std::string error;
    if (!resolve(host, port, deadline, ui, endpoints, error)) {
        trace("cannot connect to", peer, error);
        return nullptr;
    }
    auto c = std::make_shared<ClientContext>();
    c->peer = peer;
    c->shutdown = shutdown;
    c->shutdownUser = userData;
    if (!connectSocket(*c, endpoints, deadline, ui, error)) {
        trace("cannot connect to", peer, error);
        return nullptr;
    }
    error_code ec;
    c->socket.set_option(tcp::no_delay(true), ec);
    ionwright::events::enableKeepAlive(c->socket.native_handle());
    c->socket.non_blocking(true, ec);
    auto& t = table();
    std::lock_guard lock(t.mutex);
    uintptr_t id = t.next++;
    // Set before the context enters the table and under the table's lock, so whoever finds the
    // context also sees its handle.
    c->handle = reinterpret_cast<void*>(id);
    t.live[id] = c;
    return c->handle;
}

// Works with or without a waiting thread, since it bypasses the io_context. The frame is encoded
// before writeMutex is taken, and concurrent senders then write whole frames one after another.
int _EventSendRequestToContext_(EVENT_CONTEXT context, int requestCode, const char* eventName,
                                const void* data, int size) {
    auto c = find(context);
    if (!c || size < 0 || (size > 0 && !data))
        return 0;
    {
        std::lock_guard lock(c->mutex);
        if (c->ended)
            return 0;
    }
    std::vector<uint8_t> bytes;
    std::span<const uint8_t> payload(static_cast<const uint8_t*>(data), size_t(size));
    if (!ionwright::events::encodeFrame(FrameKind::Request, requestCode, eventName ? eventName : "",
                                        payload, bytes)) {
        trace("request not sent to", c->peer, "event name or payload out of bounds");
        return 0;
    }
    std::string error;
    bool ok = false;
    {
        std::lock_guard lock(c->writeMutex);
        // Checked again because the connection may have been closed after the test of ended above.
        if (c->closed)
            return 0;
        ok = ionwright::events::sendAll(c->socket.native_handle(), bytes.data(), bytes.size(),
                                        std::chrono::milliseconds(g_sendTimeoutMs.load()), error);
    }
    if (!ok) {
        // Part of a frame may be out: the stream cannot carry another one.
        markEnded(*c, "write failed: " + error, false);
        // The shutdown callback is not called here. The waiter, or the next wait, sees ended,
        // closes the socket and calls it.
        wakeUp(*c);
        return 0;
    }
    return 1;
}

// The handler is looked up when a reply is delivered, not when it arrives, so a change also
// applies to replies already in the inbox.
int eventClientHandleReply(EVENT_CONTEXT context, int replyCode, EventReplyHandler handler,
                           void* userData) {
    auto c = find(context);
    if (!c)
        return 0;
    std::lock_guard lock(c->mutex);
    if (handler)
        c->handlers[replyCode] = {handler, userData};
    else
        c->handlers.erase(replyCode);
    return 1;
}

namespace {

// Each turn checks the thread's messages, a cancel, the inbox and the end of the connection, in
// that order, and blocks for one I/O event only when there is nothing to report. Returns 1 for a
// delivered reply, 0 when cut short and -1 at the end.
int waitLoop(ClientContext& c, CUIThread* ui) {
    // Handles what was queued before the wait began; the watch below covers what arrives during
    // it.
    if (ui && (ui->IsStopRequested() || ui->pumpPending()))
        return 0;
    QueueWatch queue(c.io, ui != nullptr);
    for (;;) {
        if (queue.ready()) {
            // Run the thread's messages here, on its thread, then let the caller look at what
            // they changed (a stop flag, a new request).
            if (ui->pumpPending() || ui->IsStopRequested())
                return 0;
            queue.arm();
        }
        Frame frame;
        bool haveFrame = false;
        bool ended = false;
        bool fire = false;
        {
            std::lock_guard lock(c.mutex);
            if (c.cancelPending) {
                c.cancelPending = false;
                return 0;
            }
            // The inbox comes before ended, so replies received ahead of a close are not lost.
            if (!c.inbox.empty()) {
                frame = std::move(c.inbox.front());
                c.inbox.pop_front();
                haveFrame = true;
            } else if (c.ended) {
                ended = true;
                fire = !c.shutdownCalled;
                c.shutdownCalled = true;
            }
        }
        if (haveFrame) {
            std::pair<EventReplyHandler, void*> handler{nullptr, nullptr};
            {
                // The handler is copied under the lock and called without it, so it may send,
                // change handlers or disconnect this context without deadlock.
                std::lock_guard lock(c.mutex);
                auto it = c.handlers.find(frame.code);
                if (it != c.handlers.end())
                    handler = it->second;
            }
            if (!handler.first) {
                if (GetGlobalTraceLogLevel() >= 2)
                    TraceLine("Event service: reply %d (%s) from %s has no handler", frame.code,
                              frame.name.c_str(), c.peer.c_str());
                continue;
            }
            // A handler may wait on another context, whose reply overwrites t_reply; restoring it
            // keeps the outer handler's size right.
            CurrentReply saved = t_reply;
            // The size is taken before the closing zero is added: a 40-byte payload reports 40
            // while the buffer holds 41.
            t_reply = {c.handle, int(frame.payload.size())};
            frame.payload.push_back(0);
            handler.first(c.handle, frame.payload.data(), handler.second);
            t_reply = saved;
            return 1;
        }
        if (ended) {
            disarmFrameTimer(c);
            closeSocket(c);
            if (fire && c.shutdown)
                c.shutdown(c.handle, c.shutdownUser);
            return -1;
        }
        startRead(c);
        runOne(c.io);
    }
}

} // namespace

int clientWaitForReplyFromEvntCntxt(EVENT_CONTEXT context) {
    auto c = find(context);
    if (!c)
        return -1;
    {
        std::lock_guard lock(c->mutex);
        // Also refuses a nested wait from a reply handler of the same context, because waiting
        // stays true until the outer wait returns.
        if (c->waiting) {
            trace("second wait refused on", c->peer, "another thread waits");
            return -1;
        }
        c->waiting = true;
        c->waiter = std::this_thread::get_id();
    }
    int result = waitLoop(*c, CUIThread::GetCurrent());
    bool fire = false;
    {
        std::lock_guard lock(c->mutex);
        c->waiting = false;
        c->waiter = {};
        // A disconnect from another thread during the wait left the callback to us.
        if (c->ended && !c->shutdownCalled) {
            c->shutdownCalled = true;
            fire = true;
        }
    }
    // Done after waiting is cleared and the mutex released, so the callback may call back into
    // this service.
    if (fire) {
        closeSocket(*c);
        if (c->shutdown)
            c->shutdown(c->handle, c->shutdownUser);
    }
    // Can be 1 even though the callback has just run, when the reply's handler disconnected; the
    // next wait on that handle finds no context and returns -1.
    return result;
}

EVENT_CONTEXT clientDisconnectFromEvntCntxt(EVENT_CONTEXT context) {
    // Leaves the table first, so new calls fail at once. A wait in progress holds its own
    // reference and keeps the context alive.
    auto c = take(context);
    if (!c)
        return nullptr;
    bool inWait = false;
    bool sameThread = false;
    bool fire = false;
    {
        std::lock_guard lock(c->mutex);
        c->ended = true;
        inWait = c->waiting;
        sameThread = c->waiter == std::this_thread::get_id();
        // With a wait in progress the callback is left to the waiter, so it may run after this
        // function has returned.
        if (!inWait) {
            fire = !c->shutdownCalled;
            c->shutdownCalled = true;
        }
    }
    // On the waiting thread itself, this runs inside a callback and not inside a blocked run_one,
    // so closing directly does not race with the io_context.
    if (!inWait || sameThread) {
        closeSocket(*c);
    } else {
        // Another thread runs the io_context: let it close the socket, and the callback is its.
        asio::post(c->io, [p = c.get()] { closeSocket(*p); });
    }
    if (fire && c->shutdown)
        c->shutdown(c->handle, c->shutdownUser);
    return nullptr;
}

namespace ionwright {

void clientCancelWait(EVENT_CONTEXT context) {
    auto c = find(context);
    if (!c)
        return;
    {
        std::lock_guard lock(c->mutex);
        // Set before the wake-up, so the woken loop is sure to see it. Several cancels before a
        // wait merge into one.
        c->cancelPending = true;
    }
    wakeUp(*c);
}

int clientReplySize(EVENT_CONTEXT context) {
    // Inside a nested handler t_reply belongs to the inner context, so asking for the outer one
    // gives -1.
    return context && t_reply.handle == context ? t_reply.size : -1;
}

// A close by the server is noticed when a wait reads it or a send fails, so true can be out of
// date while nobody waits.
bool clientConnected(EVENT_CONTEXT context) {
    auto c = find(context);
    if (!c)
        return false;
    std::lock_guard lock(c->mutex);
    return !c->ended;
}

void setEventConnectTimeout(std::chrono::milliseconds timeout) {
    g_connectTimeoutMs = timeout.count();
}
std::chrono::milliseconds eventConnectTimeout() {
    return std::chrono::milliseconds(g_connectTimeoutMs.load());
}
void setEventSendTimeout(std::chrono::milliseconds timeout) {
    g_sendTimeoutMs = timeout.count();
}
void setEventFrameTimeout(std::chrono::milliseconds timeout) {
    g_frameTimeoutMs = timeout.count();
}
std::chrono::milliseconds eventFrameTimeout() {
    return std::chrono::milliseconds(g_frameTimeoutMs.load());
}

} // namespace ionwright
