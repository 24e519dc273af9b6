#pragma once
// Test helpers for the event service: trace lines caught while a test runs, a raw TCP peer that
// says whatever a test wants, and waiting for a condition with a bound.
#include <ionwright/outside/Trace.h>

#include <utility>

#include <boost/asio.hpp>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace iwtest {

class TraceCapture {
public:
    TraceCapture() {
        ionwright::setGlobalTraceLevel(2);
        ionwright::setTraceSink([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~TraceCapture() {
        ionwright::setTraceSink({});
        ionwright::setGlobalTraceLevel(0);
    }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    bool has(const std::string& text) const {
        std::lock_guard lock(mutex_);
        for (const auto& l : lines_)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::string all() const {
        std::lock_guard lock(mutex_);
        std::string out;
        for (const auto& l : lines_)
            out += l + "\n";
        return out;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// True once the condition holds, false when it still does not after the bound.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A listening socket on loopback whose connections the test drives by hand.
class RawPeerServer {
public:
    RawPeerServer()
        : acceptor_(io_,
                    boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)) {
    }
    unsigned short port() const { return acceptor_.local_endpoint().port(); }
    boost::asio::ip::tcp::socket accept() { return acceptor_.accept(); }

private:
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
};

// A plain client socket to a port on loopback, with a receive timeout so a test cannot hang.
inline boost::asio::ip::tcp::socket rawConnect(boost::asio::io_context& io, unsigned short port) {
    boost::asio::ip::tcp::socket s(io);
    s.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    timeval tv{10, 0};
    ::setsockopt(s.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return s;
}

// Reads until the peer closes; true when it closed (EOF or reset) rather than timing out.
inline bool readsUntilClosed(boost::asio::ip::tcp::socket& s) {
    char buffer[4096];
    for (;;) {
        boost::system::error_code ec;
        s.read_some(boost::asio::buffer(buffer), ec);
        if (!ec)
            continue;
        return ec == boost::asio::error::eof || ec == boost::asio::error::connection_reset;
    }
}

} // namespace iwtest
