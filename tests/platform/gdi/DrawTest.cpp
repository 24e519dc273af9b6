// Lines, shapes, fills, clipping and coordinates, checked pixel by pixel.
#include "GdiTestSupport.h"

#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/gdi/ImageDC.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

using gditest::countColour;
using gditest::inkBounds;

namespace {
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Collects the non-white pixels row by row, left to right within a row, so the result is sorted by
// y and then x whatever way a line was drawn. The right and bottom edges of area are not read.
std::vector<POINT> inked(const CDC& dc, const CRect& area) {
    std::vector<POINT> out;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (dc.GetPixel(x, y) != kWhite)
                out.push_back(POINT{x, y});
    return out;
}
} // namespace

TEST(Lines, OnePixelLinesStopBeforeTheirEnd) {
    // Expected pixels are listed in the scan order of inked, not in drawing order: the line from x
    // = 6 to x = 2 is written 3, 4, 5, 6, with its end at 2 left out. From (0,0) to (4,2) the
    // exact halves go to the smaller y: x = 1 lies at 0.5 and is drawn on row 0, x = 3 lies at 1.5
    // and is drawn on row 1.
    const struct {
        POINT from, to;
        std::vector<POINT> pixels;
    } cases[] = {
        {{2, 3}, {6, 3}, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {{6, 3}, {2, 3}, {{3, 3}, {4, 3}, {5, 3}, {6, 3}}},
        {{4, 1}, {4, 4}, {{4, 1}, {4, 2}, {4, 3}}},
        {{4, 4}, {4, 1}, {{4, 2}, {4, 3}, {4, 4}}},
        {{0, 0}, {4, 4}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {{0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {{3, 3}, {3, 3}, {}},
    };
    for (const auto& c : cases) {
        ionwright::ImageDC dc(10, 10);
        dc.MoveTo(c.from);
        EXPECT_TRUE(dc.LineTo(c.to));
        // The position moves to the end point although that pixel is not painted, so a following
        // LineTo would begin there and paint it.
        EXPECT_EQ(dc.GetCurrentPosition(), CPoint(c.to));
        const std::vector<POINT> got = inked(dc, CRect(0, 0, 10, 10));
        // A fatal check, because the loop below indexes c.pixels by the size of got.
        ASSERT_EQ(got.size(), c.pixels.size()) << c.from.x << "," << c.from.y;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(CPoint(got[i]), CPoint(c.pixels[i]));
            EXPECT_EQ(dc.GetPixel(got[i]), kBlack);
        }
    }
}

TEST(Lines, PensGiveWidthStyleAndColour) {
    ionwright::ImageDC dc(100, 40);
    CPen wide(PS_SOLID, 3, kRed);
    CPen* old = dc.SelectObject(&wide);
    dc.MoveTo(10, 10);
    dc.LineTo(90, 10);
    // A width of 3 centred on row 10 covers rows 9, 10 and 11; inkBounds gives an exclusive
    // bottom, hence 12.
    const CRect ink = inkBounds(dc, CRect(0, 0, 100, 20));
    EXPECT_EQ(ink.top, 9);
    EXPECT_EQ(ink.bottom, 12);
    EXPECT_EQ(dc.GetPixel(50, 9), kRed);
    // Dashes: 18 on, 6 off; the gaps take the background colour in opaque mode only.
    CPen dash(PS_DASH, 1, kBlack);
    dc.SelectObject(&dash);
    dc.SetBkColor(kBlue);
    dc.SetBkMode(TRANSPARENT);
    dc.MoveTo(0, 20);
    dc.LineTo(48, 20);
    dc.SetBkMode(OPAQUE);
    dc.MoveTo(0, 30);
    dc.LineTo(48, 30);
    // The 48 pixels are two whole periods of 24: x = 17 is still dash, 18 to 23 are gap, and 24
    // starts the next dash.
    for (int x = 0; x < 48; ++x) {
        const bool on = (x % 24) < 18;
        EXPECT_EQ(dc.GetPixel(x, 20), on ? kBlack : kWhite) << x;
        EXPECT_EQ(dc.GetPixel(x, 30), on ? kBlack : kBlue) << x;
    }
    dc.SelectStockObject(NULL_PEN);
    dc.MoveTo(0, 35);
    dc.LineTo(90, 35);
    // The band is 100 pixels wide and 3 rows high, so a count of 300 means the null pen left no
    // mark on it.
    EXPECT_EQ(countColour(dc, CRect(0, 34, 100, 37), kWhite), 300);
    dc.SelectObject(old);
}

TEST(Lines, CrispUnlessAntialiasingIsAsked) {
    for (bool smooth : {false, true}) {
        ionwright::ImageDC dc(60, 60);
        // Only the first setting differs between the two rounds, so further colours can come from
        // nothing else.
        dc.SetRenderQuality({smooth, true});
        dc.MoveTo(2, 3);
        // A slanted line and a curve are needed here, since a level line along the pixel rows has
        // no steps to smooth.
        dc.LineTo(55, 40);
        dc.Ellipse(5, 5, 50, 50);
        std::set<COLORREF> colours;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                colours.insert(dc.GetPixel(x, y));
        if (smooth)
            EXPECT_GT(colours.size(), 2u);
        else
            EXPECT_EQ(colours, (std::set<COLORREF>{kWhite, kBlack}));
    }
}

TEST(Lines, PolylineAndRasterOperations) {
    ionwright::ImageDC dc(40, 40);
    const POINT pts[] = {{5, 5}, {30, 5}, {30, 30}};
    dc.Polyline(pts, 3);
    EXPECT_EQ(dc.GetPixel(5, 5), kBlack);
    EXPECT_EQ(dc.GetPixel(30, 5), kBlack); // the corner belongs to the next segment
    EXPECT_EQ(dc.GetPixel(30, 29), kBlack);
    // The last point of the polyline stays unpainted, just as with LineTo.
    EXPECT_EQ(dc.GetPixel(30, 30), kWhite);
    // R2_NOT inverts, and inverting twice restores.
    dc.SetROP2(R2_NOT);
    // This line runs over the polyline's first segment. Black pixels such as x = 10 turn white,
    // while x = 2, left of the segment, turns from white to black.
    dc.MoveTo(0, 5);
    dc.LineTo(40, 5);
    EXPECT_EQ(dc.GetPixel(10, 5), kWhite);
    EXPECT_EQ(dc.GetPixel(2, 5), kBlack);
    // LineTo left the position at the far end, so the second pass has to move back to cover the
    // same pixels.
    dc.MoveTo(0, 5);
    dc.LineTo(40, 5);
    EXPECT_EQ(dc.GetPixel(10, 5), kBlack);
    // With R2_NOP the pen leaves the surface as it is, although it is still black.
    dc.SetROP2(R2_NOP);
    dc.MoveTo(0, 20);
    dc.LineTo(20, 20);
    EXPECT_EQ(dc.GetPixel(10, 20), kWhite);
}

TEST(Shapes, RectangleOutlineWithPenInsideWithBrush) {
    ionwright::ImageDC dc(40, 40);
    CBrush blue(kBlue);
    CBrush* old = dc.SelectObject(&blue);
    dc.Rectangle(10, 10, 20, 20);
    // Right and bottom are exclusive: the outline lies on 10 and 19, so the bounds equal the
    // arguments.
    EXPECT_EQ(inkBounds(dc, CRect(0, 0, 40, 40)), CRect(10, 10, 20, 20));
    for (int i = 10; i < 20; ++i) {
        EXPECT_EQ(dc.GetPixel(i, 10), kBlack);
        EXPECT_EQ(dc.GetPixel(i, 19), kBlack);
        EXPECT_EQ(dc.GetPixel(10, i), kBlack);
        EXPECT_EQ(dc.GetPixel(19, i), kBlack);
    }
    // Within the one-pixel outline 8 by 8 pixels remain for the brush, which is 64.
    EXPECT_EQ(countColour(dc, CRect(11, 11, 19, 19), kBlue), 64);
    // Without a pen the last column and row stay unfilled.
    dc.SelectStockObject(NULL_PEN);
    dc.Rectangle(25, 10, 35, 20);
    // The fill covers x = 25 to 33 and y = 10 to 18, given here as exclusive bounds. The scan
    // starts at 21 to keep the first rectangle out.
    EXPECT_EQ(inkBounds(dc, CRect(21, 0, 40, 40)), CRect(25, 10, 34, 19));
    // A hollow brush leaves the inside alone.
    dc.SelectStockObject(BLACK_PEN);
    dc.SelectStockObject(HOLLOW_BRUSH);
    dc.Rectangle(0, 25, 15, 40);
    EXPECT_EQ(dc.GetPixel(7, 32), kWhite);
    EXPECT_EQ(dc.GetPixel(0, 32), kBlack);
    dc.SelectObject(old);
}

TEST(Shapes, EllipsesArcsPiesAndPolygonsStayInTheirBoxes) {
    ionwright::ImageDC dc(200, 100);
    CBrush red(kRed);
    dc.SelectObject(&red);
    dc.Ellipse(10, 10, 50, 40);
    EXPECT_EQ(inkBounds(dc, CRect(0, 0, 60, 60)), CRect(10, 10, 50, 40));
    EXPECT_EQ(dc.GetPixel(30, 25), kRed);
    // This point is inside the bounding box but outside the curve, so it shows that the corners
    // are not filled.
    EXPECT_EQ(dc.GetPixel(11, 11), kWhite);
    // A quarter from the right radial to the top one, counter-clockwise: top right only.
    dc.Arc(60, 10, 100, 50, 100, 30, 80, 10);
    // The box has its centre at (80,30). The limits below allow one pixel of play to the left of
    // it and under it.
    const CRect arc = inkBounds(dc, CRect(55, 0, 105, 60));
    EXPECT_GE(arc.left, 79);
    EXPECT_LE(arc.bottom, 31);
    // Arc draws a curve only, so no red may appear although the red brush is selected.
    EXPECT_EQ(countColour(dc, CRect(55, 0, 105, 60), kRed), 0);
    // The same quarter moved 50 to the right, with its centre at (130,30). The first point checked
    // lies up and right of the centre, the second the same distance down and left.
    dc.Pie(110, 10, 150, 50, 150, 30, 130, 10);
    EXPECT_EQ(dc.GetPixel(138, 22), kRed);
    EXPECT_EQ(dc.GetPixel(122, 38), kWhite);
    // A five-pointed star: its middle is inside by winding, outside by alternation.
    const POINT star[] = {{175, 5}, {187, 45}, {155, 20}, {195, 20}, {163, 45}};
    dc.SetPolyFillMode(ALTERNATE);
    dc.Polygon(star, 5);
    // A ray from the middle crosses two edges, an even number, so alternation counts it as
    // outside.
    EXPECT_EQ(dc.GetPixel(175, 27), kWhite);
    // The tip of an arm is enclosed once and is filled under both rules, which shows that the
    // brush was used at all.
    EXPECT_EQ(dc.GetPixel(175, 12), kRed);
    dc.SetPolyFillMode(WINDING);
    dc.Polygon(star, 5);
    // Both edges around the middle run the same way, so the winding count is 2 and not zero.
    EXPECT_EQ(dc.GetPixel(175, 27), kRed);
    // Polygon vertices are outlined, so the triangle reaches its corners.
    const POINT tri[] = {{10, 60}, {50, 60}, {10, 95}};
    dc.Polygon(tri, 3);
    // The vertices at x = 50 and y = 95 are painted themselves, so the exclusive bounds are 51 and
    // 96, one more than Rectangle would give for the same numbers.
    EXPECT_EQ(inkBounds(dc, CRect(0, 55, 60, 100)), CRect(10, 60, 51, 96));
    EXPECT_FALSE(dc.Polygon(tri, 1));
}

TEST(Shapes, FillsFramesAnd3dRects) {
    ionwright::ImageDC dc(60, 60);
    CBrush blue(kBlue);
    CRect r(5, 5, 15, 15);
    dc.FillRect(&r, &blue);
    EXPECT_EQ(inkBounds(dc, CRect(0, 0, 60, 60)), r);
    dc.FrameRect(CRect(20, 5, 30, 15), &blue);
    // A frame one pixel thick: 10 * 10 less the untouched 8 * 8 leaves 36.
    EXPECT_EQ(countColour(dc, CRect(20, 5, 30, 15), kBlue), 36);
    // FillSolidRect leaves its colour as the background colour.
    dc.FillSolidRect(35, 5, 10, 10, kRed);
    EXPECT_EQ(dc.GetBkColor(), kRed);
    EXPECT_EQ(inkBounds(dc, CRect(31, 0, 60, 20)), CRect(35, 5, 45, 15));
    // kWhite - 1 is almost white but can still be told from the background. The first colour goes
    // to the top and left, the second to the right and bottom, and the second also takes the two
    // corners where they meet, (24,25) and (5,44).
    dc.Draw3dRect(5, 25, 20, 20, kWhite - 1, kBlack);
    EXPECT_EQ(dc.GetPixel(5, 25), kWhite - 1);
    EXPECT_EQ(dc.GetPixel(24, 25), kBlack);
    EXPECT_EQ(dc.GetPixel(5, 44), kBlack);
    EXPECT_EQ(dc.GetPixel(15, 35), kWhite);
    // A raised edge: light and dark outer ring, highlight and shadow inside it.
    CRect edge(30, 25, 50, 45);
    // BF_ADJUST shrinks the rectangle by the two rings drawn, so 30 becomes 32 and 50 becomes 48.
    // BF_MIDDLE fills what is left.
    dc.DrawEdge(&edge, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
    EXPECT_EQ(edge, CRect(32, 27, 48, 43));
    EXPECT_EQ(dc.GetPixel(30, 25), ionwright::systemColor(22));
    EXPECT_EQ(dc.GetPixel(49, 44), ionwright::systemColor(21));
    EXPECT_EQ(dc.GetPixel(31, 26), ionwright::systemColor(20));
    EXPECT_EQ(dc.GetPixel(48, 43), ionwright::systemColor(16));
    EXPECT_EQ(dc.GetPixel(40, 35), ionwright::systemColor(15));
    // A hatch repeats every 8 pixels from the device origin.
    CBrush hatch(HS_HORIZONTAL, kBlack);
    // In opaque mode the gaps between the hatch lines would take the background colour, whatever
    // the calls above have left there.
    dc.SetBkMode(TRANSPARENT);
    CRect hr(0, 48, 60, 60);
    dc.FillRect(&hr, &hatch);
    // Rows 48 to 59 hold a single hatch line, on row 55; the next would fall on row 63. One line
    // across the width gives 60 pixels.
    EXPECT_EQ(countColour(dc, CRect(0, 48, 60, 60), kBlack), 60);
    EXPECT_EQ(dc.GetPixel(3, 55), kBlack);
    // A focus rectangle drawn twice is gone.
    ionwright::ImageDC f(20, 20);
    f.DrawFocusRect(CRect(2, 2, 18, 18));
    // The outline is 60 pixels long but dotted, so the check asks only for more than 20. It is
    // drawn by XOR, which is why the second call removes it.
    EXPECT_GT(countColour(f, CRect(0, 0, 20, 20), kBlack), 20);
    f.DrawFocusRect(CRect(2, 2, 18, 18));
    EXPECT_EQ(countColour(f, CRect(0, 0, 20, 20), kBlack), 0);
}

TEST(Clipping, ClipRectsRegionsAndSavedStates) {
    ionwright::ImageDC dc(50, 50);
    // The number returned names this state for RestoreDC below, which must bring back both the
    // clip and the text colour changed in between.
    const int saved = dc.SaveDC();
    EXPECT_EQ(dc.IntersectClipRect(10, 10, 40, 40), SIMPLEREGION);
    EXPECT_NE(dc.ExcludeClipRect(20, 20, 30, 30), ERROR);
    dc.SetTextColor(kBlue);
    dc.FillSolidRect(0, 0, 50, 50, kRed);
    // The fill asks for the whole surface, but only the 30 by 30 clip less its 10 by 10 hole is
    // painted: 800 pixels.
    EXPECT_EQ(countColour(dc, CRect(0, 0, 50, 50), kRed), 30 * 30 - 10 * 10);
    EXPECT_EQ(dc.GetPixel(25, 25), CLR_INVALID); // outside the clip
    CRect box;
    dc.GetClipBox(&box);
    // The box spans the outer limits of the clip, so the hole does not show in it.
    EXPECT_EQ(box, CRect(10, 10, 40, 40));
    EXPECT_TRUE(dc.RestoreDC(saved));
    EXPECT_EQ(dc.GetTextColor(), kBlack);
    // Readable again with the clip gone, and still white: the fill did not reach the hole.
    EXPECT_EQ(dc.GetPixel(25, 25), kWhite);
    dc.GetClipBox(&box);
    EXPECT_EQ(box, CRect(0, 0, 50, 50));
    // -1 means the latest saved state, and the one saved above has already been taken back.
    EXPECT_FALSE(dc.RestoreDC(-1));
    // A region of two rectangles, then none.
    CRgn a, b, both;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(40, 40, 50, 50);
    // CombineRgn writes into a region that must already exist, so an empty one is made first.
    both.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(both.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
    EXPECT_EQ(dc.SelectClipRgn(&both), COMPLEXREGION);
    dc.FillSolidRect(0, 0, 50, 50, kBlue);
    // Two squares of 100 pixels each; the space between them is not painted.
    EXPECT_EQ(countColour(dc, CRect(0, 0, 50, 50), kBlue), 200);
    // A null region removes the clip, so the next fill reaches all 50 * 50 pixels.
    dc.SelectClipRgn(nullptr);
    dc.FillSolidRect(0, 0, 50, 50, kBlack);
    EXPECT_EQ(countColour(dc, CRect(0, 0, 50, 50), kBlack), 2500);
}

TEST(Regions, CombinationsKeepExactPixels) {
    CRgn a, b, r;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(5, 5, 15, 15);
    r.CreateRectRgn(0, 0, 0, 0);
    // The regions overlap in the square from 5 to 10. For each mode one point must be in the
    // result and one must not. With RGN_OR the point (12,2) lies inside the bounding box but in
    // neither square, so a region kept only as its box would fail.
    const struct {
        int mode, kind;
        POINT in, out;
        CRect box;
    } cases[] = {
        {RGN_AND, SIMPLEREGION, {7, 7}, {2, 2}, {5, 5, 10, 10}},
        {RGN_OR, COMPLEXREGION, {12, 12}, {12, 2}, {0, 0, 15, 15}},
        {RGN_DIFF, COMPLEXREGION, {2, 2}, {7, 7}, {0, 0, 10, 10}},
        {RGN_XOR, COMPLEXREGION, {12, 12}, {7, 7}, {0, 0, 15, 15}},
        {RGN_COPY, SIMPLEREGION, {2, 2}, {12, 12}, {0, 0, 10, 10}},
    };
    for (const auto& c : cases) {
        // The same target is used in each round, so a combination must replace what the one before
        // it left.
        EXPECT_EQ(r.CombineRgn(&a, &b, c.mode), c.kind) << c.mode;
        EXPECT_TRUE(r.PtInRegion(c.in)) << c.mode;
        EXPECT_FALSE(r.PtInRegion(c.out)) << c.mode;
        CRect box;
        r.GetRgnBox(&box);
        EXPECT_EQ(box, c.box) << c.mode;
    }
    CRgn apart;
    apart.CreateRectRgn(20, 20, 30, 30);
    // Regions that do not touch have an empty intersection, which is a result of its own and not
    // an error.
    EXPECT_EQ(r.CombineRgn(&a, &apart, RGN_AND), NULLREGION);
    EXPECT_EQ(r.CombineRgn(&a, nullptr, RGN_OR), ERROR);
    r.CombineRgn(&a, &b, RGN_OR);
    CRgn same;
    same.CreateRectRgn(0, 0, 0, 0);
    CRgn bMinusA;
    bMinusA.CreateRectRgn(0, 0, 0, 0);
    bMinusA.CombineRgn(&b, &a, RGN_DIFF);
    same.CombineRgn(&a, &bMinusA, RGN_OR);
    // The union is built a second way, as a plus the part of b outside a. Equality must depend on
    // the pixels covered, not on the steps that led there.
    EXPECT_TRUE(same.EqualRgn(&r));
    EXPECT_FALSE(same.EqualRgn(&a));
}

TEST(Coordinates, OriginsAndMappingModes) {
    ionwright::ImageDC dc(50, 50, 254);
    dc.SetViewportOrg(10, 10);
    dc.SetPixel(0, 0, kRed);
    EXPECT_EQ(dc.GetPixel(0, 0), kRed);
    dc.SetViewportOrg(0, 0);
    // Logical (0,0) was device (10,10) while the viewport origin was moved; with the origin back
    // at zero the pixel is found under its device position.
    EXPECT_EQ(dc.GetPixel(10, 10), kRed);
    // A window origin of (5,5) works the other way: logical (5,5) now falls on device (0,0).
    dc.SetWindowOrg(5, 5);
    dc.SetPixel(5, 5, kBlue);
    dc.SetWindowOrg(0, 0);
    EXPECT_EQ(dc.GetPixel(0, 0), kBlue);
    // At 254 pixels per inch a tenth of a millimetre is one pixel, y upwards.
    EXPECT_EQ(dc.SetMapMode(MM_LOMETRIC), MM_TEXT);
    CPoint p(100, -100);
    dc.LPtoDP(&p);
    // 100 tenths of a millimetre are 10 mm, or 100 pixels at this resolution. The sign of y flips
    // because logical y grows upwards and device y downwards.
    EXPECT_EQ(p, CPoint(100, 100));
    dc.SetMapMode(MM_LOENGLISH);
    p = CPoint(100, -50);
    dc.LPtoDP(&p);
    // Units are now hundredths of an inch: 100 make one inch, 254 pixels, and 50 make 127.
    EXPECT_EQ(p, CPoint(254, 127));
    dc.DPtoLP(&p);
    EXPECT_EQ(p, CPoint(100, -50));
    // Text extents come back in logical units.
    CFont f;
    LOGFONT lf{};
    lf.lfHeight = -50; // half an inch in hundredths
    std::strcpy(lf.lfFaceName, "Courier New");
    f.CreateFontIndirect(&lf);
    dc.SelectObject(&f);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    // A negative lfHeight asks for the character height without internal leading, so the leading
    // is taken off before comparing. The mode is still MM_LOENGLISH, so the answer is 50 units and
    // not 127 pixels.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 50);
    // The face has a fixed width, so four characters are four average widths.
    EXPECT_EQ(dc.GetTextExtent("1234", 4).cx, 4 * tm.tmAveCharWidth);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(100, 100);
    dc.SetViewportExt(50, 25);
    p = CPoint(40, 40);
    dc.LPtoDP(&p);
    // Each axis has its own scale: 40 * 50 / 100 = 20 across and 40 * 25 / 100 = 10 down.
    EXPECT_EQ(p, CPoint(20, 10));
    dc.SetMapMode(MM_ISOTROPIC);
    // In isotropic mode the window extent has to be set before the viewport extent, which is then
    // fitted to it.
    dc.SetWindowExt(100, 100);
    dc.SetViewportExt(50, 25);
    p = CPoint(40, 40);
    dc.LPtoDP(&p);
    // Both axes now share the smaller scale, 25 / 100, so 40 becomes 10 in each direction.
    EXPECT_EQ(p, CPoint(10, 10));
}

TEST(DeviceCaps, ImageContextsAnswerTheirSizeAndResolution) {
    ionwright::ImageDC dc(640, 480, 120);
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 640);
    EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 480);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 120);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 120);
    // 640 pixels at 120 per inch are 5.33 inches, or 135.5 mm, reported as 135.
    EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), 135);
    EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(CDC::FromHandle(dc.GetSafeHdc()), &dc);
    // The handle is kept beyond the life of its context to check that the lookup then gives null
    // and not a pointer to a destroyed object.
    HDC gone;
    {
        ionwright::ImageDC other(5, 5);
        gone = other.GetSafeHdc();
        EXPECT_EQ(CDC::FromHandle(gone), &other);
    }
    EXPECT_EQ(CDC::FromHandle(gone), nullptr);
    // A CDC with no device behind it must report failure from its calls.
    CDC none;
    EXPECT_FALSE(none.LineTo(5, 5));
    EXPECT_FALSE(none.TextOut(0, 0, "x"));
    EXPECT_EQ(none.StartDoc("x"), SP_ERROR);
}

TEST(MemoryDC, BitmapsDrawnOffscreenAndBlitted) {
    ionwright::ImageDC screen(60, 60);
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&screen, 20, 10));
    // The bitmap that was selected before is kept, because bmp is later deselected by putting this
    // one back.
    CBitmap* old = mem.SelectObject(&bmp);
    ASSERT_NE(old, nullptr);
    BITMAP bm{};
    bmp.GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 20);
    EXPECT_EQ(bm.bmHeight, 10);
    mem.FillSolidRect(0, 0, 20, 10, kRed);
    // The blue corner makes the source uneven, so a wrong offset or a flipped copy would show.
    mem.FillSolidRect(0, 0, 5, 5, kBlue);
    EXPECT_TRUE(screen.BitBlt(10, 10, 20, 10, &mem, 0, 0, SRCCOPY));
    EXPECT_EQ(inkBounds(screen, CRect(0, 0, 60, 60)), CRect(10, 10, 30, 20));
    EXPECT_EQ(screen.GetPixel(10, 10), kBlue);
    EXPECT_EQ(screen.GetPixel(29, 19), kRed);
    // Part of the source, and nothing from outside it.
    EXPECT_TRUE(screen.BitBlt(40, 40, 30, 30, &mem, 15, 5, SRCCOPY));
    // From (15,5) the 20 by 10 source has only 5 by 5 pixels left, so just that much of the
    // requested 30 by 30 is painted.
    EXPECT_EQ(inkBounds(screen, CRect(35, 35, 60, 60)), CRect(40, 40, 45, 45));
    // XOR twice restores; AND keeps the common bits; NOT inverts.
    screen.BitBlt(10, 30, 20, 10, &mem, 0, 0, SRCINVERT);
    // This point takes source pixel (10,5), which is red: white XOR red leaves green and blue.
    EXPECT_EQ(screen.GetPixel(20, 35), RGB(0, 255, 255));
    screen.BitBlt(10, 30, 20, 10, &mem, 0, 0, SRCINVERT);
    EXPECT_EQ(screen.GetPixel(20, 35), kWhite);
    screen.FillSolidRect(0, 50, 20, 10, RGB(255, 255, 0));
    screen.BitBlt(0, 50, 20, 10, &mem, 0, 0, SRCAND);
    // Yellow AND red keeps red. The blue corner has no bits in common with yellow and so gives
    // black at (1,51).
    EXPECT_EQ(screen.GetPixel(10, 55), kRed);
    EXPECT_EQ(screen.GetPixel(1, 51), kBlack);
    screen.BitBlt(40, 0, 20, 10, &mem, 0, 0, NOTSRCCOPY);
    EXPECT_EQ(screen.GetPixel(50, 5), RGB(0, 255, 255));
    // Stretched twice as wide.
    ionwright::ImageDC wide(60, 20);
    EXPECT_TRUE(wide.StretchBlt(0, 0, 40, 10, &mem, 0, 0, 20, 10, SRCCOPY));
    // The blue corner, 5 pixels wide, now covers x = 0 to 9. The height is not scaled, so row 4 is
    // still its last row.
    EXPECT_EQ(wide.GetPixel(9, 4), kBlue);
    EXPECT_EQ(wide.GetPixel(10, 4), kRed);
    EXPECT_EQ(inkBounds(wide, CRect(0, 0, 60, 20)), CRect(0, 0, 40, 10));
    // The bitmap keeps what was drawn after it is deselected.
    EXPECT_EQ(mem.SelectObject(old), &bmp);
    std::vector<unsigned char> bits(size_t(bm.bmWidthBytes) * 10);
    EXPECT_EQ(bmp.GetBitmapBits(DWORD(bits.size()), bits.data()), bits.size());
    EXPECT_EQ(bits[0], 255); // blue, red, green bytes of the first pixel
    EXPECT_EQ(bits[2], 0);
    // With 4 bytes a pixel, 4 * 19 + 2 is the red byte of the last pixel in the first row, which
    // lies outside the blue corner.
    EXPECT_EQ(bits[4 * 19 + 2], 255);
    // Bitmaps made from bits: 1 bit per pixel, rows in 16-bit units.
    const unsigned char mono[] = {0xA0, 0x00, 0x50, 0x00};
    CBitmap m;
    // Four pixels fill half a byte, but each row is padded to two bytes, so two rows take the four
    // bytes given.
    ASSERT_TRUE(m.CreateBitmap(4, 2, 1, 1, mono));
    mem.SelectObject(&m);
    EXPECT_EQ(mem.GetPixel(0, 0), kWhite);
    EXPECT_EQ(mem.GetPixel(1, 0), kBlack);
    EXPECT_EQ(mem.GetPixel(1, 1), kWhite);
    EXPECT_FALSE(m.CreateBitmap(4, 2, 1, 1, mono)); // already made
    CBitmap bad;
    // 7 bits per pixel is not a bitmap depth, so creation must fail.
    EXPECT_FALSE(bad.CreateBitmap(4, 2, 1, 7, nullptr));
    // Bitmaps go into memory contexts only.
    EXPECT_EQ(screen.SelectObject(&bmp), nullptr);
}
