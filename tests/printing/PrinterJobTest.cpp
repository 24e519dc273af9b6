// Reports printed through a private CUPS scheduler: the printer's resolution and media reach
// the device context, the job's PDF arrives at the queue, and a refused job is reported with
// its pages kept.
#include "CupsSandbox.h"
#include "PdfProbe.h"
#include "PrintFixture.h"

#include <ionwright/outside/Trace.h>
#include <ionwright/platform/MessageBox.h>
#include <ionwright/platform/Paths.h>
#include <ionwright/printing/PrinterDC.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace iwtest;

namespace {

// A missing print-jobs folder gives an empty list, not an exception: with the error_code overload,
// directory_iterator compares equal to the end when the folder cannot be opened.
std::vector<std::string> spooled() {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e :
         std::filesystem::directory_iterator(ionwright::homeDir() + "/print-jobs", ec))
        out.push_back(e.path().string());
    return out;
}

} // namespace

TEST(PrinterJob, ReportsReachCupsQueues) {
    ScopedEnv env;
    // Cleared first so that a value from the caller's environment cannot choose the queue in the
    // first block, which expects the default one.
    env.unset("IONWRIGHT_PRINTER");
    // Only iwa4 has both flags set, and it is the queue the default choice lands on. iwclosed has
    // both clear, and its job is refused below.
    CupsSandbox cups({{"iwa4", "A4", 300, true, true},
                      {"iwletter", "Letter", 600, true, false},
                      {"iwclosed", "A4", 300, false, false}});
    if (!cups.running())
        GTEST_SKIP() << "no private CUPS scheduler: " << cups.why();
    // The recorder lives through all three blocks, so its count adds up: 0 after the two accepted
    // jobs, then exactly 1 after the refused one.
    ionwright::MessageBoxRecorder boxes;

    // The default queue with useDefaults: its 300 dpi are the device's pixels per inch.
    {
        PrintingProbe p;
        CString doc("Method report");
        ASSERT_EQ(p.Initialise(doc, 1, nullptr), 1);
        ASSERT_TRUE(p.GetDestination().isPrinter());
        EXPECT_EQ(p.GetDestination().name, "iwa4");
        EXPECT_EQ(p.m_pDC->GetDeviceCaps(LOGPIXELSX), 300);
        EXPECT_EQ(p.m_pDC->GetDeviceCaps(HORZRES), 2480); // 210 mm at 300 dpi
        Report r;
        r.title = "Queued";
        r.lines = {"Mass\t100.0", "Time\t2.5"};
        r.tabs = {2.0};
        ASSERT_EQ(printReport(p, r), 1);
        EXPECT_TRUE(p.GetJobError().IsEmpty()) << p.GetJobError();
        // Print can return before the scheduler has processed the job, so the output is waited for
        // before it is opened.
        std::string bytes = cups.waitForOutput("iwa4");
        ASSERT_FALSE(bytes.empty()) << cups.log();
        PdfProbe pdf(cups.outputPath("iwa4"));
        EXPECT_EQ(pdf.pages(), 1);
        // PDF sizes are in points: 210 mm / 25.4 * 72 = 595.28.
        EXPECT_NEAR(pdf.width(), 595.28, 1.0);
        EXPECT_TRUE(pdf.find("Queued"));
        EXPECT_TRUE(pdf.find("100.0"));
        EXPECT_NE(pdf.layout(1).find("Page 1 of 1"), std::string::npos);
        EXPECT_TRUE(spooled().empty()) << "a sent job leaves no spool file";
    }

    // A named queue through the dialog presenter: Letter at 600 dpi.
    {
        ionwright::PrintDestination letter;
        std::string why;
        ASSERT_TRUE(ionwright::printerDestination("iwletter", letter, why)) << why;
        // The presenter answers only while choice lives, so it is set up before Initialise, whose
        // second argument of 0 asks for the dialog.
        DestinationChoice choice(letter);
        PrintingProbe p;
        CString doc("Letter report");
        ASSERT_EQ(p.Initialise(doc, 0, nullptr), 1);
        EXPECT_EQ(p.m_pDC->GetDeviceCaps(LOGPIXELSY), 600);
        Report r;
        r.lines = {"on letter"};
        ASSERT_EQ(printReport(p, r), 1);
        ASSERT_FALSE(cups.waitForOutput("iwletter").empty()) << cups.log();
        PdfProbe pdf(cups.outputPath("iwletter"));
        // Letter is 8.5 by 11 inches: 8.5 * 72 = 612 and 11 * 72 = 792 points.
        EXPECT_NEAR(pdf.width(), 612, 1.0);
        EXPECT_NEAR(pdf.height(), 792, 1.0);
        EXPECT_TRUE(pdf.find("letter"));
    }
    EXPECT_EQ(boxes.count(), 0u);

    // A queue that refuses: Print still answers 1; the refusal is traced and shown, and the
    // pages are kept.
    {
        std::vector<std::string> traced;
        ionwright::setGlobalTraceLevel(2);
        // The sink writes into this block's own vector and must not outlive it, so it is taken out
        // below once the report is printed.
        ionwright::setTraceSink([&](const std::string& line) { traced.push_back(line); });
        // With useDefaults the variable wins over the scheduler's default queue, which would be
        // iwa4.
        env.set("IONWRIGHT_PRINTER", "iwclosed");
        PrintingProbe p;
        CString doc("Refused report");
        ASSERT_EQ(p.Initialise(doc, 1, nullptr), 1);
        Report r;
        r.lines = {"kept"};
        EXPECT_EQ(printReport(p, r), 1);
        env.unset("IONWRIGHT_PRINTER");
        ionwright::setTraceSink(nullptr);
        ionwright::setGlobalTraceLevel(0);
        EXPECT_NE(std::string(p.GetJobError()).find("refused"), std::string::npos)
            << p.GetJobError();
        ASSERT_EQ(boxes.count(), 1u);
        const auto box = boxes.shown()[0];
        EXPECT_NE(box.text.find("iwclosed"), std::string::npos) << box.text;
        // Each bit of 0x10030 has to be set, while other style bits may differ.
        EXPECT_EQ(box.style & 0x10030u, 0x10030u);
        bool tracedRefusal = false;
        for (const auto& l : traced)
            tracedRefusal |= l.find("Refused report") != std::string::npos;
        EXPECT_TRUE(tracedRefusal);
        auto kept = spooled();
        // The folder was empty after the first job, so one file here also shows that the Letter
        // job left nothing behind. The box has to name this file, so that the user can find the
        // pages.
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_NE(box.text.find(kept[0]), std::string::npos) << box.text;
        PdfProbe pdf(kept[0]);
        EXPECT_TRUE(pdf.find("kept"));
    }
}
