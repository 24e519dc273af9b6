#pragma once
// The descriptor that becomes readable when something arrives in the calling thread's message
// queue (posted or sent messages, a quit), so a wait on sockets can wait on the queue too. The
// window system keeps it private; this is the one place that reaches for it.
namespace ionwright::events {
int messageQueueWakeFd();
} // namespace ionwright::events
