/*
 * Keeps entries in layout units and turns them into pixel rectangles under one common scale.
 * SetEntryRect() and SetSize() both end in Layout(), which takes the extent from GetExtent() and
 * the scale from GetScale(), then creates and places the entries. Entries without a rectangle are
 * left out of all three. The manager owns its entries but not the window.
 */
#include <ionwright/outside/layout/FormManager.h>

#include <algorithm>
#include <cmath>

CFormManager::CFormManager(CWnd* window) : m_pWnd(window) {
    // Without a window yet, the size has to come from SetSize().
    if (m_pWnd && m_pWnd->GetSafeHwnd()) {
        CRect client;
        m_pWnd->GetClientRect(&client);
        m_Size = client.Size();
    }
}

CFormManager::~CFormManager() = default;

CLayoutEntry* CFormManager::AddEntry(CLayoutEntry* entry) {
    if (!entry)
        return nullptr;
    // Ownership passes before the control is made, so the entry is kept if that fails and Layout()
    // can try again.
    m_Entries.push_back({std::unique_ptr<CLayoutEntry>(entry), CRect(), false});
    entry->Create(m_pWnd);
    return entry;
}

CLayoutEntry* CFormManager::AddEntry(CLayoutEntry* entry, int x, int y, int cx, int cy) {
    if (!AddEntry(entry))
        return nullptr;
    SetEntryRect(entry, x, y, cx, cy);
    return entry;
}

BOOL CFormManager::SetEntryRect(CLayoutEntry* entry, int x, int y, int cx, int cy) {
    for (auto& item : m_Entries) {
        if (item.entry.get() == entry) {
            // A negative width or height becomes zero, so the right and bottom edges never precede
            // the left and top.
            item.units = CRect(x, y, x + std::max(0, cx), y + std::max(0, cy));
            item.placed = true;
            // One rectangle can change the extent, and with it the scale and place of the other
            // entries.
            Layout();
            return TRUE;
        }
    }
    return FALSE;
}

CRect CFormManager::GetEntryRect(const CLayoutEntry* entry) const {
    for (const auto& item : m_Entries)
        if (item.entry.get() == entry)
            return item.units;
    return CRect();
}

CLayoutEntry* CFormManager::GetEntry(int index) const {
    return index >= 0 && index < int(m_Entries.size()) ? m_Entries[size_t(index)].entry.get()
                                                       : nullptr;
}

void CFormManager::SetSize(int cx, int cy) {
    m_Size = CSize(std::max(0, cx), std::max(0, cy));
    Layout();
}

namespace {
struct Bounds {
    int left = 0, top = 0, right = 0, bottom = 0;
    // Marks that a first rectangle was taken; otherwise the zero defaults would join the union and
    // stretch a layout starting at x = 50 back to 0.
    bool any = false;
};
} // namespace

CSize CFormManager::GetExtent() const {
    Bounds b;
    for (const auto& item : m_Entries) {
        if (!item.placed)
            continue;
        if (!b.any) {
            b = {int(item.units.left), int(item.units.top), int(item.units.right),
                 int(item.units.bottom), true};
        } else {
            b.left = std::min(b.left, int(item.units.left));
            b.top = std::min(b.top, int(item.units.top));
            b.right = std::max(b.right, int(item.units.right));
            b.bottom = std::max(b.bottom, int(item.units.bottom));
        }
    }
    if (!b.any)
        return CSize(0, 0);
    // One unit of margin on each side: entries from 10 to 110 give an extent of 102.
    return CSize(b.right - b.left + 2, b.bottom - b.top + 2);
}

double CFormManager::GetScale() const {
    CSize extent = GetExtent();
    // Zero means there is nothing to fit or no room for it, and Layout() then leaves the controls
    // where they are.
    if (extent.cx <= 0 || extent.cy <= 0 || m_Size.cx <= 0 || m_Size.cy <= 0)
        return 0.0;
    // The tighter direction decides: an extent of 100 x 50 in a 400 x 300 window gives min(4, 6) =
    // 4.
    return std::min(double(m_Size.cx) / extent.cx, double(m_Size.cy) / extent.cy);
}

void CFormManager::Layout() {
    double scale = GetScale();
    if (scale <= 0.0)
        return;
    CSize extent = GetExtent();
    // The smallest placed edges become the origin, so a layout need not start at 0,0.
    int left = INT32_MAX, top = INT32_MAX;
    for (const auto& item : m_Entries)
        if (item.placed) {
            left = std::min(left, int(item.units.left));
            top = std::min(top, int(item.units.top));
        }
    // The layout is centred where the window's shape differs from its own.
    double ox = (m_Size.cx - extent.cx * scale) / 2.0 + scale;
    // Half the spare space plus the margin: with extent 50, height 300 and scale 4 it is (300 -
    // 200) / 2 + 4 = 54.
    double oy = (m_Size.cy - extent.cy * scale) / 2.0 + scale;
    for (auto& item : m_Entries) {
        if (!item.placed)
            continue;
        auto px = [&](int units, int origin, double offset) {
            // Edges are rounded, not widths, so entries that share an edge in units also share it
            // in pixels.
            return int(std::lround(offset + (units - origin) * scale));
        };
        CRect r(px(item.units.left, left, ox), px(item.units.top, top, oy),
                px(item.units.right, left, ox), px(item.units.bottom, top, oy));
        // Returns at once for an existing control and makes one that could not be made earlier.
        item.entry->Create(m_pWnd);
        item.entry->Place(r);
    }
}
