#pragma once
// The event service's client: a connection (an event context) to a server of the instrument
// control system, requests sent by code and event name, and replies passed to handlers that the
// client installs per reply code. The transport is TCP with the framing of EventFrame.h
// (docs/event-service.md).
//
// Replies are read and handed to their handlers only inside clientWaitForReplyFromEvntCntxt, on
// the waiting thread. When the connection ends (the server closes it, an error, a frame that
// breaks the protocol, or clientDisconnectFromEvntCntxt) the shutdown callback is called once:
// on the thread that waits, or inside the disconnect when nobody waits.
#include <ionwright/platform/Win32Types.h>

#include <chrono>
#include <cstdint>

typedef void* EVENT_CONTEXT;
// (context, user data given to clientConnectToEvntCntxt)
typedef void (*EventShutdownFunction)(void* context, void* userData);
// (context, reply payload, user data given to eventClientHandleReply). The payload stays valid
// for the call only; it is followed by at least one zero byte.
typedef void (*EventReplyHandler)(void* context, void* data, void* userData);

// Prepares the socket layer of the event client; 1.
int winsockRegister();
// Connects to the server at host (a name or an address) and port within the connect timeout.
// The context, or null when the host does not resolve, the connection is refused or the time
// runs out, or the calling CUIThread is asked to stop meanwhile.
EVENT_CONTEXT clientConnectToEvntCntxt(unsigned short port, const char* hostName,
                                       EventShutdownFunction shutdown, void* userData);
// Sends a request with an optional payload; 1 when it has been written, 0 when the context is
// not connected, the name or payload is out of bounds, or the write fails (which ends the
// connection).
int _EventSendRequestToContext_(EVENT_CONTEXT context, int requestCode, const char* eventName,
                                const void* data, int size);
// Installs (or replaces; null removes) the handler of one reply code; 1, or 0 for an unknown
// context.
int eventClientHandleReply(EVENT_CONTEXT context, int replyCode, EventReplyHandler handler,
                           void* userData);
// Blocks until a reply has arrived and been passed to its handler (1; replies whose code has no
// handler are dropped and the wait goes on), the connection has ended (-1, after the shutdown
// callback), or the wait was cut short (0): by a message to the calling CUIThread, which has
// then been handled (one per wait), by a stop request to it, or by ionwright::clientCancelWait.
int clientWaitForReplyFromEvntCntxt(EVENT_CONTEXT context);
// Closes the connection; returns the value to keep as the context (null).
EVENT_CONTEXT clientDisconnectFromEvntCntxt(EVENT_CONTEXT context);

namespace ionwright {

// Ends the current wait on the context with 0, or the next one when nobody waits.
void clientCancelWait(EVENT_CONTEXT context);
// The payload size of the reply being handled on this thread for that context; -1 outside a
// reply handler.
int clientReplySize(EVENT_CONTEXT context);
// True while the context exists and its connection has not ended.
bool clientConnected(EVENT_CONTEXT context);

// Time allowed for a connect (5 s unless changed); process-wide.
void setEventConnectTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds eventConnectTimeout();
// Time allowed for one request to be written before the connection counts as broken (5 s).
void setEventSendTimeout(std::chrono::milliseconds timeout);
// Time a frame that has begun may take to arrive whole (10 s).
void setEventFrameTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds eventFrameTimeout();

} // namespace ionwright
