#pragma once
// What shows the top-level windows. The core calls its display only through this driver; the
// default is headless (pictures only, a 1280 x 1024 screen). The live display installs a
// chooser, asked each time a top-level window is made (or live mode is asked about) while the
// display is still headless, which hands over its driver once the live display is wanted and
// opens.
#include <ionwright/platform/windows/core/WinTypes.h>

namespace ionwright::detail {

struct Window;

class DisplayDriver {
public:
    virtual ~DisplayDriver() = default;
    virtual bool live() const = 0;
    // A descriptor that becomes readable when the display has input for the calling thread;
    // -1 for none.
    virtual int fd() = 0;
    // Reads pending display input into the queues; true when there was any.
    virtual bool poll() = 0;
    virtual void windowCreated(Window& w) = 0;
    virtual void windowDestroyed(Window& w) = 0;
    virtual void windowChanged(Window& w) = 0;
    // The top-level picture changed in this window rectangle (top-level window coordinates).
    virtual void surfaceDamaged(HWND topLevel, const RECT& rect) = 0;
    virtual int screenWidth() = 0;
    virtual int screenHeight() = 0;
};

// Returns the live driver when the live display is wanted and opens, else null.
using LiveDisplayChooser = DisplayDriver* (*)();
void setLiveDisplayChooser(LiveDisplayChooser chooser);

// The driver in use now.
DisplayDriver& display();
// Asks the chooser first while headless: the driver a new top-level window goes to.
DisplayDriver& chooseDisplay();
// Whether top-level windows are live X windows (asks the chooser while headless).
bool displayLive();

} // namespace ionwright::detail
