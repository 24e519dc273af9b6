/*
 * Ties the lifetime of monitor updates to their client's table: constructors register the object
 * and destructors withdraw it. The table holds plain pointers it does not own, and keeps for each
 * handle the sequence number from which later changes are told apart.
 */
#include <ionwright/outside/property/InstMonClient.h>
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/outside/property/Update.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CUpdate, CObject)
IMPLEMENT_DYNAMIC(CInstMonReadbackUpdate, CUpdate)
IMPLEMENT_DYNAMIC(CInstMonStatusUpdate, CUpdate)

CUpdate::CUpdate(CWnd* parent, RIOPropertyTag* watched, RIOPropertyTag* setting)
    : m_pParent(parent), m_hWatched(watched), m_hSetting(setting) {}

CUpdate::~CUpdate() = default;

CInstMonReadbackUpdate::CInstMonReadbackUpdate(CInstMonClient* client, CWnd* parent,
                                               RIOPropertyTag* readback, RIOPropertyTag* setting)
    : CUpdate(parent, readback, setting), m_pMonClient(client) {
    // Only the pointer is stored here; classes derived from this one are not yet constructed, so
    // registration must not call their overrides.
    if (m_pMonClient)
        m_pMonClient->GetUpdateTable().AddEntry(this);
}

// After DetachMonitorClient the pointer is null, so a client that has gone is not touched.
CInstMonReadbackUpdate::~CInstMonReadbackUpdate() {
    if (m_pMonClient)
        m_pMonClient->GetUpdateTable().RemoveEntry(this);
}

CInstMonStatusUpdate::CInstMonStatusUpdate(CInstMonClient* client, CWnd* parent,
                                           RIOPropertyTag* status)
    : CUpdate(parent, status, nullptr), m_pMonClient(client) {
    if (m_pMonClient)
        m_pMonClient->GetUpdateTable().AddEntry(this);
}

CInstMonStatusUpdate::~CInstMonStatusUpdate() {
    if (m_pMonClient)
        m_pMonClient->GetUpdateTable().RemoveEntry(this);
}

BOOL CUpdateTable::AddEntry(CUpdate* update) {
    if (!update || Contains(update))
        return FALSE;
    entries_.push_back(update);
    auto& dir = ionwright::PropertyDirectory::instance();
    // An existing mark is kept, so a second update on the same handle cannot hide a change still
    // due to the first.
    for (const RIOPropertyTag* h : {update->GetWatchedHandle(), update->GetSettingHandle()})
        if (h && !seen_.count(h))
            seen_[h] = dir.sequenceOf(h);
    return TRUE;
}

// The marks in seen_ stay, as other updates may share the handle.
BOOL CUpdateTable::RemoveEntry(CUpdate* update) {
    auto it = std::find(entries_.begin(), entries_.end(), update);
    if (it == entries_.end())
        return FALSE;
    entries_.erase(it);
    return TRUE;
}

BOOL CUpdateTable::Contains(const CUpdate* update) const {
    return std::find(entries_.begin(), entries_.end(), update) != entries_.end() ? TRUE : FALSE;
}
