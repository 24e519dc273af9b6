#pragma once
// The server side of the event service: accepts clients on a TCP port, takes their requests by
// code and event name and sends them replies by code. One thread of its own does all the I/O
// and runs the handlers; replies may be sent from any thread.
//
// A client that breaks the protocol (a frame over the bounds, another version, a truncated or
// foreign frame, a reply where a request belongs), holds a frame half-sent for too long, or does
// not read what it is sent loses its connection, with a trace line; the others carry on.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace ionwright {

struct EventRequest {
    int32_t code = 0;
    std::string_view name;
    std::span<const uint8_t> payload;
};

struct EventServerLimits {
    size_t maxClients = 256;
    // Bytes queued for one client that does not read; past this its connection is closed.
    size_t maxQueuedBytes = 1 << 20;
    // Time a frame that has begun may take to arrive whole.
    std::chrono::milliseconds frameTimeout{10000};
};

class EventServer {
public:
    using ClientId = uint64_t;
    using RequestHandler = std::function<void(ClientId, const EventRequest&)>;
    using ClientHandler = std::function<void(ClientId)>;

    EventServer();
    explicit EventServer(EventServerLimits limits);
    ~EventServer();
    EventServer(const EventServer&) = delete;
    EventServer& operator=(const EventServer&) = delete;

    // Handlers are set before start. A request goes to the handler of its code and name, else to
    // the fallback; one that neither takes is traced and dropped.
    void onRequest(int32_t code, std::string name, RequestHandler handler);
    void onOtherRequest(RequestHandler handler);
    void onConnect(ClientHandler handler);
    // Called once for every client that connected, whatever ended its connection.
    void onDisconnect(ClientHandler handler);

    // Listens on the address (an IPv4 or IPv6 literal) and port (0: any free port). False with
    // the reason when the port cannot be taken.
    bool start(uint16_t port, const std::string& address = "127.0.0.1",
               std::string* error = nullptr);
    // Closes every connection and the port and ends the thread; handlers are not called after.
    void stop();
    bool running() const;
    // The port listened on (the one chosen when 0 was asked).
    uint16_t port() const;

    // Queues a reply for the client; false when the client is not connected or the name or
    // payload is out of bounds.
    bool sendReply(ClientId client, int32_t code, std::string_view name,
                   std::span<const uint8_t> payload);
    // Closes one client's connection.
    void disconnect(ClientId client);
    size_t clientCount() const;
    // Connections closed because the client broke the protocol, since start.
    uint64_t protocolFaults() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace ionwright
