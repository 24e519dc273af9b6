// The standard controls: what they keep, what they tell their parent, and how they take the
// mouse and the keyboard.
#include "common/WindowsTestSupport.h"

#include <ionwright/platform/windows/framework/Controls.h>
#include <ionwright/platform/windows/core/Input.h>
#include <ionwright/platform/windows/core/Pump.h>

#include <gtest/gtest.h>

using ionwright::pumpMessages;
using ionwright::simulateClick;
using iwtest::Note;

namespace {

// Gives each test a visible parent window that records the notifications its controls send. The
// controls are locals of the test bodies, so they are destroyed before this parent.
class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                                    nullptr, nullptr));
        // Handles what creating the window left in the queue before clearing, so that the tests'
        // exact comparisons start from an empty record.
        pumpMessages();
        parent.notes.clear();
    }
    iwtest::Recorder parent;
};

// Covers push buttons, check boxes and radio buttons. WS_GROUP on "A" and again on "D" splits the
// radios into two groups: A, B and C, then D alone.
TEST_F(Controls, ButtonsClickCheckAndGroupRadios) {
    CButton push, check, three, r1, r2, r3, other;
    ASSERT_TRUE(
        push.Create("Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 60, 20), &parent, 10));
    ASSERT_TRUE(check.Create("Check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(0, 30, 80, 45),
                             &parent, 11));
    ASSERT_TRUE(three.Create("Three", WS_CHILD | WS_VISIBLE | BS_AUTO3STATE, CRect(0, 50, 80, 65),
                             &parent, 12));
    ASSERT_TRUE(r1.Create("A", WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON,
                          CRect(100, 0, 160, 15), &parent, 20));
    ASSERT_TRUE(r2.Create("B", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(100, 20, 160, 35),
                          &parent, 21));
    ASSERT_TRUE(r3.Create("C", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(100, 40, 160, 55),
                          &parent, 22));
    ASSERT_TRUE(other.Create("D", WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON,
                             CRect(100, 60, 160, 75), &parent, 23));

    // Simulated input waits in the queue, so the pump must run before the result is checked.
    // take() hands over the notes and empties the record, so each check sees only what came since
    // the last one.
    simulateClick(push);
    pumpMessages();
    EXPECT_EQ(parent.take(), (std::vector<Note>{{WM_COMMAND, 10, BN_CLICKED}}));
    EXPECT_EQ(CWnd::GetFocus(), &push); // a click focuses the button

    // A press that leaves the button before the release is no click.
    ionwright::simulateMouseDown(push, CPoint(5, 5));
    // The button is 60 wide, so x = 200 is well outside it at the release.
    ionwright::simulateMouseMove(push, CPoint(200, 5));
    ionwright::simulateMouseUp(push, CPoint(200, 5));
    pumpMessages();
    EXPECT_TRUE(parent.take().empty());

    for (int expected : {BST_CHECKED, BST_UNCHECKED}) {
        simulateClick(check);
        pumpMessages();
        EXPECT_EQ(check.GetCheck(), expected);
    }
    // A three-state box cycles through checked, indeterminate and unchecked. Click() acts at once,
    // so no pump is needed here.
    for (int expected : {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}) {
        three.Click();
        EXPECT_EQ(three.GetCheck(), expected);
    }
    // The check boxes have reported their clicks too; without this the comparison after the radio
    // clicks would find them.
    parent.notes.clear();

    // Checks the radio of the second group first, so that a click in the first group would show if
    // it reached across.
    other.SetCheck(BST_CHECKED);
    simulateClick(r2);
    pumpMessages();
    EXPECT_EQ(r2.GetCheck(), BST_CHECKED);
    r3.Click();
    EXPECT_EQ(r3.GetCheck(), BST_CHECKED);
    EXPECT_EQ(r2.GetCheck(), BST_UNCHECKED); // same group
    EXPECT_EQ(r1.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(other.GetCheck(), BST_CHECKED); // the next group keeps its own
    // One note per click and no more: neither SetCheck on "D" nor the unchecking of "B" tells the
    // parent anything.
    EXPECT_EQ(parent.take(),
              (std::vector<Note>{{WM_COMMAND, 21, BN_CLICKED}, {WM_COMMAND, 22, BN_CLICKED}}));

    // The space bar clicks the focused button; disabled buttons take no clicks.
    push.SetFocus();
    ionwright::simulateKey(VK_SPACE);
    pumpMessages();
    EXPECT_EQ(parent.take(), (std::vector<Note>{{WM_COMMAND, 10, BN_CLICKED}}));
    push.EnableWindow(FALSE);
    simulateClick(push);
    // Click() is refused on a disabled button just as the mouse is, so the record stays empty for
    // both.
    push.Click();
    pumpMessages();
    EXPECT_TRUE(parent.take().empty());

    // A push button has no check state; a plain check box does not toggle itself.
    push.SetCheck(BST_CHECKED);
    EXPECT_EQ(push.GetCheck(), BST_UNCHECKED);
    CButton plain;
    plain.Create("P", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, CRect(200, 0, 260, 15), &parent, 30);
    // Without an AUTO style the state is left to the owner, so a click leaves the box unchecked.
    plain.Click();
    EXPECT_EQ(plain.GetCheck(), BST_UNCHECKED);
}

// Uses three edits side by side, one free, one for digits only and one read-only, and moves the
// focus among them to direct the typing.
TEST_F(Controls, EditsTakeTypingWithinTheirLimits) {
    CEdit edit, number, locked;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 120, 20), &parent, 40));
    ASSERT_TRUE(
        number.Create(WS_CHILD | WS_VISIBLE | ES_NUMBER, CRect(0, 30, 120, 50), &parent, 41));
    ASSERT_TRUE(
        locked.Create(WS_CHILD | WS_VISIBLE | ES_READONLY, CRect(0, 60, 120, 80), &parent, 42));
    parent.notes.clear();

    simulateClick(edit);
    ionwright::simulateText("ab1");
    pumpMessages();
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, "ab1");
    int changes = 0;
    // Counts only EN_CHANGE, since the click also brought a focus note. Three typed characters
    // must give three changes, one each.
    for (auto& n : parent.take())
        if (n.id == 40 && n.code == EN_CHANGE)
            ++changes;
    EXPECT_EQ(changes, 3);

    // Backspace turns "ab1" into "ab", Home puts the caret at the start, and Delete then removes
    // the "a", leaving "b".
    ionwright::simulateKey(VK_BACK);
    ionwright::simulateKey(VK_HOME);
    ionwright::simulateKey(VK_DELETE);
    pumpMessages();
    edit.GetWindowText(text);
    EXPECT_EQ(text, "b");

    edit.SetWindowText("hello world");
    // The end of a selection is exclusive: 0 to 5 covers the five letters of "hello", and
    // ReplaceSel swaps just those.
    edit.SetSel(0, 5);
    int a, b;
    edit.GetSel(a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 5);
    edit.ReplaceSel("HELLO");
    edit.GetWindowText(text);
    EXPECT_EQ(text, "HELLO world");
    EXPECT_TRUE(edit.GetModify());

    edit.SetWindowText("");
    // With a limit of 3, the "d" of "abcd" is dropped and EN_MAXTEXT is the last thing the parent
    // hears.
    edit.SetLimitText(3);
    parent.notes.clear();
    edit.SetFocus();
    ionwright::simulateText("abcd");
    pumpMessages();
    edit.GetWindowText(text);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(parent.take().back(), (Note{WM_COMMAND, 40, EN_MAXTEXT}));

    number.SetFocus();
    // The digits-only edit drops the "x" and keeps what comes after it, giving "42".
    ionwright::simulateText("4x2");
    pumpMessages(); // keys go to the focus as it is when they are taken
    // Read-only stops typing, not the program: SetWindowText still changes the text.
    locked.SetWindowText("fixed");
    locked.SetFocus();
    ionwright::simulateText("zz");
    pumpMessages();
    number.GetWindowText(text);
    EXPECT_EQ(text, "42");
    locked.GetWindowText(text);
    EXPECT_EQ(text, "fixed");

    // Focus changes are announced.
    parent.notes.clear();
    edit.SetFocus();
    number.SetFocus();
    // The read-only edit, id 42, still had the focus from the typing above, so its loss comes
    // first. At each move the old control reports before the new one. No pump runs here, so these
    // notes are sent directly during SetFocus.
    EXPECT_EQ(parent.take(), (std::vector<Note>{{WM_COMMAND, 42, EN_KILLFOCUS},
                                                {WM_COMMAND, 40, EN_SETFOCUS},
                                                {WM_COMMAND, 40, EN_KILLFOCUS},
                                                {WM_COMMAND, 41, EN_SETFOCUS}}));
}

// CBS_SORT orders the items as Continuum, MCA, Profile whatever the order of adding, and the
// indexes below rely on that.
TEST_F(Controls, ComboBoxesChooseByListAndKeys) {
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT,
                             CRect(10, 10, 150, 120), &parent, 50));
    CRect r;
    combo.GetWindowRect(&r);
    EXPECT_LT(r.Height(), 40); // the box is one line; the rest is the open list's
    for (const char* s : {"Profile", "Continuum", "MCA"})
        combo.AddString(s);
    EXPECT_EQ(combo.GetCount(), 3);
    // The exact search ignores case and the plain one matches a prefix; -1 starts both at the top.
    // Neither search selects anything, as the check of GetCurSel shows.
    EXPECT_EQ(combo.FindStringExact(-1, "mca"), 1);
    EXPECT_EQ(combo.FindString(-1, "Pro"), 2);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    // Unlike the searches, SelectString also selects the match and puts its text in the box.
    EXPECT_EQ(combo.SelectString(-1, "Cont"), 0);
    CString t;
    combo.GetWindowText(t);
    EXPECT_EQ(t, "Continuum");
    parent.notes.clear();

    // Open the list with a click and choose the third item.
    simulateClick(combo);
    pumpMessages();
    ASSERT_TRUE(combo.GetDroppedState());
    // The open list is a window of its own that holds the mouse capture, which is how the test
    // gets hold of it.
    HWND list = ::GetCapture();
    ASSERT_NE(list, nullptr);
    int ih = combo.GetItemHeight(0);
    // Aims at the middle of the third row: with rows 16 high, y would be 2 * 16 + 8 = 40.
    simulateClick(list, CPoint(5, 2 * ih + ih / 2));
    pumpMessages();
    EXPECT_FALSE(combo.GetDroppedState());
    // Choosing an item destroys the list window instead of hiding it, so the handle must not be
    // used after this.
    EXPECT_FALSE(IsWindow(list));
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(parent.take(), (std::vector<Note>{{WM_COMMAND, 50, CBN_SETFOCUS},
                                                {WM_COMMAND, 50, CBN_DROPDOWN},
                                                {WM_COMMAND, 50, CBN_SELCHANGE},
                                                {WM_COMMAND, 50, CBN_SELENDOK},
                                                {WM_COMMAND, 50, CBN_CLOSEUP}}));

    // Keys move the selection, each move a change; SetCurSel sends nothing.
    ionwright::simulateKey(VK_UP);
    ionwright::simulateKey(VK_UP);
    ionwright::simulateKey(VK_UP);
    pumpMessages();
    EXPECT_EQ(combo.GetCurSel(), 0);
    // Three presses from index 2 give only two changes, 2 to 1 and 1 to 0. The third finds the
    // selection at the top already and reports nothing.
    EXPECT_EQ(parent.take(), (std::vector<Note>{{WM_COMMAND, 50, CBN_SELCHANGE},
                                                {WM_COMMAND, 50, CBN_SELCHANGE}}));
    combo.SetCurSel(1);
    EXPECT_TRUE(parent.take().empty());
    // An index out of range is more than an error: it also clears the selection that was at 1.
    EXPECT_EQ(combo.SetCurSel(7), CB_ERR);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    combo.DeleteString(0);
    EXPECT_EQ(combo.GetCount(), 2);
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
}

// Ten items go into a box 60 high, so the list has to scroll, and the box takes the focus when
// clicked.
TEST_F(Controls, ListBoxesSelect) {
    CListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY | WS_VSCROLL, CRect(0, 0, 100, 60),
                            &parent, 55));
    for (int i = 0; i < 10; ++i)
        list.AddString(("item " + std::to_string(i)).c_str());
    EXPECT_TRUE(list.GetStyle() & WS_VSCROLL); // more items than rows
    parent.notes.clear();
    // One pixel below the first row's height falls in the second row, which is index 1.
    simulateClick(list, CPoint(5, list.GetItemHeight(0) + 1));
    pumpMessages();
    EXPECT_EQ(list.GetCurSel(), 1);
    // The list's own bar: the lower arrow scrolls one item.
    simulateClick(list, CPoint(92, 55));
    pumpMessages();
    // The point (92, 55) is near the lower right corner of the 100 by 60 box, where the bar has
    // its lower arrow. One item scrolls off the top.
    EXPECT_EQ(list.GetTopIndex(), 1);
    ionwright::simulateKey(VK_END);
    pumpMessages();
    EXPECT_EQ(list.GetCurSel(), 9);
    EXPECT_GT(list.GetTopIndex(), 0); // scrolled to show it
    // The two selection changes are the click on the row and the End key. Scrolling with the arrow
    // moved the view alone and sent nothing.
    EXPECT_EQ(parent.take(), (std::vector<Note>{{WM_COMMAND, 55, LBN_SETFOCUS},
                                                {WM_COMMAND, 55, LBN_SELCHANGE},
                                                {WM_COMMAND, 55, LBN_SELCHANGE}}));
    CString t;
    list.GetText(9, t);
    EXPECT_EQ(t, "item 9");
}

TEST_F(Controls, TabsSwitchUnlessTheParentRefuses) {
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &parent, 60));
    EXPECT_EQ(tabs.InsertItem(0, "First"), 0);
    EXPECT_EQ(tabs.InsertItem(1, "Second"), 1);
    EXPECT_EQ(tabs.InsertItem(2, "Third"), 2);
    // The first tab inserted becomes the current one without a call to SetCurSel.
    EXPECT_EQ(tabs.GetCurSel(), 0);
    CRect r0, r1;
    ASSERT_TRUE(tabs.GetItemRect(0, &r0));
    ASSERT_TRUE(tabs.GetItemRect(1, &r1));
    EXPECT_EQ(r1.left, r0.right);
    EXPECT_EQ(r1.top, r0.top);
    EXPECT_GT(r0.Height(), 10);
    parent.notes.clear();

    simulateClick(tabs, r1.CenterPoint());
    pumpMessages();
    EXPECT_EQ(tabs.GetCurSel(), 1);
    // The parent is asked with TCN_SELCHANGING before the switch and told with TCN_SELCHANGE after
    // it.
    EXPECT_EQ(parent.take(), (std::vector<Note>{{WM_NOTIFY, 60, TCN_SELCHANGING},
                                                {WM_NOTIFY, 60, TCN_SELCHANGE}}));

    // A TRUE answer to TCN_SELCHANGING refuses the switch, so tab 1 stays current and no
    // TCN_SELCHANGE follows.
    parent.answerSelChanging = TRUE;
    simulateClick(tabs, r0.CenterPoint());
    pumpMessages();
    EXPECT_EQ(tabs.GetCurSel(), 1);
    EXPECT_EQ(parent.take(), (std::vector<Note>{{WM_NOTIFY, 60, TCN_SELCHANGING}}));

    // SetCurSel returns the previous index. It does not ask the parent, so it succeeds although
    // the refusal is still in force.
    EXPECT_EQ(tabs.SetCurSel(2), 1);
    EXPECT_TRUE(parent.take().empty());
    char buf[16];
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = buf;
    // The caller owns the text buffer, and cchTextMax tells the control how much of it may be
    // filled.
    item.cchTextMax = sizeof buf;
    ASSERT_TRUE(tabs.GetItem(2, &item));
    EXPECT_STREQ(buf, "Third");
    TCHITTESTINFO hit{r1.CenterPoint(), 0};
    EXPECT_EQ(tabs.HitTest(&hit), 1);
    CRect page(0, 0, 300, 200);
    tabs.AdjustRect(FALSE, &page);
    EXPECT_GE(page.top, r0.bottom);
    // TRUE turns a page area back into the size of the whole control, and must undo the FALSE call
    // exactly.
    tabs.AdjustRect(TRUE, &page);
    EXPECT_EQ(page, CRect(0, 0, 300, 200));
    EXPECT_TRUE(tabs.DeleteItem(2));
    // Tab 2 was the current one. Deleting it leaves no tab selected; the selection does not pass
    // to a neighbour.
    EXPECT_EQ(tabs.GetCurSel(), -1);
    EXPECT_EQ(tabs.GetItemCount(), 2);
}

TEST_F(Controls, ScrollBarsKeepTheirRangeAndReportTheMouse) {
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 0, 200, 16), &parent, 70));
    // The messages by number, as the gas-flow binding sends them.
    EXPECT_EQ(bar.SendMessage(0xE2, 10, 50), 0);    // SBM_SETRANGE answers the old position
    EXPECT_EQ(bar.GetScrollPos(), 10);              // clamped into the range
    // 80 lies beyond the upper end of the range, so the position stops at 50.
    EXPECT_EQ(bar.SendMessage(0xE0, 80, TRUE), 10); // SBM_SETPOS answers the old position
    EXPECT_EQ(bar.GetScrollPos(), 50);
    int lo, hi;
    bar.GetScrollRange(&lo, &hi);
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 50);
    // The mask leaves out SIF_RANGE, so the two zeros are ignored and the range stays 10 to 50.
    // The last position is then 50 - 11 + 1 = 40, and the 45 asked for is cut to that.
    SCROLLINFO si{sizeof si, SIF_PAGE | SIF_POS, 0, 0, 11, 45, 0};
    bar.SetScrollInfo(&si);
    EXPECT_EQ(bar.GetScrollPos(), 40); // a page of 11 ends the positions at 40
    EXPECT_EQ(bar.GetScrollLimit(), 40);
    parent.notes.clear();
    // On a bar 200 wide, x = 195 hits the right arrow and x = 4 the left one. Each click reports
    // its line step and then SB_ENDSCROLL.
    simulateClick(bar, CPoint(195, 8));
    simulateClick(bar, CPoint(4, 8));
    pumpMessages();
    EXPECT_EQ(parent.take(), (std::vector<Note>{{WM_HSCROLL, 70, SB_LINERIGHT},
                                                {WM_HSCROLL, 70, SB_ENDSCROLL},
                                                {WM_HSCROLL, 70, SB_LINELEFT},
                                                {WM_HSCROLL, 70, SB_ENDSCROLL}}));
    EXPECT_EQ(bar.GetScrollPos(), 40); // the parent moves the bar, not the click
}

TEST_F(Controls, ProgressStatusAndTips) {
    CProgressCtrl progress;
    ASSERT_TRUE(progress.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 10), &parent, 80));
    progress.SetRange32(1000, 2000);
    // SetPos returns the position before the call. That is 1000, not 0, because setting the range
    // had already pulled the position up to the lower limit.
    EXPECT_EQ(progress.SetPos(1500), 1000);
    EXPECT_EQ(progress.GetPos(), 1500);
    progress.SetPos(5000);
    EXPECT_EQ(progress.GetPos(), 2000);
    int lo, hi;
    progress.GetRange(lo, hi);
    EXPECT_EQ(lo, 1000);
    EXPECT_EQ(hi, 2000);
    progress.SetStep(300);
    // Stepping wraps where SetPos clamps. 1900 + 300 = 2200 is past 2000, and taking off the span
    // of 1000 gives 1200, so the excess of 200 is kept.
    progress.SetPos(1900);
    progress.StepIt();
    EXPECT_EQ(progress.GetPos(), 1200); // stepping past the end starts again

    CStatusBar bar;
    ASSERT_TRUE(bar.Create(&parent));
    const UINT panes[] = {ID_SEPARATOR, ID_SEPARATOR};
    ASSERT_TRUE(bar.SetIndicators(panes, 2));
    EXPECT_TRUE(bar.SetPaneText(1, "Operate"));
    EXPECT_EQ(bar.GetPaneText(1), "Operate");
    // Panes count from 0, so with two of them index 2 does not exist and the call reports failure.
    EXPECT_FALSE(bar.SetPaneText(2, "none"));
    EXPECT_EQ(bar.GetCount(), 2);

    CToolTipCtrl tips;
    ASSERT_TRUE(tips.Create(&parent));
    CButton b;
    b.Create("B", WS_CHILD | WS_VISIBLE, CRect(0, 100, 40, 120), &parent, 81);
    EXPECT_TRUE(tips.AddTool(&b, "Starts the ramp"));
    CString text;
    tips.GetText(text, &b);
    EXPECT_EQ(text, "Starts the ramp");
    // A tip belongs to its window, so updating replaces the text and the tool count stays at 1.
    tips.UpdateTipText("Stops it", &b);
    tips.GetText(text, &b);
    EXPECT_EQ(text, "Stops it");
    EXPECT_EQ(tips.GetToolCount(), 1);
}

} // namespace
