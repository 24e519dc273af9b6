#include "Fixture.h"

using Reads = ParamFileTest;

TEST_F(Reads, CacheModeLastBareNameWinsAndSectionsPrefixTheKey) {
    CString p = write("a.txt", "A,1\nSECTION\nA,2\n");
    CParameterFile f(true);
    ASSERT_EQ(f.Open(p), 1);
    CString v;
    EXPECT_EQ(f.FindAndReadEntry("A", v, "", ""), 1);
    EXPECT_EQ(v, "2");
    v = "x";
    EXPECT_EQ(f.FindAndReadEntry("A", v, "SECTION", ""), 1);
    EXPECT_EQ(v, "2");
    v = "kept";
    f.SetLastEntryError("");
    EXPECT_EQ(f.FindAndReadEntry("A", v, "OTHER", ""), 1); // absent still answers 1 in cache mode
    EXPECT_EQ(v, "kept");
    EXPECT_EQ(f.GetLastEntryError(), "A");
    int n = 7;
    EXPECT_EQ(f.FindAndReadEntry("A", n, "OTHER", ""), 0);
    EXPECT_EQ(n, 7);
}

TEST_F(Reads, ScanModeStartsAtHeadingAndStopsAtEnd) {
    CString p = write("s.txt", "A,0\nSEC\nB,1\nA,1\nA,2\nEND OF SEC\nC,3\n");
    CParameterFile f;
    ASSERT_EQ(f.Open(p), 1);
    CString v;
    EXPECT_EQ(f.FindAndReadEntry("A", v, "SEC", "END"), 1);
    EXPECT_EQ(v, "1");
    EXPECT_EQ(f.FindAndReadEntry("C", v, "SEC", "END"), 0);
    EXPECT_EQ(f.FindAndReadEntry("C", v, "SEC", ""), 1);
    EXPECT_EQ(v, "3");
    // Heading absent: the whole file is searched.
    EXPECT_EQ(f.FindAndReadEntry("A", v, "NOPE", ""), 1);
    EXPECT_EQ(v, "0");
}
