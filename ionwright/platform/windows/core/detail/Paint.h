#pragma once
// Drawing shared by the default procedure, the standard controls and the frames: system
// colours, background and frame painting, the classic 3-D edges, and the scroll bar a window
// draws in its frame and the scroll-bar control draws as its client.
#include <ionwright/platform/windows/core/WinConstants.h>
#include <ionwright/platform/windows/core/WinTypes.h>

#include <string>

class CDC;

namespace ionwright::detail {

// Fills the DC's clip with the window class's background; false when the class has none.
bool eraseBackground(HWND hwnd, HDC dc);
// Draws the non-client frame (borders, edges, caption) of the window on its top-level picture.
void paintNonClient(HWND hwnd);
// The default WM_CTLCOLOR* answer: sets the DC's colours, returns the background brush.
HBRUSH defaultControlColor(UINT message, HDC dc);
// Asks the parent for a control's colours (WM_CTLCOLOR*), as a control does before painting.
HBRUSH controlColor(HWND control, UINT message, HDC dc);

// Text measured in the window's font (its WM_SETFONT font, else the dialog font).
SIZE measureText(HWND hwnd, const std::string& text);
int fontHeight(HWND hwnd);

// A one-pixel outline in a colour.
void drawFrame(CDC& dc, const RECT& r, COLORREF colour);
// A raised face (a push button, an arrow, a thumb), sunken or outlined while pushed; the
// default button's face has a dark frame around it.
void drawPushFace(CDC& dc, RECT r, bool pushed, bool isDefault, bool flat = false);
// The small filled arrow of scroll bars and combo boxes, pointing 0 up, 1 down, 2 left,
// 3 right from (cx, cy); embossed grey when disabled.
void drawArrow(CDC& dc, int cx, int cy, int direction, bool enabled);

// What a scroll bar shows: its range, page and position, the arrows it has turned off, and the
// part being pressed (1 first arrow, 2 second arrow, 3 page before, 4 page after, 5 thumb at
// dragPos).
struct ScrollBarLook {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 0, 0, 0};
    UINT arrows = ESB_ENABLE_BOTH;
    int pressed = 0;
    int dragPos = 0;
};
// Draws a scroll bar (a control or a window's own) in a rectangle of a DC.
void paintScrollBarOn(CDC& dc, RECT bar, bool vertical, const ScrollBarLook& look, bool enabled);

} // namespace ionwright::detail
