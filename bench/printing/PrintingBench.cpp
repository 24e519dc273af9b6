// A 100-page report (80-column lines with tabs) printed to PDF through CDXPrinting, against GNU
// enscript writing the same text to PostScript, in the same run. Both lay out pages of 55
// lines, Courier 10 on A4, tab stops every 8 characters; enscript runs as a user would run it.
#include <ionwright/printing/DXPrinting.h>
#include <ionwright/printing/PrintDialog.h>

#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Passed to posix_spawnp below so that the child gets this process's environment.
extern char** environ;

namespace {

constexpr int kPages = 100;
constexpr int kLinesPerPage = 55;

// Prepares the same 5500 lines in two forms: a list with flags for the library, and a text file
// for enscript.
struct Workload {
    std::string dir;
    std::vector<std::string> lines;
    std::vector<unsigned> flags;
    std::string textFile;

    Workload() {
        dir =
            (std::filesystem::temp_directory_path() / ("iwbench-print-" + std::to_string(getpid())))
                .string();
        std::filesystem::create_directories(dir);
        // Applies to the whole process and replaces a value that is already set.
        setenv("IONWRIGHT_HOME", dir.c_str(), 1);
        std::string text;
        char line[128];
        for (int page = 0; page < kPages; ++page)
            for (int i = 0; i < kLinesPerPage; ++i) {
                // Lines are numbered from 0 across all pages. The first line of the second page
                // has n = 55, which gives mass 106.875 and time 0.55.
                int n = page * kLinesPerPage + i;
                // 80 columns: a label, tab, values across the page.
                std::snprintf(line, sizeof line, "Entry %05d\tmass %9.3f\ttime %7.2f\tscan %6d\t%s",
                              n, 100.0 + n * 0.125, n * 0.01, n, "ES+ continuum");
                lines.emplace_back(line);
                // The first line of each page but the first gets the flag, and the same lines get
                // a form feed ahead of them in the text file. The two conditions must stay alike
                // for the page breaks to agree.
                flags.push_back(i == 0 && page > 0 ? 8u : 0u);
                if (i == 0 && page > 0)
                    text += '\f';
                text += line;
                text += '\n';
            }
        textFile = dir + "/report.txt";
        std::ofstream(textFile) << text;
    }
    ~Workload() {
        std::error_code ec;
        // Setting IW_BENCH_KEEP to any value leaves the output in place. The error_code form of
        // remove_all reports a failed removal without throwing, which matters in a destructor.
        if (!std::getenv("IW_BENCH_KEEP"))
            std::filesystem::remove_all(dir, ec);
    }
};

Workload& workload() {
    static Workload w;
    return w;
}

void BM_DXPrinting(benchmark::State& state) {
    Workload& w = workload();
    ionwright::PrintDestination pdf;
    pdf.kind = ionwright::PrintDestination::Kind::PdfFile;
    pdf.path = w.dir + "/report.pdf";
    ionwright::paperByName("a4", pdf.paper);
    // Answers the print dialog from code, so that nobody has to be there to confirm it. The
    // function refers to the local pdf and must not outlive it, which is why the previous
    // presenter is put back before this returns.
    auto previous = ionwright::setPrintDialogPresenter([&](const ionwright::PrintDialogRequest&) {
        return ionwright::PrintDialogAnswer{IDOK, pdf};
    });
    CArray<CString, CString> lines;
    for (const auto& l : w.lines)
        lines.Add(CString(l.c_str()));
    std::vector<unsigned> flags = w.flags;
    std::vector<double> tabs;
    for (int i = 1; i <= 10; ++i)
        tabs.push_back(i * 8 * 6.0 / 72); // 8 characters of 10-point Courier (6 points each)
    int pages = 0;
    for (auto _ : state) {
        CDXPrinting printing;
        CString doc("report");
        printing.Initialise(doc, 0, nullptr);
        printing.SetupMargins(0.5, 0.5, 0.5, 0.5);
        printing.SetupTabPositions(unsigned(tabs.size()), tabs.data());
        // Both signs of success are needed: the return value, and a job error text that is empty.
        if (printing.Print(10, lines, flags.data()) != 1 || !printing.GetJobError().IsEmpty()) {
            state.SkipWithError("printing failed");
            break;
        }
        pages = printing.GetPageCount();
    }
    // Reached after a failed print as well, since the loop is left by break and not by return.
    ionwright::setPrintDialogPresenter(std::move(previous));
    state.counters["pages"] = pages;
}

void BM_Enscript(benchmark::State& state) {
    Workload& w = workload();
    std::string out = w.dir + "/report.ps";
    std::vector<std::string> args = {"enscript",         "--quiet",     "--media=A4",
                                     "--font=Courier10", "--tabsize=8", "--lines-per-page=60",
                                     "--output=" + out,  w.textFile};
    // posix_spawnp needs an array of writable pointers that ends in a null pointer. They point
    // into args, so args must not change from here on.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid;
        if (posix_spawnp(&pid, "enscript", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("enscript is not installed (./run installs it)");
            break;
        }
        int status = 0;
        // Waiting puts enscript's whole run into the measured time and also frees the ended
        // process's entry.
        waitpid(pid, &status, 0);
        // The exit status has a meaning only if the process ended normally, so WIFEXITED is tested
        // first.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("enscript failed");
            break;
        }
    }
    // Its page count, from the PostScript comments.
    std::ifstream in(out);
    std::string line;
    int pages = 0;
    while (std::getline(in, line))
        if (line.rfind("%%Page:", 0) == 0)
            ++pages;
    state.counters["pages"] = pages;
}

// The floor under ours: the same pages drawn straight on cairo's PDF surface, one call per
// line with tabs expanded to spaces, no header, no measuring.
void BM_CairoFloor(benchmark::State& state) {
    Workload& w = workload();
    std::vector<std::string> expanded;
    for (const auto& l : w.lines) {
        std::string e;
        for (char c : l)
            if (c == '\t')
                e.append(8 - e.size() % 8, ' ');
            else
                e += c;
        expanded.push_back(e);
    }
    const std::string out = w.dir + "/floor.pdf";
    for (auto _ : state) {
        // The size of A4 in points, at 72 to the inch.
        cairo_surface_t* surface = cairo_pdf_surface_create(out.c_str(), 595.276, 841.89);
        cairo_t* cr = cairo_create(surface);
        cairo_select_font_face(cr, "Liberation Mono", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 10);
        for (size_t i = 0; i < expanded.size(); ++i) {
            if (i > 0 && i % kLinesPerPage == 0)
                cairo_show_page(cr);
            // The text starts half an inch from the left. Its lines lie 11.33 points apart, from
            // 72 down to 683.82 for the last one on a page.
            cairo_move_to(cr, 36, 72 + double(i % kLinesPerPage) * 11.33);
            cairo_show_text(cr, expanded[i].c_str());
        }
        cairo_show_page(cr);
        cairo_destroy(cr);
        // Finishing writes out the rest of the PDF, so errors in writing can show up in the status
        // only after this call.
        cairo_surface_finish(surface);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
            state.SkipWithError("cairo failed");
        cairo_surface_destroy(surface);
    }
}

} // namespace

BENCHMARK(BM_CairoFloor)
    ->Name("Report100Pages/cairo-pdf-floor")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DXPrinting)->Name("Report100Pages/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
// The work is done in a child process, whose CPU time is not counted for the benchmark's thread.
// Only the wall clock sees it, so the other two use it as well.
BENCHMARK(BM_Enscript)
    ->Name("Report100Pages/enscript")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_MAIN();
