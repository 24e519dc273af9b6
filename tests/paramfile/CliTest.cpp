/*
 * Runs the paramfile command of the tool as a separate call and checks its exit status and output
 * for dump, get and demo. Input files are written by the fixture into the test's own folder. The
 * status is 0 for success, 1 for an entry that is not found and 2 for a missing file or argument.
 */
#include "Fixture.h"
#include "common/ToolRunner.h"

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// The tool's paramfile command with the words after it.
iwtest::ToolResult paramfile(const Words& words) {
    Words all{"paramfile"};
    all.insert(all.end(), words.begin(), words.end());
    return iwtest::runTool(all);
}

} // namespace

using Cli = ParamFileTest;

TEST_F(Cli, DumpListsEveryEntryInFileOrder) {
    // Mixes both line endings and has a blank line, which gives no output. Entries before the
    // first section are listed with an empty section column.
    CString p = write("d.txt", "A,1\r\nSEC ONE\nB,2,3\n\nSEC TWO\nA,x\n");
    iwtest::ToolResult r = paramfile({"dump", p.str()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\tA\t1\nSEC ONE\tB\t2,3\nSEC TWO\tA\tx\n");
    CString e = write("e.txt", "[S]\nK=v=w\n");
    // Only the first delimiter splits the line, so the value keeps its own equals sign.
    r = paramfile({"dump", e.str(), "--delim", "="});
    EXPECT_EQ(r.out, "[S]\tK\tv=w\n");
    EXPECT_EQ(paramfile({"dump", path("none").str()}).status, 2);
}

TEST_F(Cli, GetInBothModes) {
    // B lies beyond END: a search from SEC finds it unless --end stops it there. A occurs three
    // times, so the output shows which one was picked.
    CString p = write("g.txt", "A,0\nSEC\nA,1\nEND\nB,2\nA,3\n");
    struct Case {
        Words args;
        int status;
        std::string out;
    } cases[] = {
        {{"A"}, 0, "0\n"},
        {{"A", "--section", "SEC"}, 0, "1\n"},
        {{"B", "--section", "SEC", "--end", "END"}, 1, ""},
        {{"B", "--section", "SEC"}, 0, "2\n"},
        {{"A", "--cache"}, 0, "3\n"},                     // the last A of the file
        {{"A", "--section", "SEC", "--cache"}, 0, "1\n"}, // END, no comma, heads the last A
        {{"B", "--section", "OTHER", "--cache"}, 1, ""},
        {{"Nope"}, 1, ""},
        {{}, 2, ""},
    };
    for (const auto& c : cases) {
        Words words{"get", p.str()};
        words.insert(words.end(), c.args.begin(), c.args.end());
        iwtest::ToolResult r = paramfile(words);
        EXPECT_EQ(r.status, c.status) << iwtest::joined(c.args) << " " << r.err;
        EXPECT_EQ(r.out, c.out) << iwtest::joined(c.args);
    }
    EXPECT_EQ(paramfile({"get", path("none").str(), "A"}).status, 2);
}

TEST_F(Cli, DemoWritesAFileThatReadsBack) {
    CString p = path("demo.par");
    ASSERT_EQ(paramfile({"demo", p.str()}).status, 0);
    CParameterFile f(true);
    ASSERT_EQ(f.Open(p), 1);
    CString v;
    int flag = 0;
    EXPECT_EQ(f.FindAndReadOptionalEntry("Detector", v, flag), 1);
    EXPECT_EQ(flag, 1);
    double d = 0;
    EXPECT_EQ(f.FindAndReadOptionalEntry("Not Written", d), 1);
    // The read reports success but hands back the marker for a value that is not in the file.
    EXPECT_EQ(d, CParameterFile::m_dDoubleNotInFile);
    EXPECT_EQ(f.FindAndReadEntry("Type", v, "FUNCTION 2", ""), 1);
    EXPECT_EQ(v, "MSMS");
}
