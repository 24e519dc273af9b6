#pragma once
// The standard control classes as the rest of the window system meets them: their
// registration with the window core, and what a wrapper needs of a control beyond its messages.
#include <ionwright/platform/windows/core/WindowClass.h>
#include <ionwright/platform/windows/core/detail/WindowObject.h>

namespace ionwright {

// The stand-in a dialog makes for a control whose class nobody registered.
inline constexpr const char* kMissingClass = "IonwrightMissingClass";

// Names the object a window made from a class name alone gets (an empty factory: none). Asked
// once per class while registering.
using ControlFactoryLookup = std::function<detail::ObjectFactory(const char* className)>;
// Registers the procedures of the standard controls, from buttons to tooltips, and the
// stand-in class, and lets tooltips watch the mouse over their tools.
void registerControlClasses(const ControlFactoryLookup& factoryFor);

// The height a status bar takes in its font.
int statusBarHeight(HWND statusBar);

} // namespace ionwright
