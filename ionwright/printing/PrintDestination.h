#pragma once
// Where printed pages go: a CUPS queue, or a PDF file. The setting IONWRIGHT_PRINTER chooses
// ("pdf:PATH" for a file, else a queue name, optionally "name/instance"); without it the CUPS
// default destination is taken. A page DC for a destination has the destination's page size
// and resolution; for a PDF file they come from the paper setting (see paperForFiles).
#include <string>
#include <vector>

namespace ionwright {

struct PaperSize {
    std::string name; // "A4", "Letter", or "210x297mm" for an unnamed size
    double widthPoints = 0;
    double heightPoints = 0;
};

struct PrintDestination {
    enum class Kind { None, Printer, PdfFile };
    Kind kind = Kind::None;
    std::string name; // the queue ("office" or "office/duplex"); empty for a file
    std::string path; // the file of a PdfFile destination
    PaperSize paper;
    int dpiX = 600;
    int dpiY = 600;
    // The unprintable edges of the queue's media, in points (none for a file).
    double marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;

    bool isPrinter() const { return kind == Kind::Printer; }
    bool isFile() const { return kind == Kind::PdfFile; }
    // "printer NAME", "PDF file PATH" or "no printer", for messages.
    std::string describe() const;
};

struct PrinterInfo {
    std::string name;  // with "/instance" for an instance
    std::string info;  // the queue's description
    std::string state; // "idle", "printing", "stopped"
    bool accepting = true;
    bool isDefault = false;
};

// A4 or Letter (or another size) for pages written to a file: IONWRIGHT_PAPER, else the
// locale's paper (LC_ALL, LC_PAPER, LANG, unless C or POSIX), else the system paper
// (PAPERSIZE, the file PAPERCONF names, /etc/papersize), else A4.
PaperSize paperForFiles();
// Reads a paper name ("a4", "Letter", "legal", "a3", "a5"); false for an unknown name.
bool paperByName(const std::string& name, PaperSize& paper);

// The destination for a PDF file at the file paper size and 600 dpi.
PrintDestination pdfDestination(const std::string& path);
// A CUPS queue with its default media and resolution; false with the reason when the queue
// is not known or CUPS cannot be reached.
bool printerDestination(const std::string& name, PrintDestination& destination, std::string& why);
// A setting's text: "pdf:PATH" or a queue name.
bool destinationFromText(const std::string& text, PrintDestination& destination, std::string& why);
// IONWRIGHT_PRINTER when set, else the CUPS default. Kind::None with the reason when there is
// no default (the result is then false).
bool defaultDestination(PrintDestination& destination, std::string& why);

// Every CUPS destination; false with the reason when CUPS cannot be reached (an empty list
// with true means CUPS answered and has no queue).
bool listPrinters(std::vector<PrinterInfo>& printers, std::string& why);

// Sends a finished PDF file to a queue as one job titled `title`; the CUPS job id, or 0 with
// the reason when the queue refused the job or the transfer failed.
int submitPdfJob(const std::string& queue, const std::string& pdfPath, const std::string& title,
                 std::string& why);

// Tells libcups to read its server setting (CUPS_SERVER) again; for hosts and tests that
// change it while running.
void resetPrintServer();

} // namespace ionwright
