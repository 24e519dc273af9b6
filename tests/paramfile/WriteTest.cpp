/*
 * Checks the writing half of CParameterFile. Output calls only queue lines in the object;
 * Close(true) writes them to the open file in call order, and a failed save keeps them for another
 * try. After New the text goes to a temporary beside the target, which takes its place at the
 * close, so several tests compare the folder and the old content before and after. The remainder
 * covers permissions, links, full disks, killed processes, pipes and reading back what was
 * written.
 */
#include "Fixture.h"

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

using Writes = ParamFileTest;

namespace {
// Words come from the string table, so the expected files follow its wording: 24202 stands for a
// set flag, 24203 for a cleared one, and 22010 serves as an entry name.
CString word(UINT id) {
    CString w;
    w.LoadString(id);
    return w;
}

// Counts what a folder holds besides the named files (temporaries left behind).
int strayFiles(const std::filesystem::path& dir, std::initializer_list<std::string> known) {
    int n = 0;
    // The iterator does not descend, so a subfolder counts as one entry and must be named in known
    // if it is expected.
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        bool k = false;
        for (auto& name : known)
            k = k || e.path().filename() == name;
        n += k ? 0 : 1;
    }
    return n;
}
} // namespace

TEST_F(Writes, EveryOutputFormWritesItsExactText) {
    const CString set = word(24202), clear = word(24203), res = word(22010);
    CString p = path("out.txt");
    CParameterFile f;
    ASSERT_EQ(f.New(p), 1);
    CUIntArray u;
    u.Add(1);
    u.Add(22);
    CStringArray s;
    s.Add("a");
    s.Add("");
    s.Add("c");
    f.OutputHeading("GENERAL");
    f.OutputHeading(22010u);
    // Text is written as it is, without quoting: a comma inside the value stays and the line
    // becomes "Text,v, w".
    f.OutputParameter("Text", CString("v, w"));
    f.OutputParameter(22010u, CString("rt"));
    f.OutputParameter("U", 4000000000u);
    f.OutputParameter(22010u, 7u);
    f.OutputParameter("I", -5);
    f.OutputParameter(22010u, -6);
    // Written by name, 5.0 becomes "5.0000"; written by resource number further down, it becomes
    // "5". 12.345678 gives "12.3457" either way.
    f.OutputParameter("D", 5.0);
    f.OutputParameter("D2", 12.345678);
    f.OutputParameter(22010u, 5.0);
    // At six significant digits a million turns to exponent form, and the exponent has three
    // digits: "1e+006".
    f.OutputParameter(22010u, 1e6);
    f.OutputParameter(22010u, 12.345678);
    f.OutputParameter("Two", 0.5, 1e6);
    f.OutputParameter(22010u, 1.0, -2.25);
    f.OutputParameter("Three", 1.5, 2.0, 1);
    f.OutputParameter("VF", 3.25, 1);
    f.OutputParameter("VF0", 3.25, 0);
    f.OutputParameter("SF", CString("Detector"), 1);
    f.OutputParameter("SF0", CString("Detector"), 0);
    f.OutputParameterArray("UA", u);
    f.OutputParameterArray("SA", s);
    f.OutputLine(2);
    // Zero empty lines is allowed and adds nothing, so just two line feeds stand before END.
    f.OutputLine(0);
    f.OutputHeading("END");
    EXPECT_EQ(read(p), ""); // nothing before Close(true)
    ASSERT_TRUE(f.Close(true));
    const std::string r = res.str();
    EXPECT_EQ(read(p), "GENERAL\n" + r + "\nText,v, w\n" + r + ",rt\nU,4000000000\n" + r +
                           ",7\nI,-5\n" + r + ",-6\nD,5.0000\nD2,12.3457\n" + r + ",5\n" + r +
                           ",1e+006\n" + r + ",12.3457\nTwo,0.5,1e+006\n" + r +
                           ",1,-2.25\nThree,1.5,2,1\nVF,3.25," + set.str() + "\nVF0,3.25," +
                           clear.str() + "\nSF,Detector," + set.str() + "\nSF0,Detector," +
                           clear.str() + "\nUA,1,22\nSA,a,,c\n\n\nEND\n");
}

TEST_F(Writes, OtherDelimiterButTwoNumberFormsKeepTheirComma) {
    CString p = path("eq.txt");
    CParameterFile f;
    f.SetDelimCharacter('=');
    ASSERT_EQ(f.New(p), 1);
    CUIntArray u;
    u.Add(1);
    u.Add(2);
    f.OutputParameter("N", 1);
    f.OutputParameter("Two", 1.0, 2.0);
    f.OutputParameter("Three", 1.0, 2.0, 0);
    f.OutputParameterArray("A", u);
    f.OutputParameter("VF", CString("x"), 0);
    ASSERT_TRUE(f.Close(true));
    // The delimiter follows the name everywhere and also separates list elements and the flag
    // word. Only the forms with two numbers put commas between their fields.
    EXPECT_EQ(read(p), "N=1\nTwo=1,2\nThree=1,2,0\nA=1=2\nVF=x=" + word(24203).str() + "\n");
}

TEST_F(Writes, NotInFileValuesAreNeverWritten) {
    CString p = path("nif.txt");
    CParameterFile f;
    ASSERT_EQ(f.New(p), 1);
    // The values that a read gives for an absent entry are dropped by the output calls. Reading an
    // entry and writing it back therefore does not create one that was not there.
    const double dmax = CParameterFile::m_dDoubleNotInFile;
    f.OutputParameter("S", CParameterFile::m_strStringNotInFile);
    f.OutputParameter(22010u, CParameterFile::m_strStringNotInFile);
    f.OutputParameter("U", CParameterFile::m_nUINTNotInFile);
    f.OutputParameter("I", CParameterFile::m_nIntNotInFile);
    f.OutputParameter("X", dmax);
    f.OutputParameter(22010u, dmax);
    f.OutputParameter("Two", dmax, 1.0);
    f.OutputParameter(22010u, dmax, 1.0);
    f.OutputParameter("Three", dmax, 1.0, 1);
    // The value-and-flag form also drops the unsigned substitute when it arrives as a double.
    f.OutputParameter("VF", 4294967295.0, 1);
    f.OutputParameter("SF", CParameterFile::m_strStringNotInFile, 1);
    f.OutputParameterArray("UA", CUIntArray());
    f.OutputParameterArray("SA", CStringArray());
    f.OutputParameter("TwoB", 1.0, dmax); // only the first number decides
    // Of all the calls above only TwoB left a line, since its first number is an ordinary one.
    EXPECT_EQ(f.pendingLineCount(), 1);
    ASSERT_TRUE(f.Close(true));
    EXPECT_EQ(read(p), "TwoB,1,1.79769e+308\n");

    CParameterFile r;
    ASSERT_EQ(r.Open(p), 1);
    double d = 0;
    // The skipped entry reads back as the same substitute, which closes the circle from write to
    // read.
    EXPECT_EQ(r.FindAndReadOptionalEntry("X", d), 1);
    EXPECT_EQ(d, dmax);
    CUIntArray u;
    EXPECT_EQ(r.FindAndReadOptionalArray("UA", u), 1);
    EXPECT_EQ(u.GetSize(), 0);
    // The plain array read treats the missing list as a failure, where the optional one above
    // accepts it.
    EXPECT_EQ(r.FindAndReadArray("UA", u), 0);
}

TEST_F(Writes, ValueAndFlagRoundTrip) {
    CString p = path("vf.txt");
    CParameterFile f;
    ASSERT_EQ(f.New(p), 1);
    f.OutputHeading("SEC");
    f.OutputParameter("Chan", CString("Detector"), 1);
    f.OutputParameter("Gain", 2.5, 1);
    f.OutputParameter("Off", CString("Detector"), 0);
    ASSERT_TRUE(f.Close(true));
    // The flag word was written from the string table and must be recognised by both the scan and
    // the cache.
    for (bool cache : {false, true}) {
        CParameterFile r(cache);
        ASSERT_EQ(r.Open(p), 1);
        CString v;
        int flag = 0;
        EXPECT_EQ(r.FindAndReadOptionalEntry("Chan", v, flag, "SEC", ""), 1);
        EXPECT_EQ(v, "Detector");
        EXPECT_EQ(flag, 1);
        double d = 0;
        EXPECT_EQ(r.FindAndReadOptionalEntry("Gain", d, flag, "SEC", ""), 1);
        EXPECT_EQ(d, 2.5);
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(r.FindAndReadOptionalEntry("Off", v, flag, "SEC", ""), 1);
        EXPECT_EQ(flag, 0);
    }
}

TEST_F(Writes, PendingLinesKeepProductionOrderWithTenDigitKeys) {
    CString p = path("many.txt");
    CParameterFile f;
    ASSERT_EQ(f.New(p), 1);
    std::string expected;
    // Passing 10000 lines matters because keys without leading zeros would sort "10000" before "2"
    // and mix up the file.
    for (int i = 0; i < 12000; ++i) {
        f.OutputParameter("N", i);
        expected += "N," + std::to_string(i) + "\n";
    }
    f.OutputLine(2);
    expected += "\n\n";
    CMapStringToString lines;
    // The map is filled with the queued lines without taking them away: the Close(true) further
    // down still writes them all.
    f.pendingLines(lines);
    // 12000 entries and two empty lines, numbered from 0, so the last key is 0000012001.
    EXPECT_EQ(lines.GetCount(), 12002);
    CString line;
    ASSERT_TRUE(lines.Lookup("0000000000", line));
    EXPECT_EQ(line, "N,0\n");
    ASSERT_TRUE(lines.Lookup("0000010001", line));
    EXPECT_EQ(line, "N,10001\n");
    ASSERT_TRUE(lines.Lookup("0000012001", line));
    EXPECT_EQ(line, "\n");
    ASSERT_TRUE(f.Close(true));
    EXPECT_EQ(read(p), expected);
    EXPECT_EQ(f.pendingLineCount(), 0);
}

TEST_F(Writes, PendingLinesAreWrittenOnceAndOnlyByCloseTrue) {
    CString p = path("once.txt");
    CParameterFile f;
    f.OutputHeading("EARLY"); // before any file: kept for the next Close(true) on an open file
    // With no file open there is nowhere to write, so the close fails and the line stays queued.
    EXPECT_FALSE(f.Close(true));
    EXPECT_EQ(f.pendingLineCount(), 1);
    ASSERT_EQ(f.New(p), 1);
    f.OutputHeading("A");
    f.Close(); // writes nothing, keeps the lines, and makes no file
    EXPECT_FALSE(std::filesystem::exists(p.GetString()));
    EXPECT_EQ(f.pendingLineCount(), 2);
    // New made no file, so one is put there by hand for Open to find.
    write("once.txt", "");
    ASSERT_EQ(f.Open(p), 1);
    ASSERT_TRUE(f.Close(true));
    // EARLY was queued before any file and A after New; both outlived a plain Close() and come out
    // in the order of the calls.
    EXPECT_EQ(read(p), "EARLY\nA\n");
    ASSERT_EQ(f.Open(p), 1);
    ASSERT_TRUE(f.Close(true)); // the second writes nothing
    EXPECT_EQ(read(p), "EARLY\nA\n");
    // The destructor discards them.
    {
        CParameterFile g;
        ASSERT_EQ(g.Open(p), 1);
        g.OutputHeading("LOST");
    }
    EXPECT_EQ(read(p), "EARLY\nA\n");
}

TEST_F(Writes, WritingAfterOpenAppendsEvenAfterReads) {
    CString p = write("app.txt", "SEC\nA,1\nB,2\n");
    CParameterFile f;
    ASSERT_EQ(f.Open(p), 1);
    CString v;
    ASSERT_EQ(f.FindAndReadEntry("A", v, "SEC", ""), 1); // the stream stops half way
    // The scan stopped after "A,1", so writing from that position would overwrite "B,2". The line
    // has to land at the end whatever was read before.
    f.OutputParameter("C", 3);
    ASSERT_TRUE(f.Close(true));
    EXPECT_EQ(read(p), "SEC\nA,1\nB,2\nC,3\n");
    // Also when the reads ran to the end and left the stream failed.
    ASSERT_EQ(f.Open(p), 1);
    f.FindAndReadEntry("Gone", v);
    f.OutputParameter("D", 4);
    ASSERT_TRUE(f.Close(true));
    EXPECT_EQ(read(p), "SEC\nA,1\nB,2\nC,3\nD,4\n");
}

TEST_F(Writes, NewReplacesTheFileOnlyWhenClosed) {
    CString p = write("m.txt", "OLD,1\n");
    ::chmod(p.GetString(), 0664);
    CParameterFile f;
    ASSERT_EQ(f.New(p), 1);
    f.OutputParameter("NEW", 2);
    // Until the close a reader sees the old file whole, never a half-written one.
    EXPECT_EQ(read(p), "OLD,1\n"); // the old content stays until the close
    ASSERT_TRUE(f.Close(true));
    EXPECT_EQ(read(p), "NEW,2\n");
    EXPECT_EQ(strayFiles(dir_, {"m.txt"}), 0);
    struct stat st {};
    ::stat(p.GetString(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0664u); // a replaced file keeps its permissions
    // Only a Close(true) replaces: a Close(), a destructor or a New of another file leave the
    // file as it was, and no temporary behind.
    ASSERT_EQ(f.New(p), 1);
    f.OutputParameter("NEWER", 3);
    f.Close();
    EXPECT_EQ(read(p), "NEW,2\n");
    // Close() kept the line "NEWER,3". Without this call it would be written by the next
    // Close(true) of f.
    f.discardPendingLines();
    {
        CParameterFile g;
        ASSERT_EQ(g.New(p), 1);
        g.OutputParameter("GONE", 4);
    }
    EXPECT_EQ(read(p), "NEW,2\n");
    ASSERT_EQ(f.New(p), 1);
    CString other = path("other.txt");
    // A second New gives up the first replacement, so nothing of it may appear under either name.
    ASSERT_EQ(f.New(other), 1);
    f.Close();
    EXPECT_EQ(read(p), "NEW,2\n");
    EXPECT_FALSE(std::filesystem::exists(other.GetString()));
    EXPECT_EQ(strayFiles(dir_, {"m.txt"}), 0);
}

TEST_F(Writes, FileModes) {
    // The umask is fixed so that the result does not depend on who runs the test. A new file then
    // gets 0666 without 022, which is 0644.
    const mode_t old = ::umask(022);
    CParameterFile f;
    CString p = path("plain.txt");
    ASSERT_EQ(f.New(p), 1);
    ASSERT_TRUE(f.Close(true));
    struct stat st {};
    ::stat(p.GetString(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    CString q = path("private.txt");
    // The mode stays set for later calls of New on this object, including the one that replaces
    // plain.txt.
    f.setFileMode(0640);
    ASSERT_EQ(f.New(q), 1);
    ASSERT_TRUE(f.Close(true));
    ::stat(q.GetString(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // An explicit mode also narrows a file it replaces.
    ASSERT_EQ(f.New(p), 1);
    ASSERT_TRUE(f.Close(true));
    ::stat(p.GetString(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ::umask(old);
}

TEST_F(Writes, NewFollowsALinkAndReplacesItsTarget) {
    CString real = write("real.txt", "OLD\n");
    std::filesystem::create_symlink(dir_ / "real.txt", dir_ / "link.txt");
    CString link = path("link.txt");
    CParameterFile f;
    // The link must be resolved before the file is replaced. A rename onto the link's own name
    // would turn it into an ordinary file and leave real.txt with its old content.
    ASSERT_EQ(f.New(link), 1);
    f.OutputHeading("NEW");
    ASSERT_TRUE(f.Close(true));
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "link.txt"));
    EXPECT_EQ(read(real), "NEW\n");
}

TEST_F(Writes, FullDiskOnAppendIsReportedAndTheLinesKept) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    CParameterFile f;
    CString full("/dev/full");
    // This device opens normally but refuses each write for lack of space, so the failure can only
    // show at the close.
    ASSERT_EQ(f.Open(full, fstreamS::out | fstreamS::app, 0), 1);
    f.OutputHeading("SEC");
    f.OutputParameter("A", 1);
    EXPECT_FALSE(f.Close(true));
    EXPECT_EQ(f.IsOpen(), 0);
    EXPECT_EQ(f.pendingLineCount(), 2); // not lost: a caller may save elsewhere
    CString p = path("elsewhere.txt");
    // The same object can save its kept lines to another file, without the output calls being
    // repeated.
    ASSERT_EQ(f.New(p), 1);
    ASSERT_TRUE(f.Close(true));
    EXPECT_EQ(read(p), "SEC\nA,1\n");
}

TEST_F(Writes, FailedSaveLeavesThePreviousFileWhole) {
    // A file-size limit makes writes fail as a full disk would, for any user.
    const std::string old = "OLD," + std::string(100, 'o') + "\n";
    CString p = write("keep.txt", old);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that Close can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, so it can be raised again afterwards. The 2000 lines come to
    // 18890 bytes, well beyond 4096.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    CParameterFile f;
    ASSERT_EQ(f.New(p), 1);
    for (int i = 0; i < 2000; ++i)
        f.OutputParameter("Line", i);
    // The result is stored and checked after the limit is lifted, so that test output is not cut
    // off by it.
    const bool ok = f.Close(true);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(ok);
    EXPECT_EQ(read(p), old);
    EXPECT_EQ(strayFiles(dir_, {"keep.txt"}), 0);
    EXPECT_EQ(f.pendingLineCount(), 2000);
}

TEST_F(Writes, ReplacingSomethingThatIsNoFileFails) {
    // The inner folder makes the target non-empty and shows below that New did not touch it.
    std::filesystem::create_directories(dir_ / "folder" / "inside");
    ionwright::MessageBoxRecorder boxes;
    CParameterFile f;
    CString p = path("folder");
    EXPECT_EQ(f.New(p), 0);
    EXPECT_EQ(boxes.count(), 1u);
    // New does not create missing parent folders; it fails with a message of its own.
    CString inMissing = path("no/such/dir/f.txt");
    EXPECT_EQ(f.New(inMissing), 0);
    EXPECT_EQ(boxes.count(), 2u);
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "folder" / "inside"));
}

// A name the folder cannot hold fails at New, with the create-failure message, not at the
// close after everything was written.
TEST_F(Writes, ANameTooLongForTheFileSystemFailsAtNew) {
    ionwright::MessageBoxRecorder boxes;
    // Folders nested deeper than a path can name, made one step at a time.
    std::string deep;
    // Each folder is made and opened relative to the one before, so no single call needs the whole
    // path, which would be refused for its length.
    int at = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    // 17 names of 250 characters with 16 slashes give 4266 characters, more than the 4096 that
    // Linux accepts in a path.
    for (int i = 0; i < 17 && at >= 0; ++i) {
        const std::string step(250, char('a' + i));
        ::mkdirat(at, step.c_str(), 0755);
        int next = ::openat(at, step.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(at);
        at = next;
        deep += (i ? "/" : "") + step;
    }
    // A failed step leaves at below zero and ends the loop, so one check covers them all.
    ASSERT_GE(at, 0);
    ::close(at);
    const struct {
        std::string name;
        bool fits;
    } cases[] = {
        {std::string(255, 'n'), true},  // the longest name: the temporary's name is shortened
        {std::string(256, 'n'), false}, // one more than any Linux file system holds
        {std::string(300, 'n') + ".exp", false},
        {deep + "/f.exp", false}, // the whole path, though every folder on it exists
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        boxes.clear();
        CParameterFile f;
        CString p = path(c.name);
        if (!c.fits) {
            EXPECT_EQ(f.New(p), 0);
            EXPECT_EQ(f.IsOpen(), 0);
            ASSERT_EQ(boxes.count(), 1u);
            EXPECT_NE(boxes.shown()[0].text.find("Cannot create"), std::string::npos);
            // After the refused New no file is open, so even a Close(true) with nothing queued
            // answers false.
            EXPECT_FALSE(f.Close(true));
        } else {
            ASSERT_EQ(f.New(p), 1);
            f.OutputParameter("A", 1);
            EXPECT_TRUE(f.Close(true));
            EXPECT_EQ(read(p), "A,1\n");
            EXPECT_EQ(boxes.count(), 0u);
            // The file is removed so that the count below can expect nothing but the top folder of
            // the nested chain, whose name is the first 250 characters of deep.
            std::filesystem::remove(p.GetString());
        }
        EXPECT_EQ(strayFiles(dir_, {deep.substr(0, 250)}), 0);
    }
}

// A save killed between New and its close leaves its temporary; the next save of that target
// removes the temporaries of processes that no longer run, and only those.
TEST_F(Writes, TemporariesOfDeadSavesAreRemovedByTheNextSave) {
    CString p = write("m.txt", "OLD,1\n");
    // A child process is needed because the temporary is only left behind when its owner dies
    // without running any destructor.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CParameterFile f;
        f.New(p);
        f.OutputParameter("HALF", 1);
        ::kill(::getpid(), SIGKILL); // no destructor, no close: as a power cut or kill -9
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Waiting for the child also clears its process table entry; until then its number would still
    // belong to an existing process.
    ASSERT_TRUE(WIFSIGNALED(status));
    std::vector<std::string> left;
    for (auto& e : std::filesystem::directory_iterator(dir_))
        if (e.path().filename() != "m.txt")
            left.push_back(e.path().filename().string());
    ASSERT_EQ(left.size(), 1u);
    // The temporary's name carries the target and the process number, which lets a later save
    // decide whether its owner still runs.
    EXPECT_EQ(left[0].rfind(".m.txt." + std::to_string(child) + ".", 0), 0u) << left[0];
    // Temporaries of a running process, of another target and of unknown form stay.
    const std::string live = ".m.txt.1.0123456789abcdef.tmp";
    const std::string other = ".n.txt." + std::to_string(child) + ".0123456789abcdef.tmp";
    const std::string odd = ".m.txt.notapid.tmp";
    for (const auto& n : {live, other, odd})
        write(n, "x");
    EXPECT_EQ(read(p), "OLD,1\n");
    CParameterFile f;
    ASSERT_EQ(f.New(p), 1);
    f.OutputParameter("NEW", 2);
    ASSERT_TRUE(f.Close(true));
    EXPECT_EQ(read(p), "NEW,2\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / left[0]));
    EXPECT_EQ(strayFiles(dir_, {"m.txt", live, other, odd}), 0);
}

TEST_F(Writes, ReadOnlyFolderFailsForOrdinaryUsers) {
    // Root may write to a folder whatever its permissions, so New would not fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    CString p = write("ro.txt", "OLD\n");
    ::chmod(dir_.c_str(), 0555);
    ionwright::MessageBoxRecorder boxes;
    CParameterFile f;
    // The old file itself is writable. New fails because the replacement has to be created in the
    // folder, and that needs write permission there.
    EXPECT_EQ(f.New(p), 0);
    ::chmod(dir_.c_str(), 0755);
    EXPECT_EQ(read(p), "OLD\n");
}

TEST_F(Writes, SharedFileObjectKeepsCallOrder) {
    CString p = path("shared.txt");
    CParameterFile f;
    ASSERT_EQ(f.New(p), 1);
    // Several parts of a program may write through one pointer; the lines share a single queue, so
    // their order is that of the calls.
    CParameterFile* shared = &f;
    shared->OutputHeading("GENERAL");
    for (int fn = 1; fn <= 3; ++fn) {
        shared->OutputHeading(CString(("FUNCTION " + std::to_string(fn)).c_str()));
        shared->OutputParameter("Type", fn);
    }
    ASSERT_TRUE(f.Close(true));
    EXPECT_EQ(read(p), "GENERAL\nFUNCTION 1\nType,1\nFUNCTION 2\nType,2\nFUNCTION 3\nType,3\n");
    CParameterFile r(true);
    ASSERT_EQ(r.Open(p), 1);
    int t = 0;
    EXPECT_EQ(r.FindAndReadEntry("Type", t, "FUNCTION 2", "FUNCTION 3"), 1);
    EXPECT_EQ(t, 2);
}

TEST_F(Writes, NumberPairsReadBackWithAnyDelimiter) {
    // The pair forms put a comma between their numbers whatever the delimiter; reading them
    // must split there too.
    for (char delim : {',', '=', ';'}) {
        // Each delimiter gets its own file. With ';' the first line reads "Two;0.5,1e+006", so the
        // name is split at the delimiter and the numbers at the comma.
        CString p = path(std::string("pairs") + delim + ".txt");
        CParameterFile f;
        f.SetDelimCharacter(delim);
        ASSERT_EQ(f.New(p), 1);
        f.OutputParameter("Two", 0.5, 1e6);
        f.OutputParameter(22010u, -1.25, 3.0);
        f.OutputParameter("Three", 1.5, 2.0, 1);
        ASSERT_TRUE(f.Close(true));
        for (bool cache : {false, true}) {
            if (cache && delim != ',')
                continue; // the cache knows only comma entries
            SCOPED_TRACE(testing::Message() << delim << " cache " << cache);
            CParameterFile r(cache);
            r.SetDelimCharacter(delim);
            ASSERT_EQ(r.Open(p), 1);
            double a = 0, b = 0;
            int flag = 0;
            EXPECT_EQ(r.FindAndReadOptionalEntry("Two", a, b), 1);
            EXPECT_EQ(a, 0.5);
            EXPECT_EQ(b, 1e6);
            EXPECT_EQ(r.FindAndReadOptionalEntry(22010u, a, b), 1);
            EXPECT_EQ(a, -1.25);
            EXPECT_EQ(b, 3.0);
            EXPECT_EQ(r.FindAndReadOptionalEntry("Three", a, b, flag), 1);
            EXPECT_EQ(a, 1.5);
            EXPECT_EQ(b, 2.0);
            EXPECT_EQ(flag, 1);
        }
    }
}

TEST_F(Writes, LinesGoThroughAPipe) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Opening this path reaches the write end of the pipe, which gives New and Open a name for
    // something that is no regular file.
    CString end(("/proc/self/fd/" + std::to_string(fds[1])).c_str());
    if (!std::filesystem::exists(end.GetString()))
        GTEST_SKIP() << "no /proc";
    // A pipe cannot be replaced by a rename, so after New the lines must be written into it
    // directly. Both passes send the same 8 bytes, which is little enough for the pipe to hold
    // before anyone reads.
    for (bool made : {true, false}) { // New, or Open for appending
        CParameterFile f;
        ASSERT_EQ(made ? f.New(end) : f.Open(end, fstreamS::out | fstreamS::app, 0), 1);
        f.OutputHeading("SEC");
        f.OutputParameter("A", 1);
        EXPECT_TRUE(f.Close(true)) << made;
        EXPECT_EQ(f.pendingLineCount(), 0);
    }
    ::close(fds[1]);
    std::string got;
    char buf[256];
    ssize_t n;
    // The loop ends because the write end was closed just above; with it still open, read would
    // wait for more data.
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        got.append(buf, size_t(n));
    ::close(fds[0]);
    EXPECT_EQ(got, "SEC\nA,1\nSEC\nA,1\n");
}
