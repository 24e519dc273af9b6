// The line layout manager: entries make their controls as children of the managed window in
// call order, lines stack, alignment lines columns up, and the window is sized to fit.
#include "common/ControlsTestSupport.h"

#include <ionwright/outside/controls/EditCtl.h>
#include <ionwright/outside/controls/SliderCtl.h>
#include <ionwright/outside/layout/LineManager.h>

using namespace ionwright;

namespace {
class LineManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(window.CreateTopLevel(300, 200)); }
    static CRect placed(CLayoutEntry* e) {
        CRect r;
        e->GetWnd()->GetWindowRect(&r);
        return r;
    }
    iwtest::RecordingParent window;
};
} // namespace

TEST_F(LineManagerTest, EntriesBecomeChildrenInCallOrder) {
    CLineManager lines(&window, 5, 10);
    CLine* first = lines.AddLine();
    CLabelEntry* label = first->AddLabel("Capillary (kV)");
    CSliderEntry* slider = first->AddSlider(41600);
    CEditEntry* edit = first->AddEdit(43000);
    CLine* second = lines.AddLine();
    CReadbackEntry* readback = second->AddReadback(43001);
    CButtonEntry* button = second->AddButton(2, BS_PUSHBUTTON, "Close");
    CCheckBoxEntry* check = second->AddCheckBox(41001, "Pumps");
    for (CLayoutEntry* e :
         std::initializer_list<CLayoutEntry*>{label, slider, edit, readback, button, check}) {
        ASSERT_TRUE(e->IsCreated());
        EXPECT_EQ(e->GetWnd()->GetParent(), &window);
    }
    EXPECT_EQ(window.GetDlgItem(41600), slider->GetSlider());
    EXPECT_EQ(window.GetDlgItem(43001), readback->GetEdit());
    EXPECT_EQ(readback->GetEdit()->GetReadbackState(), READBACK_STATE_DISPLAY);
    EXPECT_EQ(check->GetStyle(), DWORD(BS_AUTOCHECKBOX));
    CString text;
    label->GetWnd()->GetWindowText(text);
    EXPECT_EQ(text, CString("Capillary (kV)"));
    button->GetWnd()->GetWindowText(text);
    EXPECT_EQ(text, CString("Close"));
    // Left to right in call order, the second line under the first.
    CRect l = label->GetPlacement(), s = slider->GetPlacement(), e = edit->GetPlacement();
    EXPECT_EQ(l.left, 5);
    EXPECT_EQ(s.left, l.right + 5);
    EXPECT_EQ(e.left, s.right + 5);
    EXPECT_GE(readback->GetPlacement().top, std::max({l.bottom, s.bottom, e.bottom}) + 5);
    EXPECT_LT(button->GetPlacement().left, check->GetPlacement().left);
    EXPECT_EQ(lines.FindEntry(43000), edit);
    EXPECT_EQ(lines.FindEntry(12), nullptr);
}

TEST_F(LineManagerTest, AlignmentLinesColumnsUpAndTheWindowFits) {
    CLineManager lines(&window, 5, 10);
    CLine* a = lines.AddLine();
    CLabelEntry* shortLabel = a->AddLabel("Trip");
    CSliderEntry* s1 = a->AddSlider(41501);
    CLine* b = lines.AddLine();
    CLabelEntry* longLabel = b->AddLabel("Analyser Process Trip Level");
    CSliderEntry* s2 = b->AddSlider(41502);
    CLine* c = lines.AddLine();
    CButtonEntry* close = c->AddButton(2, BS_PUSHBUTTON, "Close");

    lines.AutoAlign(0); // each line packed on its own
    EXPECT_LT(s1->GetPlacement().left, s2->GetPlacement().left);
    lines.AutoAlign(2);
    EXPECT_EQ(s1->GetPlacement().left, s2->GetPlacement().left);
    EXPECT_EQ(s1->GetPlacement().left, longLabel->GetPlacement().right + 5);
    EXPECT_EQ(shortLabel->GetPlacement().left, 5);
    // A button keeps its own width in a wide column.
    EXPECT_EQ(close->GetPlacement().Width(), close->GetPreferredSize().cx);

    ASSERT_TRUE(lines.SizeWindowToFit());
    CRect client;
    window.GetClientRect(&client);
    CSize extent = lines.GetExtent();
    EXPECT_EQ(client.Width(), extent.cx);
    EXPECT_EQ(client.Height(), extent.cy);
    EXPECT_EQ(client.right, s2->GetPlacement().right + 5);
    EXPECT_EQ(client.bottom, close->GetPlacement().bottom + 5);
    // The placement is the control's own rectangle.
    CRect r;
    s2->GetWnd()->GetWindowRect(&r);
    window.ScreenToClient(&r);
    EXPECT_EQ(r, s2->GetPlacement());
}

TEST_F(LineManagerTest, UserDataIsTheControlsToo) {
    CLineManager lines(&window, 5, 10);
    CSliderEntry* slider = lines.AddLine()->AddSlider(41510);
    int tag = 0;
    slider->SetUserData(&tag);
    EXPECT_EQ(slider->GetUserData(), &tag);
    EXPECT_EQ(
        reinterpret_cast<int*>(::GetWindowLongPtr(slider->GetWnd()->GetSafeHwnd(), GWLP_USERDATA)),
        &tag);
    // An entry added to a window not yet made makes its control once the manager can.
    CWnd later;
    CLineManager pending(&later, 5, 10);
    CEditEntry* edit = pending.AddLine()->AddEdit(43010);
    EXPECT_FALSE(edit->IsCreated());
    edit->GetEdit()->SetValue(4); // the control is there to be set up already
    ASSERT_TRUE(
        later.CreateEx(0, nullptr, "later", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    pending.Layout();
    EXPECT_TRUE(edit->IsCreated());
    EXPECT_EQ(edit->GetEdit()->GetValue(), 4);
}
