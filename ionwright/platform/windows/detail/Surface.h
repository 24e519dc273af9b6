#pragma once
// The pictures of top-level windows: every top-level keeps an image of itself (its whole
// window rectangle) into which its windows paint; the live display copies damaged parts of it
// to the X window.
#include <ionwright/platform/windows/detail/WindowState.h>

#include <vector>

namespace ionwright::detail {

// A device context on the window's top-level picture, origin at the window's client area (or
// its window rectangle with `window`), clipped to the window and to `clip` (client rectangles;
// empty: the whole client area). Null when the window has no picture to paint on.
HDC beginSurfacePaint(Window& w, const std::vector<RECT>& clip, bool window);
void endSurfacePaint(HDC dc);
// Paints every pending invalid part of the window and its children at once.
void paintWindowTree(HWND hwnd);

} // namespace ionwright::detail
