#pragma once
// Simulated user input. It enters the same path as the X display's events: mouse messages go
// to the window under the point (or the capturing window), keys to the focus window, a click
// moves the focus; the messages are queued and arrive when the thread pumps.
#include <ionwright/platform/windows/core/WinTypes.h>

namespace ionwright {

enum class MouseButton { Left, Right, Middle };

// Points are in the client coordinates of `window`.
void simulateMouseMove(HWND window, POINT point);
void simulateMouseDown(HWND window, POINT point, MouseButton button = MouseButton::Left);
void simulateMouseUp(HWND window, POINT point, MouseButton button = MouseButton::Left);
// Down and up at the point, or at the window's centre.
void simulateClick(HWND window, POINT point, MouseButton button = MouseButton::Left);
void simulateClick(HWND window);
// A key pressed and released at the focus window (WM_KEYDOWN, WM_KEYUP; TranslateMessage
// adds WM_CHAR for keys that type).
void simulateKeyDown(UINT virtualKey);
void simulateKeyUp(UINT virtualKey);
void simulateKey(UINT virtualKey);
// Types text at the focus window, one key per character.
void simulateText(const char* text);

} // namespace ionwright
