/*
 * Checks which owner, style and answer DXMessageBox produces, mostly through a MessageBoxRecorder
 * that captures boxes and supplies the reply. The enabled flag and the owner handle outlive a
 * single test, so tests that change them end with the flag at 1 and the owner null.
 */
#include <ionwright/ionwright.h>

#include <gtest/gtest.h>

TEST(DXMessageBox, StartsEnabledWithoutOwner) {
    EXPECT_EQ(IsDXMessageBoxEnabled(), 1);
    EXPECT_EQ(SetHWNDForMessageBox(nullptr), nullptr); // nothing set before
}

TEST(DXMessageBox, DisabledShowsNothingAndAnswersOk) {
    ionwright::MessageBoxRecorder boxes(IDCANCEL);
    DXMessageBoxSetEnabled(0);
    EXPECT_EQ(IsDXMessageBoxEnabled(), 0);
    // The answer is 1, IDOK, although the recorder would reply IDCANCEL, which shows that it was
    // not asked.
    EXPECT_EQ(DXMessageBox("text", "caption", 0x10030), 1);
    EXPECT_EQ(boxes.count(), 0u);
    DXMessageBoxSetEnabled(7); // stored unchanged; any non-zero value shows
    EXPECT_EQ(IsDXMessageBoxEnabled(), 7);
    EXPECT_EQ(DXMessageBox("text", "caption", 0x10030), IDCANCEL);
    EXPECT_EQ(boxes.count(), 1u);
    DXMessageBoxSetEnabled(1);
}

TEST(DXMessageBox, OwnerlessAndDeadOwnersAreSystemModal) {
    ionwright::MessageBoxRecorder boxes(IDYES);
    SetHWNDForMessageBox(nullptr);
    EXPECT_EQ(DXMessageBox("one", "cap", 0x10030), IDYES);
    HWND dead;
    {
        CWnd w;
        ASSERT_TRUE(w.CreateHandle());
        dead = w.GetSafeHwnd();
    }
    // The setter returns the previous owner, here the null set above.
    EXPECT_EQ(SetHWNDForMessageBox(dead), nullptr);
    EXPECT_EQ(DXMessageBox("two", "cap", 0x10030), IDYES);
    auto shown = boxes.shown();
    ASSERT_EQ(shown.size(), 2u);
    for (auto& s : shown) {
        EXPECT_EQ(s.owner, nullptr);
        // 0x1000 is MB_SYSTEMMODAL, so the expected style is 0x11030.
        EXPECT_EQ(s.style, 0x10030u | 0x1000u);
        EXPECT_EQ(s.caption, "cap");
    }
    EXPECT_EQ(shown[1].text, "two");
    // The dead handle is still stored: showing a box without an owner does not clear it.
    EXPECT_EQ(SetHWNDForMessageBox(nullptr), dead);
}

TEST(DXMessageBox, LiveOwnerOwnsTheBoxAndGetsTheFocus) {
    ionwright::MessageBoxRecorder boxes;
    CWnd owner, other;
    ASSERT_TRUE(owner.CreateHandle());
    ASSERT_TRUE(other.CreateHandle());
    // Focus starts on the other window, so the later GetFocus check can pass only if the box moved
    // it.
    SetFocus(other.GetSafeHwnd());
    SetHWNDForMessageBox(owner.GetSafeHwnd());
    EXPECT_EQ(DXMessageBox("text", "cap", 0x30), IDOK);
    auto shown = boxes.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].owner, owner.GetSafeHwnd());
    EXPECT_EQ(shown[0].style, 0x30u);
    EXPECT_EQ(GetFocus(), owner.GetSafeHwnd());
    EXPECT_EQ(SetHWNDForMessageBox(nullptr), owner.GetSafeHwnd());
}

TEST(DXMessageBox, DefaultPresenterWritesOneLine) {
    SetHWNDForMessageBox(nullptr);
    ::testing::internal::CaptureStderr();
    // No recorder is alive here, so the text goes to stderr, with its line break turned into a
    // space.
    EXPECT_EQ(DXMessageBox("line one\nline two", "Function error", 0x10030), IDOK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Function error: line one line two\n");
}

TEST(MessageBox, RecordersNestAndRestore) {
    ionwright::MessageBoxRecorder outer;
    {
        ionwright::MessageBoxRecorder inner(IDNO);
        EXPECT_EQ(MessageBox(nullptr, "a", "b", MB_YESNO), IDNO);
        EXPECT_EQ(inner.count(), 1u);
    }
    EXPECT_EQ(MessageBox(nullptr, "c", "d", MB_OK), IDOK);
    // A count of 1 also proves that the inner recorder's box did not reach the outer one.
    ASSERT_EQ(outer.count(), 1u);
    EXPECT_EQ(outer.shown()[0].text, "c");
}
