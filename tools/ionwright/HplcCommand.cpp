// ionwright hplc: shows an HPLC description file.
#include "Command.h"

#include <ionwright/instrument/MSInstHPLCFile.h>
#include <ionwright/outside/FileStream.h>

#include <cstdio>

namespace ionwright::cli {
namespace {

// The rows are printed whatever Read returned, so a description that lacks entries still shows
// what the object holds before the command ends in failure.
int show(const Parsed& p) {
    const std::string& file = p.args[0];
    FileInfo info;
    // This test comes before the read so that a missing path or a folder is reported as "cannot
    // open", apart from the later message about lacking entries.
    if (!fileInfo(file, info) || !info.regular)
        return fail("cannot open " + file);
    CMSInstHPLCFile hplc;
    int ok = hplc.Read(CString(file));
    std::printf("%-26s %g\n", "Run Time", double(hplc.m_fRunTime));
    std::printf("%-26s %d\n", "RunTime Override", hplc.m_nRunTimeOverride);
    std::printf("%-26s %d\n", "Aquire DAD", hplc.m_nAcquireDAD);
    std::printf("%-26s %g\n", "Column Temperature 1", double(hplc.m_fColumnTemperature1));
    std::printf("%-26s %g\n", "Column Temperature 2", double(hplc.m_fColumnTemperature2));
    std::printf("%-26s %d\n", "Gradient Override", hplc.m_nGradientOverride);
    std::printf("%-26s %d\n", "Switch Override", hplc.m_nSwitchOverride);
    std::printf("%-26s %d\n", "Prerun Gradient Override", hplc.m_nPrerunGradientOverride);
    std::printf("%-26s %s\n", "Column Name", hplc.m_strColumnName.GetString());
    std::printf("%-26s %d\n", "Switch Pattern", hplc.m_nSwitchPattern);
    std::printf("%-26s %d\n", "Gradient rows", hplc.m_GradientTable.GetCount());
    std::printf("  %4s %9s %9s %8s %8s %8s %8s %5s\n", "row", "time", "flow", "%A", "%B", "%C",
                "%D", "curve");
    int i = 0;
    // GetNext hands back the row at pos and moves pos to the next one, so the loop header only has
    // to count. Rows are numbered from 0, and an empty table has a null head position, which
    // leaves just the column headings.
    for (POSITION pos = hplc.m_GradientTable.GetHeadPosition(); pos; ++i) {
        const HPLCPumpTimeTableLine& r = hplc.m_GradientTable.GetNext(pos);
        std::printf("  %4d %9.4f %9.4f %8.4f %8.4f %8.4f %8.4f %5d\n", i, double(r.fTime),
                    double(r.fFlowRate), double(r.fPercentA), double(r.fPercentB),
                    double(r.fPercentC), double(r.fPercentD), r.nCurve);
    }
    // The result of Read is looked at only now, after the output, and decides the exit status.
    if (!ok)
        return fail("the HPLC description " + file + " lacks needed entries");
    return 0;
}

} // namespace

const Register reg{{
    .name = "hplc",
    .sub = "show",
    .args = {{"FILE"}},
    .help = "an HPLC description file",
    .run = show,
}};

} // namespace ionwright::cli
