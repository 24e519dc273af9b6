// The print commands of the CLI: text files and methods to PDF, a CUPS queue, listing printers,
// and refusals of bad options.
#include "CupsSandbox.h"
#include "PdfProbe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace iwtest;

namespace {

using Words = std::vector<std::string>;

std::string home(const std::string& name) {
    return scratch().path(name);
}

std::string writeText(const std::string& name, const std::string& text) {
    return scratch().write(name, text);
}

// Expands to an if without braces, and GTEST_SKIP returns from the function it stands in, so this
// belongs directly in a test body and the caller's semicolon completes the statement.
#define REQUIRE_POPPLER()                                                                          \
    if (!haveProgram("pdfinfo") || !haveProgram("pdftotext"))                                      \
    GTEST_SKIP() << "poppler-utils not installed"

} // namespace

TEST(PrintCommand, TextFileToPdfWithOptionsAndFormFeeds) {
    REQUIRE_POPPLER();
    // Four cases in one input: a form feed before any text, a CR LF line end, a form feed in the
    // middle of a line (after "value") and one on a line by itself. The first must add no page and
    // the other two must each break, which puts "one", "two" and "three" on pages 1, 2 and 3.
    std::string text = writeText("notes.txt", "\fone\r\nkey\tvalue\ftwo\n\f\nthree\n");
    std::string out = home("notes.pdf");
    ToolResult r =
        runTool({"print", text, "--pdf", out, "--title", "Notes", "--header", "Lab 4", "--header",
                 "Second", "--tabs", "1,2.5", "--margins", "1,0.5,0.5,0.5", "--point-size", "12"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.text().find("printed 3 pages"), std::string::npos) << r.text();
    PdfProbe pdf(out);
    ASSERT_EQ(pdf.pages(), 3) << "a leading form feed adds no page; two others break";
    EXPECT_EQ(pdf.find("one")->page, 1);
    EXPECT_EQ(pdf.find("two")->page, 2);
    EXPECT_EQ(pdf.find("three")->page, 3);
    // The count matches whole words with their case and covers the full document, so one hit means
    // the title is not repeated on pages 2 and 3.
    EXPECT_EQ(pdf.count("Notes"), 1);
    EXPECT_EQ(pdf.count("Second"), 3) << "header lines on every page";
    // The first margin value, 1 inch, puts the text at 72 points. The first tab stop is also 1
    // inch but is measured from that margin and not from the paper's edge, so "value" starts at
    // 144.
    EXPECT_NEAR(pdf.find("key")->xMin, 72, 0.75);
    EXPECT_NEAR(pdf.find("value")->xMin, 72 + 72, 0.75);
    EXPECT_FALSE(pdf.find("\r"));

    // Without --header the file's name heads each page.
    ToolResult plain = runTool({"print", text, "--pdf", out});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(PdfProbe(out).layout(1).find("notes.txt"), std::string::npos);
}

TEST(PrintCommand, RefusesBadOptionsAndReportsFailures) {
    std::string text = writeText("bad.txt", "x\n");
    std::string out = home("bad.pdf");
    // One refused command: its words, the exit status and a piece of the output that must name the
    // cause. Status 2 stands for a command line that is wrong in itself, status 1 for a
    // well-formed command that fails when carried out, such as a missing input, an unwritable
    // output or a file that is no method.
    struct Case {
        Words words;
        int status;
        const char* says;
    } cases[] = {
        {{"print", text, "--pdf", out, "--printer", "q"}, 2, "exclude"},
        {{"print", text, "--pdf", out, "--tabs", "1,,2"}, 2, "--tabs"},
        {{"print", text, "--pdf", out, "--tabs", "-1"}, 2, "--tabs"},
        {{"print", text, "--pdf", out, "--margins", "1,1,1"}, 2, "--margins"},
        {{"print", text, "--pdf", out, "--point-size", "0"}, 2, "--point-size"},
        {{"print", text, "--pdf", out, "--point-size", "12pt"}, 2, "--point-size"},
        {{"print", "--pdf", out}, 2, "usage"},
        {{"print", home("missing.txt"), "--pdf", out}, 1, "cannot be read"},
        {{"print", text, "--pdf", "/nonexistent-dir/x.pdf"}, 1, "/nonexistent-dir/x.pdf"},
        {{"method", "print", text, "--pdf", out}, 1, "not a readable method"},
        {{"method", "print", text, "--pdf", out, "--point-size", "100"}, 2, "--point-size"},
        {{"print", text, "--pdf", ""}, 2, "--pdf"},
    };
    for (const auto& c : cases) {
        ToolResult r = runTool(c.words);
        EXPECT_EQ(r.status, c.status) << joined(c.words) << "\n" << r.text();
        EXPECT_NE(r.text().find(c.says), std::string::npos) << joined(c.words) << "\n" << r.text();
    }
    // The rows that name this output share it, so a single look after the loop covers them
    // together. It relies on no other test here using the name bad.pdf.
    EXPECT_FALSE(std::filesystem::exists(out)) << "nothing written by a refused command";

    // The CUPS settings are left as the machine has them, so the message has to name the queue
    // both when no server answers and when the server has no such queue.
    ToolResult unreachable = runTool({"print", text, "--printer", "nosuch"});
    EXPECT_EQ(unreachable.status, 1) << unreachable.text();
    EXPECT_NE(unreachable.text().find("nosuch"), std::string::npos) << unreachable.text();
}

TEST(PrintCommand, NoDefaultPrinterSaysSo) {
    std::string text = writeText("nodefault.txt", "x\n");
    RunOptions noPrinter;
    // Each of these variables can name a printer, so they must all be out of the way before the
    // command can be said to have no default.
    for (const char* name : {"IONWRIGHT_PRINTER", "LPDEST", "PRINTER"})
        noPrinter.env[name] = std::nullopt;
    // A socket that does not exist keeps a scheduler on the test machine from offering its own
    // default.
    noPrinter.env["CUPS_SERVER"] = "/nonexistent.sock";
    // CUPS also reads a user's default printer from files under the home directory, so the command
    // gets the test's home instead.
    noPrinter.env["HOME"] = std::getenv("IONWRIGHT_HOME");
    ToolResult r = runTool({"print", text}, noPrinter);
    EXPECT_EQ(r.status, 1) << r.text();
    EXPECT_NE(r.text().find("nothing printed"), std::string::npos) << r.text();
}

TEST(PrintCommand, MethodReportToPdf) {
    REQUIRE_POPPLER();
    std::string method = home("report.exp");
    // The tool makes its own input, and the two functions asked for here fix the page numbers
    // expected below: one experiment page and two function pages.
    ToolResult made = runTool({"method", "new", method, "--functions", "2"});
    ASSERT_EQ(made.status, 0) << made.text();
    std::string out = home("report.pdf");
    ToolResult r = runTool({"method", "print", method, "--pdf", out});
    ASSERT_EQ(r.status, 0) << r.text();
    PdfProbe pdf(out);
    ASSERT_EQ(pdf.pages(), 3) << "the experiment page and one page per function";
    EXPECT_NE(pdf.layout(1).find("MS Method Report"), std::string::npos);
    EXPECT_EQ(pdf.count("Report"), 1) << "the title on page 1 only";
    EXPECT_NE(pdf.layout(1).find("Page 1 of 3"), std::string::npos);
    // Functions count from 1 but start on the second page, so page 2 must carry "Function 1 :" and
    // page 3 "Function 2 :".
    for (int page : {2, 3}) {
        std::string text = pdf.layout(page);
        EXPECT_NE(text.find("Function " + std::to_string(page - 1) + " :"), std::string::npos)
            << text;
        EXPECT_NE(text.find("Page " + std::to_string(page) + " of 3"), std::string::npos);
    }
    // Values stand in the column of the first tab stop, 2.5 inches from the left margin.
    const Word* value = pdf.find("Continuum", 2);
    ASSERT_TRUE(value);
    // 54 points are a left margin of 0.75 inch and 180 are the 2.5 inches to the tab stop, so the
    // value starts at 234.
    EXPECT_NEAR(value->xMin, 54 + 180, 0.75);
    // The sign is spelled as its two UTF-8 bytes, U+00B5, so the Greek letter mu, which looks the
    // same but has another code, would not match.
    EXPECT_NE(pdf.layout(1).find("\xc2\xb5l/min"), std::string::npos) << "the micro sign";
}

TEST(PrintCommand, PrintsAndListsThroughCups) {
    // The last two fields of a queue say whether it accepts jobs and whether it is the default, so
    // iwtext is the default here and both accept.
    CupsSandbox cups({{"iwtext", "A4", 300, true, true}, {"iwother", "Letter", 600, true, false}});
    if (!cups.running())
        GTEST_SKIP() << "no private CUPS scheduler: " << cups.why();
    ToolResult list = runTool({"printers"});
    ASSERT_EQ(list.status, 0) << list.text();
    EXPECT_NE(list.text().find("* iwtext"), std::string::npos) << list.text();
    EXPECT_NE(list.text().find("  iwother"), std::string::npos) << list.text();
    EXPECT_NE(list.text().find("default: printer iwtext (A4, 300 dpi)"), std::string::npos)
        << list.text();

    std::string text = writeText("queued.txt", "through the queue\n");
    // The job goes to the queue that is not the default, so its arrival there shows that --printer
    // was followed.
    ToolResult r = runTool({"print", text, "--printer", "iwother"});
    ASSERT_EQ(r.status, 0) << r.text();
    EXPECT_NE(r.text().find("to printer iwother (job "), std::string::npos) << r.text();
    // The scheduler delivers the job on its own time, after the command has returned, so the wait
    // must come before the output file is read.
    ASSERT_FALSE(cups.waitForOutput("iwother").empty()) << cups.log();
    if (haveProgram("pdftotext")) {
        PdfProbe pdf(cups.outputPath("iwother"));
        EXPECT_TRUE(pdf.find("queue"));
        // 612 points are the 8.5 inches of Letter, the paper of iwother; the A4 of the default
        // queue would give about 595.
        EXPECT_NEAR(pdf.width(), 612, 1.0);
    }
}
