/*
 * Serves event requests over TCP, with one thread running the socket work and the handlers. Each
 * accepted client gets a session whose reads feed a frame decoder; whole requests go to the
 * handler registered for their code and name, and replies wait in the session's queue until a
 * write takes them. Other threads look sessions up under sessionsMutex and post the rest to the io
 * thread, so the session fields need no lock. Register handlers before start(), because the io
 * thread reads them unlocked; stop() closes the connections and joins the thread.
 */
#include <ionwright/outside/Trace.h>
#include <ionwright/outside/events/EventFrame.h>
#include <ionwright/outside/events/EventServer.h>
#include <ionwright/outside/events/detail/SocketSupport.h>

#include <ionwright/outside/events/detail/Asio.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;
using ionwright::events::Frame;
using ionwright::events::FrameDecoder;
using ionwright::events::FrameKind;

namespace ionwright {

namespace {

struct Handlers {
    std::map<std::pair<int32_t, std::string>, EventServer::RequestHandler> byRequest;
    EventServer::RequestHandler other;
    EventServer::ClientHandler connect;
    EventServer::ClientHandler disconnect;
};

} // namespace

struct EventServer::Impl {
    // Pending reads, writes and timer waits hold a shared_ptr to the session, so its socket and
    // buffers outlive its removal from the map.
    struct Session : std::enable_shared_from_this<Session> {
        Session(Impl& s, ClientId i, tcp::socket sock)
            : server(s), id(i), socket(std::move(sock)), frameTimer(s.io) {}
        Impl& server;
        ClientId id;
        tcp::socket socket;
        asio::steady_timer frameTimer;
        std::string peer;
        FrameDecoder decoder;
        std::array<uint8_t, 16384> buffer{};
        // A deque, because push_back leaves references to the frames already in it valid while a
        // write is sending them.
        std::deque<std::vector<uint8_t>> out;
        size_t queued = 0;
        size_t inFlight = 0; // frames at the front of out being written
        bool writing = false;
        bool closed = false;
        bool frameTimerArmed = false;
        uint64_t frameTimerGeneration = 0;
    };

    explicit Impl(EventServerLimits l, Handlers h) : limits(l), handlers(std::move(h)) {}

    EventServerLimits limits;
    Handlers handlers;
    asio::io_context io{1};
    tcp::acceptor acceptor{io};
    // Keeps io.run() from returning while no operation is pending.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<uint64_t> faults{0};
    uint16_t port = 0;

    mutable std::mutex sessionsMutex;
    std::unordered_map<ClientId, std::shared_ptr<Session>> sessions;
    ClientId nextId = 1;

    void trace(const Session& s, const std::string& reason) {
        if (GetGlobalTraceLogLevel() >= 2)
            TraceLine("Event server: closing the connection of client %llu (%s): %s",
                      static_cast<unsigned long long>(s.id), s.peer.c_str(), reason.c_str());
    }

    void accept() {
        acceptor.async_accept([this](const error_code& ec, tcp::socket socket) {
            if (ec) {
                // Closing the acceptor aborts the wait and ends the chain of accepts; after
                // another error it goes on while the acceptor is open.
                if (ec != asio::error::operation_aborted && acceptor.is_open())
                    accept();
                return;
            }
            error_code ignored;
            std::shared_ptr<Session> s;
            {
                std::lock_guard lock(sessionsMutex);
                if (sessions.size() >= limits.maxClients) {
                    if (GetGlobalTraceLogLevel() >= 2)
                        TraceLine("Event server: refusing a client: %zu clients connected",
                                  sessions.size());
                    socket.close(ignored);
                    accept();
                    return;
                }
                s = std::make_shared<Session>(*this, nextId++, std::move(socket));
                sessions[s->id] = s;
            }
            auto remote = s->socket.remote_endpoint(ignored);
            s->peer = remote.address().to_string() + ":" + std::to_string(remote.port());
            s->socket.set_option(tcp::no_delay(true), ignored);
            events::enableKeepAlive(s->socket.native_handle());
            if (handlers.connect)
                call([&] { handlers.connect(s->id); });
            read(s);
            accept();
        });
    }

    // An exception let out of a handler would leave io.run() and end the process from the thread
    // function, so it is traced at level 2 and dropped here.
    template <class F> void call(F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            if (GetGlobalTraceLogLevel() >= 2)
                TraceLine("Event server: a handler threw: %s", e.what());
        } catch (...) {
            if (GetGlobalTraceLogLevel() >= 2)
                TraceLine("Event server: a handler threw");
        }
    }

    // Runs on the io thread. The closed flag lets the first call through and turns later ones into
    // no-ops, so a session's disconnect handler runs at most once. Only a close marked as a fault
    // is counted in protocolFaults().
    void close(const std::shared_ptr<Session>& s, const std::string& reason, bool fault) {
        if (s->closed)
            return;
        s->closed = true;
        if (fault) {
            ++faults;
            trace(*s, reason);
        } else if (GetGlobalTraceLogLevel() >= 3) {
            trace(*s, reason);
        }
        error_code ignored;
        s->frameTimer.cancel();
        s->socket.shutdown(tcp::socket::shutdown_both, ignored);
        s->socket.close(ignored);
        {
            std::lock_guard lock(sessionsMutex);
            sessions.erase(s->id);
        }
        // By now the client is out of the map and the mutex is released, so a handler may call
        // clientCount() or sendReply(); for this client sendReply() returns false.
        if (handlers.disconnect)
            call([&] { handlers.disconnect(s->id); });
    }

    void armFrameTimer(const std::shared_ptr<Session>& s) {
        // An armed timer is left alone, so more bytes of an unfinished frame do not push the
        // deadline back.
        if (s->frameTimerArmed)
            return;
        s->frameTimerArmed = true;
        const uint64_t generation = ++s->frameTimerGeneration;
        s->frameTimer.expires_after(limits.frameTimeout);
        s->frameTimer.async_wait([this, s, generation](const error_code& ec) {
            // Cancelling cannot recall a wait whose completion is already queued. If arming made
            // the generation 1 and disarming made it 2, that late handler still holds 1 and
            // returns.
            if (ec || generation != s->frameTimerGeneration)
                return;
            s->frameTimerArmed = false;
            close(s, "a frame did not arrive whole in time", true);
        });
    }

    void disarmFrameTimer(const std::shared_ptr<Session>& s) {
        if (!s->frameTimerArmed)
            return;
        s->frameTimerArmed = false;
        ++s->frameTimerGeneration;
        s->frameTimer.cancel();
    }

    void read(const std::shared_ptr<Session>& s) {
        s->socket.async_read_some(asio::buffer(s->buffer), [this, s](const error_code& ec,
                                                                     size_t n) {
            if (s->closed)
                return;
            if (ec) {
                // End of stream between frames is a normal close; with part of a frame still held
                // it counts as a fault.
                if (ec == asio::error::eof && s->decoder.pending())
                    close(s, "truncated frame", true);
                else
                    close(s, ec == asio::error::eof ? "closed by the client" : ec.message(), false);
                return;
            }
            s->decoder.feed(s->buffer.data(), n);
            for (;;) {
                Frame frame;
                auto r = s->decoder.next(frame);
                if (r == FrameDecoder::Result::NeedMore)
                    break;
                if (r == FrameDecoder::Result::Error) {
                    close(s, s->decoder.error(), true);
                    return;
                }
                if (frame.kind != FrameKind::Request) {
                    close(s, "the client sent a reply", true);
                    return;
                }
                dispatch(*s, frame);
                // A handler's sendReply() queues at once on this thread and may close the session
                // when the queue limit is passed.
                if (s->closed)
                    return;
            }
            if (s->decoder.pending())
                armFrameTimer(s);
            else
                disarmFrameTimer(s);
            read(s);
        });
    }

    void dispatch(Session& s, const Frame& frame) {
        EventRequest request{frame.code, frame.name, frame.payload};
        auto it = handlers.byRequest.find({frame.code, frame.name});
        if (it != handlers.byRequest.end()) {
            call([&] { it->second(s.id, request); });
        } else if (handlers.other) {
            call([&] { handlers.other(s.id, request); });
        } else if (GetGlobalTraceLogLevel() >= 2) {
            TraceLine("Event server: request %d (%s) from client %llu has no handler", frame.code,
                      frame.name.c_str(), static_cast<unsigned long long>(s.id));
        }
    }

    void queue(const std::shared_ptr<Session>& s, std::vector<uint8_t> bytes) {
        if (s->closed)
            return;
        // Bytes being written still count: with a limit of 1000 and 900 queued, a frame of 101
        // bytes closes the connection while one of 100 is taken.
        if (s->queued + bytes.size() > limits.maxQueuedBytes) {
            close(s, "the client does not read what it is sent", true);
            return;
        }
        s->queued += bytes.size();
        s->out.push_back(std::move(bytes));
        // A running write picks up later frames when it completes; starting a second one here
        // could interleave their bytes.
        if (!s->writing)
            write(s);
    }

    // Everything queued goes out in one write, so a burst of replies costs one system call.
    void write(const std::shared_ptr<Session>& s) {
        s->writing = true;
        // Fixes how many frames this write covers. If three go out and two more are queued
        // meanwhile, completion removes the three and starts a write for the two.
        s->inFlight = s->out.size();
        std::vector<asio::const_buffer> buffers;
        buffers.reserve(s->inFlight);
        // These point into the queued vectors without copying, so no frame may leave the queue
        // before the write completes.
        for (const auto& b : s->out)
            buffers.emplace_back(asio::buffer(b));
        asio::async_write(s->socket, buffers, [this, s](const error_code& ec, size_t) {
            s->writing = false;
            if (s->closed)
                return;
            if (ec) {
                close(s, ec.message(), false);
                return;
            }
            for (; s->inFlight > 0; --s->inFlight) {
                s->queued -= s->out.front().size();
                s->out.pop_front();
            }
            if (!s->out.empty())
                write(s);
        });
    }

    std::shared_ptr<Session> session(ClientId id) const {
        std::lock_guard lock(sessionsMutex);
        auto it = sessions.find(id);
        return it == sessions.end() ? nullptr : it->second;
    }

    // Empties the map and closes the sockets itself instead of through close(), so no disconnect
    // handler runs and no fault is counted.
    void closeAll() {
        error_code ignored;
        acceptor.close(ignored);
        std::vector<std::shared_ptr<Session>> all;
        {
            std::lock_guard lock(sessionsMutex);
            for (auto& [id, s] : sessions)
                all.push_back(s);
            sessions.clear();
        }
        for (auto& s : all) {
            s->closed = true;
            s->frameTimer.cancel();
            s->socket.shutdown(tcp::socket::shutdown_both, ignored);
            s->socket.close(ignored);
        }
    }
};

EventServer::EventServer() : EventServer(EventServerLimits{}) {}

EventServer::EventServer(EventServerLimits limits)
    : impl_(std::make_shared<Impl>(limits, Handlers{})) {}

EventServer::~EventServer() {
    stop();
}

void EventServer::onRequest(int32_t code, std::string name, RequestHandler handler) {
    impl_->handlers.byRequest[{code, std::move(name)}] = std::move(handler);
}

void EventServer::onOtherRequest(RequestHandler handler) {
    impl_->handlers.other = std::move(handler);
}

void EventServer::onConnect(ClientHandler handler) {
    impl_->handlers.connect = std::move(handler);
}

void EventServer::onDisconnect(ClientHandler handler) {
    impl_->handlers.disconnect = std::move(handler);
}

bool EventServer::start(uint16_t port, const std::string& address, std::string* error) {
    if (impl_->running)
        return true;
    // A stopped io_context does not run again without a restart, so a new Impl takes over the
    // limits and handlers; client ids, the port and the fault count begin anew.
    if (impl_->thread.joinable() || impl_->io.stopped()) // started before: begin afresh
        impl_ = std::make_shared<Impl>(impl_->limits, impl_->handlers);
    Impl& s = *impl_;
    error_code ec;
    auto ip = asio::ip::make_address(address, ec);
    if (ec) {
        if (error)
            *error = "not an address: " + address;
        return false;
    }
    tcp::endpoint endpoint(ip, port);
    s.acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        s.acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec)
        s.acceptor.bind(endpoint, ec);
    if (!ec)
        s.acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        if (error)
            *error =
                "cannot listen on " + address + ":" + std::to_string(port) + ": " + ec.message();
        error_code ignored;
        // Closing lets a later start() open this same acceptor again, since neither the thread nor
        // the io_context has run yet.
        s.acceptor.close(ignored);
        return false;
    }
    // Read back from the socket, because for port 0 the system picks a free one.
    s.port = s.acceptor.local_endpoint(ec).port();
    s.work.emplace(asio::make_work_guard(s.io));
    s.accept();
    s.running = true;
    s.thread = std::thread([&s] { s.io.run(); });
    return true;
}

// Closing happens on the io thread, which works on the sessions, and the join waits for it. Do not
// call this from a handler, since a thread cannot join itself. The Impl stays, so port() and
// protocolFaults() keep their last values until the next start.
void EventServer::stop() {
    Impl& s = *impl_;
    if (!s.running)
        return;
    asio::post(s.io, [&s] {
        s.closeAll();
        s.work.reset();
        s.io.stop();
    });
    if (s.thread.joinable())
        s.thread.join();
    s.running = false;
}

bool EventServer::running() const {
    return impl_->running;
}

uint16_t EventServer::port() const {
    return impl_->port;
}

// Encodes in the caller's thread, so name and payload need not outlive the call. True means the
// frame was encoded and passed on, not that it was delivered: the session may close before it is
// written. On the io thread it is queued at once, otherwise by a posted task.
bool EventServer::sendReply(ClientId client, int32_t code, std::string_view name,
                            std::span<const uint8_t> payload) {
    Impl& s = *impl_;
    auto session = s.session(client);
    if (!session)
        return false;
    std::vector<uint8_t> bytes;
    if (!events::encodeFrame(FrameKind::Reply, code, name, payload, bytes))
        return false;
    if (s.io.get_executor().running_in_this_thread()) {
        s.queue(session, std::move(bytes));
    } else {
        asio::post(s.io, [&s, session, b = std::move(bytes)]() mutable {
            s.queue(session, std::move(b));
        });
    }
    return true;
}

void EventServer::disconnect(ClientId client) {
    Impl& s = *impl_;
    auto session = s.session(client);
    if (!session)
        return;
    // Posted even when called from a handler, so this close waits until that handler has returned.
    asio::post(s.io, [&s, session] { s.close(session, "closed by the server", false); });
}

size_t EventServer::clientCount() const {
    std::lock_guard lock(impl_->sessionsMutex);
    return impl_->sessions.size();
}

uint64_t EventServer::protocolFaults() const {
    return impl_->faults;
}

} // namespace ionwright
