/*
 * Runs the command-line tool through a shell and checks its exit status and standard output
 * against small parameter files written by each test. The demo test instead reads the tool's
 * output file back through CParameterFile.
 */
#include "Fixture.h"

#include <cstdio>
#include <sys/wait.h>

namespace {
struct CliRun {
    int status;
    std::string out;
};

// Runs the command-line tool with the arguments (quoted), standard error dropped.
CliRun cli(const std::string& args) {
    const std::string cmd =
        std::string("\"") + std::getenv("IONWRIGHT_CLI") + "\" " + args + " 2>/dev/null";
    // The status stays -1 if the tool cannot be started, and is also -1 when it does not exit
    // normally, so neither case matches an expected exit code.
    CliRun r{-1, {}};
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Single quotes keep the shell from changing spaces or backslashes; the path itself must not
// contain a single quote.
std::string q(const CString& s) {
    return "'" + s.str() + "'";
}
} // namespace

using Cli = ParamFileTest;

TEST_F(Cli, DumpListsEveryEntryInFileOrder) {
    CString p = write("d.txt", "A,1\r\nSEC ONE\nB,2,3\n\nSEC TWO\nA,x\n");
    CliRun r = cli("paramfile dump " + q(p));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\tA\t1\nSEC ONE\tB\t2,3\nSEC TWO\tA\tx\n");
    CString e = write("e.txt", "[S]\nK=v=w\n");
    r = cli("paramfile dump " + q(e) + " --delim =");
    // Only the first delimiter splits a line, so K=v=w gives the value v=w.
    EXPECT_EQ(r.out, "[S]\tK\tv=w\n");
    EXPECT_EQ(cli("paramfile dump " + q(path("none"))).status, 2);
}

TEST_F(Cli, GetInBothModes) {
    CString p = write("g.txt", "A,0\nSEC\nA,1\nEND\nB,2\nA,3\n");
    struct Case {
        std::string args;
        int status;
        std::string out;
    } cases[] = {
        {"A", 0, "0\n"},
        {"A --section SEC", 0, "1\n"},
        {"B --section SEC --end END", 1, ""},
        {"B --section SEC", 0, "2\n"},
        {"A --cache", 0, "3\n"},               // the last A of the file
        {"A --section SEC --cache", 0, "1\n"}, // END, no comma, heads the last A
        {"B --section OTHER --cache", 1, ""},
        {"Nope", 1, ""},
        {"", 2, ""},
    };
    for (const auto& c : cases) {
        CliRun r = cli("paramfile get " + q(p) + " " + c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_EQ(r.out, c.out) << c.args;
    }
    EXPECT_EQ(cli("paramfile get " + q(path("none")) + " A").status, 2);
}

TEST_F(Cli, DemoWritesAFileThatReadsBack) {
    CString p = path("demo.par");
    ASSERT_EQ(cli("paramfile demo " + q(p)).status, 0);
    CParameterFile f(true);
    ASSERT_EQ(f.Open(p), 1);
    CString v;
    int flag = 0;
    EXPECT_EQ(f.FindAndReadOptionalEntry("Detector", v, flag), 1);
    EXPECT_EQ(flag, 1);
    double d = 0;
    // The entry is found, but its value reads back as the marker for a double that is not in the
    // file.
    EXPECT_EQ(f.FindAndReadOptionalEntry("Not Written", d), 1);
    EXPECT_EQ(d, CParameterFile::m_dDoubleNotInFile);
    EXPECT_EQ(f.FindAndReadEntry("Type", v, "FUNCTION 2", ""), 1);
    EXPECT_EQ(v, "MSMS");
}
