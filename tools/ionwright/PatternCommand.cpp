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

int show(const Parsed& p) {
    const std::string& file = p.args[0];
    CheckedPattern pattern;
    if (!pattern.FileFound(CString(file)))
        return fail("cannot open " + file);
    if (!pattern.Read(CString(file)))
        return fail("cannot read " + file);
    if (pattern.rejected)
        return fail(file + ": line " + std::to_string(pattern.GetNumberOfEntries() + 1) +
                    " is not a pattern point (x,y,state,width)");
    std::printf("%d points\n", pattern.GetNumberOfEntries());
    std::printf("%6s %14s %14s %6s %6s\n", "point", "x", "y", "state", "width");
    for (int i = 0; i < pattern.GetNumberOfEntries(); ++i)
        std::printf("%6d %14.6f %14.6f %6d %6d\n", i, pattern.GetXCoordinate(i),
                    pattern.GetYCoordinate(i), pattern.GetLaserState(i), pattern.GetLaserWidth(i));
    return 0;
}

} // namespace

const Register reg{{
    .name = "pattern",
    .sub = "show",
    .args = {{"FILE"}},
    .help = "a laser raster pattern",
    .run = show,
}};

} // namespace ionwright::cli
