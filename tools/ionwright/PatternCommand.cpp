// ionwright pattern: shows a laser raster pattern file.
#include "Command.h"

#include <ionwright/instrument/PatternFile.h>

#include <cstdio>
#include <string>

namespace ionwright::cli {
namespace {

// Notes a line the reader rejected: the read still counts as done, but the file is not a
// pattern the tool can show as whole.
class CheckedPattern : public CPatternFile {
public:
    bool rejected = false;

protected:
    bool ReadLine() override {
        bool ok = CPatternFile::ReadLine();
        rejected = rejected || !ok;
        return ok;
    }
};

int run(const Args& args) {
    if (args.size() != 2 || args[0] != "show")
        return fail("usage: ionwright pattern show FILE", 2);
    CheckedPattern pattern;
    if (!pattern.FileFound(CString(args[1])))
        return fail("cannot open " + args[1]);
    if (!pattern.Read(CString(args[1])))
        return fail("cannot read " + args[1]);
    if (pattern.rejected)
        return fail(args[1] + ": line " + std::to_string(pattern.GetNumberOfEntries() + 1) +
                    " is not a pattern point (x,y,state,width)");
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
