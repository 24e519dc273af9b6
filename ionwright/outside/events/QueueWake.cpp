/*
 * Fetches the wake descriptor from the current queue's record, caching nothing between calls.
 */
#include <ionwright/outside/events/detail/QueueWake.h>
#include <ionwright/platform/windows/core/detail/WindowState.h>

namespace ionwright::events {

int messageQueueWakeFd() {
    return ionwright::detail::currentQueue()->wakeFd;
}

} // namespace ionwright::events
