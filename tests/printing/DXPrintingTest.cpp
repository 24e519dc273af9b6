// Report layout, checked on the printed PDF itself: page count and size, the header rules and
// "Page n of m", header lines, the title on page 1 only, tab columns, bold and underlined lines,
// page breaks by flag and by height, the split of over-long lines, and an empty report.
#include "PdfProbe.h"
#include "PrintFixture.h"

#include <ionwright/platform/MessageBox.h>
#include <ionwright/platform/Paths.h>
#include <ionwright/printing/PrinterDC.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace iwtest;

namespace {

constexpr double kPxToPt = 72.0 / 600.0; // the PDF files print at 600 dpi

// The report font's measures on an A4 page at 600 dpi, in device pixels.
struct Metrics {
    int W = 0, H = 0;   // page
    int h = 0;          // text metrics height
    int lineHeight = 0; // extent of "Ag"
    int average = 0;    // average character width
};

Metrics metricsFor(int pointSize) {
    auto dc = ionwright::createPrinterDC(a4File("metrics.pdf"));
    CFont font;
    font.CreatePointFont(pointSize * 10, "Courier", dc.get());
    CFont* old = dc->SelectObject(&font);
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    Metrics m;
    m.W = dc->GetDeviceCaps(HORZRES);
    m.H = dc->GetDeviceCaps(VERTRES);
    m.h = tm.tmHeight;
    m.average = tm.tmAveCharWidth;
    m.lineHeight = dc->GetTextExtent(CString("Ag")).cy;
    dc->SelectObject(old);
    return m;
}

bool havePoppler() {
    return haveProgram("pdfinfo") && haveProgram("pdftotext") && haveProgram("pdftoppm") &&
           haveProgram("pdftohtml");
}

#define REQUIRE_POPPLER()                                                                          \
    if (!havePoppler())                                                                            \
    GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext, pdftoppm, pdftohtml) not installed"

// The first words of every text line of a page, top to bottom.
std::vector<Word> lineStarts(const PdfProbe& pdf, int page) {
    std::map<long, Word> byRow;
    for (const auto& w : pdf.wordsOn(page)) {
        long row = std::lround(w.yMin * 10);
        auto it = byRow.find(row);
        if (it == byRow.end() || w.xMin < it->second.xMin)
            byRow[row] = w;
    }
    std::vector<Word> out;
    for (auto& [row, w] : byRow)
        out.push_back(w);
    return out;
}

// True when a dark row runs under at least 90% of the word's width, in its lower part.
bool underlined(const PdfProbe& pdf, const Word& w) {
    constexpr int dpi = 288;
    auto img = pdf.render(w.page, dpi);
    const double s = dpi / 72.0;
    int x0 = int(w.xMin * s) + 1, x1 = int(w.xMax * s) - 1;
    int y0 = int((w.yMin + 0.6 * (w.yMax - w.yMin)) * s), y1 = int((w.yMax + 1) * s);
    for (int y = y0; y <= y1 && y < img.height; ++y)
        if (img.darkInRow(y, x0, x1) >= int(0.9 * (x1 - x0)))
            return true;
    return false;
}

} // namespace

TEST(DXPrinting, EmptyReportIsOnePageWithHeaderRulesAndTitle) {
    REQUIRE_POPPLER();
    Report r;
    r.header = {"Operator Smith", "Instrument\tQ1"};
    r.title = "Quarterly";
    r.margins[0] = 1.0;  // left
    r.margins[1] = 0.5;  // right
    r.margins[2] = 0.5;  // top
    r.margins[3] = 0.75; // bottom
    PrintingProbe p;
    std::string file = printToPdf(r, "empty.pdf", &p);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(p.GetPageCount(), 1);
    PdfProbe pdf(file);
    ASSERT_EQ(pdf.pages(), 1);
    EXPECT_NEAR(pdf.width(), 595.28, 0.5);
    EXPECT_NEAR(pdf.height(), 841.89, 0.5);

    EXPECT_NE(pdf.layout(1).find("Page 1 of 1"), std::string::npos) << pdf.layout(1);
    // "Page 1 of 1" ends at the right margin.
    const std::vector<Word> words = pdf.wordsOn(1); // outlives the loop: last points into it
    const Word* last = nullptr;
    for (const auto& w : words)
        if (w.text == "1" && (!last || w.xMax > last->xMax))
            last = &w;
    ASSERT_TRUE(last);
    const Metrics m = metricsFor(10);
    EXPECT_NEAR(last->xMax, (m.W - 300) * kPxToPt, 1.0);
    for (const char* word : {"Operator", "Smith", "Instrument", "Q1", "Quarterly"})
        EXPECT_TRUE(pdf.find(word)) << word;

    // Three rules: the top margin, below the header lines, the bottom margin.
    auto rules = pdf.rules(1);
    ASSERT_EQ(rules.size(), 3u);
    const int top = 300, bottom = 450;
    EXPECT_NEAR(rules[0], top * kPxToPt, 1.0);
    const int belowHeader = top + m.h / 4 + m.h + 2 * m.h + m.h;
    EXPECT_NEAR(rules[1], belowHeader * kPxToPt, 1.0);
    EXPECT_NEAR(rules[2], (m.H - bottom) * kPxToPt, 1.0);
    // The rules run from the left margin to the right margin.
    auto img = pdf.render(1, 144);
    int row = int(rules[1] * 2 + 0.5);
    int dark = 0;
    for (int dy = -1; dy <= 1; ++dy)
        dark = std::max(dark, img.darkInRow(row + dy, 0, img.width));
    EXPECT_NEAR(dark, (m.W - 600 - 300) * 144.0 / 600, 4);
    // The title sits centred on the page, below the second rule.
    const Word* title = pdf.find("Quarterly");
    EXPECT_NEAR((title->xMin + title->xMax) / 2, pdf.width() / 2, 2.0);
    EXPECT_GT(title->yMin, rules[1]);
}

TEST(DXPrinting, HeaderTitleAndPageNumbersOnEveryPage) {
    REQUIRE_POPPLER();
    const Metrics m = metricsFor(10);
    Report r;
    // The third header line is wider than the text and splits into two.
    r.header = {"Sample Alpha", "", std::string(90, 'h') + "Tail"};
    r.title = "Zeta";
    for (int i = 0; i < 150; ++i)
        r.lines.push_back("L" + std::to_string(1000 + i));
    PrintingProbe p;
    std::string file = printToPdf(r, "pages.pdf", &p);
    ASSERT_FALSE(file.empty());
    PdfProbe pdf(file);
    const int n = p.GetPageCount();
    ASSERT_GE(n, 3);
    ASSERT_EQ(pdf.pages(), n);

    // Header rows: rule, h/4, page line, 3 header lines plus the split rest, h, rule, 2h.
    const int bodyTop = 300 + m.h / 4 + m.h + 4 * m.h + m.h + 2 * m.h;
    for (int page = 1; page <= n; ++page) {
        SCOPED_TRACE(page);
        std::string text = pdf.layout(page);
        EXPECT_NE(text.find("Page " + std::to_string(page) + " of " + std::to_string(n)),
                  std::string::npos);
        ASSERT_TRUE(pdf.find("Alpha", page));
        // The long header line is cut where the estimate says, the rest on the next row.
        const std::vector<Word> words = pdf.wordsOn(page);
        const Word *head = nullptr, *tail = nullptr;
        for (const auto& w : words) {
            if (w.text.rfind("hhh", 0) == 0 && !head)
                head = &w;
            else if (w.text.size() >= 4 && w.text.compare(w.text.size() - 4, 4, "Tail") == 0)
                tail = &w;
        }
        ASSERT_TRUE(head && tail);
        EXPECT_EQ(head->text + tail->text, r.header[2]);
        EXPECT_NEAR(tail->yMin - head->yMin, m.h * kPxToPt, 0.5);
        EXPECT_EQ(pdf.rules(page).size(), 3u);
        auto starts = lineStarts(pdf, page);
        const Word* firstBody = nullptr;
        for (const auto& w : starts)
            if (w.text.size() == 5 && w.text[0] == 'L') {
                firstBody = &w;
                break;
            }
        ASSERT_TRUE(firstBody);
        if (page == 1)
            EXPECT_GT(firstBody->yMin, (bodyTop + 2 * m.h) * kPxToPt) << "below the title";
        else
            EXPECT_NEAR(firstBody->yMin, bodyTop * kPxToPt, 1.5) << "no title";
    }
    EXPECT_EQ(pdf.count("Zeta"), 1);
    EXPECT_EQ(pdf.find("Zeta")->page, 1);
}

TEST(DXPrinting, PageBreaksWhenThePageIsFullAndKeepsEveryLine) {
    REQUIRE_POPPLER();
    const Metrics m = metricsFor(12);
    Report r;
    r.pointSize = 12;
    r.header = {"Run 7"};
    for (int i = 0; i < 140; ++i)
        r.lines.push_back("N" + std::to_string(100 + i));
    PrintingProbe p;
    std::string file = printToPdf(r, "full.pdf", &p);
    ASSERT_FALSE(file.empty());
    PdfProbe pdf(file);
    ASSERT_EQ(pdf.pages(), p.GetPageCount());
    ASSERT_GE(pdf.pages(), 2);

    const double limit = (m.H - 300) * kPxToPt; // bottom margin 0.5 in
    const double lineHeight = m.lineHeight * kPxToPt;
    int expected = 100;
    for (int page = 1; page <= pdf.pages(); ++page) {
        double lastTop = -1;
        for (const auto& w : lineStarts(pdf, page)) {
            if (w.text[0] != 'N')
                continue;
            EXPECT_EQ(w.text, "N" + std::to_string(expected)) << "page " << page;
            ++expected;
            lastTop = w.yMin;
        }
        ASSERT_GT(lastTop, 0);
        // The last line ends above the page limit, and one more would not have.
        // (yMin of a word sits a little below the line's top; a line is lineHeight tall.)
        EXPECT_LE(lastTop + lineHeight, limit + 1.0) << "page " << page;
        if (page < pdf.pages()) {
            EXPECT_GT(lastTop + 2 * lineHeight, limit - 1.0) << "page " << page;
        }
    }
    EXPECT_EQ(expected, 240) << "every line printed once, in order";
}

TEST(DXPrinting, LineFlags) {
    REQUIRE_POPPLER();
    Report r;
    r.lines = {"plainA", "boldline", "plainB",   "underline", "plainC",
               "both",   "bitone",   "highbits", "breakhere", "after"};
    r.flags = {0, 1, 0, 4, 0, 5, 2, 0xFFF0, 8 | 5, 0};
    std::string file = printToPdf(r, "flags.pdf");
    ASSERT_FALSE(file.empty());
    PdfProbe pdf(file);
    ASSERT_EQ(pdf.pages(), 2);

    std::vector<std::string> bold = pdf.boldTexts(1);
    auto isBold = [&](const std::string& t) {
        return std::find(bold.begin(), bold.end(), t) != bold.end();
    };
    for (const char* t : {"boldline", "both"})
        EXPECT_TRUE(isBold(t)) << t;
    // Bold and underline end with their line; bits 1 and above 3 change nothing.
    for (const char* t : {"plainA", "plainB", "underline", "plainC", "bitone", "highbits"})
        EXPECT_FALSE(isBold(t)) << t;
    for (const char* t : {"underline", "both"})
        EXPECT_TRUE(underlined(pdf, *pdf.find(t))) << t;
    for (const char* t : {"plainB", "boldline", "plainC", "bitone", "highbits"})
        EXPECT_FALSE(underlined(pdf, *pdf.find(t))) << t;

    // Bit 3 starts a new page before its line.
    EXPECT_EQ(pdf.find("highbits")->page, 1);
    EXPECT_EQ(pdf.find("breakhere")->page, 2);
    EXPECT_EQ(pdf.find("after")->page, 2);
    EXPECT_NE(pdf.layout(2).find("Page 2 of 2"), std::string::npos);
    // The line that broke the page is bold and underlined; the header of its page is not.
    bold = pdf.boldTexts(2);
    EXPECT_TRUE(isBold("breakhere"));
    EXPECT_FALSE(isBold("after"));
    for (const auto& t : bold)
        EXPECT_EQ(t.find("Page"), std::string::npos) << t;
    EXPECT_TRUE(underlined(pdf, *pdf.find("breakhere")));
    EXPECT_FALSE(underlined(pdf, *pdf.find("Page", 2)));
}

TEST(DXPrinting, BreakFlagOnTheFirstLineLeavesPageOneWithHeaderAndTitle) {
    REQUIRE_POPPLER();
    Report r;
    r.title = "Lonely";
    r.lines = {"first", "second"};
    r.flags = {8, 0};
    std::string file = printToPdf(r, "firstbreak.pdf");
    ASSERT_FALSE(file.empty());
    PdfProbe pdf(file);
    ASSERT_EQ(pdf.pages(), 2);
    EXPECT_EQ(pdf.find("Lonely")->page, 1);
    EXPECT_EQ(pdf.find("first")->page, 2);
    EXPECT_EQ(pdf.find("second")->page, 2);
    EXPECT_NE(pdf.layout(1).find("Page 1 of 2"), std::string::npos);
}

TEST(DXPrinting, TabColumnsFromTheLeftMargin) {
    REQUIRE_POPPLER();
    Report r;
    r.tabs = {1.5, 3.0};
    r.margins[0] = 1.0;
    r.header = {"Hk\tHv\tHu"};
    r.lines = {"a\tbb\tccc", "Label\tValue"};
    std::string file = printToPdf(r, "tabs.pdf");
    ASSERT_FALSE(file.empty());
    PdfProbe pdf(file);
    const double left = 72.0;
    struct Case {
        const char* word;
        double x;
    } cases[] = {{"a", left},        {"bb", left + 108},    {"ccc", left + 216},
                 {"Label", left},    {"Value", left + 108}, {"Hk", left},
                 {"Hv", left + 108}, {"Hu", left + 216}};
    for (const auto& c : cases) {
        const Word* w = pdf.find(c.word);
        ASSERT_TRUE(w) << c.word;
        EXPECT_NEAR(w->xMin, c.x, 0.75) << c.word;
    }
}

TEST(DXPrinting, OverLongLineSplitsOnceAtTheEstimatedCharacter) {
    REQUIRE_POPPLER();
    const Metrics m = metricsFor(10);
    std::string digits;
    for (int i = 0; i < 20; ++i)
        digits += "0123456789";
    Report r;
    r.margins[0] = r.margins[1] = 0.5;
    r.lines = {digits, "", "next"};
    std::string file = printToPdf(r, "split.pdf");
    ASSERT_FALSE(file.empty());
    PdfProbe pdf(file);

    const int width = m.W - 300 - 300;
    const int n = (200 * m.average - width) / m.average;
    auto starts = lineStarts(pdf, 1);
    const Word* first = pdf.find(digits.substr(0, 200 - n));
    ASSERT_TRUE(first) << pdf.layout(1);
    const Word* rest = nullptr;
    for (size_t i = 0; i + 1 < starts.size(); ++i)
        if (starts[i].text == first->text)
            rest = &starts[i + 1];
    ASSERT_TRUE(rest);
    // The rest is drawn whole, although wider than the text and even the page (the reader
    // keeps only what lies on the page).
    EXPECT_EQ(digits.substr(200 - n).rfind(rest->text, 0), 0u) << rest->text;
    EXPECT_GT(rest->xMax, (m.W - 300) * kPxToPt) << "the rest is not split again";
    EXPECT_NEAR(rest->xMin, first->xMin, 0.5);
    const double lineHeight = m.lineHeight * kPxToPt;
    EXPECT_NEAR(rest->yMin - first->yMin, lineHeight, 0.5);
    // The empty line between takes one line height, unmeasured.
    EXPECT_NEAR(pdf.find("next")->yMin - rest->yMin, 2 * lineHeight, 0.5);
}

TEST(DXPrinting, CheckForOverlappedLineAtTheEdges) {
    DestinationChoice choice(a4File("edges.pdf"));
    PrintingProbe p;
    CString doc("Edges");
    ASSERT_EQ(p.Initialise(doc, 0, nullptr), 1);
    CFont font;
    font.CreatePointFont(100, "Courier", p.m_pDC);
    CFont* old = p.m_pDC->SelectObject(&font);
    TEXTMETRIC tm{};
    p.m_pDC->GetTextMetrics(&tm);
    const int avg = tm.tmAveCharWidth;
    const CString text("ABCDEFGHIJKLMNOPQRST");
    const CSize extent = p.m_pDC->GetTabbedTextExtent(text, 0, nullptr);
    const int w = extent.cx, t = extent.cy;

    struct Case {
        const char* what;
        int width;
        int height;    // expected result
        int restChars; // expected length of rest
    } cases[] = {
        {"exactly as wide", w, t, 0},
        {"one pixel wider, short of a character: whole but two heights", w - 1, 2 * t, 0},
        {"one character over", w - avg, 2 * t, 1},
        {"three characters and a pixel over", w - 3 * avg - 1, 2 * t, 3},
    };
    for (const auto& c : cases) {
        CString line = text, rest("stale");
        EXPECT_EQ(p.CheckForOverlappedLine(line, rest, c.width, avg), c.height) << c.what;
        EXPECT_EQ(rest.GetLength(), c.restChars) << c.what;
        EXPECT_EQ(CString(line + rest), text) << c.what;
    }
    // Tab stops far beyond the text: the rest is at most the whole line, never more.
    double far[] = {30.0};
    p.SetupTabPositions(1, far);
    CString tabbed("\tX"), rest;
    EXPECT_EQ(p.CheckForOverlappedLine(tabbed, rest, 10, avg), 2 * t);
    EXPECT_EQ(rest, CString("\tX"));
    EXPECT_TRUE(tabbed.IsEmpty());
    p.m_pDC->SelectObject(old);
}

TEST(DXPrinting, NullFlagsPrintEveryLineInTheReportFont) {
    REQUIRE_POPPLER();
    Report r;
    r.lines = {"alpha", "beta", "gamma"};
    std::string file = printToPdf(r, "noflags.pdf");
    ASSERT_FALSE(file.empty());
    PdfProbe pdf(file);
    EXPECT_EQ(pdf.pages(), 1);
    auto bold = pdf.boldTexts(1);
    for (const char* t : {"alpha", "beta", "gamma"}) {
        EXPECT_EQ(std::find(bold.begin(), bold.end(), t), bold.end()) << t;
        EXPECT_FALSE(underlined(pdf, *pdf.find(t))) << t;
    }
    // "Courier" is the monospaced face of the font mapping.
    std::string fonts = runProgram({"pdffonts", file}).out;
    EXPECT_NE(fonts.find("Mono"), std::string::npos) << fonts;
}

TEST(DXPrinting, InitialiseAndPrintResults) {
    PrintingProbe p;
    CArray<CString, CString> lines;
    lines.Add(CString("x"));
    EXPECT_EQ(p.Print(10, lines, nullptr), 0) << "no device context before Initialise";
    EXPECT_EQ(p.GetPageCount(), 0);

    {
        // A cancelled dialog: 0, with the document name already taken.
        DestinationChoice cancel(a4File("never.pdf"), IDCANCEL);
        CString doc("Cancelled");
        EXPECT_EQ(p.Initialise(doc, 0, nullptr), 0);
        ASSERT_EQ(cancel.requests.size(), 1u);
        EXPECT_EQ(cancel.requests[0].documentName, "Cancelled");
        EXPECT_EQ(cancel.requests[0].flags & 0x14000Cu, 0x14000Cu);
        EXPECT_EQ(p.Print(10, lines, nullptr), 0);
        EXPECT_FALSE(std::filesystem::exists(scratch().path("never.pdf")));
    }
    {
        DestinationChoice ok(a4File("once.pdf"));
        CString doc("Once");
        ASSERT_EQ(p.Initialise(doc, 0, nullptr), 1);
        // Margins and tab stops follow the printer's resolution.
        double tabs[] = {1.25};
        p.SetupTabPositions(1, tabs);
        EXPECT_EQ(p.m_pTabStops[0], 750);
        p.SetupMargins(1.0, 0.5, 0.25, 0.999);
        EXPECT_EQ(p.m_nLeftMargin, 600);
        EXPECT_EQ(p.m_nRightMargin, 300);
        EXPECT_EQ(p.m_nTopMargin, 150);
        EXPECT_EQ(p.m_nBottomMargin, 599) << "truncated toward zero";
        EXPECT_EQ(p.Print(10, lines, nullptr), 1);
        EXPECT_TRUE(p.GetJobError().IsEmpty()) << p.GetJobError();
        EXPECT_EQ(p.m_pDC, nullptr) << "Print releases the device context";
        EXPECT_EQ(p.Print(10, lines, nullptr), 0);
        EXPECT_EQ(p.GetPageCount(), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(scratch().path("once.pdf")));
}

TEST(DXPrinting, NoPrinterPrintsNothing) {
    DestinationChoice none(ionwright::PrintDestination{});
    PrintingProbe p;
    CString doc("Nowhere");
    ASSERT_EQ(p.Initialise(doc, 0, nullptr), 1);
    EXPECT_EQ(p.GetDestination().kind, ionwright::PrintDestination::Kind::None);
    Report r;
    r.lines = {"one", "two"};
    EXPECT_EQ(printReport(p, r), 1);
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::is_empty(ionwright::homeDir() + "/print-jobs", ec) || ec);
}

TEST(DXPrinting, FailedFileWriteIsReported) {
    ionwright::MessageBoxRecorder boxes;
    ionwright::PrintDestination d = a4File("unused.pdf");
    d.path = "/nonexistent-folder/report.pdf";
    DestinationChoice choice(d);
    PrintingProbe p;
    CString doc("Lost");
    ASSERT_EQ(p.Initialise(doc, 0, nullptr), 1);
    Report r;
    r.lines = {"text"};
    EXPECT_EQ(printReport(p, r), 1) << "Print answers 1 once both passes ran";
    EXPECT_FALSE(p.GetJobError().IsEmpty());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("/nonexistent-folder/report.pdf"), std::string::npos)
        << boxes.shown()[0].text;
}
