// ionwright print FILE.txt: prints a text file on report pages, form feeds breaking pages.
#include "PrintSupport.h"

#include <ionwright/platform/Paths.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using namespace ionwright;
using namespace ionwright::cli;

// Flag stored beside the line that opens a new page; a line with flag 0 follows on from the one
// before it.
constexpr unsigned kNewPage = 8;

// Numbers separated by commas, each finite and not negative.
bool parseInches(const std::string& text, std::vector<double>& out) {
    // An item must be used up whole by strtod, so "0.5in" fails on the "i" and "1,,2" fails on its
    // empty middle item. Writing the test as !(v >= 0) also refuses NaN, and the limit of 1000
    // refuses infinity. On failure `out` may hold the items read so far, so callers must drop it.
    out.clear();
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        errno = 0;
        char* end = nullptr;
        double v = std::strtod(item.c_str(), &end);
        if (item.empty() || errno || *end || !(v >= 0) || v > 1000)
            return false;
        out.push_back(v);
    }
    // getline yields no empty item after a final comma, so "1,2," leaves the loop with 1 and 2 and
    // has to be refused here. The emptiness test comes first because back() needs a character to
    // look at.
    return !out.empty() && text.back() != ',';
}

// Lines of the text, "\r\n" read as "\n"; text after a form feed starts a new page.
void splitText(const std::string& text, PrintJob& job) {
    std::string line;
    // Remembers a form feed until the next line is stored, since the break is a property of the
    // line that follows it.
    bool breakNext = false;
    // The one place that stores a line, which keeps `lines` and `flags` the same length.
    auto endLine = [&] {
        job.lines.push_back(line);
        job.flags.push_back(breakNext ? kNewPage : 0);
        line.clear();
        breakNext = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            endLine();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // Drops only the '\r' of a "\r\n" pair; a lone '\r' stays in the line as text.
            continue;
        } else if (c == '\f') {
            // Text before the form feed becomes a line of its own: "ab\fcd" gives "ab" with flag
            // 0, then "cd" with kNewPage.
            if (!line.empty())
                endLine();
            // A form feed before any text would leave page 1 with only its header.
            breakNext = !job.lines.empty();
            // A form feed alone on its line ends it.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n')
                i += 2;
        } else {
            line += c;
        }
    }
    // Stores a last line that has no newline. Text ending in "\n" has nothing pending here, so it
    // gains no extra empty line.
    if (!line.empty())
        endLine();
}

// Options are checked before the file is opened, so a mistake in them is reported even when the
// file is missing too. The job starts from PrintJob's defaults, and only the options given replace
// them.
int print(const Parsed& p) {
    int status = 0;
    PrintJob job;
    PrintDestination destination;
    if (!takePointSize(p, job.pointSize, status))
        return status;
    if (!takeDestination(p, destination, status))
        return status;
    job.title = p.value("--title");
    job.header = p.values("--header");
    const bool headerGiven = p.has("--header");
    const std::string tabs = p.value("--tabs"), margins = p.value("--margins");
    if (p.has("--tabs") && !parseInches(tabs, job.tabs))
        return fail("--tabs takes inches separated by commas, not \"" + tabs + "\"", 2);
    // Parsed into a vector first, because job.margins has room for exactly four values; the order
    // L,R,T,B is the order of that array.
    if (p.has("--margins")) {
        std::vector<double> m;
        if (!parseInches(margins, m) || m.size() != 4)
            return fail("--margins takes four inches L,R,T,B, not \"" + margins + "\"", 2);
        std::copy(m.begin(), m.end(), job.margins);
    }
    const std::string& file = p.args[0];
    // Opened as binary so that splitText sees the line ends and form feeds just as they are
    // stored.
    std::ifstream in(mapPath(file), std::ios::binary);
    if (!in)
        return fail(file + ": cannot be read");
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        return fail(file + ": cannot be read");
    splitText(bytes.str(), job);
    job.documentName = file;
    if (!headerGiven)
        job.header.push_back(file);
    return printJob(job, destination);
}

// `exclusive` is what lets takeDestination look at --pdf and --printer one after the other without
// checking for both. The defaults quoted in the help repeat those in PrintJob and must change with
// them.
const Register reg{{
    .name = "print",
    .args = {{"FILE"}},
    .options = {pdfOption(),
                printerOption(),
                {"--title", "T", "a title on the first page"},
                {"--header", "LINE",
                 "a header line on every page (repeatable; the file's name when none is given)",
                 true},
                {"--tabs", "INCHES,...", "tab stops from the left margin"},
                {"--margins", "L,R,T,B", "margins in inches (0.75,0.5,0.5,0.5)"},
                pointSizeOption()},
    .exclusive = {{"--pdf", "--printer"}},
    .help = "prints a text file on report pages",
    .notes = "Without --pdf or --printer the pages go where IONWRIGHT_PRINTER says, else to the "
             "CUPS default printer. A form feed in the text starts a new page.",
    .run = print,
}};

} // namespace
