// The display controls: dial, lamp, bit register and gas-flow bar keep what they are told and
// draw it; the control set's class names make the controls from a name alone.
#include "common/ControlsTestSupport.h"

#include <ionwright/outside/controls/BitRegisterCtrl.h>
#include <ionwright/outside/controls/DialCtl.h>
#include <ionwright/outside/controls/EditCtl.h>
#include <ionwright/outside/controls/GasFlow.h>
#include <ionwright/outside/controls/LampCtl.h>
#include <ionwright/outside/controls/SliderCtl.h>
#include <ionwright/outside/controls/detail/ControlPaint.h>
#include <ionwright/platform/gdi/ImageDC.h>
#include <ionwright/platform/windows/framework/ToolTipCtrl.h>

#include <cmath>
#include <functional>

using namespace ionwright;

namespace {
// Distance between two colours, channel by channel.
int colourDistance(COLORREF a, COLORREF b) {
    // The channels are bytes that promote to int, so a difference may go negative before abs. The
    // sum runs from 0 for equal colours to 765 for black against white, the scale for limits such
    // as 60 and 150 below.
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}
} // namespace

TEST(DialCtl, RegionsMessageAndNeedle) {
    CDialCtl dial;
    dial.SetMinimum(-9);
    dial.SetMaximum(-3);
    dial.SetNumberOfRegions(3);
    // Limit r is the upper end of region r, so these two split the scale into -9 to -4.7, -4.7 to
    // -4.0 and -4.0 to -3.
    dial.SetRegionLimit(1, -4.7);
    dial.SetRegionLimit(2, -4.0);
    dial.SetRegionLimit(0, 1.0); // regions count from 1: ignored
    dial.SetRegionLimit(4, 1.0);
    EXPECT_EQ(dial.GetRegionLimit(1), -4.7);
    EXPECT_EQ(dial.GetRegionLimit(2), -4.0);
    // A limit number out of range reads back as 0.0, which also shows that the 1.0 given for it
    // was not stored.
    EXPECT_EQ(dial.GetRegionLimit(0), 0.0);
    struct Case {
        double value;
        int region;
    } cases[] = {{-8, 1}, {-4.7, 1}, {-4.5, 2}, {-4.0, 2}, {-3.5, 3}, {5, 3}};
    // A value equal to a limit belongs to the lower region: -4.7 is in region 1 and -4.0 in region
    // 2. The 5 lies above the maximum of -3 and still counts as the last region.
    for (const auto& c : cases) {
        dial.SetValue(c.value);
        EXPECT_EQ(dial.GetValueRegion(), c.region) << c.value;
    }
    // Angles are in degrees, counterclockwise from the right, and the scale sweeps 270 of them
    // clockwise from 225. For -6 that is 225 - 270 * 3 / 6 = 90, straight up.
    EXPECT_DOUBLE_EQ(dial.AngleOfValue(-9), 225);
    EXPECT_DOUBLE_EQ(dial.AngleOfValue(-6), 90);
    EXPECT_DOUBLE_EQ(dial.AngleOfValue(-3), -45);
    EXPECT_DOUBLE_EQ(dial.AngleOfValue(-20), 225); // pinned at the ends
    // Without linear values the dial holds the base-ten logarithm of the pressure, about -4.68
    // here, and the reading text raises ten to it again.
    dial.SetValue(std::log10(2.1e-5));
    EXPECT_EQ(dial.GetReadingText(), CString("2.1e-05 mbar"));
    dial.ShowMessage("Waiting");
    EXPECT_TRUE(dial.IsMessageShown());
    EXPECT_EQ(dial.GetMessage(), CString("Waiting"));
    dial.HideMessage();
    EXPECT_FALSE(dial.IsMessageShown());
    dial.SwitchOff();
    EXPECT_FALSE(dial.IsOn());
    dial.SwitchOn();
    EXPECT_TRUE(dial.IsOn());
    // Fewer regions keep the limits they still have.
    dial.SetNumberOfRegions(2);
    EXPECT_EQ(dial.GetRegionLimit(1), -4.7);
    EXPECT_EQ(dial.GetRegionLimit(2), -4.0);

    // Plain pressures on the same log scale.
    CDialCtl linear;
    linear.SetLinearValues(true);
    linear.SetMinimum(1e-3);
    linear.SetMaximum(1e3);
    // 1.0 has the logarithm 0, midway between -3 and 3, hence 90. Placed in plain proportion it
    // would sit next to the minimum, near 224.7.
    EXPECT_DOUBLE_EQ(linear.AngleOfValue(1.0), 90);
    linear.SetValue(2.2);
    EXPECT_EQ(linear.GetReadingText(), CString("2.2e+00 mbar"));
}

TEST(DialCtl, DrawsItsRegionsNeedleAndLabel) {
    CDialCtl dial;
    dial.SetMinimum(-9);
    dial.SetMaximum(-3);
    dial.SetNumberOfRegions(2);
    // The limit lies at 225 - 270 * 4 / 6 = 45 degrees, so the probes at 200 and -30 fall well
    // inside regions 1 and 2.
    dial.SetRegionLimit(1, -5);
    dial.SetLabel("Analyser");
    dial.SetValue(-6);
    ImageDC dc(240, 260);
    dial.Draw(dc, CRect(0, 0, 240, 260));
    // Region 1 (green) at the low end of the band, region 2 (red) at the high end: probe the
    // band's radius at angles inside each region.
    double cx, cy, radius;
    // This must be the rectangle that was given to Draw, or the probes below would look around the
    // wrong centre.
    dial.GetFaceGeometry(CRect(0, 0, 240, 260), &cx, &cy, &radius);
    ASSERT_GT(radius, 50);
    // The image is a parameter so that the same geometry serves both the picture with the needle
    // and the one without it.
    auto probeOn = [&](ImageDC& image, double degrees, double radiusFraction) {
        double r = radius * 0.93 * radiusFraction;
        // Pixel rows count downwards while the angles count upwards, so the sine is subtracted: 90
        // degrees lands above the centre.
        return image.GetPixel(int(std::lround(cx + r * std::cos(degrees * M_PI / 180))),
                              int(std::lround(cy - r * std::sin(degrees * M_PI / 180))));
    };
    auto probe = [&](double degrees, double radiusFraction) {
        return probeOn(dc, degrees, radiusFraction);
    };
    EXPECT_LT(colourDistance(probe(200, 0.80), dial.GetRegionColour(1)), 60);
    EXPECT_LT(colourDistance(probe(-30, 0.80), dial.GetRegionColour(2)), 60);
    // The needle points straight up at -6 (the middle of the scale).
    EXPECT_LT(colourDistance(probe(90, 0.6), RGB(255, 94, 46)), 90);
    // At the same radius but away from the needle the colour must be far off; otherwise a face of
    // the needle's colour would pass the check above.
    EXPECT_GT(colourDistance(probe(0, 0.6), RGB(255, 94, 46)), 150);
    // Switched off: no needle.
    dial.SwitchOff();
    // A fresh image, because the first one still holds the needle. It has the same size and
    // rectangle, so cx, cy and radius stay valid for it.
    ImageDC off(240, 260);
    dial.Draw(off, CRect(0, 0, 240, 260));
    EXPECT_GT(colourDistance(probeOn(off, 90, 0.6), RGB(255, 94, 46)), 150);
}

TEST(LampCtl, StatesAndColours) {
    CLampCtl lamp;
    EXPECT_EQ(lamp.GetNumberOfStates(), 2);
    lamp.SetNumberOfStates(4);
    lamp.SetStateColour(3, RGB(0, 0, 255));
    lamp.SetStateColour(9, RGB(1, 1, 1)); // no such state: ignored
    EXPECT_EQ(lamp.GetStateColour(3), RGB(0, 0, 255));
    lamp.SetState(3);
    EXPECT_EQ(lamp.GetColour(), RGB(0, 0, 255));
    // A state beyond the four is kept as the state, not clamped; the colour alone falls back to
    // the unknown one.
    lamp.SetState(7);
    EXPECT_EQ(lamp.GetState(), 7);
    EXPECT_EQ(lamp.GetColour(), CLampCtl::kUnknownColour);
    // The count is raised to at least one state.
    lamp.SetNumberOfStates(0);
    EXPECT_EQ(lamp.GetNumberOfStates(), 1);

    // The count has to grow again before the colour is set, since a colour for a state that does
    // not exist is ignored.
    lamp.SetNumberOfStates(2);
    lamp.SetStateColour(1, RGB(0, 200, 0));
    lamp.SetState(1);
    ImageDC dc(40, 40);
    lamp.Draw(dc, CRect(0, 0, 40, 40));
    EXPECT_LT(colourDistance(dc.GetPixel(22, 24), RGB(0, 200, 0)), 90);
    EXPECT_EQ(dc.GetPixel(0, 0), paint::face());
}

TEST(BitRegisterCtrl, BitsColoursAndTooltips) {
    CBitRegisterCtrl reg;
    // 0x2F is binary 10 1111: bits 0 to 3 and bit 5 are set, bit 4 is clear.
    reg.SetState(0x2F);
    EXPECT_EQ(reg.GetBitState(0), 1);
    EXPECT_EQ(reg.GetBitState(4), 0);
    EXPECT_EQ(reg.GetBitState(5), 1);
    EXPECT_EQ(reg.GetNumberOfBits(), 8);
    // Naming bit 11 widens the register from 8 to 12 bits, which the positions tested further down
    // depend on.
    reg.SetStateColour(11, 1, RGB(225, 87, 133));
    reg.SetStateColour(3, 2, RGB(1, 1, 1)); // a bit has two states only
    EXPECT_EQ(reg.GetNumberOfBits(), 12);
    EXPECT_EQ(reg.GetStateColour(11, 1), RGB(225, 87, 133));
    EXPECT_EQ(reg.GetStateColour(11, 0), CBitRegisterCtrl::kDefaultOff);
    EXPECT_EQ(reg.GetStateColour(3, 2), CBitRegisterCtrl::kDefaultOff);
    reg.SetTooltipText(5, 1, "Interlock closed");
    reg.SetTooltipText(5, 0, "Interlock open");
    EXPECT_EQ(reg.GetTooltipText(5, 1), CString("Interlock closed"));
    EXPECT_EQ(reg.GetTooltipText(6, 1), CString(""));
    // The bit under a point: square lamps, centred, the highest bit on the left.
    CRect client(0, 0, 240, 20);
    // Twelve lamps as wide as the client is high would fill all 240 pixels. They are narrower, so
    // a margin is left at both sides and x = 5 hits no bit.
    EXPECT_EQ(reg.BitAtPoint(client, CPoint(40, 10)), 11);
    EXPECT_EQ(reg.BitAtPoint(client, CPoint(200, 10)), 0);
    EXPECT_EQ(reg.BitAtPoint(client, CPoint(5, 10)), -1);
    reg.ShowBorder(false);
    EXPECT_FALSE(reg.IsBorderShown());

    ImageDC dc(240, 20);
    reg.Draw(dc, client);
    CRect bit0 = CRect(0, 0, 0, 0);
    // The scan runs from the right, so the first hit is the right edge of bit 0; the rectangle
    // then stops being null and ends the loop. The pixel probed lies 5 to the left of that edge.
    for (int x = 239; x >= 0 && bit0.IsRectNull(); --x)
        if (reg.BitAtPoint(client, CPoint(x, 10)) == 0)
            bit0 = CRect(x - 10, 0, x, 20);
    EXPECT_LT(colourDistance(dc.GetPixel(bit0.left + 5, 11), CBitRegisterCtrl::kDefaultOn), 90);
}

TEST(BitRegisterCtrl, TooltipsFollowTheBitsState) {
    iwtest::RecordingParent parent;
    ASSERT_TRUE(parent.CreateTopLevel());
    CBitRegisterCtrl reg;
    ASSERT_TRUE(iwtest::makeChild(reg, parent, 310, CRect(0, 0, 240, 20)));
    reg.SetState(0x20);
    reg.SetTooltipText(5, 1, "Interlock closed");
    reg.SetTooltipText(5, 0, "Interlock open");
    ASSERT_NE(reg.GetToolTipCtrl(), nullptr);
    CString tip;
    // The tool's id is the bit number plus one, so 6 asks for bit 5.
    reg.GetToolTipCtrl()->GetText(tip, &reg, 6);
    EXPECT_EQ(tip, CString("Interlock closed"));
    // No tooltip text is set again here: the change of state alone has to switch the text the
    // tooltip control gives.
    reg.SetState(0);
    reg.GetToolTipCtrl()->GetText(tip, &reg, 6);
    EXPECT_EQ(tip, CString("Interlock open"));
    // Hovering over the bit gives its text too.
    CRect client(0, 0, 240, 20);
    int x = 0;
    // Finds the left edge of bit 5; the move then goes 2 pixels further in. The bound on x ends
    // the search if the bit is never hit.
    while (x < 240 && reg.BitAtPoint(client, CPoint(x, 10)) != 5)
        ++x;
    reg.OnMouseMove(0, CPoint(x + 2, 10));
    EXPECT_EQ(reg.GetCurrentTooltip(), CString("Interlock open"));
}

TEST(GasFlow, ScrollMessagesAndText) {
    iwtest::RecordingParent parent;
    ASSERT_TRUE(parent.CreateTopLevel());
    CGasFlow flow;
    ASSERT_TRUE(iwtest::makeChild(flow, parent, 300, CRect(0, 0, 200, 22)));
    flow.SendMessage(SBM_SETRANGE, 0, 3000);
    flow.SendMessage(SBM_SETPOS, 1500, TRUE);
    EXPECT_EQ(flow.SendMessage(SBM_GETPOS), 1500);
    EXPECT_DOUBLE_EQ(flow.GetFillFraction(), 0.5);
    int lo = -1, hi = -1;
    // The range comes back through the two pointers. Both variables start at -1 so that an
    // untouched one cannot pass for the expected 0.
    flow.SendMessage(SBM_GETRANGE, WPARAM(&lo), LPARAM(&hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 3000);
    flow.SendMessage(SBM_SETPOS, 5000, TRUE); // kept within the range
    EXPECT_EQ(flow.GetScrollPos(), 3000);
    flow.SetWindowText("MAX");
    EXPECT_EQ(flow.GetFlowText(), CString("MAX"));
}

TEST(ControlClasses, MadeFromTheirNames) {
    iwtest::RecordingParent parent;
    ASSERT_TRUE(parent.CreateTopLevel());
    struct Case {
        const char* name;
        std::function<bool(CWnd*)> is;
    } cases[] = {
        {"CSliderCtl", [](CWnd* w) { return dynamic_cast<CSliderCtl*>(w) != nullptr; }},
        {"CEditCtl", [](CWnd* w) { return dynamic_cast<CEditCtl*>(w) != nullptr; }},
        {"CInputEdit", [](CWnd* w) { return dynamic_cast<CInputEdit*>(w) != nullptr; }},
        {"CDialCtl", [](CWnd* w) { return dynamic_cast<CDialCtl*>(w) != nullptr; }},
        {"CLampCtl", [](CWnd* w) { return dynamic_cast<CLampCtl*>(w) != nullptr; }},
        {"CBitRegisterCtrl", [](CWnd* w) { return dynamic_cast<CBitRegisterCtrl*>(w) != nullptr; }},
        {"CGasFlow", [](CWnd* w) { return dynamic_cast<CGasFlow*>(w) != nullptr; }},
    };
    int id = 900;
    for (const auto& c : cases) {
        // Nothing but the class name is passed, so the registered class has to create the C++
        // control itself. The menu argument carries the child's id, 901 for the first.
        HWND h = ::CreateWindowEx(0, c.name, "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 30,
                                  parent.GetSafeHwnd(), reinterpret_cast<HMENU>(intptr_t(++id)),
                                  nullptr, nullptr);
        ASSERT_NE(h, nullptr) << c.name;
        // A plain CWnd wrapped around the handle would fail the cast, so this proves the window
        // belongs to an object of the named type.
        EXPECT_TRUE(c.is(CWnd::FromHandle(h))) << c.name;
    }
}
