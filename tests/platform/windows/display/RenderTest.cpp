// Pictures of windows: controls drawn where the template puts them, and repainting only what
// was invalidated.
#include "common/WindowsTestSupport.h"

#include <ionwright/platform/gdi/ImageDC.h>
#include <ionwright/platform/windows/core/Pump.h>
#include <ionwright/platform/windows/display/Render.h>
#include <ionwright/platform/windows/framework/Controls.h>
#include <ionwright/platform/windows/framework/Dialog.h>
#include <ionwright/platform/windows/resources/ResourceScript.h>

#include <gtest/gtest.h>

namespace {

// Renders a dialog built from a script and checks the pixels, then counts WM_PAINT to see which
// windows are painted again. The fixture loads the script once, and both tests create their dialog
// from template 300. Expected positions start as the template's own dialog units and go through
// inPicture, which turns them into pixels of the rendered window. The repaint test puts counting
// classes on the dialog and two controls, and pumps between steps because invalid windows are
// painted from the pump unless UpdateWindow is called.
const char* kScript = R"(
300 DIALOGEX 0, 0, 160, 90
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Picture"
FONT 8, "MS Sans Serif"
BEGIN
    EDITTEXT        11, 10, 10, 80, 12
    AUTOCHECKBOX    "Tick", 12, 10, 30, 60, 10
    LTEXT           "Label", 13, 100, 12, 50, 8
    DEFPUSHBUTTON   "OK", 1, 100, 60, 50, 14
END
)";

// The script is loaded once for the whole suite; the tests then find the template by its number.
class Render : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(
            ionwright::loadResourceScript(iwtest::scratch().write("picture.rc", kScript), &error))
            << error;
    }
};

// A template rectangle in the rendered picture: dialog units to pixels, then past the frame.
CRect inPicture(CWnd& dlg, int x, int y, int cx, int cy) {
    const ionwright::DialogTemplate* t = ionwright::findDialogTemplate(300);
    RECT r{x, y, x + cx, y + cy};
    ionwright::dialogUnitsToPixels(*t, r);
    // An empty rectangle at 0, 0 run through ClientToScreen gives the client area's origin on the
    // screen. Its distance from the window's corner is the thickness of the frame and caption, by
    // which the control must be shifted.
    CRect window, client(0, 0, 0, 0);
    dlg.GetWindowRect(&window);
    dlg.ClientToScreen(&client);
    CRect out(r);
    out.OffsetRect(client.left - window.left, client.top - window.top);
    return out;
}

TEST_F(Render, ControlsAppearWhereTheTemplatePutsThem) {
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(300));
    // Set before rendering, so that the check mark is in the picture.
    static_cast<CButton*>(dlg.GetDlgItem(12))->SetCheck(BST_CHECKED);
    std::string png = iwtest::scratch().path("picture.png");
    std::string error;
    ASSERT_TRUE(ionwright::renderWindow(dlg, png.c_str(), &error)) << error;
    auto image = ionwright::ImageDC::FromPng(png);
    ASSERT_TRUE(image);
    CRect window;
    dlg.GetWindowRect(&window);
    // The picture covers the whole window with its frame, not just the client area.
    EXPECT_EQ(image->width(), window.Width());
    EXPECT_EQ(image->height(), window.Height());
    const COLORREF face = GetSysColor(COLOR_BTNFACE), white = GetSysColor(COLOR_WINDOW);

    CRect edit = inPicture(dlg, 10, 10, 80, 12);
    EXPECT_EQ(image->GetPixel(edit.CenterPoint()), white);
    // Four pixels in from the corner is already past the sunken edge, so the white field must
    // reach that far.
    EXPECT_EQ(image->GetPixel(edit.right - 4, edit.top + 4), white);
    EXPECT_EQ(image->GetPixel(edit.left - 2, edit.CenterPoint().y), face); // just outside
    EXPECT_NE(image->GetPixel(edit.left, edit.top), white);                // the sunken edge

    CRect ok = inPicture(dlg, 100, 60, 50, 14);
    EXPECT_EQ(image->GetPixel(ok.left, ok.CenterPoint().y), RGB(0, 0, 0)); // default frame
    EXPECT_EQ(image->GetPixel(ok.left - 1, ok.CenterPoint().y), face);
    // The caption text "OK" leaves dark pixels near the button's middle.
    int dark = 0;
    // The margins of 4 and 3 pixels keep the button's black frame out of the count. A red value
    // under 64 counts as dark, so softened letter edges may fall on either side.
    for (int x = ok.left + 4; x < ok.right - 4; ++x)
        for (int y = ok.top + 3; y < ok.bottom - 3; ++y)
            if (GetRValue(image->GetPixel(x, y)) < 64)
                ++dark;
    EXPECT_GT(dark, 10);

    CRect tick = inPicture(dlg, 10, 30, 60, 10);
    // The box is 13 pixels high and centred in the control: one reaching from 50 to 66 would have
    // its box at (116 - 13) / 2 = 51.
    int box = 13, top = (tick.top + tick.bottom - box) / 2;
    int ink = 0;
    // Two pixels are left out on each side, so that the box's own edge is not taken for the check
    // mark.
    for (int x = tick.left + 2; x < tick.left + box - 2; ++x)
        for (int y = top + 2; y < top + box - 2; ++y)
            if (image->GetPixel(x, y) == RGB(0, 0, 0))
                ++ink;
    EXPECT_GT(ink, 8); // the check mark

    // The caption bar is drawn in its colours above the client area.
    EXPECT_NE(image->GetPixel(20, 8), face);
}

// Counts WM_PAINT and still passes it on. The base class has to do the painting, or the window
// would stay invalid and be asked again.
class PaintCounter : public CWnd {
public:
    int paints = 0;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == WM_PAINT)
            ++paints;
        return CWnd::WindowProc(m, w, l);
    }
};

TEST_F(Render, OnlyInvalidWindowsPaintAgain) {
    // The same counter as PaintCounter, but built on CDialog so that the dialog keeps its own
    // behaviour.
    class Counting : public CDialog {
    public:
        int paints = 0;
        LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
            if (m == WM_PAINT)
                ++paints;
            return CDialog::WindowProc(m, w, l);
        }
    } dlg;
    ASSERT_TRUE(dlg.Create(300));
    PaintCounter edit, label;
    // Subclassing sends an existing control's messages through the counter first. It needs the
    // dialog to exist and is done before the dialog is shown, so the first paint is counted.
    ASSERT_TRUE(edit.SubclassDlgItem(11, &dlg));
    ASSERT_TRUE(label.SubclassDlgItem(13, &dlg));
    dlg.ShowWindow(SW_SHOWNA);
    ionwright::pumpMessages();
    EXPECT_EQ(dlg.paints, 1);
    EXPECT_EQ(edit.paints, 1);
    EXPECT_EQ(label.paints, 1);
    ionwright::pumpMessages();
    EXPECT_EQ(edit.paints, 1); // nothing is invalid any more

    int w, h;
    std::vector<uint32_t> before, after;
    // The pixels are kept from before the change, since a paint count alone would not show that
    // the new text was drawn.
    ASSERT_TRUE(ionwright::captureWindow(edit, w, h, before));
    // Start again from zero, so the counts below belong to the text change alone.
    edit.paints = label.paints = dlg.paints = 0;
    edit.SetWindowText("changed");
    ionwright::pumpMessages();
    EXPECT_EQ(edit.paints, 1);
    EXPECT_EQ(label.paints, 0);
    // New text invalidates the edit control only; neither its parent nor its neighbour has
    // anything to redraw.
    EXPECT_EQ(dlg.paints, 0);
    ASSERT_TRUE(ionwright::captureWindow(edit, w, h, after));
    EXPECT_NE(before, after); // the text is there

    // Invalidating the dialog reaches its children too; UpdateWindow paints at once.
    dlg.Invalidate();
    dlg.UpdateWindow();
    EXPECT_EQ(dlg.paints, 1);
    // UpdateWindow painted the dialog alone. The label is invalid too, but its paint waits for the
    // pump.
    EXPECT_EQ(label.paints, 0);
    ionwright::pumpMessages();
    EXPECT_EQ(label.paints, 1);
}

} // namespace
