#pragma once
// Socket helpers shared by the event client and server.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ionwright::events {

// TCP keep-alive with probes after 30 s of silence, every 10 s, 3 of them: a peer whose machine
// has gone is noticed within about a minute instead of the system's two hours.
void enableKeepAlive(int fd);
// Writes all bytes to a (possibly non-blocking) socket within the timeout. False with the reason
// when the peer has gone or does not take the bytes in time; part of them may be out then.
bool sendAll(int fd, const uint8_t* data, size_t size, std::chrono::milliseconds timeout,
             std::string& error);

} // namespace ionwright::events
