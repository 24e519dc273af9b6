/*
 * Exercises the fstreamS class on real files in a scratch folder: open modes, line reads, shared
 * read and write position, replacement at close, devices, path mapping and file times. A test
 * writes a file through the fixture, drives the stream, then reads the file back from disk, so
 * what the stream claims is checked against what was stored. Two rules run through the cases: the
 * stream refuses output while a failure or end of file is set, and a truncating open leaves the
 * old file in place until close succeeds.
 */
#include "common/Scratch.h"

#include <ionwright/ionwright.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {
using FileStream = iwtest::ScratchTest;
} // namespace

TEST_F(FileStream, OpenModes) {
    using S = fstreamS;
    const std::string existing = write("e.txt", "abc\n");
    const std::string absent = path("absent.txt");
    struct Case {
        int mode;
        bool onExisting;
        bool opens;
        const char* afterClose; // content after writing "X", or null when nothing is written
    } cases[] = {
        {S::in, true, true, nullptr},
        {S::in, false, false, nullptr},
        {S::in | S::out, false, true, "X"},      // creates
        {S::in | S::out, true, true, "Xbc\n"},   // writes at the start
        {S::out, true, true, "X"},               // output alone truncates
        {S::out | S::app, true, true, "abc\nX"}, // appends
        {S::in | S::out | S::ate, true, true, "abc\nX"},
        {S::in | S::out | S::trunc, true, true, "X"},
        {S::in | S::out | S::app | S::nocreate, true, true, "abc\nX"},
        {S::in | S::out | S::nocreate, false, false, nullptr},
        {S::out | S::noreplace, true, false, nullptr},
        {S::out | S::noreplace, false, true, "X"},
        {S::out | S::trunc | S::noreplace, false, true, "X"},
        {0, true, false, nullptr},
        {S::in | S::trunc, true, false, nullptr}, // truncation needs output
    };
    // Both files are put back to their starting state for each row, so a row that creates,
    // truncates or appends cannot change the outcome of the next one.
    for (const auto& c : cases) {
        write("e.txt", "abc\n");
        std::filesystem::remove(absent);
        // The flag picks the path: e.txt holding "abc\n", or a name with nothing behind it.
        const std::string& p = c.onExisting ? existing : absent;
        fstreamS s;
        EXPECT_EQ(s.open(p.c_str(), c.mode), c.opens) << std::hex << c.mode;
        EXPECT_EQ(s.is_open(), c.opens);
        if (!c.opens) {
            EXPECT_TRUE(s.fail());
            // A refused open must leave nothing behind. For in with nocreate on the absent path, a
            // stray empty file would show up here.
            EXPECT_EQ(std::filesystem::exists(absent), false) << std::hex << c.mode;
            continue;
        }
        // Rows with no expected content open for input alone, so they are closed without a write.
        if (c.afterClose)
            s << "X";
        EXPECT_TRUE(s.close()) << std::hex << c.mode;
        if (c.afterClose) {
            EXPECT_EQ(read(p), c.afterClose) << std::hex << c.mode;
        }
    }
}

TEST_F(FileStream, BoundedLineReadsKeepTheClassicRules) {
    const std::string p = write("l.txt", "abcdef\r\nxy\nlast");
    fstreamS s(p.c_str(), fstreamS::in);
    ASSERT_TRUE(s.is_open());
    char buf[5];
    // The size counts the terminating null, so 5 leaves room for "abcd". No delimiter was reached,
    // which sets the failure but not the end of file, and "ef" stays unread.
    s.getline(buf, 5); // four characters fit: the line is cut and the stream fails
    EXPECT_STREQ(buf, "abcd");
    EXPECT_TRUE(s.fail());
    EXPECT_FALSE(s.eof());
    s.clear();
    s.getline(buf, 5); // the rest of the line is still there, "\r\n" read as "\n"
    EXPECT_STREQ(buf, "ef");
    // The count takes in the delimiter although it is not stored: 'e', 'f' and one newline, since
    // the pair "\r\n" counts as a single character in text mode.
    EXPECT_EQ(s.gcount(), 3);
    EXPECT_TRUE(s.good());
    // Size 3 holds two characters and the null. "xy" fills it, and finding the delimiter right
    // after it is what keeps this apart from the cut line above.
    s.getline(buf, 3); // exactly filled and then the delimiter: no failure
    EXPECT_STREQ(buf, "xy");
    EXPECT_TRUE(s.good());
    // The last line has no delimiter. Its four characters fit, so the read succeeds and leaves
    // just the end of file set.
    s.getline(buf, 5);
    EXPECT_STREQ(buf, "last");
    EXPECT_TRUE(s.eof());
    EXPECT_FALSE(s.fail());
    // Nothing is left to extract, and a read that takes no characters is a failure.
    s.getline(buf, 5);
    EXPECT_TRUE(s.fail());
    EXPECT_EQ(s.gcount(), 0);
    // Seeking clears the end of file; the classic state needs clear() for the failure.
    s.clear();
    s.seekg(0);
    std::string line;
    ASSERT_TRUE(s.getline(line));
    EXPECT_EQ(line, "abcdef");
    // Positions are byte offsets in the file, not counts of translated characters: six letters
    // plus "\r\n" make 8, although the line came back without its ending.
    EXPECT_EQ(s.tellg(), 8);
    EXPECT_EQ(s.get(), 'x');
}

TEST_F(FileStream, BinaryModeKeepsCarriageReturns) {
    const std::string p = write("b.txt", "a\r\nb\r\n");
    fstreamS s(p.c_str(), fstreamS::in | fstreamS::binary);
    std::string line, all;
    ASSERT_TRUE(s.getline(line));
    EXPECT_EQ(line, "a\r");
    s.seekg(0);
    ASSERT_TRUE(s.readAll(all));
    EXPECT_EQ(all, "a\r\nb\r\n");
    // The same bytes through a text stream lose each carriage return that precedes a newline.
    fstreamS t(p.c_str(), fstreamS::in);
    ASSERT_TRUE(t.readAll(all));
    EXPECT_EQ(all, "a\nb\n");
    EXPECT_TRUE(t.eof());
}

// Line lengths run from 0 to 245000 in steps of 5000, about 6 MB in all, so lines and their "\r\n"
// endings fall at many different offsets of whatever buffer the stream uses.
TEST_F(FileStream, LinesOfAnyLengthAcrossTheBuffer) {
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += std::string(size_t(i * 5000), char('a' + i % 26)) + "\r\n";
    const std::string p = write("big.txt", text);
    fstreamS s(p.c_str(), fstreamS::in);
    std::string line;
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(s.getline(line)) << i;
        EXPECT_EQ(line.size(), size_t(i * 5000)) << i;
    }
    // The text ends with a delimiter, so there is no empty fifty-first line to read.
    EXPECT_FALSE(s.getline(line));
}

TEST_F(FileStream, ReadingThenWritingUsesTheSharedPosition) {
    const std::string p = write("rw.txt", "line1\nline2\n");
    fstreamS s(p.c_str(), fstreamS::in | fstreamS::out);
    std::string line;
    ASSERT_TRUE(s.getline(line));
    // The line read left the position at 6, just past the first newline, even if more was
    // buffered. The five bytes written there cover "line2" and leave its newline alone.
    s << "LINE2";
    s.seekg(0);
    ASSERT_TRUE(s.readAll(line));
    EXPECT_EQ(line, "line1\nLINE2\n");
    // Reading everything set the end of file, and output is refused until that is cleared.
    s.clear();
    s << "x"; // after the end
    EXPECT_TRUE(s.close());
    EXPECT_EQ(read(p), "line1\nLINE2\nx");
}

TEST_F(FileStream, WritesNeedAGoodStream) {
    const std::string p = write("g.txt", "a\n");
    fstreamS s(p.c_str(), fstreamS::in | fstreamS::out | fstreamS::app);
    std::string all;
    s.readAll(all);
    s << "lost"; // end of file set: the classic stream refuses output
    EXPECT_TRUE(s.fail());
    s.clear();
    // Numbers take the classic runtime's form: six significant digits and an exponent of at least
    // three digits, so 1e6 becomes "1e+006" and not "1e+06".
    s << "kept" << 12 << ' ' << 2.5 << ' ' << 1e6;
    EXPECT_TRUE(s.close());
    EXPECT_EQ(read(p), "a\nkept12 2.5 1e+006");
    fstreamS r(p.c_str(), fstreamS::in);
    // Writing to a stream opened for input alone sets the bad state, not merely a failure.
    r << "x";
    EXPECT_TRUE(r.bad());
}

TEST_F(FileStream, TruncationReplacesAtCloseAndFailuresKeepTheTarget) {
    const std::string p = write("t.txt", "old\n");
    {
        fstreamS s(p.c_str(), fstreamS::out | fstreamS::trunc);
        s << "new\n";
        s.flush();
        // Flushing does not publish the new text. The target changes at close, so a reader sees
        // either the whole old file or the whole new one.
        EXPECT_EQ(read(p), "old\n");
        EXPECT_TRUE(s.close());
        EXPECT_EQ(read(p), "new\n");
    }
    {
        // A stream dropped without close (unwinding past a half-made file) replaces nothing.
        fstreamS s(p.c_str(), fstreamS::out | fstreamS::trunc);
        s << "third\n";
    }
    EXPECT_EQ(read(p), "new\n");
    {
        fstreamS s(p.c_str(), fstreamS::out | fstreamS::trunc);
        s << "fourth\n";
        // Abandoning closes the stream at once and drops the new text, with the same effect on the
        // target as the destructor above.
        s.abandon();
        EXPECT_FALSE(s.is_open());
    }
    EXPECT_EQ(read(p), "new\n");
    // A target that turned into a folder before the close cannot be replaced.
    const std::string d = path("d");
    {
        fstreamS s(d.c_str(), fstreamS::out | fstreamS::trunc);
        ASSERT_TRUE(s.is_open());
        // Nothing existed at this path when the stream opened. The inner folder also keeps "d"
        // from being empty, so a rename cannot quietly take its place.
        std::filesystem::create_directories(scratch_.dir() / "d" / "busy");
        s << "x";
        EXPECT_FALSE(s.close());
        EXPECT_TRUE(s.fail());
    }
    EXPECT_TRUE(std::filesystem::is_directory(scratch_.dir() / "d" / "busy"));
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(scratch_.dir()))
        ++entries;
    EXPECT_EQ(entries, 2); // t.txt and d: no temporary left
    // Fail if present holds until the rename.
    const std::string n = path("n.txt");
    fstreamS s(n.c_str(), fstreamS::out | fstreamS::trunc | fstreamS::noreplace);
    ASSERT_TRUE(s.is_open());
    // The name was free at open and is taken now, so the check made at open is not enough: close
    // has to notice the newcomer and leave it whole.
    write("n.txt", "raced\n");
    s << "mine";
    EXPECT_FALSE(s.close());
    EXPECT_EQ(read(n), "raced\n");
}

TEST_F(FileStream, CloseReportsAFullDisk) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP();
    // Writes to /dev/full fail for lack of space. Output may sit in a buffer until close, which is
    // why the result of close is the one that counts, and the stream ends up closed even though it
    // failed.
    fstreamS s("/dev/full", fstreamS::out | fstreamS::app);
    ASSERT_TRUE(s.is_open());
    s << "data";
    EXPECT_FALSE(s.close());
    EXPECT_FALSE(s.is_open());
    // Closing a stream that is not open fails too.
    EXPECT_FALSE(s.close());
}

TEST_F(FileStream, WritesToADeviceThatCannotSyncSucceed) {
    if (!std::filesystem::exists("/dev/null"))
        GTEST_SKIP();
    // A device or pipe has nothing to sync; what was written reached it.
    for (int mode : {fstreamS::out | fstreamS::app, fstreamS::in | fstreamS::out | fstreamS::trunc,
                     fstreamS::out}) {
        fstreamS s("/dev/null", mode);
        ASSERT_TRUE(s.is_open()) << mode;
        s << "data";
        EXPECT_TRUE(s.close()) << mode;
    }
    CParameterFile f;
    CString null("/dev/null");
    ASSERT_EQ(f.New(null), 1);
    f.OutputHeading("SEC");
    // The parameter file writer has to accept the same device: close succeeds and no line is left
    // pending.
    EXPECT_TRUE(f.Close(true));
    EXPECT_EQ(f.pendingLineCount(), 0);
}

TEST_F(FileStream, PathsAreMapped) {
    // The variable stands in for drive Q, and the name on disk is in mixed case, so opening needs
    // both the drive mapping and a search that ignores case. The stream then reports the real
    // name.
    env_.set("IONWRIGHT_DRIVE_Q", scratch_.dir());
    write("Mixed.TXT", "m\n");
    fstreamS s("q:\\mixed.txt", fstreamS::in);
    ASSERT_TRUE(s.is_open());
    EXPECT_EQ(s.path(), path("Mixed.TXT"));
    std::string line;
    s.getline(line);
    EXPECT_EQ(line, "m");
    fstreamS w("Q:/sub_absent/new.txt", fstreamS::out);
    EXPECT_FALSE(w.is_open()); // folders are not created
}

TEST_F(FileStream, FileTimes) {
    const std::string p = write("ft.txt", "x");
    ionwright::FileInfo info;
    ASSERT_TRUE(ionwright::fileInfo(p, info));
    struct stat st {};
    ::stat(p.c_str(), &st);
    // A FILETIME is finer than a second, so the comparison is made in whole Unix seconds. A
    // missing file gives the zero time below.
    EXPECT_EQ(ionwright::unixFromFileTime(info.lastWrite), st.st_mtim.tv_sec);
    EXPECT_TRUE(info.regular);
    EXPECT_EQ(info.size, 1u);
    const FILETIME t = ionwright::fileLastWriteTime(p);
    EXPECT_EQ(t, info.lastWrite);
    EXPECT_EQ(ionwright::fileLastWriteTime(path("none")), (FILETIME{0, 0}));
}

TEST_F(FileStream, WriteProtectedFilesAreNotReplaced) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    // Renaming over a file needs write permission on its folder, not on the file, so the folder
    // alone would allow the replacement. The open has to look at the file's own mode, and must
    // still allow reading.
    const std::string p = write("ro.txt", "keep\n");
    ::chmod(p.c_str(), 0444);
    fstreamS s;
    EXPECT_FALSE(s.open(p.c_str(), fstreamS::in | fstreamS::out | fstreamS::trunc));
    EXPECT_EQ(read(p), "keep\n");
    EXPECT_TRUE(s.open(p.c_str(), fstreamS::in));
}
