#pragma once
// The form layout manager: entries placed in layout units on a grid that follows the window's
// size. The units scale so that the whole layout (the union of the entries' rectangles, with a
// margin of one unit) fits the window's client area, the same scale across and down, so round
// controls stay round.
#include <ionwright/outside/layout/LayoutEntry.h>

#include <memory>
#include <vector>

class CFormManager {
public:
    explicit CFormManager(CWnd* window);
    ~CFormManager();
    CFormManager(const CFormManager&) = delete;
    CFormManager& operator=(const CFormManager&) = delete;

    // Takes the entry and makes its control; it is placed once it has a layout rectangle.
    CLayoutEntry* AddEntry(CLayoutEntry* entry);
    // The same with its rectangle (x, y, width, height in layout units).
    CLayoutEntry* AddEntry(CLayoutEntry* entry, int x, int y, int cx, int cy);
    // Gives an entry added before its rectangle in layout units.
    BOOL SetEntryRect(CLayoutEntry* entry, int x, int y, int cx, int cy);
    CRect GetEntryRect(const CLayoutEntry* entry) const;
    int GetEntryCount() const { return int(m_Entries.size()); }
    CLayoutEntry* GetEntry(int index) const;
    CWnd* GetWindow() const { return m_pWnd; }

    // The window's client area is now cx x cy (from its WM_SIZE); the entries follow.
    void SetSize(int cx, int cy);
    CSize GetSize() const { return m_Size; }
    // Pixels per layout unit at the current size.
    double GetScale() const;
    // Places every entry for the current size.
    void Layout();
    // The layout's extent in units (the entries' union and the margin).
    CSize GetExtent() const;

private:
    struct Item {
        std::unique_ptr<CLayoutEntry> entry;
        CRect units;
        bool placed = false;
    };
    CWnd* m_pWnd;
    CSize m_Size;
    std::vector<Item> m_Entries;
};
