/*
 * Checks that PeakDisplayConfig carries its display settings through the registry. A test changes
 * one object and saves it, or writes raw strings under the key, then fills a second object with
 * Open followed by Load and compares the two. Numbers are stored as decimal strings, and entries
 * of a graph carry a GRAPHn suffix. The toolbar tests also work on the entry list in memory, from
 * which the row and column counts are derived.
 */
#include <ionwright/definitions/ApplicationData.h>
#include <ionwright/instrument/PeakDisplayConfig.h>

#include "common/RegistrySandbox.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

class PeakDisplay : public iwtest::RegistrySandbox {
protected:
    void SetUp() override {
        RegistrySandbox::SetUp();
        ::testing::internal::CaptureStdout(); // initialiseRegistry reports the default version
    }
    // Google Test allows one capture of standard output at a time, so the one begun in SetUp has
    // to be ended here before the next test starts another.
    void TearDown() override {
        ::testing::internal::GetCapturedStdout();
        RegistrySandbox::TearDown();
    }
    // A value that is not there reads as "<missing>", which keeps it apart from one stored as an
    // empty string.
    static std::string stored(const std::string& name) {
        return iwtest::readString(HKEY_LOCAL_MACHINE, "Software\\Dravix\\PeakDisplay\\V1.0", name);
    }
};

TEST_F(PeakDisplay, DefaultsSurviveASaveAndLoad) {
    PeakDisplayConfig saved;
    saved.m_nNumSimultaneousTraces = 20;
    saved.Save();
    EXPECT_EQ(stored("Current Reg Location"), "PeakDisplay");
    // Colours are stored in decimal: 16775920 is 0xFFFAF0, and 12451840 further down is 0xBE0000,
    // the forms used for the loaded object below.
    EXPECT_EQ(stored("Simultaneous Background Color"), "16775920");
    EXPECT_EQ(stored("Title Bar Text 1 Color GRAPH0"), "12451840");
    EXPECT_EQ(stored("Simultaneous Trace 0 Name GRAPH0"), " 0: Trace0  Graph0 ");
    EXPECT_EQ(stored("Simultaneous Trace 19 Color GRAPH0"), "128");
    EXPECT_EQ(stored("Show X Axis GRAPH1"), "<missing>");

    PeakDisplayConfig loaded;
    // These three are changed first so that the right values afterwards can only come from Load
    // and not from the constructor.
    loaded.m_nToolBarPanelHeight = 0;
    loaded.m_Graph[0].m_nPlotMode = 0;
    loaded.m_strSimultaneousTraceName[0][5] = "changed";
    ASSERT_EQ(loaded.Open(nullptr), 1);
    // The name is kept in m_strConfigName, yet the values are still those stored by the Save
    // without a name.
    loaded.Load("mine");
    EXPECT_EQ(loaded.m_strConfigName, "mine");
    EXPECT_EQ(loaded.m_nToolBarPanelHeight, 22);
    EXPECT_EQ(loaded.m_Graph[0].m_nPlotMode, 2);
    EXPECT_EQ(loaded.m_Graph[0].m_nTitleBarText1Color, 0xBE0000u);
    EXPECT_EQ(loaded.m_nSimultaneousBackgroundColor, 0xFFFAF0u);
    EXPECT_EQ(loaded.m_strSimultaneousTraceName[0][5], " 5: Trace5  Graph0 ");
    EXPECT_EQ(loaded.m_nNumGraphs, 1);
    EXPECT_EQ(loaded.m_nPeak1Visible, 1);
}

TEST_F(PeakDisplay, OnlyTheConfiguredGraphsAreStored) {
    PeakDisplayConfig saved;
    // A count of 2 covers graphs 0 and 1. Graph 2 is changed as well, to show that the count
    // decides what is stored and not whether a graph was altered.
    saved.m_nNumGraphs = 2;
    saved.m_Graph[1].m_nShowXGrid = 1;
    saved.m_Graph[2].m_nShowXGrid = 1;
    saved.Save();
    EXPECT_EQ(stored("Show X Grid GRAPH1"), "1");
    EXPECT_EQ(stored("Show X Grid GRAPH2"), "<missing>");

    PeakDisplayConfig loaded;
    // The 7 must survive: Load leaves graphs beyond the stored count as they are and does not
    // reset them.
    loaded.m_Graph[2].m_nShowXGrid = 7;
    loaded.Open(nullptr);
    loaded.Load();
    EXPECT_EQ(loaded.m_Graph[1].m_nShowXGrid, 1);
    EXPECT_EQ(loaded.m_Graph[2].m_nShowXGrid, 7);
}

TEST_F(PeakDisplay, StoredCountsAreBounded) {
    PeakDisplayConfig saved;
    saved.Save();
    const char* key = "Software\\Dravix\\PeakDisplay\\V1.0";
    // These strings replace what Save stored. Seven graphs are accepted, so the entry for GRAPH3
    // is read although one graph was saved, while two billion toolbar entries must be cut to at
    // most 1000 before the list is built.
    iwtest::writeString(HKEY_LOCAL_MACHINE, key, "Number of Graphs", "7");
    iwtest::writeString(HKEY_LOCAL_MACHINE, key, "Number of Simultaneous Traces", "99");
    iwtest::writeString(HKEY_LOCAL_MACHINE, key, "Number of Toolbar Entries", "2000000000");
    iwtest::writeString(HKEY_LOCAL_MACHINE, key, "Show Y Grid GRAPH3", "0");
    PeakDisplayConfig loaded;
    loaded.Open(nullptr);
    loaded.Load();
    EXPECT_EQ(loaded.m_nNumGraphs, 7);
    EXPECT_EQ(loaded.m_Graph[3].m_nShowYGrid, 0);
    EXPECT_LE(loaded.m_ToolBarEntries.GetSize(), 1000);
}

TEST_F(PeakDisplay, OpenWithoutAStoredConfiguration) {
    PeakDisplayConfig c;
    // A result of 0 means that nothing is stored; the object keeps its defaults and stays usable.
    EXPECT_EQ(c.Open(nullptr), 0);
    EXPECT_EQ(c.m_nNumGraphs, 1);
    EXPECT_STREQ(machineSettingsKey(), "Software\\Dravix\\PeakDisplay\\V1.0");
}

TEST_F(PeakDisplay, ToolBarEntries) {
    PeakDisplayConfig c;
    EXPECT_EQ(c.GetNumToolBarRows(), 0);
    // The result is the size of the list after the call. Setting index 2 when one entry exists
    // grows the list to 3 and leaves a gap at index 1, which the next call fills without growing
    // it.
    EXPECT_EQ(c.SetToolBarEntry(0, CToolBarEntry(0, 1, "first", 5)), 1);
    EXPECT_EQ(c.SetToolBarEntry(2, CToolBarEntry(3, 0, "far", 6)), 3);
    EXPECT_EQ(c.SetToolBarEntry(1, CToolBarEntry(0, 1, "second", 7)), 3);
    // The count is the highest row plus one, here 3 + 1, so it includes the empty rows 1 and 2.
    // Columns work the same way within a row: row 0 uses only column 1 and reports 2.
    EXPECT_EQ(c.GetNumToolBarRows(), 4);
    EXPECT_EQ(c.GetNumToolBarColumns(1), 0);
    EXPECT_EQ(c.GetNumToolBarColumns(0), 2);
    CToolBarEntry e;
    // The column comes first here and the row second, the reverse of the CToolBarEntry
    // constructor. Two entries share row 0, column 1, and the one with the higher index wins.
    ASSERT_TRUE(c.GetToolBarEntry(1, 0, e));
    EXPECT_EQ(e.m_strName, "second");
    EXPECT_EQ(e.m_nType, 7);
    EXPECT_FALSE(c.GetToolBarEntry(0, 0, e));

    c.Save();
    PeakDisplayConfig loaded;
    // This grows the list to six entries; finding three after Load shows that the stored list
    // replaces it.
    loaded.SetToolBarEntry(5, CToolBarEntry());
    loaded.Open(nullptr);
    loaded.Load();
    ASSERT_EQ(loaded.m_ToolBarEntries.GetSize(), 3);
    EXPECT_EQ(loaded.m_ToolBarEntries[2].m_strName, "far");
    EXPECT_EQ(loaded.m_ToolBarEntries[2].m_nRow, 3);

    // The result is the size that remains. An index past the end changes nothing, and deleting
    // index 0 moves the later entries down by one.
    EXPECT_EQ(loaded.DeleteToolBarEntry(9), 3);
    EXPECT_EQ(loaded.DeleteToolBarEntry(0), 2);
    EXPECT_EQ(loaded.m_ToolBarEntries[0].m_strName, "second");
    loaded.DeleteAllToolBarEntries();
    EXPECT_EQ(loaded.m_ToolBarEntries.GetSize(), 0);
}

// Rows come from the registry as any number; the count never overflows.
TEST_F(PeakDisplay, ToolBarRowsOfStoredExtremes) {
    const char* key = "Software\\Dravix\\PeakDisplay\\V1.0";
    struct Case {
        const char* row;
        int rows;
    };
    // The count is the highest row plus one, held at INT_MAX: 2147483646 gives 2147483647, and
    // 2147483647 stays there because one more would overflow. Negative rows count as no rows at
    // all.
    for (const Case& c : {Case{"2147483647", INT_MAX}, Case{"2147483646", INT_MAX},
                          Case{"-5", 0}, Case{"-2147483648", 0}}) {
        iwtest::writeString(HKEY_LOCAL_MACHINE, key, "Number of Toolbar Entries", "1");
        iwtest::writeString(HKEY_LOCAL_MACHINE, key, "TBE Row0", c.row);
        PeakDisplayConfig loaded;
        loaded.Open(nullptr);
        loaded.Load();
        ASSERT_EQ(loaded.m_ToolBarEntries.GetSize(), 1);
        EXPECT_EQ(loaded.GetNumToolBarRows(), c.rows) << c.row;
    }
}

} // namespace
