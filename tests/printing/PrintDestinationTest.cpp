// Destinations: the paper of PDF files, the IONWRIGHT_PRINTER setting, and CUPS queues on a
// private scheduler (defaults, media, resolution, listing, jobs sent and refused).
#include "CupsSandbox.h"
#include "common/Scratch.h"

#include <ionwright/printing/PrintDestination.h>
#include <ionwright/printing/PrintDialog.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

using namespace ionwright;

namespace {

// The variables that can steer the choice of paper. The test clears them all first, so that the
// settings of the machine it runs on do not decide a case.
const char* const kPaperVars[] = {"IONWRIGHT_PAPER", "LC_ALL",   "LC_PAPER", "LANG",
                                  "PAPERSIZE",       "PAPERCONF"};

// A small complete PDF, enough for a queue to pass on.
const std::string kPdf = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                         "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                         "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]>>endobj\n"
                         "trailer<</Root 1 0 R>>\n%%EOF\n";

std::string writeFile(const std::string& name, const std::string& bytes) {
    return iwtest::scratch().write(name, bytes);
}

// Builds an en_US locale (Letter paper) under the test's home when the system has none.
std::string letterLocale(iwtest::ScopedEnv& env) {
    // Only whether the locale can be loaded matters here, so the handle is freed at once and the
    // name goes back to the caller. Both spellings of the encoding are tried.
    for (const char* name : {"en_US.UTF-8", "en_US.utf8"})
        if (locale_t l = newlocale(LC_PAPER_MASK, name, locale_t(0))) {
            freelocale(l);
            return name;
        }
    std::string dir = std::string(std::getenv("IONWRIGHT_HOME")) + "/locales";
    std::filesystem::create_directories(dir);
    std::string cmd = "localedef -i en_US -f UTF-8 '" + dir + "/en_US.UTF-8' >/dev/null 2>&1";
    [[maybe_unused]] int rc = std::system(cmd.c_str());
    // LOCPATH makes the C library look for locales in the new directory. It is set through the
    // caller's ScopedEnv because it has to stay in force after this function returns, while the
    // caller looks up the paper.
    env.set("LOCPATH", dir.c_str());
    return "en_US.UTF-8";
}

} // namespace

TEST(PaperForFiles, SettingThenLocaleThenSystemThenA4) {
    iwtest::ScopedEnv env;
    for (const char* v : kPaperVars)
        env.unset(v);
    // The comment line and the lower-case name are deliberate: the reader has to pass over the
    // first and still answer "Letter" for the second.
    std::string conf = writeFile("papersize", "# system paper\nletter\n");

    // Each row sets only the variables it lists; the others stay unset. Where a row sets two, the
    // expected name shows which one wins or what happens when the first is no known paper.
    // Pointing PAPERCONF at a missing file keeps the system's own paper file from answering in
    // place of the A4 fallback.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> vars;
        const char* expected;
    } cases[] = {
        {"nothing set", {{"PAPERCONF", "/nonexistent"}}, "A4"},
        {"setting", {{"IONWRIGHT_PAPER", "Letter"}}, "Letter"},
        {"setting wins over system", {{"IONWRIGHT_PAPER", "a4"}, {"PAPERSIZE", "letter"}}, "A4"},
        {"unknown setting falls through",
         {{"IONWRIGHT_PAPER", "foolscap"}, {"PAPERSIZE", "legal"}},
         "Legal"},
        {"PAPERSIZE", {{"PAPERSIZE", "letter"}}, "Letter"},
        {"PAPERCONF file", {{"PAPERCONF", conf.c_str()}}, "Letter"},
        {"C locale is no choice", {{"LANG", "C"}, {"PAPERCONF", conf.c_str()}}, "Letter"},
    };
    for (const auto& c : cases) {
        // A fresh scope for each row takes its variables away again at the end of the pass.
        // Without it the IONWRIGHT_PAPER of an early row would decide the later ones.
        iwtest::ScopedEnv scope;
        for (auto& [k, v] : c.vars)
            scope.set(k, v);
        EXPECT_EQ(paperForFiles().name, c.expected) << c.what;
    }

    std::string us = letterLocale(env);
    {
        iwtest::ScopedEnv scope;
        scope.set("LC_PAPER", us.c_str());
        scope.set("PAPERCONF", "/nonexistent");
        PaperSize p = paperForFiles();
        EXPECT_EQ(p.name, "Letter");
        // The locale gives Letter in whole millimetres, 216 by 279, and 279 mm would come to about
        // 790.9 points. The half-point tolerance around 792 therefore asks for the exact size of
        // the named paper and not a plain conversion.
        EXPECT_NEAR(p.widthPoints, 612, 0.5);
        EXPECT_NEAR(p.heightPoints, 792, 0.5);
        // The setting still wins over the locale.
        scope.set("IONWRIGHT_PAPER", "a4");
        EXPECT_EQ(paperForFiles().name, "A4");
    }
}

TEST(PrintDestination, PdfSettingAndMissingPrinter) {
    iwtest::ScopedEnv env;
    env.set("IONWRIGHT_PAPER", "letter");
    env.set("IONWRIGHT_PRINTER", "pdf:/tmp/out.pdf");
    PrintDestination d;
    std::string why;
    ASSERT_TRUE(defaultDestination(d, why)) << why;
    EXPECT_TRUE(d.isFile());
    EXPECT_EQ(d.path, "/tmp/out.pdf");
    EXPECT_EQ(d.paper.name, "Letter");
    EXPECT_EQ(d.dpiX, 600);
    EXPECT_EQ(d.dpiY, 600);

    // The prefix without a path is refused. The same object held a valid file destination a moment
    // ago, so the kind None shows that a failed call also clears the earlier result.
    env.set("IONWRIGHT_PRINTER", "pdf:");
    EXPECT_FALSE(defaultDestination(d, why));
    EXPECT_EQ(d.kind, PrintDestination::Kind::None);
    EXPECT_NE(why.find("IONWRIGHT_PRINTER"), std::string::npos) << why;
}

TEST(PrintDestination, CupsUnreachableIsReported) {
    iwtest::ScopedEnv env;
    env.unset("IONWRIGHT_PRINTER");
    env.set("CUPS_SERVER", "/nonexistent/cups.sock");
    env.set("HOME", std::getenv("IONWRIGHT_HOME"));
    // The CUPS client library remembers the server it has settled on, so a change of CUPS_SERVER
    // needs this reset to take effect. The pair of calls at the end does the same for the tests
    // that follow.
    resetPrintServer();
    std::vector<PrinterInfo> printers;
    std::string why;
    EXPECT_FALSE(listPrinters(printers, why));
    EXPECT_NE(why.find("CUPS"), std::string::npos) << why;
    PrintDestination d;
    EXPECT_FALSE(defaultDestination(d, why));
    EXPECT_EQ(d.kind, PrintDestination::Kind::None);
    // Zero means no job was made; a job that is accepted has a positive number. The file itself is
    // a good one, so the missing server is what stops it.
    EXPECT_EQ(submitPdfJob("any", writeFile("job.pdf", kPdf), "t", why), 0);
    EXPECT_FALSE(why.empty());
    env.unset("CUPS_SERVER");
    resetPrintServer();
}

TEST(PrintDestination, PrivateScheduler) {
    iwtest::ScopedEnv env;
    env.unset("IONWRIGHT_PRINTER");
    // This setting is for files only: iwletter must still report Letter further down, although a4
    // is asked for here.
    env.set("IONWRIGHT_PAPER", "a4");
    // The two flags are accepting and default. The third queue refuses jobs but must still appear
    // in the listing.
    iwtest::CupsSandbox cups({{"iwa4", "A4", 300, true, true},
                              {"iwletter", "Letter", 600, true, false},
                              {"iwclosed", "A4", 300, false, false}});
    if (!cups.running())
        GTEST_SKIP() << "no private CUPS scheduler: " << cups.why();

    std::vector<PrinterInfo> printers;
    std::string why;
    ASSERT_TRUE(listPrinters(printers, why)) << why;
    ASSERT_EQ(printers.size(), 3u);
    // The queues are checked by name, so the order in which the server lists them does not matter.
    for (const auto& p : printers) {
        EXPECT_EQ(p.isDefault, p.name == "iwa4") << p.name;
        EXPECT_EQ(p.accepting, p.name != "iwclosed") << p.name;
        EXPECT_EQ(p.info, "Test queue " + p.name);
    }

    // The CUPS default, with its media and resolution.
    PrintDestination d;
    ASSERT_TRUE(defaultDestination(d, why)) << why;
    EXPECT_TRUE(d.isPrinter());
    EXPECT_EQ(d.name, "iwa4");
    EXPECT_EQ(d.paper.name, "A4");
    EXPECT_NEAR(d.paper.widthPoints, 595.3, 1.0);
    EXPECT_EQ(d.dpiX, 300);

    // A named queue through the setting.
    env.set("IONWRIGHT_PRINTER", "iwletter");
    ASSERT_TRUE(defaultDestination(d, why)) << why;
    EXPECT_EQ(d.name, "iwletter");
    EXPECT_EQ(d.paper.name, "Letter");
    EXPECT_NEAR(d.paper.heightPoints, 792, 1.0);
    EXPECT_EQ(d.dpiX, 600);
    EXPECT_EQ(d.dpiY, 600);

    env.set("IONWRIGHT_PRINTER", "nosuch");
    // A setting that names an unknown queue is an error. The call does not fall back to iwa4,
    // although that default is available.
    EXPECT_FALSE(defaultDestination(d, why));
    EXPECT_NE(why.find("nosuch"), std::string::npos) << why;

    // The default print dialog takes the default destination and answers OK.
    env.unset("IONWRIGHT_PRINTER");
    // This reaches the default dialog only while no presenter is installed, which is why the
    // presenter test below removes its own.
    PrintDialogAnswer answer = showPrintDialog({nullptr, 0x14000C, "doc"});
    EXPECT_EQ(answer.result, IDOK);
    EXPECT_EQ(answer.destination.name, "iwa4");

    // A job reaches the queue's device byte for byte; a queue that does not accept refuses.
    std::string pdf = writeFile("job.pdf", kPdf);
    EXPECT_GT(submitPdfJob("iwa4", pdf, "Report", why), 0) << why;
    // The wait is needed because the scheduler passes the job on after the submit call has
    // returned. This is the only job sent to iwa4 up to here, so the output must equal the file
    // exactly.
    EXPECT_EQ(cups.waitForOutput("iwa4"), kPdf) << cups.log();
    EXPECT_EQ(submitPdfJob("iwclosed", pdf, "Report", why), 0);
    EXPECT_NE(why.find("refused"), std::string::npos) << why;
    // The queue accepts jobs, so this refusal comes from the missing file, and the reason has to
    // give its path.
    EXPECT_EQ(submitPdfJob("iwa4", "/nonexistent.pdf", "Report", why), 0);
    EXPECT_NE(why.find("/nonexistent.pdf"), std::string::npos) << why;
}

TEST(PrintDialog, PresenterReplacesTheDialog) {
    PrintDialogRequest seen;
    // The presenter keeps a reference to the local request above, so it must not stay installed
    // after this test. Installing one returns the one before it, which is empty here because none
    // was set.
    auto previous = setPrintDialogPresenter([&](const PrintDialogRequest& r) {
        seen = r;
        return PrintDialogAnswer{IDCANCEL, {}};
    });
    EXPECT_FALSE(previous);
    EXPECT_EQ(showPrintDialog({nullptr, 0x14000C, "Method"}).result, IDCANCEL);
    EXPECT_EQ(seen.flags, 0x14000Cu);
    EXPECT_EQ(seen.documentName, "Method");
    // Passing null brings the default dialog back, and the returned presenter tests true because
    // it is the one installed above.
    EXPECT_TRUE(setPrintDialogPresenter(nullptr));
}
