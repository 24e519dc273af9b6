#pragma once
// The tune window's peak display settings: up to four graphs, up to twenty simultaneous traces
// per graph, and a tool bar. They live in the application-data settings of their own product
// ("PeakDisplay" by default), each value a string: numbers and colours as "%d".
#include <ionwright/instrument/ToolBarEntry.h>
#include <ionwright/platform/CString.h>
#include <ionwright/platform/Collections.h>
#include <ionwright/platform/Win32Types.h>

class PeakDisplayConfig {
public:
    static constexpr int kMaxGraphs = 4;
    static constexpr int kMaxTraces = 20;

    struct GraphConfig {
        int m_nShowXSlider = 1;
        int m_nShowYSlider = 1;
        int m_nShowXAxis = 1;
        int m_nShowYAxis = 1;
        int m_nShowXGrid = 0;
        int m_nShowYGrid = 1;
        int m_nShowDefaultGrid = 1;
        int m_nShowGridYCentreLine = 0;
        int m_nDefaultTitleBar = 1;
        int m_nTitleBarVisible = 0;
        int m_nXDecimalPlaces = 2;
        int m_nYDecimalPlaces = 2;
        int m_nPrimaryTraceColor = 128;
        int m_nTraceFillColor = 128;
        int m_nBackgroundColor = 0xFFFAF0;
        int m_nPlotMode = 2;
        int m_nYPercentMode = 1;
        DWORD m_nTitleBarText1Color = 0xBE0000;
        DWORD m_nTitleBarText2Color = 0xFF0000;
        DWORD m_nTitleBarText3Color = 0x808080;
    };

    PeakDisplayConfig();
    ~PeakDisplayConfig() = default;

    bool SetRegistryLocation(const CString& location);
    // Chooses the settings key of the registry location; 1 when a stored configuration is there
    // (its number of graphs is then taken). The argument is not used.
    int Open(const char* unused);
    // Reads from the key the last initialiseRegistry chose; missing values keep what they were.
    void Load();
    void Load(const char* name);
    void Save();
    void LoadSimultaneousTraceData(int graph);
    void SaveSimultaneousTraceData(int graph);
    int LoadToolBarEntry(int i);
    bool SaveToolBarEntry(int i);

    int GetNumToolBarRows();
    int GetNumToolBarColumns(int row);
    // The last entry at that column and row.
    bool GetToolBarEntry(int column, int row, CToolBarEntry& entry);
    // Puts the entry at index i, growing the bar; returns the number of entries.
    int SetToolBarEntry(int i, CToolBarEntry entry);
    int DeleteToolBarEntry(int i);
    void DeleteAllToolBarEntries();

    CString m_strRegLocation;
    int m_nShowPeakEditDialog;
    int m_nNumGraphs;
    int m_nPeak1Visible;
    int m_nPeak2Visible;
    int m_nPeak3Visible;
    int m_nPeak4Visible;
    int m_nDisplayRelativeBPI;
    int m_nDisplayScanDetails;
    int m_nNormaliseData;
    int m_nNormaliseRestore;
    int m_nShowSpanRateSliders;
    int m_nShowToolPanels;
    int m_nFreezableDisplay;
    int m_nStoreableDisplay;
    int m_nNumSimultaneousTraces;
    COLORREF m_nSimultaneousBackgroundColor;
    COLORREF m_nSimultaneousTraceColor[kMaxGraphs][kMaxTraces];
    CString m_strSimultaneousTraceName[kMaxGraphs][kMaxTraces];
    CString m_strConfigName;
    int m_nActiveMode;
    int m_nToolBarPanelHeight;
    GraphConfig m_Graph[kMaxGraphs];
    CArray<CToolBarEntry, const CToolBarEntry&> m_ToolBarEntries;

protected:
    bool ReadRegParam(const char* name, CString& value);
    bool ReadRegParam(const char* name, int& value);
    bool ReadRegParam(const char* name, DWORD& value);
    void OutputRegParam(const char* name, const CString& value);
    void OutputRegParam(const char* name, int value);
    void OutputRegParam(const char* name, DWORD value);

private:
    int graphCount() const;
    int traceCount() const;
    void loadGraph(int g);
    void saveGraph(int g);
};
