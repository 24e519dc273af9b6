#include <ionwright/definitions/ApplicationData.h>
#include <ionwright/instrument/PeakDisplayConfig.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {
// A stored count far beyond any real tool bar is damage, not a configuration.
constexpr int kMaxToolBarEntries = 1000;

CString graphName(const char* name, int g) {
    CString s;
    s.Format("%s GRAPH%d", name, g);
    return s;
}
} // namespace

// These defaults matter beyond start-up: Load overwrites only the values it finds, so a setting
// absent from the registry keeps what is set here or what an earlier load left.
PeakDisplayConfig::PeakDisplayConfig()
    : m_strRegLocation("PeakDisplay"), m_nShowPeakEditDialog(0), m_nNumGraphs(1),
      m_nPeak1Visible(1), m_nPeak2Visible(0), m_nPeak3Visible(0), m_nPeak4Visible(0),
      m_nDisplayRelativeBPI(1), m_nDisplayScanDetails(0), m_nNormaliseData(0),
      m_nNormaliseRestore(0), m_nShowSpanRateSliders(0), m_nShowToolPanels(0),
      m_nFreezableDisplay(0), m_nStoreableDisplay(0), m_nNumSimultaneousTraces(0),
      m_nSimultaneousBackgroundColor(0xFFFAF0), m_nActiveMode(0), m_nToolBarPanelHeight(22) {
    for (int g = 0; g < kMaxGraphs; ++g)
        for (int t = 0; t < kMaxTraces; ++t) {
            // Slots beyond the current trace count are filled too, so raising the count later
            // finds a colour and a name there. Trace 3 of graph 1 becomes " 3: Trace3  Graph1 ".
            m_nSimultaneousTraceColor[g][t] = 128;
            m_strSimultaneousTraceName[g][t].Format("%2d: Trace%-2d Graph%-2d", t, t, g);
        }
}

// Takes effect only at the next Open or Save, which hand the location to initialiseRegistry; a
// Load straight after this still reads the old key.
bool PeakDisplayConfig::SetRegistryLocation(const CString& location) {
    m_strRegLocation = location;
    return true;
}

int PeakDisplayConfig::Open(const char*) {
    initialiseRegistry(m_strRegLocation);
    int n = 0;
    // The graph count doubles as the sign that a configuration was stored; without it the members
    // stay as they are and the caller gets 0.
    if (!ReadRegParam("Number of Graphs", n))
        return 0;
    m_nNumGraphs = n;
    return 1;
}

// Bounds the load and save loops, as the stored number may be anything: 9 gives 4 and -1 gives 0.
// m_nNumGraphs itself keeps the raw number, and Save writes that back.
int PeakDisplayConfig::graphCount() const {
    return std::clamp(m_nNumGraphs, 0, kMaxGraphs);
}
int PeakDisplayConfig::traceCount() const {
    return std::clamp(m_nNumSimultaneousTraces, 0, kMaxTraces);
}

// The name is only kept in m_strConfigName; it plays no part in choosing the key or the values
// read.
void PeakDisplayConfig::Load(const char* name) {
    m_strConfigName = name;
    Load();
}

void PeakDisplayConfig::Load() {
    // This may change m_strRegLocation but not the key in use, so the rest of the load continues
    // from the same place, while the next Open or Save goes to the location just read.
    ReadRegParam("Current Reg Location", m_strRegLocation);
    ReadRegParam("Number of Graphs", m_nNumGraphs);
    ReadRegParam("Show Peak Edit Dialog", m_nShowPeakEditDialog);
    ReadRegParam("Peak 1 Visible", m_nPeak1Visible);
    ReadRegParam("Peak 2 Visible", m_nPeak2Visible);
    ReadRegParam("Peak 3 Visible", m_nPeak3Visible);
    ReadRegParam("Peak 4 Visible", m_nPeak4Visible);
    ReadRegParam("Display Relative BPI", m_nDisplayRelativeBPI);
    ReadRegParam("Display Scan details", m_nDisplayScanDetails);
    ReadRegParam("NormaliseData", m_nNormaliseData);
    ReadRegParam("NormaliseRestore", m_nNormaliseRestore);
    ReadRegParam("FreezableDisplay", m_nFreezableDisplay);
    ReadRegParam("StoreableDisplay", m_nStoreableDisplay);
    ReadRegParam("Show Span & Rate Sliders", m_nShowSpanRateSliders);
    ReadRegParam("Show Tool Panels", m_nShowToolPanels);
    ReadRegParam("Active Mode", m_nActiveMode);
    ReadRegParam("Tool Bar Panel Height", m_nToolBarPanelHeight);
    ReadRegParam("Simultaneous Background Color", m_nSimultaneousBackgroundColor);
    ReadRegParam("Number of Simultaneous Traces", m_nNumSimultaneousTraces);
    for (int g = 0; g < graphCount(); ++g) {
        loadGraph(g);
        LoadSimultaneousTraceData(g);
    }
    int count = 0;
    ReadRegParam("Number of Toolbar Entries", count);
    // Emptying the array before resizing drops the old entries; otherwise their fields would show
    // through wherever a setting is missing. A count of 5000 is cut to 1000, and -3 becomes 0.
    m_ToolBarEntries.RemoveAll();
    m_ToolBarEntries.SetSize(std::clamp(count, 0, kMaxToolBarEntries));
    for (int i = 0; i < m_ToolBarEntries.GetSize(); ++i)
        LoadToolBarEntry(i);
}

void PeakDisplayConfig::Save() {
    // Chooses the key again rather than relying on the last Open, since SetRegistryLocation or a
    // Load may have changed the location in between.
    initialiseRegistry(m_strRegLocation);
    OutputRegParam("Current Reg Location", m_strRegLocation);
    OutputRegParam("Number of Graphs", m_nNumGraphs);
    OutputRegParam("Show Peak Edit Dialog", m_nShowPeakEditDialog);
    OutputRegParam("Peak 1 Visible", m_nPeak1Visible);
    OutputRegParam("Peak 2 Visible", m_nPeak2Visible);
    OutputRegParam("Peak 3 Visible", m_nPeak3Visible);
    OutputRegParam("Peak 4 Visible", m_nPeak4Visible);
    OutputRegParam("Display Relative BPI", m_nDisplayRelativeBPI);
    OutputRegParam("Display Scan details", m_nDisplayScanDetails);
    OutputRegParam("NormaliseData", m_nNormaliseData);
    OutputRegParam("NormaliseRestore", m_nNormaliseRestore);
    OutputRegParam("FreezableDisplay", m_nFreezableDisplay);
    OutputRegParam("StoreableDisplay", m_nStoreableDisplay);
    OutputRegParam("Show Span & Rate Sliders", m_nShowSpanRateSliders);
    OutputRegParam("Show Tool Panels", m_nShowToolPanels);
    OutputRegParam("Active Mode", m_nActiveMode);
    OutputRegParam("Tool Bar Panel Height", m_nToolBarPanelHeight);
    OutputRegParam("Simultaneous Background Color", m_nSimultaneousBackgroundColor);
    OutputRegParam("Number of Simultaneous Traces", m_nNumSimultaneousTraces);
    for (int g = 0; g < graphCount(); ++g) {
        saveGraph(g);
        SaveSimultaneousTraceData(g);
    }
    // After entries were deleted, settings with higher indexes from an earlier save stay in the
    // registry. The count written here is what keeps Load from reading them.
    OutputRegParam("Number of Toolbar Entries", m_ToolBarEntries.GetSize());
    for (int i = 0; i < m_ToolBarEntries.GetSize(); ++i)
        SaveToolBarEntry(i);
}

// The setting names have to match those in loadGraph exactly, because a name that differs is not
// found on loading. g is not checked here and must stay below kMaxGraphs.
void PeakDisplayConfig::saveGraph(int g) {
    const GraphConfig& c = m_Graph[g];
    OutputRegParam(graphName("Show X Axis", g), c.m_nShowXAxis);
    OutputRegParam(graphName("Show Y Axis", g), c.m_nShowYAxis);
    OutputRegParam(graphName("Show X Slider", g), c.m_nShowXSlider);
    OutputRegParam(graphName("Show Y Slider", g), c.m_nShowYSlider);
    OutputRegParam(graphName("Show X Grid", g), c.m_nShowXGrid);
    OutputRegParam(graphName("Show Y Grid", g), c.m_nShowYGrid);
    OutputRegParam(graphName("Show Default Grid", g), c.m_nShowDefaultGrid);
    OutputRegParam(graphName("Show Grid Y Centre Line", g), c.m_nShowGridYCentreLine);
    OutputRegParam(graphName("Default Title Bar", g), c.m_nDefaultTitleBar);
    OutputRegParam(graphName("Title Bar Visible", g), c.m_nTitleBarVisible);
    OutputRegParam(graphName("X Decimal Places", g), c.m_nXDecimalPlaces);
    OutputRegParam(graphName("Y Decimal Places", g), c.m_nYDecimalPlaces);
    OutputRegParam(graphName("Background Color", g), c.m_nBackgroundColor);
    OutputRegParam(graphName("Primary Trace Color", g), c.m_nPrimaryTraceColor);
    OutputRegParam(graphName("Trace Fill Color", g), c.m_nTraceFillColor);
    OutputRegParam(graphName("Plot Mode", g), c.m_nPlotMode);
    // The doubled word belongs to the stored name and appears in loadGraph too; changing one side
    // alone would lose the setting.
    OutputRegParam(graphName("Y Percent Mode Mode", g), c.m_nYPercentMode);
    OutputRegParam(graphName("Title Bar Text 1 Color", g), c.m_nTitleBarText1Color);
    OutputRegParam(graphName("Title Bar Text 2 Color", g), c.m_nTitleBarText2Color);
    OutputRegParam(graphName("Title Bar Text 3 Color", g), c.m_nTitleBarText3Color);
}

void PeakDisplayConfig::loadGraph(int g) {
    GraphConfig& c = m_Graph[g];
    ReadRegParam(graphName("Show X Axis", g), c.m_nShowXAxis);
    ReadRegParam(graphName("Show Y Axis", g), c.m_nShowYAxis);
    ReadRegParam(graphName("Show X Slider", g), c.m_nShowXSlider);
    ReadRegParam(graphName("Show Y Slider", g), c.m_nShowYSlider);
    ReadRegParam(graphName("Show X Grid", g), c.m_nShowXGrid);
    ReadRegParam(graphName("Show Y Grid", g), c.m_nShowYGrid);
    ReadRegParam(graphName("Show Default Grid", g), c.m_nShowDefaultGrid);
    ReadRegParam(graphName("Show Grid Y Centre Line", g), c.m_nShowGridYCentreLine);
    ReadRegParam(graphName("Default Title Bar", g), c.m_nDefaultTitleBar);
    ReadRegParam(graphName("Title Bar Visible", g), c.m_nTitleBarVisible);
    ReadRegParam(graphName("X Decimal Places", g), c.m_nXDecimalPlaces);
    ReadRegParam(graphName("Y Decimal Places", g), c.m_nYDecimalPlaces);
    ReadRegParam(graphName("Background Color", g), c.m_nBackgroundColor);
    ReadRegParam(graphName("Primary Trace Color", g), c.m_nPrimaryTraceColor);
    ReadRegParam(graphName("Trace Fill Color", g), c.m_nTraceFillColor);
    ReadRegParam(graphName("Plot Mode", g), c.m_nPlotMode);
    ReadRegParam(graphName("Y Percent Mode Mode", g), c.m_nYPercentMode);
    ReadRegParam(graphName("Title Bar Text 1 Color", g), c.m_nTitleBarText1Color);
    ReadRegParam(graphName("Title Bar Text 2 Color", g), c.m_nTitleBarText2Color);
    ReadRegParam(graphName("Title Bar Text 3 Color", g), c.m_nTitleBarText3Color);
}

// Callable from outside, so the graph is checked here against the array size; it may lie beyond
// graphCount. How many traces are read depends on m_nNumSimultaneousTraces, which must be set
// first.
void PeakDisplayConfig::LoadSimultaneousTraceData(int graph) {
    if (graph < 0 || graph >= kMaxGraphs)
        return;
    for (int t = 0; t < traceCount(); ++t) {
        CString name;
        name.Format("Simultaneous Trace %d Color GRAPH%d", t, graph);
        ReadRegParam(name, m_nSimultaneousTraceColor[graph][t]);
        name.Format("Simultaneous Trace %d Name GRAPH%d", t, graph);
        ReadRegParam(name, m_strSimultaneousTraceName[graph][t]);
    }
}

void PeakDisplayConfig::SaveSimultaneousTraceData(int graph) {
    if (graph < 0 || graph >= kMaxGraphs)
        return;
    for (int t = 0; t < traceCount(); ++t) {
        CString name;
        name.Format("Simultaneous Trace %d Color GRAPH%d", t, graph);
        OutputRegParam(name, m_nSimultaneousTraceColor[graph][t]);
        name.Format("Simultaneous Trace %d Name GRAPH%d", t, graph);
        OutputRegParam(name, m_strSimultaneousTraceName[graph][t]);
    }
}

int PeakDisplayConfig::LoadToolBarEntry(int i) {
    if (i < 0 || i >= m_ToolBarEntries.GetSize())
        return 0;
    CToolBarEntry& e = m_ToolBarEntries[i];
    CString name;
    name.Format("TBE Row%d", i);
    ReadRegParam(name, e.m_nRow);
    name.Format("TBE Column%d", i);
    ReadRegParam(name, e.m_nColumn);
    name.Format("TBE Name%d", i);
    ReadRegParam(name, e.m_strName);
    name.Format("TBE Type%d", i);
    ReadRegParam(name, e.m_nType);
    return 0;
}

bool PeakDisplayConfig::SaveToolBarEntry(int i) {
    if (i < 0 || i >= m_ToolBarEntries.GetSize())
        return true;
    const CToolBarEntry& e = m_ToolBarEntries[i];
    CString name;
    name.Format("TBE Row%d", i);
    OutputRegParam(name, e.m_nRow);
    name.Format("TBE Column%d", i);
    OutputRegParam(name, e.m_nColumn);
    name.Format("TBE Name%d", i);
    OutputRegParam(name, e.m_strName);
    name.Format("TBE Type%d", i);
    OutputRegParam(name, e.m_nType);
    return true;
}

// Gives the highest row number plus one, not the number of rows in use: entries in rows 0 and 3
// give 4. Negative rows are passed over, and an empty bar gives 0.
int PeakDisplayConfig::GetNumToolBarRows() {
    int rows = 0;
    // A stored row of the largest int counts as that many rows rather than overflowing.
    for (const auto& e : m_ToolBarEntries)
        if (e.m_nRow >= rows)
            rows = e.m_nRow == INT_MAX ? INT_MAX : e.m_nRow + 1;
    return rows;
}

// Counts the entries in the row, whatever their column numbers: entries at columns 0 and 5 give 2,
// and two at the same position count twice.
int PeakDisplayConfig::GetNumToolBarColumns(int row) {
    return int(std::count_if(m_ToolBarEntries.begin(), m_ToolBarEntries.end(),
                             [row](const CToolBarEntry& e) { return e.m_nRow == row; }));
}

bool PeakDisplayConfig::GetToolBarEntry(int column, int row, CToolBarEntry& entry) {
    const CToolBarEntry* found = nullptr;
    // Runs to the end without stopping at a match, which is how the last of several entries at one
    // position wins.
    for (const auto& e : m_ToolBarEntries)
        if (e.m_nColumn == column && e.m_nRow == row)
            found = &e;
    if (!found)
        return false;
    entry.m_nRow = found->m_nRow;
    entry.m_nColumn = found->m_nColumn;
    entry.m_strName = found->m_strName;
    entry.m_nType = found->m_nType;
    return true;
}

int PeakDisplayConfig::SetToolBarEntry(int i, CToolBarEntry entry) {
    if (i < 0)
        return m_ToolBarEntries.GetSize();
    // Indexes skipped over become entries too: i = 5 on a bar of 2 gives 6 entries, of which 2 to
    // 4 have not been given values.
    if (i >= m_ToolBarEntries.GetSize())
        m_ToolBarEntries.SetSize(i + 1);
    CToolBarEntry& e = m_ToolBarEntries[i];
    e.m_nRow = entry.m_nRow;
    e.m_nColumn = entry.m_nColumn;
    e.m_strName = entry.m_strName;
    e.m_nType = entry.m_nType;
    return m_ToolBarEntries.GetSize();
}

// Later entries move down by one index, so deleting several by index has to run from the highest
// down. An index out of range leaves the bar as it is.
int PeakDisplayConfig::DeleteToolBarEntry(int i) {
    if (i >= 0 && i < m_ToolBarEntries.GetSize())
        m_ToolBarEntries.RemoveAt(i);
    return m_ToolBarEntries.GetSize();
}

void PeakDisplayConfig::DeleteAllToolBarEntries() {
    m_ToolBarEntries.RemoveAll();
}

// Touches value only after a successful read; the number overloads and Load depend on that to keep
// earlier values.
bool PeakDisplayConfig::ReadRegParam(const char* name, CString& value) {
    char buf[256];
    if (readRegistryString(machineSettingsRoot(), machineSettingsKey(), name, buf, 255) != 0)
        return false;
    value = buf;
    return true;
}

bool PeakDisplayConfig::ReadRegParam(const char* name, int& value) {
    CString text;
    if (!ReadRegParam(name, text))
        return false;
    // Text that does not start with a number gives 0, unlike a missing setting, which leaves the
    // value alone; "12abc" gives 12.
    value = int(std::strtol(text, nullptr, 10));
    return true;
}

bool PeakDisplayConfig::ReadRegParam(const char* name, DWORD& value) {
    CString text;
    if (!ReadRegParam(name, text))
        return false;
    value = DWORD(std::strtol(text, nullptr, 10));
    return true;
}

void PeakDisplayConfig::OutputRegParam(const char* name, const CString& value) {
    writeRegistryString(machineSettingsRoot(), machineSettingsKey(), name, value);
}

void PeakDisplayConfig::OutputRegParam(const char* name, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    writeRegistryString(machineSettingsRoot(), machineSettingsKey(), name, text);
}

// Goes out as a signed number and is turned back by the cast in the DWORD reader: 0xFFFFFFFF is
// stored as "-1" and comes back as 0xFFFFFFFF, while 0x808080 is stored as "8421504".
void PeakDisplayConfig::OutputRegParam(const char* name, DWORD value) {
    OutputRegParam(name, int(value));
}
