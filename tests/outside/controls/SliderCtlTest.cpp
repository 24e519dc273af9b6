// The slider: values the user makes (keys, clicks, drags) are stepped, snapped, kept in range
// and told to the parent with 12345; values set by the program are kept as given.
#include "common/ControlsTestSupport.h"

#include <ionwright/outside/controls/SliderCtl.h>
#include <ionwright/platform/windows/core/Input.h>

using namespace ionwright;

namespace {
class SliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.CreateTopLevel());
        ASSERT_TRUE(iwtest::makeChild(slider, parent, 41777, CRect(10, 10, 330, 40)));
    }
    void press(UINT key, int times = 1) {
        slider.SetFocus();
        for (int i = 0; i < times; ++i)
            simulateKey(key);
        pumpMessages();
    }
    iwtest::RecordingParent parent;
    CSliderCtl slider;
};
} // namespace

TEST_F(SliderTest, KeysStepSnapAndStayInRange) {
    struct Case {
        double min, max, fine, quantum, start;
        UINT key;
        int presses;
        double expected;
    } cases[] = {
        {0, 10, 1, 1, 5, VK_RIGHT, 1, 6},
        {0, 10, 1, 1, 5, VK_LEFT, 2, 3},
        {0, 10, 1, 1, 9, VK_RIGHT, 3, 10},      // stops at the maximum
        {0, 10, 1, 1, 1, VK_DOWN, 5, 0},        // and at the minimum
        {0, 10, 0.1, 0.5, 5, VK_RIGHT, 1, 5.5}, // the quantisation is coarser: its next step
        {-7, -3, 0.04, 0.04, -4.68, VK_UP, 1, -4.64},
        {0, 100, 1, 1, 20, VK_PRIOR, 1, 30}, // Page Up: ten steps
        {0, 100, 1, 1, 20, VK_END, 1, 100},
        {0, 100, 1, 1, 20, VK_HOME, 1, 0},
        {0, 10, 1, 1, 25, VK_LEFT, 1, 9}, // a value beyond the range steps back into it
    };
    for (const auto& c : cases) {
        slider.SetRange(c.min, c.max);
        slider.SetFineIncrement(c.fine);
        slider.SetQuantisation(c.quantum);
        slider.SetValue(c.start);
        parent.commands.clear();
        press(c.key, c.presses);
        EXPECT_DOUBLE_EQ(slider.GetValue(), c.expected) << c.start << " key " << c.key;
        EXPECT_GE(parent.count(41777, SLN_VALUECHANGED), 1u) << c.start << " key " << c.key;
    }
    // At the end already: nothing changes and nothing is told.
    slider.SetRange(0, 10);
    slider.SetValue(10);
    parent.commands.clear();
    press(VK_RIGHT);
    EXPECT_EQ(slider.GetValue(), 10);
    EXPECT_EQ(parent.commands.size(), 0u);
}

TEST_F(SliderTest, ProgramValuesAreKeptAsGiven) {
    slider.SetValue(300); // before its range, as a binding does
    slider.SetRange(200, 400);
    EXPECT_EQ(slider.GetValue(), 300);
    slider.SetRange(400, 200); // either order
    EXPECT_EQ(slider.GetRangeMin(), 200);
    EXPECT_EQ(slider.GetRangeMax(), 400);
    slider.SetValue(-5);
    EXPECT_EQ(slider.GetValue(), -5);
    EXPECT_EQ(parent.commands.size(), 0u); // never told: only the user's changes are
}

TEST_F(SliderTest, DraggingFollowsTheMouse) {
    slider.SetRange(0, 100);
    slider.SetFineIncrement(1);
    slider.SetQuantisation(5);
    slider.SetValue(0);
    CRect client;
    slider.GetClientRect(&client);
    CRect track = slider.GetTrackRect(client);
    CPoint thumb = slider.GetThumbRect(client).CenterPoint();
    HWND h = slider.GetSafeHwnd();
    simulateMouseDown(h, thumb);
    simulateMouseMove(h, CPoint(track.left + track.Width() * 43 / 100, thumb.y));
    pumpMessages();
    EXPECT_DOUBLE_EQ(slider.GetValue(), 45);                 // 43 snapped to the quantisation of 5
    simulateMouseMove(h, CPoint(track.right + 50, thumb.y)); // past the end
    simulateMouseUp(h, CPoint(track.right + 50, thumb.y));
    pumpMessages();
    EXPECT_DOUBLE_EQ(slider.GetValue(), 100);
    size_t told = parent.count(41777, SLN_VALUECHANGED);
    EXPECT_EQ(told, 2u);
    simulateMouseMove(h, CPoint(track.left, thumb.y)); // released: moving does nothing
    pumpMessages();
    EXPECT_DOUBLE_EQ(slider.GetValue(), 100);
    // A click on the track moves the thumb there.
    simulateClick(h, CPoint(track.left + track.Width() / 5, thumb.y));
    pumpMessages();
    EXPECT_DOUBLE_EQ(slider.GetValue(), 20);
    EXPECT_EQ(parent.count(41777, SLN_VALUECHANGED), told + 1);
}

TEST_F(SliderTest, TextsOfValueAndReadback) {
    slider.SetDecimalPlaces(2);
    slider.SetValue(-4.7);
    slider.SetReadbackValue(-4.0);
    EXPECT_EQ(slider.GetValueText(), CString("-4.70"));
    slider.SetDisplayPowerOfTen(true);
    EXPECT_EQ(slider.GetValueText(), CString("2.00e-05"));
    EXPECT_EQ(slider.GetReadbackText(), CString("1.00e-04"));

    // Vertical: the maximum at the top.
    CSliderCtl tall;
    tall.SetVertical(true);
    ASSERT_TRUE(iwtest::makeChild(tall, parent, 41778, CRect(400, 10, 440, 250)));
    tall.SetRange(0, 10);
    tall.SetValue(10);
    CRect client;
    tall.GetClientRect(&client);
    EXPECT_LT(tall.GetThumbRect(client).top, client.Height() / 4);
    tall.SetValue(0);
    EXPECT_GT(tall.GetThumbRect(client).top, client.Height() / 2);
}
