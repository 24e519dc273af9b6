// Page contexts: PDF, PostScript and PNG pages, read back with the tools a user has.
#include "GdiTestSupport.h"
#include "common/Scratch.h"
#include "common/ToolRunner.h"

#include <ionwright/platform/gdi/ImageDC.h>
#include <ionwright/platform/gdi/PageDC.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/resource.h>

namespace fs = std::filesystem;
using ionwright::PageDC;
using ionwright::PageKind;
using ionwright::PageSetup;

namespace {

// What the program writes on its standard output.
std::string run(const std::vector<std::string>& argv) {
    return iwtest::runProgram(argv).out;
}

// Three pages, each with its number and a rule one inch down.
void writeReport(CDC& dc, int pages) {
    // The caller must have started the document. A fatal assertion in here leaves this helper
    // alone, and the calling test goes on with its next line.
    CFont font;
    // The size is in tenths of a point, so 120 is 12 points at the resolution of the context
    // passed in.
    font.CreatePointFont(120, "Courier", &dc);
    for (int p = 1; p <= pages; ++p) {
        ASSERT_GT(dc.StartPage(), 0);
        CFont* old = dc.SelectObject(&font);
        CString line;
        line.Format("Page %d of %d", p, pages);
        // The text starts one inch in and half an inch down, and the rule below lies at one inch.
        // Both come from the context's resolution, so tests can work out where the ink falls on
        // any page.
        dc.TextOut(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY) / 2, line);
        dc.MoveTo(0, dc.GetDeviceCaps(LOGPIXELSY));
        dc.LineTo(dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(LOGPIXELSY));
        // The old font goes back before the page ends, so the local font is not selected when it
        // is destroyed.
        dc.SelectObject(old);
        ASSERT_GT(dc.EndPage(), 0);
    }
}

// Names come in no particular order, so callers compare with a single expected name or use the
// count.
std::vector<fs::path> filesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename());
    return out;
}

} // namespace

TEST(PageDC, DeviceCapsDescribeThePaperAtItsResolution) {
    // Pixels are points / 72 * dpi with the fraction dropped: 595.2756 points at 600 dpi is
    // 4960.63, giving 4960, and 841.8898 gives 7015.
    auto a4 = ionwright::createPageDC(PageKind::Pdf, "x.pdf", 595.2756, 841.8898, 600);
    const struct {
        int index, value;
    } cases[] = {{HORZRES, 4960},
                 {VERTRES, 7015},
                 {LOGPIXELSX, 600},
                 {LOGPIXELSY, 600},
                 {PHYSICALWIDTH, 4960},
                 {PHYSICALHEIGHT, 7015},
                 {PHYSICALOFFSETX, 0},
                 {PHYSICALOFFSETY, 0},
                 {HORZSIZE, 210},
                 {VERTSIZE, 297},
                 {TECHNOLOGY, DT_RASPRINTER}};
    for (const auto& c : cases)
        EXPECT_EQ(a4->GetDeviceCaps(c.index), c.value) << c.index;
    EXPECT_TRUE(a4->IsPrinting());
    // Unprintable margins move the origin and shrink the printable size.
    PageSetup letter;
    letter.path = "y.pdf";
    letter.widthPoints = 612;
    letter.heightPoints = 792;
    letter.dpiX = letter.dpiY = 300;
    letter.marginLeft = letter.marginRight = 18;
    letter.marginTop = letter.marginBottom = 36;
    // At 300 dpi, 18 points are 75 pixels and 36 points are 150. The paper is 2550 x 3300, and
    // taking the margins off both sides leaves 2400 x 3000.
    PageDC dc(letter);
    EXPECT_EQ(dc.GetDeviceCaps(PHYSICALWIDTH), 2550);
    EXPECT_EQ(dc.GetDeviceCaps(PHYSICALHEIGHT), 3300);
    EXPECT_EQ(dc.GetDeviceCaps(PHYSICALOFFSETX), 75);
    EXPECT_EQ(dc.GetDeviceCaps(PHYSICALOFFSETY), 150);
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 2400);
    EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 3000);
    // A memory context made for the page lays out with the page's size and resolution.
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&dc));
    for (int index : {HORZRES, VERTRES, LOGPIXELSX, LOGPIXELSY, PHYSICALWIDTH, TECHNOLOGY})
        EXPECT_EQ(mem.GetDeviceCaps(index), dc.GetDeviceCaps(index)) << index;
    CFont f;
    f.CreatePointFont(100, "Courier", &dc);
    CFont* o1 = dc.SelectObject(&f);
    // The same font is selected in both contexts, so a difference in the measured text could come
    // just from the contexts themselves.
    CFont* o2 = mem.SelectObject(&f);
    EXPECT_EQ(mem.GetTextExtent("a line of text", 14), dc.GetTextExtent("a line of text", 14));
    int stops[] = {300, 900};
    EXPECT_EQ(mem.GetTabbedTextExtent("a\tb\tc", 5, 2, stops),
              dc.GetTabbedTextExtent("a\tb\tc", 5, 2, stops));
    // The font is declared last and so is destroyed first. Both contexts must let go of it before
    // that.
    dc.SelectObject(o1);
    mem.SelectObject(o2);
}

TEST(PageDC, PdfHasItsPagesTextAndSize) {
    if (!iwtest::haveProgram("pdfinfo") || !iwtest::haveProgram("pdftotext"))
        GTEST_SKIP() << "poppler-utils missing";
    iwtest::Scratch scratch;
    const fs::path dir = scratch.dir();
    const fs::path out = dir / "report.pdf";
    auto dc = ionwright::createPageDC(PageKind::Pdf, out.string(), 595.2756, 841.8898, 600);
    ASSERT_GT(dc->StartDoc("Tune report"), 0);
    writeReport(*dc, 3);
    EXPECT_FALSE(fs::exists(out)); // written beside it until the document ends
    ASSERT_GT(dc->EndDoc(), 0) << dc->lastError();
    EXPECT_EQ(dc->pageCount(), 3);
    EXPECT_EQ(dc->files(), std::vector<std::string>{out.string()});
    EXPECT_EQ(filesIn(dir), std::vector<fs::path>{"report.pdf"});
    const std::string info = run({"pdfinfo", out.string()});
    // The spaces matter: pdfinfo pads its labels to a fixed column, and the search is for the
    // exact text.
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    EXPECT_NE(info.find("Title:           Tune report"), std::string::npos) << info;
    EXPECT_NE(info.find("595.276 x 841.89 pts"), std::string::npos) << info;
    const std::string text = run({"pdftotext", out.string(), "-"});
    for (int p = 1; p <= 3; ++p)
        EXPECT_NE(text.find("Page " + std::to_string(p) + " of 3"), std::string::npos) << text;
    // Rendered at 72 dpi, the rule drawn one inch down is on row 72 and the text above it.
    if (!iwtest::haveProgram("pdftoppm"))
        return;
    run({"pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-png", out.string(),
         (dir / "page").string()});
    auto png = ionwright::ImageDC::FromPng((dir / "page-1.png").string());
    ASSERT_TRUE(png);
    // Colours compare as plain numbers, which works as a darkness test as long as the pixel is
    // grey. Row 74 being white keeps the rule from being too thick.
    EXPECT_LT(png->GetPixel(300, 72), RGB(128, 128, 128));
    EXPECT_EQ(png->GetPixel(300, 74), RGB(255, 255, 255));
    // The area stops at row 70 to leave the rule out. At 72 dpi the text origin is (72, 36), and
    // 14 rows leave a 12 point line a little room.
    const CRect ink = gditest::inkBounds(*png, CRect(0, 0, 595, 70));
    EXPECT_GE(ink.left, 72);
    EXPECT_GE(ink.top, 36);
    EXPECT_LE(ink.bottom, 36 + 14);
}

TEST(PageDC, PostScriptHasItsPages) {
    iwtest::Scratch scratch;
    const fs::path dir = scratch.dir();
    PageSetup setup;
    setup.kind = PageKind::PostScript;
    setup.path = (dir / "out.ps").string();
    setup.dpiX = setup.dpiY = 300;
    PageDC dc(setup);
    DOCINFO di{};
    di.cbSize = sizeof di;
    di.lpszDocName = "Two pages";
    ASSERT_GT(dc.StartDoc(&di), 0);
    writeReport(dc, 2);
    ASSERT_GT(dc.EndDoc(), 0) << dc.lastError();
    const std::string ps = iwtest::readFile(dir / "out.ps");
    // Searching backwards from position 0 can match just at the start, so this tests for a prefix.
    EXPECT_EQ(ps.rfind("%!PS-Adobe", 0), 0u);
    EXPECT_NE(ps.find("%%Pages: 2"), std::string::npos);
    EXPECT_NE(ps.find("%%Title: Two pages"), std::string::npos);
}

TEST(PageDC, PngPagesAreOneFileEach) {
    iwtest::Scratch scratch;
    const fs::path dir = scratch.dir();
    // A plain name gets "-1", "-2" before its extension, while a name with a number format has the
    // page number put into it.
    for (const char* pattern : {"sheet.png", "sheet%03d.png"}) {
        PageSetup setup;
        setup.kind = PageKind::Png;
        setup.path = (dir / pattern).string();
        setup.widthPoints = 288; // 4 x 3 inches at 50 dpi
        setup.heightPoints = 216;
        setup.dpiX = setup.dpiY = 50;
        setup.marginLeft = 36;
        std::vector<std::string> delivered;
        std::string name;
        PageSetup withHook = setup;
        // The hook receives the finished files and the document's name. It has run by the time
        // EndDoc returns, so the captured locals can be checked right after, and its true lets
        // EndDoc succeed.
        withHook.onDocumentDone = [&](const std::vector<std::string>& files, const std::string& n) {
            delivered = files;
            name = n;
            return true;
        };
        PageDC hooked(withHook);
        ASSERT_GT(hooked.StartDoc("Sheets"), 0);
        writeReport(hooked, 2);
        ASSERT_GT(hooked.EndDoc(), 0) << hooked.lastError();
        const bool numbered = std::string(pattern).find('%') != std::string::npos;
        const std::vector<std::string> expected = {
            (dir / (numbered ? "sheet001.png" : "sheet-1.png")).string(),
            (dir / (numbered ? "sheet002.png" : "sheet-2.png")).string()};
        EXPECT_EQ(hooked.files(), expected);
        EXPECT_EQ(delivered, expected);
        EXPECT_EQ(name, "Sheets");
        // The second page is read, to show that a later page is drawn afresh at full size: 288
        // points at 50 dpi is 200 pixels, and 216 is 150.
        auto page = ionwright::ImageDC::FromPng(expected[1]);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->width(), 200);
        EXPECT_EQ(page->height(), 150);
        // The rule one inch down the printable area, which starts half an inch in.
        EXPECT_EQ(page->GetPixel(24, 50), RGB(255, 255, 255));
        // The image covers the whole paper, margin included. The left margin of 36 points is 25
        // pixels, so the rule begins at column 25 and column 24 stays white.
        EXPECT_EQ(page->GetPixel(25, 50), RGB(0, 0, 0));
        EXPECT_EQ(page->GetPixel(100, 49), RGB(255, 255, 255));
    }
}

TEST(PageDC, AbortLeavesNothingAndTheOldFileWhole) {
    iwtest::Scratch scratch;
    const fs::path dir = scratch.dir();
    for (PageKind kind : {PageKind::Pdf, PageKind::PostScript, PageKind::Png}) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The old file has the same name for all three kinds, whatever the extension suggests.
        std::ofstream(dir / "out.pdf") << "old";
        auto dc = ionwright::createPageDC(kind, (dir / "out.pdf").string(), 200, 200, 72);
        ASSERT_GT(dc->StartDoc("Aborted"), 0);
        writeReport(*dc, 2);
        // The abort comes with two pages finished and a third open, so it has to clear away both
        // completed output and work in progress.
        ASSERT_GT(dc->StartPage(), 0);
        EXPECT_GT(dc->AbortDoc(), 0);
        EXPECT_EQ(filesIn(dir), std::vector<fs::path>{"out.pdf"});
        EXPECT_EQ(iwtest::readFile(dir / "out.pdf"), "old");
        // The abort ended the job, so there is no document left to end.
        EXPECT_EQ(dc->EndDoc(), SP_ERROR);
    }
    // A context destroyed in the middle of a job aborts it.
    {
        auto dc = ionwright::createPageDC(PageKind::Pdf, (dir / "gone.pdf").string(), 200, 200, 72);
        dc->StartDoc("Dropped");
        dc->StartPage();
    }
    EXPECT_FALSE(fs::exists(dir / "gone.pdf"));
    // The one file left is the out.pdf of the last round above.
    EXPECT_EQ(filesIn(dir).size(), 1u);
}

TEST(PageDC, CallsOutOfOrderAreRefused) {
    iwtest::Scratch scratch;
    const fs::path dir = scratch.dir();
    auto dc = ionwright::createPageDC(PageKind::Pdf, (dir / "o.pdf").string(), 200, 200, 72);
    // With no document started, pages and the end of the document are all refused.
    EXPECT_EQ(dc->StartPage(), SP_ERROR);
    EXPECT_EQ(dc->EndPage(), SP_ERROR);
    EXPECT_EQ(dc->EndDoc(), SP_ERROR);
    ASSERT_GT(dc->StartDoc("One"), 0);
    EXPECT_EQ(dc->StartDoc("Two"), SP_ERROR);
    // A document is open but no page is, so there is nothing to end. The refused calls leave the
    // job usable, as the next steps show.
    EXPECT_EQ(dc->EndPage(), SP_ERROR);
    ASSERT_GT(dc->StartPage(), 0);
    EXPECT_EQ(dc->StartPage(), SP_ERROR);
    // EndDoc ends the open page.
    ASSERT_GT(dc->EndDoc(), 0);
    // The second StartPage was refused and is not counted.
    EXPECT_EQ(dc->pageCount(), 1);
    // DOCINFO's output file takes the place of the context's own.
    DOCINFO di{};
    di.cbSize = sizeof di;
    di.lpszDocName = "Elsewhere";
    const std::string other = (dir / "other.pdf").string();
    di.lpszOutput = other.c_str();
    // The same context takes a new document once the last one has ended.
    ASSERT_GT(dc->StartDoc(&di), 0);
    writeReport(*dc, 1);
    ASSERT_GT(dc->EndDoc(), 0);
    EXPECT_TRUE(fs::exists(other));
    // A folder that does not exist fails at once, naming the file.
    auto lost =
        ionwright::createPageDC(PageKind::Pdf, (dir / "no" / "such.pdf").string(), 200, 200, 72);
    // The failure shows at StartDoc, before any page is drawn, so a caller can stop early.
    EXPECT_EQ(lost->StartDoc("Lost"), SP_ERROR);
    EXPECT_NE(lost->lastError().find("such.pdf"), std::string::npos);
    // A delivery that fails fails EndDoc.
    PageSetup s;
    s.path = (dir / "undelivered.pdf").string();
    s.onDocumentDone = [](const std::vector<std::string>&, const std::string&) { return false; };
    PageDC refused(s);
    ASSERT_GT(refused.StartDoc("Refused"), 0);
    writeReport(refused, 1);
    // The pages were written without trouble. The hook's false alone turns the result into an
    // error.
    EXPECT_EQ(refused.EndDoc(), SP_ERROR);
}

TEST(PageDC, AFailedWriteIsReportedAndKeepsTheOldFile) {
    iwtest::Scratch scratch;
    const fs::path dir = scratch.dir();
    std::ofstream(dir / "out.pdf") << "old";
    // The child may write no more than a few kilobytes, as on a full disk.
    auto writeTooMuch = [&] {
        // Going over the file size limit raises SIGXFSZ, which ends the process by default.
        // Ignored, it lets the write fail with an error that the page context can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        auto dc = ionwright::createPageDC(PageKind::Pdf, (dir / "out.pdf").string(), 595, 842, 300);
        // Exit code 2 means the document never started, and 3 that EndDoc gave no error or no
        // message, so a failed run tells which step went wrong.
        if (dc->StartDoc("Too big") <= 0)
            std::_Exit(2);
        writeReport(*dc, 20);
        const int r = dc->EndDoc();
        // Leaving this way runs no destructors, so the folder check below also shows that the
        // unfinished file was gone before the process ended, without help from the context's
        // destructor.
        std::_Exit(r == SP_ERROR && !dc->lastError().empty() ? 0 : 3);
    };
    // The lambda runs in a child process, so the limit and the ignored signal do not reach the
    // other tests. The parent then looks at the folder the child left.
    EXPECT_EXIT(writeTooMuch(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(iwtest::readFile(dir / "out.pdf"), "old");
    EXPECT_EQ(filesIn(dir), std::vector<fs::path>{"out.pdf"});
}
