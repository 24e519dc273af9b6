#pragma once
// The line layout manager: controls in lines, one under the other, each line's entries left to
// right in the order they were added. `spacing` is the gap (pixels) around and between entries
// and lines; `height` the least height of a line (a line grows to its tallest entry).
//
// Alignment across lines (AutoAlign): 0 packs every line on its own; 1 gives the first entries
// of all lines (the labels) one width, so the controls after them start together; 2 does so for
// every column, so labels and controls line up in columns. Entries that stretch (sliders,
// dials) fill their column; the others keep their own width.
#include <ionwright/outside/layout/LayoutEntry.h>

#include <memory>
#include <vector>

class CLineManager;

class CLine {
public:
    explicit CLine(CLineManager* manager);
    ~CLine();
    CLine(const CLine&) = delete;
    CLine& operator=(const CLine&) = delete;

    // Takes the entry, makes its control in the managed window and places it after the
    // others; returns the entry (null for a null entry).
    CLayoutEntry* AddEntry(CLayoutEntry* entry);
    CLabelEntry* AddLabel(const char* text);
    CSliderEntry* AddSlider(UINT id, bool vertical = false);
    CEditEntry* AddEdit(UINT id);
    CReadbackEntry* AddReadback(UINT id);
    CButtonEntry* AddButton(UINT id, DWORD style, const char* title);
    CCheckBoxEntry* AddCheckBox(UINT id, const char* title);
    CDialEntry* AddDial(UINT id);

    int GetEntryCount() const { return int(m_Entries.size()); }
    CLayoutEntry* GetEntry(int index) const;
    CLineManager* GetManager() const { return m_pManager; }

private:
    friend class CLineManager;
    CLineManager* m_pManager;
    std::vector<std::unique_ptr<CLayoutEntry>> m_Entries;
};

class CLineManager {
public:
    CLineManager(CWnd* window, int spacing, int height);
    ~CLineManager();
    CLineManager(const CLineManager&) = delete;
    CLineManager& operator=(const CLineManager&) = delete;

    // A new line under the others.
    CLine* AddLine();
    int GetLineCount() const { return int(m_Lines.size()); }
    CLine* GetLine(int index) const;
    CWnd* GetWindow() const { return m_pWnd; }
    int GetSpacing() const { return m_nSpacing; }
    int GetLineHeight() const { return m_nHeight; }

    // Where the lines start in the window (below what the template already holds, say).
    void SetOrigin(int x, int y);
    void AutoAlign(int mode);
    int GetAutoAlign() const { return m_nAlign; }
    // Places every entry again (after a change of alignment or of the window).
    void Layout();
    // The room the lines take, margins included.
    CSize GetExtent() const;
    // Sizes the window so that its client area holds the lines exactly.
    BOOL SizeWindowToFit();
    // The entry whose control has this id, or null.
    CLayoutEntry* FindEntry(UINT id) const;

private:
    friend class CLine;
    void EntryAdded(CLine* line, CLayoutEntry* entry);

    CWnd* m_pWnd;
    int m_nSpacing;
    int m_nHeight;
    int m_nAlign = 0;
    CPoint m_Origin;
    std::vector<std::unique_ptr<CLine>> m_Lines;
};
