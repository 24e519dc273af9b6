// The form layout manager: entries in layout units on a scale that follows the window.
#include "common/ControlsTestSupport.h"

#include <ionwright/outside/controls/DialCtl.h>
#include <ionwright/outside/layout/FormManager.h>

using namespace ionwright;

TEST(FormManager, UnitsScaleWithTheWindowAndStaySquare) {
    iwtest::RecordingParent window;
    ASSERT_TRUE(window.CreateTopLevel(600, 600));
    CFormManager form(&window);
    std::vector<CDialEntry*> dials;
    for (int i = 0; i < 4; ++i) {
        auto* d = new CDialEntry(42500 + i);
        form.AddEntry(d, 35 * (i % 3), 50 * (i / 3), 30, 40);
        dials.push_back(d);
    }
    EXPECT_EQ(form.GetEntryRect(dials[3]), CRect(0, 50, 30, 90));
    EXPECT_EQ(form.GetExtent(), CSize(102, 92)); // the union and a unit of margin around
    form.SetSize(510, 460);
    double scale = form.GetScale();
    EXPECT_DOUBLE_EQ(scale, 5.0);
    CRect first = dials[0]->GetPlacement(), second = dials[1]->GetPlacement(),
          fourth = dials[3]->GetPlacement();
    EXPECT_EQ(first.Width(), 150);
    EXPECT_EQ(first.Height(), 200);
    EXPECT_EQ(second.left - first.left, 175);
    EXPECT_EQ(fourth.top - first.top, 250);
    EXPECT_EQ(fourth.left, first.left);
    CRect r;
    dials[1]->GetWnd()->GetWindowRect(&r);
    window.ScreenToClient(&r);
    EXPECT_EQ(r, second);
    // Twice the size, twice the scale; a wide window centres the layout.
    form.SetSize(2040, 920);
    EXPECT_DOUBLE_EQ(form.GetScale(), 10.0);
    EXPECT_EQ(dials[0]->GetPlacement().Width(), 300);
    EXPECT_EQ(dials[0]->GetPlacement().left, (2040 - 1020) / 2 + 10);
}
