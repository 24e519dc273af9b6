// ionwright dialog show: pictures of templates (pop-up and child), and its refusals.
#include "common/Scratch.h"
#include "common/ToolRunner.h"

#include <ionwright/platform/gdi/ImageDC.h>

#include <gtest/gtest.h>

namespace {

// The tool's dialog command, off the screen.
iwtest::ToolResult show(const std::vector<std::string>& words) {
    // The setting goes only into the environment of the tool being run, so these tests need no
    // display.
    iwtest::RunOptions headless;
    headless.env["IONWRIGHT_WINDOWS"] = "headless";
    std::vector<std::string> all{"dialog", "show"};
    all.insert(all.end(), words.begin(), words.end());
    return iwtest::runTool(all, headless);
}

// Two kinds of template: a pop-up with a caption, and a shorter child page without one.
const char* kScript = R"(#define IDD_POPUP 10
#define IDD_PAGE 11
IDD_POPUP DIALOGEX 0, 0, 120, 50
STYLE DS_SETFONT | WS_POPUP | WS_CAPTION
CAPTION "Popup"
FONT 8, "MS Sans Serif"
BEGIN
    DEFPUSHBUTTON "OK", 1, 35, 20, 50, 14
END
IDD_PAGE DIALOGEX 0, 0, 100, 40
STYLE DS_SETFONT | WS_CHILD
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT "A page", -1, 5, 5, 60, 8
END
)";

TEST(DialogCommand, DrawsTemplatesByNameOrNumber) {
    iwtest::Scratch scratch;
    std::string rc = scratch.write("cmd.rc", kScript);
    // The first two words name the same template, once by its define and once by its number. Each
    // run writes a PNG named after its word, so the pictures do not overwrite each other.
    for (const char* id : {"IDD_POPUP", "10", "IDD_PAGE"}) {
        std::string png = scratch.path(std::string(id) + ".png");
        iwtest::ToolResult r = show({rc, id, "--png", png});
        EXPECT_EQ(r.status, 0) << id << ": " << r.err;
        auto image = ionwright::ImageDC::FromPng(png);
        ASSERT_TRUE(image) << id;
        EXPECT_GT(image->width(), 100);
    }
    // The page is drawn alone, without the window that holds it: its size is the template's.
    auto page = ionwright::ImageDC::FromPng(scratch.path("IDD_PAGE.png"));
    auto popup = ionwright::ImageDC::FromPng(scratch.path("IDD_POPUP.png"));
    // The page is 40 dialog units high against 50, and the pop-up adds a caption bar and frame.
    EXPECT_LT(page->height(), popup->height());
}

TEST(DialogCommand, RefusesWhatItCannotShow) {
    iwtest::Scratch scratch;
    std::string rc = scratch.write("cmd.rc", kScript);
    std::string bad = scratch.write("bad.rc", "IDD_X DIALOGEX 0, 0, 10\nBEGIN\nEND\n");
    std::string png = scratch.path("x.png");
    struct Case {
        std::vector<std::string> words;
        int status;
        const char* says;
    };
    // Status 1 is for a script or dialog that cannot be used, and 2 for a command that cannot run
    // as given: no picture file while headless, or no dialog named.
    const Case cases[] = {
        {{rc, "IDD_NONE", "--png", png}, 1, "no dialog IDD_NONE"},
        {{bad, "IDD_X", "--png", png}, 1, "bad.rc:2: "},
        {{"/no/such.rc", "1", "--png", png}, 1, "such.rc"},
        {{rc, "IDD_POPUP"}, 2, "no display"},
        {{rc}, 2, "usage"},
    };
    for (const Case& c : cases) {
        iwtest::ToolResult r = show(c.words);
        EXPECT_EQ(r.status, c.status) << c.words[0] << ": " << r.err;
        // Only a piece of the error text is compared, so the wording around it may change.
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.words[0] << ": " << r.err;
    }
}

} // namespace
