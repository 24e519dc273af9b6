// ionwright pattern: shows a laser raster pattern file.
#include "Command.h"

#include <ionwright/instrument/PatternFile.h>

#include <cstdio>

namespace ionwright::cli {
namespace {

int run(const Args& args) {
    if (args.size() != 2 || args[0] != "show")
        return fail("usage: ionwright pattern show FILE", 2);
    CPatternFile pattern;
    if (!pattern.FileFound(CString(args[1])))
        return fail("cannot open " + args[1]);
    if (!pattern.Read(CString(args[1])))
        return fail("cannot read " + args[1]);
    std::printf("%d points\n", pattern.GetNumberOfEntries());
    std::printf("%6s %14s %14s %6s %6s\n", "point", "x", "y", "state", "width");
    for (int i = 0; i < pattern.GetNumberOfEntries(); ++i)
        std::printf("%6d %14.6f %14.6f %6d %6d\n", i, pattern.GetXCoordinate(i),
                    pattern.GetYCoordinate(i), pattern.GetLaserState(i), pattern.GetLaserWidth(i));
    return 0;
}

} // namespace

static Register reg({"pattern", "  pattern show FILE                   a laser raster pattern",
                     run});

} // namespace ionwright::cli
