/*
 * Arranges child controls in rows inside one window. A line takes ownership of an entry and then
 * tells its manager, which creates the control and lays out all lines again, so placements are
 * current after each add. Changes of origin or alignment run the same Layout pass. Measuring reads
 * the rectangles left by the last pass, which is why sizing the window runs Layout first.
 */
#include <ionwright/outside/layout/LineManager.h>

#include <algorithm>

CLine::CLine(CLineManager* manager) : m_pManager(manager) {}
CLine::~CLine() = default;

// The entry must be in m_Entries before the manager is told, because Layout finds it there. The
// line deletes it later, so the caller must not delete it or add it to a second line.
CLayoutEntry* CLine::AddEntry(CLayoutEntry* entry) {
    if (!entry)
        return nullptr;
    m_Entries.emplace_back(entry);
    if (m_pManager)
        m_pManager->EntryAdded(this, entry);
    return entry;
}

CLabelEntry* CLine::AddLabel(const char* text) {
    return static_cast<CLabelEntry*>(AddEntry(new CLabelEntry(text)));
}

CSliderEntry* CLine::AddSlider(UINT id, bool vertical) {
    return static_cast<CSliderEntry*>(AddEntry(new CSliderEntry(id, vertical)));
}

CEditEntry* CLine::AddEdit(UINT id) {
    return static_cast<CEditEntry*>(AddEntry(new CEditEntry(id)));
}

CReadbackEntry* CLine::AddReadback(UINT id) {
    return static_cast<CReadbackEntry*>(AddEntry(new CReadbackEntry(id)));
}

CButtonEntry* CLine::AddButton(UINT id, DWORD style, const char* title) {
    return static_cast<CButtonEntry*>(AddEntry(new CButtonEntry(id, style, title)));
}

CCheckBoxEntry* CLine::AddCheckBox(UINT id, const char* title) {
    return static_cast<CCheckBoxEntry*>(AddEntry(new CCheckBoxEntry(id, title)));
}

CDialEntry* CLine::AddDial(UINT id) {
    return static_cast<CDialEntry*>(AddEntry(new CDialEntry(id)));
}

CLayoutEntry* CLine::GetEntry(int index) const {
    return index >= 0 && index < int(m_Entries.size()) ? m_Entries[size_t(index)].get() : nullptr;
}

CLineManager::CLineManager(CWnd* window, int spacing, int height)
    : m_pWnd(window), m_nSpacing(std::max(0, spacing)), m_nHeight(std::max(0, height)) {}

CLineManager::~CLineManager() = default;

CLine* CLineManager::AddLine() {
    m_Lines.push_back(std::make_unique<CLine>(this));
    return m_Lines.back().get();
}

CLine* CLineManager::GetLine(int index) const {
    return index >= 0 && index < int(m_Lines.size()) ? m_Lines[size_t(index)].get() : nullptr;
}

void CLineManager::SetOrigin(int x, int y) {
    m_Origin = CPoint(x, y);
    Layout();
}

void CLineManager::AutoAlign(int mode) {
    m_nAlign = std::clamp(mode, 0, 2);
    Layout();
}

void CLineManager::EntryAdded(CLine*, CLayoutEntry* entry) {
    entry->Create(m_pWnd);
    Layout();
}

void CLineManager::Layout() {
    // Column widths across the lines, as the alignment asks.
    std::vector<int> columns;
    if (m_nAlign > 0) {
        for (const auto& line : m_Lines) {
            // Mode 1 measures only the first column; the minimum gives 0 for a line without
            // entries, so GetEntry(0) is not asked for there.
            int n = m_nAlign == 1 ? std::min<int>(1, line->GetEntryCount()) : line->GetEntryCount();
            if (int(columns.size()) < n)
                columns.resize(size_t(n), 0);
            for (int k = 0; k < n; ++k)
                columns[size_t(k)] =
                    std::max(columns[size_t(k)], int(line->GetEntry(k)->GetPreferredSize().cx));
        }
    }
    int y = m_Origin.y + m_nSpacing;
    for (const auto& line : m_Lines) {
        // A line without entries takes no room.
        int h = line->GetEntryCount() ? m_nHeight : -m_nSpacing;
        for (const auto& e : line->m_Entries)
            h = std::max(h, int(e->GetPreferredSize().cy));
        int x = m_Origin.x + m_nSpacing;
        for (int k = 0; k < line->GetEntryCount(); ++k) {
            CLayoutEntry* e = line->GetEntry(k);
            CSize pref = e->GetPreferredSize();
            // Mode 1 leaves one element in `columns`, so later entries fall back to their own
            // width. With first entries 40 and 60 wide, spacing 5 and origin 0, the second entries
            // of both lines start at 5 + 60 + 5 = 70.
            int column = k < int(columns.size()) ? columns[size_t(k)] : int(pref.cx);
            int w = e->Stretches() ? column : int(pref.cx);
            // Centres the entry in the line: a height of 14 in a line of 24 starts 5 pixels down.
            int top = y + (h - int(pref.cy)) / 2;
            e->Create(m_pWnd);
            e->Place(CRect(x, top, x + w, top + int(pref.cy)));
            x += column + m_nSpacing;
        }
        y += h + m_nSpacing;
    }
}

CSize CLineManager::GetExtent() const {
    int right = 0, bottom = 0;
    for (const auto& line : m_Lines)
        for (const auto& e : line->m_Entries) {
            CRect r = e->GetPlacement();
            right = std::max(right, int(r.right));
            bottom = std::max(bottom, int(r.bottom));
        }
    return CSize(right + m_nSpacing, bottom + m_nSpacing);
}

BOOL CLineManager::SizeWindowToFit() {
    if (!m_pWnd || !m_pWnd->GetSafeHwnd())
        return FALSE;
    Layout();
    CSize extent = GetExtent();
    CRect window, client;
    m_pWnd->GetWindowRect(&window);
    m_pWnd->GetClientRect(&client);
    // SetWindowPos takes the outer size, so the frame is added: a window 216 wide with a client
    // width of 200 adds 16.
    int w = extent.cx + (window.Width() - client.Width());
    int h = extent.cy + (window.Height() - client.Height());
    return m_pWnd->SetWindowPos(nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Where entries share an id, the first in line order is returned.
CLayoutEntry* CLineManager::FindEntry(UINT id) const {
    for (const auto& line : m_Lines)
        for (const auto& e : line->m_Entries)
            if (e->GetID() == id)
                return e.get();
    return nullptr;
}
