#pragma once
// Small helpers of the drawing tests: the bounds of what was drawn, and colours counted.
#include <ionwright/platform/gdi/ImageDC.h>

#include <algorithm>

namespace gditest {

// The smallest rectangle holding every pixel that differs from background (empty if none).
inline CRect inkBounds(const CDC& dc, const CRect& area, COLORREF background = RGB(255, 255, 255)) {
    CRect ink(area.right, area.bottom, area.left, area.top);
    bool any = false;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (dc.GetPixel(x, y) != background) {
                any = true;
                ink.left = std::min<LONG>(ink.left, x);
                ink.top = std::min<LONG>(ink.top, y);
                ink.right = std::max<LONG>(ink.right, x + 1);
                ink.bottom = std::max<LONG>(ink.bottom, y + 1);
            }
    return any ? ink : CRect();
}

inline int countColour(const CDC& dc, const CRect& area, COLORREF colour) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            n += dc.GetPixel(x, y) == colour;
    return n;
}

} // namespace gditest
