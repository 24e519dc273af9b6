// The numeric edit boxes: typing and taking a value, refusing text that is no number, and the
// readback as it is shown.
#include "common/ControlsTestSupport.h"
#include "common/DecimalCommaLocale.h"

#include <ionwright/outside/controls/EditCtl.h>
#include <ionwright/platform/windows/core/Input.h>
#include <ionwright/platform/windows/framework/ToolTipCtrl.h>

using namespace ionwright;

namespace {
class EditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The parent must exist before its children are made. A failed ASSERT here also keeps the
        // test body from running.
        ASSERT_TRUE(parent.CreateTopLevel());
        ASSERT_TRUE(iwtest::makeChild(edit, parent, 43100, CRect(10, 10, 170, 34)));
        // A second box gives the focus somewhere to go when a test leaves the first.
        ASSERT_TRUE(iwtest::makeChild(other, parent, 43101, CRect(10, 50, 170, 74)));
        edit.SetLimits(-10, 10);
        edit.SetDecimalPlaces(1);
        edit.SetValue(2.5);
    }
    // Types into the box and then presses `end`; 0 presses nothing and leaves the edit open. The
    // messages are pumped before it returns, so callers can check the result at once.
    void type(const char* text, UINT end) {
        edit.SetFocus();
        simulateText(text);
        if (end)
            simulateKey(end);
        pumpMessages();
    }
    // Declared first and so destroyed last, after the two child controls.
    iwtest::RecordingParent parent;
    CEditCtl edit;
    CInputEdit other;
};
} // namespace

TEST_F(EditTest, EnterTakesANumberWithinTheLimits) {
    struct Case {
        const char* typed;
        double value;
        bool told;
    } cases[] = {
        {"4.25", 4.25, true}, {"-3", -3, true},    {"25", 10, true}, {"-1e3", -10, true},
        {"abc", -10, false},  {"1,5", -10, false}, {"", -10, false},
    };
    // The cases share one box and build on each other: "-1e3" is -1000, kept at the limit of -10,
    // and the refused texts after it must leave that -10 alone. "1,5" is refused whole, not read
    // as 1.
    for (const auto& c : cases) {
        parent.commands.clear();
        type(c.typed, VK_RETURN);
        EXPECT_EQ(edit.GetValue(), c.value) << c.typed;
        EXPECT_EQ(parent.count(43100, SLN_VALUECHANGED), c.told ? 1u : 0u) << c.typed;
        EXPECT_FALSE(edit.IsEditing());
    }
    // Refused text shows the old value again.
    EXPECT_EQ(edit.GetEditText(), CString("-10.0"));
}

TEST_F(EditTest, LeavingTheBoxTakesItEscapeGivesItUp) {
    type("7", 0);
    EXPECT_TRUE(edit.IsEditing());
    EXPECT_EQ(edit.GetEditText(), CString("7"));
    edit.SetValue(1.0); // the instrument moves meanwhile: the typing stays
    EXPECT_EQ(edit.GetEditText(), CString("7"));
    // Losing the focus takes the typed 7, over the 1.0 set meanwhile.
    other.SetFocus();
    pumpMessages();
    EXPECT_EQ(edit.GetValue(), 7);
    // One notice, for the typed 7; the program's SetValue(1.0) told the parent nothing.
    EXPECT_EQ(parent.count(43100, SLN_VALUECHANGED), 1u);

    type("9", VK_ESCAPE);
    EXPECT_EQ(edit.GetValue(), 7);
    EXPECT_EQ(edit.GetEditText(), CString("7.0"));
    EXPECT_EQ(parent.count(43100, SLN_VALUECHANGED), 1u);

    // Backspace edits what is typed.
    type("12", VK_BACK);
    // The Backspace left "1" with the edit still open, so this adds to it and makes "13".
    simulateText("3");
    simulateKey(VK_RETURN);
    pumpMessages();
    EXPECT_EQ(edit.GetValue(), 10); // "13" kept within the limits
}

TEST_F(EditTest, ReadbackFormatsInTheCLocale) {
    // Stays in force to the end of the test; text formatted by this locale would read "47,26".
    iwtest::DecimalCommaLocale comma;
    edit.SetDecimalPlaces(2);
    edit.SetReadbackState(READBACK_STATE_SHOWN);
    edit.SetReadbackValue(47.256);
    struct Case {
        int format;
        const char* text;
    } cases[] = {{CEditCtl::READBACK_DECIMAL, "47.26"},
                 {CEditCtl::READBACK_EXPONENTIAL, "4.73e+01"},
                 {CEditCtl::READBACK_HEXADECIMAL, "0x2F"},
                 {7, "47.26"}};
    // The hexadecimal form drops the fraction, 47 being 0x2F, and the unknown format 7 falls back
    // to decimal.
    for (const auto& c : cases) {
        edit.SetReadbackFormat(c.format);
        EXPECT_EQ(edit.GetReadbackText(), CString(c.text)) << c.format;
    }
    // A display-only box takes no typing.
    edit.SetReadbackState(READBACK_STATE_DISPLAY);
    double before = edit.GetValue();
    // The value is still 2.5 from SetUp, so a 5 that got through would show.
    type("5", VK_RETURN);
    EXPECT_EQ(edit.GetValue(), before);
    EXPECT_FALSE(edit.IsEditing());
    CRect client(0, 0, 160, 24);
    EXPECT_TRUE(edit.GetValueRect(client).IsRectEmpty());
    EXPECT_EQ(edit.GetReadbackRect(client), client);
    edit.SetToolTip("Capillary");
    EXPECT_EQ(edit.GetToolTip(), CString("Capillary"));
    ASSERT_NE(edit.GetToolTipCtrl(), nullptr);
    CString tip;
    edit.GetToolTipCtrl()->GetText(tip, &edit);
    EXPECT_EQ(tip, CString("Capillary"));
    // Setting the text again must replace the one the tooltip control already holds.
    edit.SetToolTip("Cone");
    edit.GetToolTipCtrl()->GetText(tip, &edit);
    EXPECT_EQ(tip, CString("Cone"));
}
