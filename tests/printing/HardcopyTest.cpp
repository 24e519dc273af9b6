// The hard-copy window: dynamic creation, the control made under its class identifier, and the
// parent window put on paper or into PDF and PNG files as drawn.
#include "PdfProbe.h"
#include "PrintFixture.h"

#include <ionwright/outside/controls/HardcopyCtrl.h>
#include <ionwright/platform/gdi/ImageDC.h>
#include <ionwright/platform/windows/display/Render.h>
#include <ionwright/platform/windows/framework/Controls.h>
#include <ionwright/platform/windows/framework/Dialog.h>
#include <ionwright/platform/windows/resources/ResourceScript.h>
#include <ionwright/printing/Hardcopy.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace iwtest;

namespace {

// A dialog with a label, a button and a hard-copy control of its own from a CONTROL line.
const char* kScript = R"(
700 DIALOGEX 0, 0, 200, 110
STYLE DS_SETFONT | WS_POPUP | WS_CAPTION
CAPTION "Tune summary"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "Source 120 V", 11, 10, 10, 120, 10
    DEFPUSHBUTTON   "Apply", 1, 140, 86, 50, 14
    CONTROL         "Copy", 21, "{C6689D33-C87B-11D1-9DC4-0000F878BF5F}", WS_TABSTOP, 10, 86, 50, 14
END
)";

class Hardcopy : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string path = scratch().path("hardcopy.rc");
        std::ofstream(path) << kScript;
        std::string error;
        ASSERT_TRUE(ionwright::loadResourceScript(path, &error)) << error;
    }
};

bool isPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[8] = {};
    in.read(head, 8);
    return std::string(head + 1, 3) == "PNG";
}

} // namespace

TEST_F(Hardcopy, IsCreatedByNameAndMakesTheControl) {
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(700));

    CObject* made = CRuntimeClass::CreateObject("CHardcopy");
    ASSERT_TRUE(made);
    ASSERT_TRUE(made->IsKindOf(RUNTIME_CLASS(CHardcopy)));
    auto* copy = static_cast<CHardcopy*>(made);
    CRect rect(120, 40, 200, 62);
    ASSERT_TRUE(copy->Create("ignored class", "Print it", WS_CHILD | WS_VISIBLE, rect, &dlg, 31));
    EXPECT_EQ(copy->GetParent(), &dlg);
    EXPECT_EQ(copy->GetDlgCtrlID(), 31);
    char cls[64] = "";
    ::GetClassName(copy->GetSafeHwnd(), cls, sizeof cls);
    EXPECT_STREQ(cls, HARDCOPY_CONTROL_CLASS);
    CString text;
    copy->GetWindowText(text);
    EXPECT_EQ(text, CString("Print it"));
    CRect placed;
    copy->GetWindowRect(&placed);
    dlg.ScreenToClient(&placed);
    EXPECT_EQ(placed, rect);

    // Without a parent there is nothing to create the control in.
    CHardcopy orphan;
    EXPECT_FALSE(orphan.Create(nullptr, "x", WS_CHILD, rect, nullptr, 1));
    copy->DestroyWindow();
    delete copy;
}

TEST_F(Hardcopy, SavesTheParentAsPngAndPdf) {
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(700));
    CHardcopyCtrl control;
    ASSERT_TRUE(control.Attach(::GetDlgItem(dlg.GetSafeHwnd(), 21)));
    CRect window;
    dlg.GetWindowRect(&window);

    // PNG: the dialog as drawn, at its size, with the control's face and caption in it.
    std::string png = scratch().path("dialog.png");
    ASSERT_TRUE(control.SaveParent(png.c_str())) << control.GetLastError();
    ASSERT_TRUE(isPng(png));
    auto image = ionwright::ImageDC::FromPng(png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), window.Width());
    EXPECT_EQ(image->height(), window.Height());
    CRect face;
    control.GetWindowRect(&face);
    face.OffsetRect(-window.left, -window.top);
    int dark = 0;
    for (int x = face.left + 3; x < face.right - 3; ++x)
        for (int y = face.top + 3; y < face.bottom - 3; ++y)
            dark += GetRValue(image->GetPixel(x, y)) < 64;
    EXPECT_GT(dark, 10) << "the caption \"Copy\"";

    // PDF: one page the size of the window at 96 pixels per inch, holding its picture.
    std::string pdf = scratch().path("dialog.pdf");
    ASSERT_TRUE(
        ::SendMessage(control.GetSafeHwnd(), HCM_SAVE, 0, reinterpret_cast<LPARAM>(pdf.c_str())))
        << control.GetLastError();
    if (haveProgram("pdfinfo")) {
        PdfProbe probe(pdf);
        EXPECT_EQ(probe.pages(), 1);
        EXPECT_NEAR(probe.width(), window.Width() * 0.75, 0.5);
        EXPECT_NEAR(probe.height(), window.Height() * 0.75, 0.5);
        auto ink = probe.render(1, 96);
        EXPECT_EQ(ink.width, window.Width());
        int darkRows = 0;
        for (int y = 0; y < ink.height; ++y)
            darkRows += ink.darkInRow(y, 0, ink.width) > 0;
        EXPECT_GT(darkRows, 10);
    }

    // A file that cannot be written: FALSE and the reason.
    EXPECT_FALSE(control.SaveParent("/nonexistent-dir/dialog.pdf"));
    EXPECT_NE(std::string(control.GetLastError()).find("/nonexistent-dir"), std::string::npos)
        << control.GetLastError();
    EXPECT_FALSE(control.SaveParent("/nonexistent-dir/dialog.png"));
    EXPECT_FALSE(control.GetLastError().IsEmpty());
    control.Detach();
}

TEST_F(Hardcopy, PrintsTheParentToTheCurrentDestination) {
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(700));
    CHardcopy copy;
    ASSERT_TRUE(
        copy.Create(nullptr, "Print", WS_CHILD | WS_VISIBLE, CRect(120, 40, 200, 62), &dlg, 31));
    {
        DestinationChoice choice(a4File("hardcopy.pdf"));
        // The message goes through the host window to the control it wraps.
        EXPECT_TRUE(copy.SendMessage(HCM_PRINT));
        ASSERT_EQ(choice.requests.size(), 1u);
        EXPECT_EQ(choice.requests[0].documentName, "Tune summary");
        EXPECT_EQ(choice.requests[0].owner, dlg.GetSafeHwnd());

        // A click on the control does the same.
        CRect r;
        copy.GetClientRect(&r);
        const LPARAM at = MAKELPARAM(r.Width() / 2, r.Height() / 2);
        copy.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        copy.SendMessage(WM_LBUTTONUP, 0, at);
        EXPECT_EQ(choice.requests.size(), 2u);
        // A press released outside does not print.
        copy.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        copy.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(r.Width() + 20, 2));
        EXPECT_EQ(choice.requests.size(), 2u);
    }
    if (haveProgram("pdfinfo")) {
        PdfProbe probe(scratch().path("hardcopy.pdf"));
        EXPECT_EQ(probe.pages(), 1);
        EXPECT_NEAR(probe.width(), 595.3, 1.0) << "the destination's paper";
        std::string images = runProgram({"pdfimages", "-list", scratch().path("hardcopy.pdf")}).out;
        EXPECT_NE(images.find("image"), std::string::npos) << images;
        // The picture sits at its on-screen size (it fits), below the top half inch.
        auto ink = probe.render(1, 72);
        int top = -1;
        for (int y = 0; y < ink.height && top < 0; ++y)
            if (ink.darkInRow(y, 0, ink.width) > 0)
                top = y;
        EXPECT_GE(top, 35);
        EXPECT_LT(top, 60);
    }
    {
        DestinationChoice cancel(a4File("never.pdf"), IDCANCEL);
        EXPECT_FALSE(copy.SendMessage(HCM_PRINT));
        char why[128] = "";
        copy.SendMessage(HCM_GETLASTERROR, sizeof why, reinterpret_cast<LPARAM>(why));
        EXPECT_NE(std::string(why).find("cancelled"), std::string::npos) << why;
    }
    {
        DestinationChoice none(ionwright::PrintDestination{});
        EXPECT_FALSE(copy.SendMessage(HCM_PRINT));
    }
    copy.DestroyWindow();
}
