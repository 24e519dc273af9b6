#pragma once
// The objects that answer windows, as the core sees them. A window may be answered by one
// object of the framework (a CWnd); the core only holds it and reaches it through hooks the
// framework installs before the first window is made. Until then (or in a program without the
// framework) windows run their class procedures alone.
#include <ionwright/platform/windows/core/WinTypes.h>

#include <functional>

namespace ionwright::detail {

// Never defined: the framework turns its objects into this pointer and back.
struct WindowObject;
using ObjectFactory = std::function<WindowObject*()>;

struct WindowObjectHooks {
    // Registers the standard window classes; asked before every window is made.
    void (*registerClasses)();
    // The object answers the window from now on; `previous` is the procedure it replaces.
    void (*attach)(WindowObject* object, HWND hwnd, WNDPROC previous);
    // The window is gone. The core deletes an owned object next (through destroy); one it does
    // not own is told it is free.
    void (*detach)(WindowObject* object, bool owned);
    void (*destroy)(WindowObject* object);
    // The object's own window procedure.
    LRESULT (*windowProc)(WindowObject* object, UINT message, WPARAM wParam, LPARAM lParam);
    // Offers a message pumpMessages took to the thread and the windows up the parent chain;
    // true when one of them handled it.
    bool (*preTranslate)(MSG* msg);
    // EndDialog: ends the object's modal loop; true when one was running.
    bool (*endModal)(WindowObject* object, int result);
};

// The framework installs its hooks once; the core never owns them.
void setWindowObjectHooks(const WindowObjectHooks* hooks);
const WindowObjectHooks& windowObjectHooks();

struct Window;
// Makes the object answer the window (its procedure becomes objectWindowProc).
void attachObject(Window& w, WindowObject* object, bool owns);
// The procedure of windows answered by an object: calls the object's window procedure.
LRESULT objectWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// An object waiting to be attached to the window CreateWindowEx makes next on this thread.
void setPendingObject(WindowObject* object);

} // namespace ionwright::detail
