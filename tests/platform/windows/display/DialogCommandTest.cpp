// ionwright dialog show: pictures of templates (pop-up and child), and its refusals.
#include "common/WindowsTestSupport.h"

#include <ionwright/platform/gdi/ImageDC.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

namespace {

struct CliRun {
    int status;
    std::string out;
};

CliRun cli(const std::string& args) {
    std::string cmd =
        "IONWRIGHT_WINDOWS=headless '" + std::string(IW_TEST_CLI) + "' " + args + " 2>&1";
    CliRun r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p))
        r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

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
    std::string rc = iwtest::writeFile("cmd.rc", kScript);
    for (const char* id : {"IDD_POPUP", "10", "IDD_PAGE"}) {
        std::string png = (iwtest::tempDir() / (std::string(id) + ".png")).string();
        CliRun r = cli("dialog show '" + rc + "' " + id + " --png '" + png + "'");
        EXPECT_EQ(r.status, 0) << id << ": " << r.out;
        auto image = ionwright::ImageDC::FromPng(png);
        ASSERT_TRUE(image) << id;
        EXPECT_GT(image->width(), 100);
    }
    // The page is drawn alone, without the window that holds it: its size is the template's.
    auto page = ionwright::ImageDC::FromPng((iwtest::tempDir() / "IDD_PAGE.png").string());
    auto popup = ionwright::ImageDC::FromPng((iwtest::tempDir() / "IDD_POPUP.png").string());
    EXPECT_LT(page->height(), popup->height());
}

TEST(DialogCommand, RefusesWhatItCannotShow) {
    std::string rc = iwtest::writeFile("cmd.rc", kScript);
    std::string bad = iwtest::writeFile("bad.rc", "IDD_X DIALOGEX 0, 0, 10\nBEGIN\nEND\n");
    struct Case {
        std::string args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"dialog show '" + rc + "' IDD_NONE --png x.png", 1, "no dialog IDD_NONE"},
        {"dialog show '" + bad + "' IDD_X --png x.png", 1, "bad.rc:2: "},
        {"dialog show /no/such.rc 1 --png x.png", 1, "such.rc"},
        {"dialog show '" + rc + "' IDD_POPUP", 2, "no display"},
        {"dialog show '" + rc + "'", 2, "usage"},
    };
    for (const Case& c : cases) {
        CliRun r = cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << ": " << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
    }
}

} // namespace
