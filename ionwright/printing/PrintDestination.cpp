/*
 * Turns settings, locale and CUPS data into a PrintDestination, and carries finished PDF files to
 * a queue. Text from a setting or caller is either a "pdf:" path, which takes the file paper size,
 * or a queue name, which is looked up in CUPS for media, margins and resolution. Lookups write
 * their result only on success, so callers can try sources in turn or preset defaults. CUPS
 * objects are freed in the function that obtained them, after their strings have been copied or
 * used. Without CUPS the queue functions fail with a reason, while file destinations still work.
 */
#include <ionwright/printing/PrintDestination.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <langinfo.h>
#include <locale.h>

#ifdef IONWRIGHT_HAVE_CUPS
#include <cups/cups.h>
#endif

namespace ionwright {
namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

std::string lower(std::string s) {
    // The unsigned char parameter matters: tolower is undefined for negative char values.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    // Blank text must leave here, because substr throws when it starts at npos.
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// An unset variable and an empty one both come back as an empty string, so callers treat them
// alike.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A size near A4, Letter or Legal gets the table's exact points. A locale's 216 x 279 mm is within
// 1.5 mm of Letter and becomes 612 x 792 points, not 612.3 x 790.9.
PaperSize paperFromMm(double widthMm, double heightMm) {
    PaperSize named;
    // Sizes rounded to whole millimetres, as locales and CUPS give them.
    if (std::abs(widthMm - 210) < 1.5 && std::abs(heightMm - 297) < 1.5)
        paperByName("a4", named);
    else if (std::abs(widthMm - 215.9) < 1.5 && std::abs(heightMm - 279.4) < 1.5)
        paperByName("letter", named);
    else if (std::abs(widthMm - 215.9) < 1.5 && std::abs(heightMm - 355.6) < 1.5)
        paperByName("legal", named);
    // paperByName fills named only on a match, so an empty name means no known size was near.
    if (!named.name.empty())
        return named;
    // Other sizes are named by their millimetres: 148 x 210 becomes "148x210mm" at about 419.5 x
    // 595.3 points.
    char text[64];
    std::snprintf(text, sizeof text, "%.0fx%.0fmm", widthMm, heightMm);
    return {text, widthMm * kPointsPerMm, heightMm * kPointsPerMm};
}

bool localePaper(PaperSize& paper) {
    std::string name;
    // The first variable that is not empty decides, even if it is then rejected: LC_ALL=C hides a
    // LANG that names a country.
    for (const char* var : {"LC_ALL", "LC_PAPER", "LANG"}) {
        name = env(var);
        if (!name.empty())
            break;
    }
    if (name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0)
        return false;
    // A separate locale object leaves the process's own locale unchanged. The result is null when
    // the named locale is not installed.
    locale_t loc = newlocale(LC_PAPER_MASK, name.c_str(), locale_t(0));
    if (!loc)
        return false;
    // glibc hands these two items out as integers (millimetres) in the pointer.
    auto heightMm = int(intptr_t(nl_langinfo_l(_NL_PAPER_HEIGHT, loc)));
    auto widthMm = int(intptr_t(nl_langinfo_l(_NL_PAPER_WIDTH, loc)));
    freelocale(loc);
    if (widthMm <= 0 || heightMm <= 0)
        return false;
    paper = paperFromMm(widthMm, heightMm);
    return true;
}

// PAPERSIZE wins over the file even when its name is unknown; the result is then false and the
// file is not read.
bool systemPaper(PaperSize& paper) {
    std::string name = trim(env("PAPERSIZE"));
    if (name.empty()) {
        std::string file = env("PAPERCONF");
        if (file.empty())
            file = "/etc/papersize";
        std::ifstream in(file);
        std::string line;
        // Takes the first line that is neither blank nor a comment. A file that cannot be opened
        // ends the loop at once and leaves name empty.
        while (name.empty() && std::getline(in, line)) {
            line = trim(line);
            if (!line.empty() && line[0] != '#')
                name = line;
        }
    }
    return !name.empty() && paperByName(name, paper);
}

} // namespace

std::string PrintDestination::describe() const {
    switch (kind) {
    case Kind::Printer:
        return "printer " + name;
    case Kind::PdfFile:
        return "PDF file " + path;
    default:
        return "no printer";
    }
}

// On false, paper is left as it was, which lets paperForFiles pass one variable through several
// attempts.
bool paperByName(const std::string& text, PaperSize& paper) {
    struct Entry {
        const char* key;
        const char* name;
        double w, h; // points
    };
    static const Entry table[] = {
        {"a4", "A4", 595.276, 841.89},  {"letter", "Letter", 612, 792},
        {"legal", "Legal", 612, 1008},  {"a3", "A3", 841.89, 1190.551},
        {"a5", "A5", 419.528, 595.276},
    };
    // Case and surrounding blanks do not count: " A4 " is looked up as "a4".
    std::string key = lower(trim(text));
    for (const auto& e : table)
        if (key == e.key) {
            paper = {e.name, e.w, e.h};
            return true;
        }
    return false;
}

PaperSize paperForFiles() {
    PaperSize paper;
    // An unknown name in IONWRIGHT_PAPER is passed over like an unset one, and the next source is
    // tried.
    if (paperByName(env("IONWRIGHT_PAPER"), paper))
        return paper;
    if (localePaper(paper) || systemPaper(paper))
        return paper;
    paperByName("a4", paper);
    return paper;
}

PrintDestination pdfDestination(const std::string& path) {
    PrintDestination d;
    // Resolution and margins keep the struct's defaults, 600 dpi and zero.
    d.kind = PrintDestination::Kind::PdfFile;
    d.path = path;
    d.paper = paperForFiles();
    return d;
}

bool destinationFromText(const std::string& text, PrintDestination& destination, std::string& why) {
    // The prefix is matched exactly, in lower case. "pdf:out.pdf" gives the path "out.pdf", and a
    // length of 4 means nothing follows the colon.
    if (text.rfind("pdf:", 0) == 0) {
        if (text.size() == 4) {
            why = "\"pdf:\" names no file";
            return false;
        }
        destination = pdfDestination(text.substr(4));
        return true;
    }
    if (text.empty()) {
        why = "no printer named";
        return false;
    }
    return printerDestination(text, destination, why);
}

bool defaultDestination(PrintDestination& destination, std::string& why) {
    // Cleared first, so each failure below leaves Kind::None and not a caller's earlier
    // destination.
    destination = PrintDestination{};
    std::string setting = env("IONWRIGHT_PRINTER");
    if (!setting.empty()) {
        if (destinationFromText(setting, destination, why))
            return true;
        // A setting that fails ends the search. The CUPS default is not used instead, so pages do
        // not go to a printer the setting did not name.
        why = "IONWRIGHT_PRINTER=" + setting + ": " + why;
        destination = PrintDestination{};
        return false;
    }
#ifdef IONWRIGHT_HAVE_CUPS
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) {
        // A null result covers both a server error and a server with no default; the last status
        // tells them apart for the message.
        ipp_status_t status = cupsLastError();
        why = status > IPP_STATUS_OK_EVENTS_COMPLETE && status != IPP_STATUS_ERROR_NOT_FOUND
                  ? std::string("CUPS cannot be reached at ") + cupsServer() + ": " +
                        cupsLastErrorString()
                  : "no default printer";
        return false;
    }
    // Builds the "name/instance" form that splitQueue takes apart again. The strings belong to
    // dest, so they are copied before it is freed.
    std::string name = dest->name;
    if (dest->instance)
        name += std::string("/") + dest->instance;
    cupsFreeDests(1, dest);
    return printerDestination(name, destination, why);
#else
    why = "no default printer (built without CUPS)";
    return false;
#endif
}

#ifdef IONWRIGHT_HAVE_CUPS

namespace {

std::string unreachable() {
    return std::string("CUPS cannot be reached at ") + cupsServer() + ": " + cupsLastErrorString();
}

std::string stateText(const char* value) {
    // The option holds IPP's state number as text, so "3" is idle. A missing or non-numeric value
    // becomes 0 and reads as unknown.
    int state = value ? std::atoi(value) : 0;
    switch (state) {
    case IPP_PSTATE_IDLE:
        return "idle";
    case IPP_PSTATE_PROCESSING:
        return "printing";
    case IPP_PSTATE_STOPPED:
        return "stopped";
    default:
        return "unknown";
    }
}

// Splits at the first slash: "office/duplex" gives "office" and "duplex". Without a slash the
// whole text is the name and the instance is empty.
void splitQueue(const std::string& text, std::string& name, std::string& instance) {
    size_t slash = text.find('/');
    name = text.substr(0, slash);
    instance = slash == std::string::npos ? "" : text.substr(slash + 1);
}

// Reads the queue's default resolution; false when the queue does not say.
bool resolutionOf(cups_dest_t* dest, cups_dinfo_t* info, int& x, int& y) {
    ipp_attribute_t* attr =
        info ? cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution") : nullptr;
    if (!attr || ippGetValueTag(attr) != IPP_TAG_RESOLUTION)
        return false;
    ipp_res_t units;
    int yres = 0;
    int xres = ippGetResolution(attr, 0, &yres, &units);
    // Per-centimetre values are converted and rounded: 118 becomes 299.72 and then 300 dpi.
    if (units == IPP_RES_PER_CM) {
        xres = int(xres * 2.54 + 0.5);
        yres = int(yres * 2.54 + 0.5);
    }
    // Values outside 72 to 4800 count as no answer. x and y are then untouched, so the caller
    // keeps its 600 dpi.
    if (xres < 72 || yres < 72 || xres > 4800 || yres > 4800)
        return false;
    x = xres;
    y = yres;
    return true;
}

// The media of the queue: the user's saved choice, else the queue's default. libcups's own
// default lookup answers Letter for a queue whose default is another size, so the queue's
// media-default is asked first.
bool mediaOf(cups_dest_t* dest, cups_dinfo_t* info, cups_size_t& size) {
    std::string media;
    if (const char* saved = cupsGetOption("media", dest->num_options, dest->options))
        media = saved;
    if (media.empty())
        if (ipp_attribute_t* attr = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media"))
            if (const char* name = ippGetString(attr, 0, nullptr))
                media = name;
    bool found =
        !media.empty() && cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, media.c_str(),
                                                 CUPS_MEDIA_FLAGS_DEFAULT, &size);
    // Also reached when a media name was found but the queue could not match it to a size.
    if (!found)
        found = cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT,
                                        &size) != 0;
    return found && size.width > 0 && size.length > 0;
}

} // namespace

// Only a missing name or an unknown queue is a failure. A queue that gives no usable media or
// resolution still succeeds, with the file paper size, zero margins and 600 dpi filling the gaps.
bool printerDestination(const std::string& text, PrintDestination& destination, std::string& why) {
    std::string name, instance;
    splitQueue(text, name, instance);
    if (name.empty()) {
        why = "no printer named";
        return false;
    }
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(),
                                         instance.empty() ? nullptr : instance.c_str());
    if (!dest) {
        why = cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE
                  ? unreachable()
                  : "no printer \"" + text + "\"";
        return false;
    }
    // Built apart and assigned at the end, so a failed lookup leaves the caller's destination
    // alone.
    PrintDestination d;
    d.kind = PrintDestination::Kind::Printer;
    d.name = text;
    d.paper = paperForFiles();
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    cups_size_t size{};
    if (info && mediaOf(dest, info, size)) {
        // CUPS gives sizes in hundredths of a millimetre: 21000 x 29700 is 210 x 297 mm, hence A4.
        // A margin of 423 becomes about 12 points.
        d.paper = paperFromMm(size.width / 100.0, size.length / 100.0);
        const double pointsPerHundredthMm = kPointsPerMm / 100.0;
        d.marginLeft = size.left * pointsPerHundredthMm;
        d.marginTop = size.top * pointsPerHundredthMm;
        d.marginRight = size.right * pointsPerHundredthMm;
        d.marginBottom = size.bottom * pointsPerHundredthMm;
    }
    resolutionOf(dest, info, d.dpiX, d.dpiY);
    if (info)
        cupsFreeDestInfo(info);
    cupsFreeDests(1, dest);
    destination = d;
    return true;
}

bool listPrinters(std::vector<PrinterInfo>& printers, std::string& why) {
    printers.clear();
    cups_dest_t* dests = nullptr;
    int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // A count of zero is an error only if the last status says so; a server without queues gives
    // an empty list and true.
    if (count == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE &&
        cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
        why = unreachable();
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const cups_dest_t& d = dests[i];
        PrinterInfo p;
        p.name = d.name;
        if (d.instance)
            p.name += std::string("/") + d.instance;
        const char* info = cupsGetOption("printer-info", d.num_options, d.options);
        p.info = info ? info : "";
        p.state = stateText(cupsGetOption("printer-state", d.num_options, d.options));
        const char* accepting =
            cupsGetOption("printer-is-accepting-jobs", d.num_options, d.options);
        // A queue that does not report this option counts as accepting.
        p.accepting = !accepting || std::strcmp(accepting, "false") != 0;
        p.isDefault = d.is_default != 0;
        printers.push_back(p);
    }
    cupsFreeDests(count, dests);
    return true;
}

int submitPdfJob(const std::string& queue, const std::string& pdfPath, const std::string& title,
                 std::string& why) {
    std::string name, instance;
    splitQueue(queue, name, instance);
    // Opened before any CUPS call, so an unreadable file creates no job on the server.
    std::FILE* in = std::fopen(pdfPath.c_str(), "rb");
    if (!in) {
        why = "cannot read " + pdfPath + ": " + std::strerror(errno);
        return 0;
    }
    // An instance brings its saved options along.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(),
                                         instance.empty() ? nullptr : instance.c_str());
    int numOptions = dest ? dest->num_options : 0;
    // These options belong to dest, which therefore has to stay allocated until the job has been
    // created.
    cups_option_t* options = dest ? dest->options : nullptr;
    const char* jobTitle = title.empty() ? "ionwright" : title.c_str();
    int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.c_str(), jobTitle, numOptions, options);
    if (dest)
        cupsFreeDests(1, dest);
    if (job <= 0) {
        why = std::string("the printer refused the job: ") + cupsLastErrorString();
        std::fclose(in);
        return 0;
    }
    bool sent = cupsStartDocument(CUPS_HTTP_DEFAULT, name.c_str(), job, jobTitle, CUPS_FORMAT_PDF,
                                  1) == HTTP_STATUS_CONTINUE;
    char buffer[65536];
    size_t n;
    // fread returns 0 both at the end of the file and on a read error, so ferror is asked
    // afterwards, before the file is closed.
    while (sent && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        sent = cupsWriteRequestData(CUPS_HTTP_DEFAULT, buffer, n) == HTTP_STATUS_CONTINUE;
    bool readFailed = std::ferror(in) != 0;
    std::fclose(in);
    // The document must be finished even after a failed write, to read the server's answer.
    ipp_status_t status = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.c_str());
    if (!sent || readFailed || status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        // The message is taken before the cancel, which is a request of its own and replaces the
        // last CUPS error.
        why = readFailed ? "cannot read " + pdfPath
                         : std::string("the job could not be sent: ") + cupsLastErrorString();
        // The job already exists on the server by now; cancelling keeps an incomplete document
        // from staying queued.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.c_str(), job, 0);
        return 0;
    }
    return job;
}

void resetPrintServer() {
    cupsSetServer(nullptr);
}

#else

// Leaves the destination untouched, so defaultDestination still ends with Kind::None when a queue
// is named.
bool printerDestination(const std::string& text, PrintDestination&, std::string& why) {
    why = "cannot print to \"" + text + "\": built without CUPS";
    return false;
}

bool listPrinters(std::vector<PrinterInfo>& printers, std::string& why) {
    printers.clear();
    why = "built without CUPS";
    return false;
}

int submitPdfJob(const std::string& queue, const std::string&, const std::string&,
                 std::string& why) {
    why = "cannot print to \"" + queue + "\": built without CUPS";
    return 0;
}

void resetPrintServer() {}

#endif

} // namespace ionwright
