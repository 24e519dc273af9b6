// A dialog shown live on a real X server of the test's own (Xvfb): its picture on the screen
// matches the headless one, and a click sent through the server (XTest) arrives as the
// button's command.
#include "common/Scratch.h"
#include "common/ToolRunner.h"
#include "common/XvfbSession.h"

#include <ionwright/platform/gdi/ImageDC.h>
#include <ionwright/platform/windows/resources/ResourceScript.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

const char* kScript = R"(
200 DIALOGEX 20, 20, 160, 70
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Live"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "Shown on the X server", 10, 8, 8, 140, 8
    EDITTEXT        11, 8, 22, 80, 12
    DEFPUSHBUTTON   "OK", 1, 50, 48, 50, 14
    PUSHBUTTON      "Cancel", 2, 104, 48, 50, 14
END
)";

TEST(LiveDisplay, DialogOnXvfbMatchesTheHeadlessPictureAndTakesARealClick) {
    iwtest::XvfbSession x;
    IWTEST_START_XVFB_OR_SKIP(x);
    iwtest::Scratch scratch;
    std::string rc = scratch.write("live.rc", kScript);
    std::string png = scratch.path("live-headless.png");

    // The headless picture, from the same command.
    iwtest::RunOptions headless;
    headless.env["IONWRIGHT_WINDOWS"] = "headless";
    iwtest::ToolResult drawn =
        iwtest::runTool({"dialog", "show", rc, "200", "--png", png}, headless);
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    auto picture = ionwright::ImageDC::FromPng(png);
    ASSERT_TRUE(picture);

    iwtest::Process live;
    ASSERT_TRUE(live.startTool({"dialog", "show", rc, "200"}, x.live()));
    unsigned long win = x.findWindow("Live", 10000);
    ASSERT_NE(win, 0u) << "the dialog did not appear on " << x.display();
    int width = 0, height = 0;
    ASSERT_TRUE(x.size(win, width, height));

    // The X window shows the client area; the picture has the frame around it.
    int left = (picture->width() - width) / 2;
    int top = picture->height() - height - left;
    ASSERT_GT(left, 0);
    ASSERT_GT(top, left);
    double matching = 0;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         std::chrono::steady_clock::now() < until;) {
        iwtest::XvfbSession::Pixels shot;
        ASSERT_TRUE(x.grab(win, shot));
        long same = 0;
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px) {
                uint32_t p = shot.at(px, py);
                COLORREF c = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
                if (c == picture->GetPixel(left + px, top + py))
                    ++same;
            }
        matching = double(same) / (double(width) * height);
        if (matching > 0.999)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_GT(matching, 0.999) << "the screen and the headless picture differ";

    // Click OK through the X server, where the template puts it.
    ASSERT_TRUE(ionwright::loadResourceScript(rc));
    const ionwright::DialogTemplate* t = ionwright::findDialogTemplate(200);
    ASSERT_NE(t, nullptr);
    RECT ok{50, 48, 100, 62};
    ionwright::dialogUnitsToPixels(*t, ok);
    int rx = 0, ry = 0;
    ASSERT_TRUE(x.toScreen(win, (ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2, rx, ry));
    x.click(rx, ry);
    int status = -1;
    ASSERT_TRUE(live.wait(10000, status)) << "the dialog did not end on the click";
    EXPECT_EQ(status, 0) << live.err();
    EXPECT_EQ(live.out(), "1\n"); // IDOK: the click arrived as the OK button's command
}

} // namespace
