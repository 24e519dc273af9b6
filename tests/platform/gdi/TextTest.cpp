// Fonts and text: faces through fontconfig, metrics and extents that match the ink the font
// really draws, tab stops and DrawText formats.
#include "GdiTestSupport.h"

#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/gdi/Fonts.h>
#include <ionwright/platform/gdi/ImageDC.h>
#include <ionwright/platform/gdi/PageDC.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using gditest::inkBounds;

namespace {

// Everything not set here stays zero, so the default character set, quality and escapement apply
// until a test changes them. A negative height asks for the size of the letters without internal
// leading, a positive one for the whole cell.
LOGFONT logFont(const char* face, int height, BYTE pitchAndFamily = 0, int weight = FW_NORMAL) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = pitchAndFamily;
    // At most LF_FACESIZE - 1 bytes are copied into the zeroed array, so its last byte stays zero
    // and even a face name that is too long ends properly.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// Keeps a font selected for the length of a scope. The destructor body puts the old font back
// before the member font is destroyed, so the font is not deleted while the context still uses it.
// The context is held by reference and must outlive this object, which is why the tests declare it
// first.
struct FontOn {
    FontOn(CDC& dc, const LOGFONT& lf) : dc_(dc) {
        font.CreateFontIndirect(&lf);
        old_ = dc.SelectObject(&font);
    }
    ~FontOn() { dc_.SelectObject(old_); }
    CFont font;
    TEXTMETRIC tm() const {
        TEXTMETRIC t{};
        dc_.GetTextMetrics(&t);
        return t;
    }

private:
    CDC& dc_;
    CFont* old_;
};

} // namespace

// Three kinds of request are covered: a known Windows face, whatever its letter case, an empty
// face chosen by pitch and family alone, and an unknown face that falls back on the same two
// hints.
TEST(Fonts, WindowsFaceNamesMapToMetricCompatibleFaces) {
    const struct {
        const char* face;
        BYTE pitchAndFamily;
        const char* family;
    } cases[] = {
        {"Courier", 0, "Liberation Mono"},
        {"Courier New", 0, "Liberation Mono"},
        {"MS Sans Serif", 0, "Liberation Sans"},
        {"Arial", 0, "Liberation Sans"},
        {"Tahoma", 0, "Liberation Sans"},
        {"MS Shell Dlg", 0, "Liberation Sans"},
        {"ms shell dlg", 0, "Liberation Sans"},
        {"Times New Roman", 0, "Liberation Serif"},
        {"", FIXED_PITCH | FF_MODERN, "Liberation Mono"},
        {"", VARIABLE_PITCH | FF_ROMAN, "Liberation Serif"},
        {"No Such Face At All", FIXED_PITCH, "Liberation Mono"},
        {"No Such Face At All", FF_SWISS, "Liberation Sans"},
    };
    for (const auto& c : cases) {
        const ionwright::ResolvedFace f =
            ionwright::resolveFace(logFont(c.face, -12, c.pitchAndFamily));
        EXPECT_EQ(f.family, c.family) << c.face;
        EXPECT_FALSE(f.file.empty()) << c.face;
        // The pitch flag has to agree with the family found: true for the Liberation Mono rows,
        // false for the Sans and Serif ones.
        EXPECT_EQ(f.fixedPitch, std::string(c.family) == "Liberation Mono") << c.face;
    }
    // Bold must come from a font file of its own, not from the regular file under another weight.
    const auto bold = ionwright::resolveFace(logFont("Arial", -12, 0, FW_BOLD));
    EXPECT_NE(bold.file, ionwright::resolveFace(logFont("Arial", -12)).file);
}

// A positive height is the full cell, so 40 gives tmHeight 40. A negative one leaves out the
// internal leading, so -24 gives tmHeight - tmInternalLeading = 24 and a cell taller than 24.
TEST(Fonts, HeightsFollowTheSignOfLfHeightAndHoldTheInk) {
    ionwright::ImageDC dc(400, 120);
    dc.SetBkMode(TRANSPARENT);
    for (const char* face : {"Courier New", "Arial", "Times New Roman"}) {
        for (int h : {-11, -13, -24, 12, 16, 40}) {
            // The canvas is shared by all passes, so the last pass's ink has to go before
            // inkBounds can measure this one.
            dc.FillSolidRect(0, 0, 400, 120, RGB(255, 255, 255));
            FontOn f(dc, logFont(face, h));
            const TEXTMETRIC tm = f.tm();
            SCOPED_TRACE(std::string(face) + " " + std::to_string(h));
            EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
            if (h > 0)
                EXPECT_EQ(tm.tmHeight, h);
            else
                EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -h);
            EXPECT_GT(tm.tmInternalLeading, 0);
            EXPECT_GE(tm.tmExternalLeading, 0);
            EXPECT_GT(tm.tmAveCharWidth, 0);
            EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
            EXPECT_EQ(tm.tmWeight, FW_NORMAL);
            // Ascenders and descenders stay inside the cell drawn from the top.
            dc.SetTextAlign(TA_TOP | TA_LEFT);
            // The sample mixes tall letters with letters that hang below the baseline, so it
            // reaches towards both ends of the cell.
            dc.TextOut(10, 20, "bdfgjpqH");
            const CRect ink = inkBounds(dc, CRect(0, 0, 400, 120));
            EXPECT_GE(ink.top, 20);
            EXPECT_LE(ink.bottom, 20 + tm.tmHeight);
            EXPECT_GE(ink.left, 10);
            // One pixel of slack is allowed on the right, where a glyph may reach slightly past
            // its advance width.
            EXPECT_LE(ink.right, 10 + dc.GetTextExtent("bdfgjpqH", 8).cx + 1);
            // On the baseline: capitals above it, descenders below.
            dc.FillSolidRect(0, 0, 400, 120, RGB(255, 255, 255));
            // The y passed to TextOut now names the baseline. Horizontal alignment stays left,
            // because TA_LEFT is zero.
            dc.SetTextAlign(TA_BASELINE);
            dc.TextOut(10, 80, "H");
            // The bottom of a CRect is exclusive, so 80 means that the last inked row is 79,
            // directly above the baseline.
            EXPECT_EQ(inkBounds(dc, CRect(0, 0, 400, 120)).bottom, 80);
            dc.TextOut(100, 80, "g");
            // The H drawn at x = 10 is still on the canvas. Searching from x = 90 leaves it out,
            // so the descender found belongs to the g.
            EXPECT_GT(inkBounds(dc, CRect(90, 0, 400, 120)).bottom, 80);
        }
    }
}

TEST(Fonts, PitchFamilyAndDecorationsAreReported) {
    ionwright::ImageDC dc(10, 10);
    {
        // The enclosing block ends this selection and puts the earlier font back before the Arial
        // font below is selected.
        FontOn f(dc, logFont("Courier New", -13));
        // The pitch bit is set for a variable-pitch font only.
        EXPECT_EQ(f.tm().tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
        // The high four bits of tmPitchAndFamily hold the family and the low four hold flags,
        // hence the mask.
        EXPECT_EQ(f.tm().tmPitchAndFamily & 0xF0, FF_MODERN);
        EXPECT_NE(f.tm().tmPitchAndFamily & TMPF_TRUETYPE, 0);
    }
    LOGFONT lf = logFont("Arial", -13, 0, FW_BOLD);
    lf.lfItalic = lf.lfUnderline = 1;
    FontOn f(dc, lf);
    const TEXTMETRIC tm = f.tm();
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, TMPF_FIXED_PITCH);
    EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_SWISS);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    EXPECT_EQ(tm.tmItalic, 1);
    EXPECT_EQ(tm.tmUnderlined, 1);
    CString face;
    dc.GetTextFace(face);
    // The face reported is the name that was asked for, not the Liberation family that stands
    // behind it.
    EXPECT_STREQ(face, "Arial");
}

// The height is tenths * dpi / 720, rounded and negated. At 600 dpi, 100 tenths give 83.3 and so
// -83, and 95 give 79.2 and so -79. The screen rows fit 96 dpi: 80 tenths give 10.7 and so -11. A
// null context gives the same height as the screen one.
TEST(Fonts, PointFontsUseTheVerticalResolutionOfTheirContext) {
    auto page = ionwright::createPageDC(ionwright::PageKind::Pdf, "unused.pdf", 612, 792, 600);
    ionwright::ImageDC screen(10, 10);
    const struct {
        int tenths;
        CDC* dc;
        int height;
    } cases[] = {{80, nullptr, -11},     {100, nullptr, -13},     {100, &screen, -13},
                 {100, page.get(), -83}, {120, page.get(), -100}, {95, page.get(), -79}};
    for (const auto& c : cases) {
        CFont f;
        ASSERT_TRUE(f.CreatePointFont(c.tenths, "Courier", c.dc));
        LOGFONT lf{};
        // A successful GetLogFont returns the number of bytes it filled in, which here is the
        // whole structure.
        ASSERT_EQ(f.GetLogFont(&lf), int(sizeof lf));
        EXPECT_EQ(lf.lfHeight, c.height) << c.tenths;
        EXPECT_STREQ(lf.lfFaceName, "Courier");
    }
    // At 600 dpi a 12-point font measures five times its 120-dpi size, give or take rounding.
    CFont big;
    big.CreatePointFont(120, "Courier", page.get());
    CFont* old = page->SelectObject(&big);
    TEXTMETRIC tm{};
    page->GetTextMetrics(&tm);
    // 120 tenths * 600 / 720 is exactly 100, so no rounding enters this comparison.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 100);
    EXPECT_EQ(page->GetTextExtent("0123456789", 10).cx, 10 * tm.tmAveCharWidth);
    // big is destroyed before page, since it was declared later, so it has to be deselected while
    // both still exist.
    page->SelectObject(old);
}

// The strings mix narrow letters, wide letters, punctuation and a blank. With a fixed pitch each
// character must advance by the same tmAveCharWidth, at small sizes as well as at a printer-like
// 83 pixels.
TEST(TextExtent, MonospacedTextIsCountTimesTheAverageWidth) {
    ionwright::ImageDC dc(10, 10);
    for (int h : {-11, -13, -20, -83}) {
        FontOn f(dc, logFont("Courier New", h));
        const TEXTMETRIC tm = f.tm();
        for (const char* s : {"iiii", "WWWWWWW", "a1.-_ M", "x"}) {
            const int n = int(std::strlen(s));
            EXPECT_EQ(dc.GetTextExtent(s, n), CSize(n * tm.tmAveCharWidth, tm.tmHeight)) << h << s;
        }
        // GetCharWidth takes an inclusive range, so 'i' to 'l' fills four entries: i, j, k and l.
        int widths[4];
        ASSERT_TRUE(dc.GetCharWidth('i', 'l', widths));
        for (int w : widths)
            EXPECT_EQ(w, tm.tmAveCharWidth);
        EXPECT_EQ(dc.GetTextExtent(CString("")).cx, 0);
    }
}

TEST(TextExtent, ProportionalTextAddsUpAndCoversItsInk) {
    ionwright::ImageDC dc(300, 40);
    dc.SetBkMode(TRANSPARENT);
    FontOn f(dc, logFont("MS Sans Serif", -11));
    EXPECT_LT(dc.GetTextExtent("iiii", 4).cx, dc.GetTextExtent("WWWW", 4).cx);
    // Whole-pixel advances: a string measures the sum of its parts, as tab layout relies on.
    EXPECT_EQ(dc.GetTextExtent("Hello, world", 12).cx,
              dc.GetTextExtent("Hello,", 6).cx + dc.GetTextExtent(" world", 6).cx);
    // A count shorter than the string measures the prefix.
    EXPECT_EQ(dc.GetTextExtent("Hello, world", 5).cx, dc.GetTextExtent("Hello", 5).cx);
    dc.TextOut(10, 5, "Wavy");
    const CRect ink = inkBounds(dc, CRect(0, 0, 300, 40));
    // The ink of the last glyph may stop short of its advance or lean past it, so the edges are
    // compared to within 2 pixels.
    EXPECT_NEAR(ink.right, 10 + dc.GetTextExtent("Wavy", 4).cx, 2);
    // Windows-1252 and UTF-8 spell the same text.
    EXPECT_EQ(dc.GetTextExtent("caf\xe9", 4).cx, dc.GetTextExtent("caf\xc3\xa9", 5).cx);
    // A lone E9 byte is not complete UTF-8, yet as Windows-1252 it is a letter and must have a
    // width.
    EXPECT_GT(dc.GetTextExtent("\xe9", 1).cx, 0);
    // Character spacing adds to every character.
    dc.SetTextCharacterExtra(2);
    // The spaced width is taken first and the extra reset before the comparison. Four characters
    // at 2 pixels each give the 8, so the last character gets its extra too.
    const int spaced = dc.GetTextExtent("Wavy", 4).cx;
    dc.SetTextCharacterExtra(0);
    EXPECT_EQ(spaced, dc.GetTextExtent("Wavy", 4).cx + 8);
}

// The expected widths are built from the average character width w, which a fixed-pitch font makes
// exact. A tab moves to the next stop beyond the current position, and the text after it adds its
// own width.
TEST(TextExtent, TabStopsAsTheGdiDefinesThem) {
    ionwright::ImageDC dc(10, 10);
    FontOn f(dc, logFont("Courier New", -13));
    const int w = f.tm().tmAveCharWidth;
    const int h = f.tm().tmHeight;
    int one[] = {50};
    int two[] = {30, 100};
    // The text after a tab to -100 ends at 100 instead of starting there, so "a\tbbb" is 100 wide
    // however long "bbb" is.
    int right[] = {-100, 200};
    int close[] = {30, 40};
    // The c starts at the last stop, 40, and ends at 40 + w. The next tab goes to the first
    // multiple of 8 * w beyond that. With w = 8 the c ends at 48, the tab reaches 64 and the d
    // brings the width to 72. The second stop is reached only while 30 + w stays below 40.
    const int pastLast = ((40 + w) / (8 * w) + 1) * (8 * w) + w;
    const struct {
        const char* text;
        int count;
        int* stops;
        int width;
    } cases[] = {
        {"ab", 0, nullptr, 2 * w},
        {"a\tb", 0, nullptr, 8 * w + w},          // every 8 average characters
        {"abcdefghi\tb", 0, nullptr, 16 * w + w}, // past the first default stop
        {"\t", 0, nullptr, 8 * w},
        {"a\t\tb", 0, nullptr, 16 * w + w},
        {"ab\tc", 1, one, 50 + w}, // one value: the spacing
        {"ab\tc\td", 1, one, 100 + w},
        {"a\tb\tc", 2, two, 100 + w},       // several: the stops themselves
        {"a\tbbb", 2, right, 100},          // negative: right-aligned on the stop
        {"a\tb\tc\td", 2, close, pastLast}, // past the last stop: the default spacing
    };
    for (const auto& c : cases) {
        // Zero stops with a null list ask for the default spacing.
        const CSize e = dc.GetTabbedTextExtent(c.text, int(std::strlen(c.text)), c.count, c.stops);
        EXPECT_EQ(e, CSize(c.width, h)) << c.text;
        // Drawing with the origin at the start answers the same extent.
        const CSize drawn =
            dc.TabbedTextOut(0, 0, c.text, int(std::strlen(c.text)), c.count, c.stops, 0);
        EXPECT_EQ(drawn, e) << c.text;
    }
}

TEST(TextOut, TabbedTextLandsOnTheStopsFromTheOrigin) {
    ionwright::ImageDC dc(300, 40);
    dc.SetBkMode(TRANSPARENT);
    FontOn f(dc, logFont("Courier New", -13));
    const int w = f.tm().tmAveCharWidth;
    // Drawn at x = 20 with the tab origin at 0, the tab still ends on 8 w.
    const CSize e = dc.TabbedTextOut(20, 5, "a\tb", 3, 0, nullptr, 0);
    // The extent counts from the starting x, while the tab counts from the origin. The b ends at 9
    // * w on the canvas, which is 9 * w - 20 from where the text began.
    EXPECT_EQ(e.cx, 8 * w + w - 20);
    // The search begins just left of the stop, which keeps the a drawn at x = 20 out of the
    // result.
    const CRect b = inkBounds(dc, CRect(8 * w - 2, 0, 300, 40));
    EXPECT_GE(b.left, 8 * w);
    EXPECT_LT(b.right, 9 * w + 2);
    // Tab stops in the list are measured from the origin too.
    dc.FillSolidRect(0, 0, 300, 40, RGB(255, 255, 255));
    int stops[] = {40, 150};
    // With the origin at 10, the stops at 40 and 150 fall on x = 50 and x = 160. Each search area
    // below starts 10 pixels before its stop, so text placed without the origin added would show
    // up as ink too far left.
    dc.TabbedTextOut(10, 5, "x\ty\tz", 5, 2, stops, 10);
    EXPECT_GE(inkBounds(dc, CRect(40, 0, 150, 40)).left, 50);
    EXPECT_GE(inkBounds(dc, CRect(150, 0, 300, 40)).left, 160);
    EXPECT_LE(inkBounds(dc, CRect(150, 0, 300, 40)).right, 160 + w + 1);
}

// The same text is drawn twice. In transparent mode the background colour must leave no trace; in
// opaque mode it must fill exactly the rectangle that GetTextExtent measures.
TEST(TextOut, OpaqueModeFillsTheTextCellWithTheBackground) {
    ionwright::ImageDC dc(200, 40);
    FontOn f(dc, logFont("Arial", -13));
    const COLORREF blue = RGB(0, 0, 255);
    dc.SetBkColor(blue);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(10, 10, "Test");
    EXPECT_EQ(gditest::countColour(dc, CRect(0, 0, 200, 40), blue), 0);
    dc.FillSolidRect(0, 0, 200, 40, RGB(255, 255, 255));
    // FillSolidRect in MFC also changes the background colour, so blue has to be set again after
    // the canvas is wiped.
    dc.SetBkColor(blue);
    dc.SetBkMode(OPAQUE);
    dc.TextOut(10, 10, "Test");
    const CSize e = dc.GetTextExtent("Test", 4);
    EXPECT_EQ(inkBounds(dc, CRect(0, 0, 200, 40)), CRect(10, 10, 10 + e.cx, 10 + e.cy));
    EXPECT_EQ(dc.GetPixel(10, 10), blue);
    // The far edges of the cell are exclusive: its last pixel lies at 10 + e.cx - 1 and 10 + e.cy
    // - 1.
    EXPECT_EQ(dc.GetPixel(9 + e.cx, 9 + e.cy), blue);
    // Tab gaps are background too.
    dc.FillSolidRect(0, 0, 200, 40, RGB(255, 255, 255));
    dc.SetBkColor(blue);
    // The tab origin equals the starting x, so the returned extent is the width of the filled cell
    // with no offset to take off.
    const CSize t = dc.TabbedTextOut(10, 10, "a\tb", 3, 0, nullptr, 10);
    EXPECT_EQ(inkBounds(dc, CRect(0, 0, 200, 40)), CRect(10, 10, 10 + t.cx, 10 + t.cy));
}

TEST(TextOut, AlignmentAndTheCurrentPosition) {
    ionwright::ImageDC dc(300, 60);
    dc.SetBkMode(TRANSPARENT);
    FontOn f(dc, logFont("Arial", -13));
    const CSize e = dc.GetTextExtent("Right", 5);
    // With TA_RIGHT the x of 200 is where the text ends, so the ink has to lie between 200 - e.cx
    // and 200.
    dc.SetTextAlign(TA_RIGHT | TA_TOP);
    dc.TextOut(200, 10, "Right");
    CRect ink = inkBounds(dc, CRect(0, 0, 300, 60));
    EXPECT_LE(ink.right, 200);
    EXPECT_GE(ink.left, 200 - e.cx - 1);
    // SetTextAlign replaces the whole set of flags, so this also returns to left and top
    // alignment. TextOut then starts at the current position and ignores its own x and y, which
    // are passed as zeros.
    dc.SetTextAlign(TA_UPDATECP);
    dc.MoveTo(5, 30);
    dc.TextOut(0, 0, "Right");
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(5 + e.cx, 30));
    dc.TextOut(0, 0, "Right");
    // The second call starts where the first one ended, so x has moved by two extents while y has
    // stayed at 30.
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(5 + 2 * e.cx, 30));
}

// Mode 0 keeps the defaults and must show blended shades. Mode 1 turns smoothing off through the
// font's quality and mode 2 through the context, and either one alone must leave just the text and
// background colours.
TEST(TextOut, AntialiasingIsAChoiceOfTheContextAndTheFont) {
    auto colours = [](const CDC& dc) {
        std::set<COLORREF> seen;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                seen.insert(dc.GetPixel(x, y));
        return seen.size();
    };
    for (int mode = 0; mode < 3; ++mode) {
        ionwright::ImageDC dc(200, 40);
        dc.SetBkMode(TRANSPARENT);
        LOGFONT lf = logFont("Times New Roman", -16);
        if (mode == 1)
            lf.lfQuality = NONANTIALIASED_QUALITY;
        if (mode == 2)
            dc.SetRenderQuality({false, false});
        FontOn f(dc, lf);
        dc.TextOut(5, 5, "Smooth curves & slopes");
        if (mode == 0)
            EXPECT_GT(colours(dc), 2u);
        else
            EXPECT_EQ(colours(dc), 2u) << mode;
    }
}

// Escapement is in tenths of a degree, counted anticlockwise, so 900 makes the text run straight
// up from y = 150. Eight letters in a row then give ink far taller than it is wide.
TEST(TextOut, EscapementTurnsTheText) {
    ionwright::ImageDC dc(100, 200);
    dc.SetBkMode(TRANSPARENT);
    LOGFONT lf = logFont("Arial", -16);
    lf.lfEscapement = 900;
    FontOn f(dc, lf);
    dc.TextOut(50, 150, "HHHHHHHH");
    const CRect ink = inkBounds(dc, CRect(0, 0, 100, 200));
    EXPECT_GT(ink.Height(), 3 * ink.Width());
    EXPECT_LE(ink.bottom, 151);
}

TEST(DrawText, FormatsMeasureAndPlaceText) {
    ionwright::ImageDC dc(300, 200);
    dc.SetBkMode(TRANSPARENT);
    FontOn f(dc, logFont("MS Sans Serif", -11));
    const TEXTMETRIC tm = f.tm();
    // A single line measures as GetTextExtent does.
    CRect r(10, 10, 10, 10);
    // With DT_CALCRECT the rectangle is an output: its corner at (10, 10) stays and its empty size
    // grows to fit the text. The return value is the text height.
    EXPECT_EQ(dc.DrawText("Single line", -1, &r, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
    EXPECT_EQ(r, CRect(10, 10, 10 + dc.GetTextExtent("Single line", 11).cx, 10 + tm.tmHeight));
    EXPECT_EQ(dc.GetPixel(12, 12), RGB(255, 255, 255)); // measured, not drawn
    // "&&" is one ampersand; "&x" underlines x and takes no room.
    CRect amp(0, 0, 0, 0), file(0, 0, 0, 0);
    dc.DrawText("A&&B", -1, &amp, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(amp.Width(), dc.GetTextExtent("A&B", 3).cx);
    dc.DrawText("&File", -1, &file, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(file.Width(), dc.GetTextExtent("File", 4).cx);
    CRect noPrefix(0, 0, 0, 0);
    dc.DrawText("&File", -1, &noPrefix, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(noPrefix.Width(), dc.GetTextExtent("&File", 5).cx);
    // Lines break at words that do not fit; each line fits the box.
    const int boxWidth = dc.GetTextExtent("one two", 7).cx + 2;
    CRect wrap(0, 0, boxWidth, 0);
    const int height =
        dc.DrawText("one two three four five", -1, &wrap, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(height, 3 * tm.tmHeight);
    EXPECT_EQ(wrap.Height(), height);
    EXPECT_LE(wrap.Width(), boxWidth);
    // Explicit line ends, \r\n counted once.
    CRect lines(0, 0, 300, 0);
    EXPECT_EQ(dc.DrawText("a\r\nb\nc", -1, &lines, DT_CALCRECT), 3 * tm.tmHeight);
    // With DT_SINGLELINE the line ends no longer break the text, so the same string is one line
    // high.
    EXPECT_EQ(dc.DrawText("a\r\nb\nc", -1, &lines, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
}

TEST(DrawText, DrawsWhereTheFormatSays) {
    ionwright::ImageDC dc(300, 100);
    dc.SetBkMode(TRANSPARENT);
    FontOn f(dc, logFont("MS Sans Serif", -11));
    const TEXTMETRIC tm = f.tm();
    const CRect box(20, 20, 220, 80);
    // DrawText takes the rectangle by pointer and may write to it, so a copy is passed and box
    // stays fit for the checks.
    CRect r = box;
    const int offset = dc.DrawText("Right", -1, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    // With DT_VCENTER the result runs from the top of the box to the bottom of the text. The box
    // is 60 high, so a tmHeight of 13 would give 23 + 13 = 36.
    EXPECT_EQ(offset, (box.Height() - tm.tmHeight) / 2 + tm.tmHeight);
    CRect ink = inkBounds(dc, CRect(0, 0, 300, 100));
    EXPECT_LE(ink.right, box.right);
    EXPECT_GE(ink.right, box.right - 2);
    const int cellTop = box.top + (box.Height() - tm.tmHeight) / 2;
    EXPECT_GE(ink.top, cellTop);
    EXPECT_LE(ink.bottom, cellTop + tm.tmHeight);
    // The prefix underline sits under the F, below the baseline.
    dc.FillSolidRect(0, 0, 300, 100, RGB(255, 255, 255));
    r = box;
    dc.DrawText("&File", -1, &r, DT_LEFT | DT_TOP | DT_SINGLELINE);
    const int fw = dc.GetTextExtent("F", 1).cx;
    // The strip starts below the baseline, and no letter of "File" hangs that low. What ink
    // remains is the underline, which must be as wide as the F.
    const CRect under =
        inkBounds(dc, CRect(box.left, box.top + tm.tmAscent + 1, box.right, box.top + tm.tmHeight));
    EXPECT_EQ(under.left, box.left);
    EXPECT_EQ(under.right, box.left + fw);
    // Clipped to the box unless told otherwise; an ellipsis keeps the text inside.
    dc.FillSolidRect(0, 0, 300, 100, RGB(255, 255, 255));
    CRect narrow(20, 20, 60, 40);
    dc.DrawText("A rather long caption", -1, &narrow, DT_SINGLELINE);
    EXPECT_LE(inkBounds(dc, CRect(0, 0, 300, 100)).right, 60);
    dc.FillSolidRect(0, 0, 300, 100, RGB(255, 255, 255));
    dc.DrawText("A rather long caption", -1, &narrow, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(inkBounds(dc, CRect(0, 0, 300, 100)).right, 60);
    dc.FillSolidRect(0, 0, 300, 100, RGB(255, 255, 255));
    dc.DrawText("A rather long caption", -1, &narrow, DT_SINGLELINE | DT_NOCLIP | DT_END_ELLIPSIS);
    // DT_NOCLIP is still set, so the text stays inside because it was shortened, not because it
    // was cut at the edge.
    EXPECT_LE(inkBounds(dc, CRect(0, 0, 300, 100)).right, 60);
    // Tab expansion with a tab size in the high byte (which leaves no room for DT_CALCRECT).
    dc.FillSolidRect(0, 0, 300, 100, RGB(255, 255, 255));
    CRect tabs(0, 0, 300, 40);
    // 4 << 8 is 0x400, the very bit of DT_CALCRECT. DT_TABSTOP makes the byte mean a tab size of 4
    // characters, so the text is drawn and not just measured.
    dc.DrawText("a\tb", -1, &tabs, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (4 << 8));
    // Starting at three average widths skips the a, so the ink found is the b on its stop.
    const CRect b = inkBounds(dc, CRect(3 * tm.tmAveCharWidth, 0, 300, 40));
    EXPECT_GE(b.left, 4 * tm.tmAveCharWidth);
    EXPECT_LE(b.right, 4 * tm.tmAveCharWidth + dc.GetTextExtent("b", 1).cx + 1);
}

// SelectObject hands back the very wrapper that was selected before, so the tests can compare
// addresses. Stock objects have no wrapper in the test, so they are compared by handle.
TEST(GdiObjects, SelectObjectReturnsThePreviousObject) {
    ionwright::ImageDC dc(10, 10);
    const LOGFONT la = logFont("Arial", -11), lb = logFont("Courier", -20);
    const LOGFONT lgone = logFont("Courier New", -30);
    CFont a, b;
    a.CreateFontIndirect(&la);
    b.CreateFontIndirect(&lb);
    CFont* first = dc.SelectObject(&a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_hObject, GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(dc.SelectObject(&b), &a);
    EXPECT_EQ(dc.GetCurrentFont(), &b);
    EXPECT_EQ(dc.SelectObject(first), &b);
    CPen pen(PS_SOLID, 1, RGB(1, 2, 3));
    CPen* stockPen = dc.SelectObject(&pen);
    ASSERT_NE(stockPen, nullptr);
    EXPECT_EQ(stockPen->m_hObject, GetStockObject(BLACK_PEN));
    // Choosing the stock pen returns our own pen, which takes it out of the context before it is
    // destroyed.
    EXPECT_EQ(dc.SelectStockObject(NULL_PEN), &pen);
    LOGPEN lp{};
    pen.GetLogPen(&lp);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    // A font deleted while selected still measures; its handle is gone.
    {
        CFont gone;
        gone.CreateFontIndirect(&lgone);
        // The font goes out of scope while selected. The context must keep what it needs to
        // measure, height 30 included, but can no longer name a CFont as current.
        dc.SelectObject(&gone);
    }
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 30);
    EXPECT_EQ(dc.GetCurrentFont(), nullptr);
    // Stock objects are never deleted.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    // DeleteObject reported success for the stock brush, yet the handle must still be a live
    // brush.
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
    // There is no stock object with index 9, and asking for one gives null.
    EXPECT_EQ(GetStockObject(9), nullptr);
}
