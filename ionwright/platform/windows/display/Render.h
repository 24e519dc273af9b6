#pragma once
// Pictures of windows: any window with its children drawn as on the screen, to a PNG file.
#include <ionwright/platform/windows/core/WinTypes.h>

#include <cstdint>
#include <string>
#include <vector>

class CWnd;

namespace ionwright {

// Paints what is invalid and writes the window (frame included) to a PNG; false with a reason
// in *error when the window is dead or the file cannot be written.
bool renderWindow(CWnd& wnd, const char* pngPath, std::string* error = nullptr);
bool renderWindow(HWND hwnd, const char* pngPath, std::string* error = nullptr);
// The pixels of a window as 0xAARRGGBB rows (width x height), for tests and screenshots.
bool captureWindow(HWND hwnd, int& width, int& height, std::vector<uint32_t>& pixels);

// Whether top-level windows are live X windows in this process (DISPLAY set and
// IONWRIGHT_WINDOWS not "headless").
bool windowsAreLive();

} // namespace ionwright
