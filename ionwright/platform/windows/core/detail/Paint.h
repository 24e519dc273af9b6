#pragma once
// Drawing shared by the default procedure, the standard controls and the frames: system
// colours, background and frame painting, the classic 3-D edges.
#include <ionwright/platform/windows/core/WinTypes.h>

namespace ionwright::detail {

// Fills the DC's clip with the window class's background; false when the class has none.
bool eraseBackground(HWND hwnd, HDC dc);
// Draws the non-client frame (borders, edges, caption) of the window on its top-level picture.
void paintNonClient(HWND hwnd);
// The default WM_CTLCOLOR* answer: sets the DC's colours, returns the background brush.
HBRUSH defaultControlColor(UINT message, HDC dc);
// Asks the parent for a control's colours (WM_CTLCOLOR*), as a control does before painting.
HBRUSH controlColor(HWND control, UINT message, HDC dc);

} // namespace ionwright::detail
