/*
 * Checks what a user is told when a parameter file cannot be opened or created. While a
 * MessageBoxRecorder lives, the boxes a failure raises are collected in it, and their text,
 * caption, style and owner are compared. The rest covers boxes switched off while tracing goes on,
 * and the fallback to standard error when no recorder stands.
 */
#include "Fixture.h"

#include <fstream>
#include <vector>

using Messages = ParamFileTest;

namespace {
// Takes the format from the string table, as the expected texts must follow its wording.
CString formatted(UINT id, const CString& path) {
    CString s;
    s.Format(id, path.GetString());
    return s;
}
} // namespace

TEST_F(Messages, OpenAndCreateFailuresShowTheirTextsWithTheCaptionOfTheProcess) {
    ionwright::MessageBoxRecorder boxes;
    CParameterFile f;
    CString missing = path("missing.txt");
    EXPECT_EQ(f.Open(missing), 0);
    CString inMissing = path("nope/x.txt");
    EXPECT_EQ(f.New(inMissing), 0);
    EXPECT_EQ(f.Open(missing, fstreamS::in, fstreamS::nocreate), 0);
    auto shown = boxes.shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, formatted(24200, missing).str());
    // Two empty texts would also pass the comparison above, so the path itself is looked for.
    EXPECT_NE(shown[0].text.find(missing.str()), std::string::npos);
    EXPECT_EQ(shown[1].text, formatted(24201, inMissing).str());
    EXPECT_EQ(shown[2].text, formatted(24200, missing).str());
    for (auto& s : shown) {
        EXPECT_EQ(s.caption, "Error : Parameter File");
        EXPECT_EQ(s.style, UINT(MB_ICONEXCLAMATION | MB_OK));
        EXPECT_EQ(s.owner, nullptr); // no foreground window: shown without an owner
    }
}

TEST_F(Messages, ApplicationAndForegroundWindow) {
    ionwright::MessageBoxRecorder boxes;
    CWinApp app("host");
    CWnd main;
    ASSERT_TRUE(main.CreateHandle());
    // The foreground window becomes the owner of the box, and the living CWinApp changes the
    // caption.
    SetForegroundWindow(main.GetSafeHwnd());
    CParameterFile f;
    CString missing = path("missing.txt");
    EXPECT_EQ(f.Open(missing), 0);
    auto shown = boxes.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "File error");
    EXPECT_EQ(shown[0].owner, main.GetSafeHwnd());
}

TEST_F(Messages, DisabledBoxesStillTrace) {
    ionwright::MessageBoxRecorder boxes;
    std::vector<std::string> traced;
    ionwright::setTraceSink([&](const std::string& line) { traced.push_back(line); });
    CParameterFile f;
    CString missing = path("missing.txt");
    for (int enabled : {0, 2}) { // only exactly 1 shows
        f.setMessageBoxesEnabled(enabled);
        ionwright::setGlobalTraceLevel(1);
        EXPECT_EQ(f.Open(missing), 0);
        ionwright::setGlobalTraceLevel(2);
        EXPECT_EQ(f.Open(missing), 0);
    }
    // The sink holds a reference to traced, so it is removed before that vector goes away.
    ionwright::setTraceSink({});
    ionwright::setGlobalTraceLevel(0);
    EXPECT_EQ(boxes.count(), 0u);
    // Four failed opens, two values at two trace levels, leave two lines.
    ASSERT_EQ(traced.size(), 2u);
    EXPECT_EQ(traced[0], formatted(24200, missing).str());
}

TEST_F(Messages, WithoutAPresenterTheFailureReachesStandardError) {
    CParameterFile f;
    CString missing = path("missing.txt");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(f.Open(missing), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Error : Parameter File: " + formatted(24200, missing).str() + "\n");
}
