#pragma once
// What `print` and `method print` share: choosing the destination from --pdf / --printer (else
// IONWRIGHT_PRINTER, else the CUPS default) and printing lines through CDXPrinting.
#include "Command.h"

#include <ionwright/printing/PrintDestination.h>

#include <string>
#include <vector>

namespace ionwright::cli {

struct PrintJob {
    std::string documentName;
    std::string title;
    std::vector<std::string> header;
    std::vector<std::string> lines;
    std::vector<unsigned> flags;               // one per line
    std::vector<double> tabs;                  // inches from the left margin
    double margins[4] = {0.75, 0.5, 0.5, 0.5}; // left, right, top, bottom, inches
    int pointSize = 10;
};

// The options both commands declare (functions: the declarations are made during static
// initialisation, in files of their own).
Option pdfOption();
Option printerOption();
Option pointSizeOption();

// The destination --pdf OUT or --printer NAME names, else the default; false with a message
// (and status) on error.
bool takeDestination(const Parsed& p, PrintDestination& destination, int& status);
// --point-size N (1 to 72).
bool takePointSize(const Parsed& p, int& pointSize, int& status);
// Prints the job; reports the pages and where they went, or the failure. The exit status.
int printJob(const PrintJob& job, const PrintDestination& destination);

} // namespace ionwright::cli
