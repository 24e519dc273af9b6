#pragma once
// Driving the window system from a test, a tool or a host without a message loop of its own:
// pumping the calling thread's queue, a clock that tests advance, and the modal idle hook.
#include <ionwright/platform/windows/core/WinTypes.h>

#include <functional>

namespace ionwright {

// Delivers everything pending for the calling thread (sent, posted and input messages, paints,
// due timers) and returns how many messages it dispatched; it does not wait for more.
int pumpMessages();
// Pumps, waiting for messages in between, until done() holds or timeoutMs real milliseconds
// have passed; returns done(). A WM_QUIT it meets is put back for the caller's loop.
bool pumpMessagesUntil(const std::function<bool()>& done, unsigned timeoutMs = 5000);

// While one lives, the window system's clock (timers, GetTickCount) stands still and moves
// only by advance(), so timer tests do not sleep. Only one may live at a time.
class VirtualClock {
public:
    VirtualClock();
    ~VirtualClock();
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;
    void advance(unsigned ms);
    ULONGLONG now() const;
};
// Milliseconds of the window system's clock.
ULONGLONG windowClockNow();

// A descriptor that becomes readable when the calling thread's message queue has work (a posted
// or sent message, a timer change), for loops that wait on other descriptors too. It belongs to
// the queue; never close or read it.
int messageQueueWakeFd();

// Called whenever a modal loop (a dialog's DoModal, a message box) on the calling thread runs
// out of messages, after WM_ENTERIDLE went to the dialog's owner. A test presses the dialog's
// buttons from here. Returns the hook it replaces.
using ModalIdleHook = std::function<void(HWND modalWindow)>;
ModalIdleHook setModalIdleHook(ModalIdleHook hook);

} // namespace ionwright
