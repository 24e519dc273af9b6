/*
 * Forwards updates of a watched status or readback to a host callback. Create stores the callback
 * and its user pointer and then calls it once through DoUpdate, so the host gets the current state
 * without waiting for a change.
 */
#include <ionwright/tune/RIOUIGeneral.h>

IMPLEMENT_DYNAMIC(CRIOUIGeneralStatus, CInstMonStatusUpdate)
IMPLEMENT_DYNAMIC(CRIOUIGeneralReadback, CInstMonReadbackUpdate)

CRIOUIGeneralStatus::CRIOUIGeneralStatus(CInstMonClient* client, CWnd* parent,
                                         RIOPropertyTag* status)
    : CInstMonStatusUpdate(client, parent, status) {}

int CRIOUIGeneralStatus::Create(RIOUIGeneralCallback callback, void* user) {
    // With nothing to watch, the callback is not stored.
    if (!m_hWatched)
        return 0;
    m_pCallback = callback;
    m_pUser = user;
    DoUpdate();
    return 1;
}

void CRIOUIGeneralStatus::DoUpdate() {
    // A null callback is accepted by Create and simply skipped here.
    if (m_pCallback && m_hWatched)
        m_pCallback(m_pUser, m_hWatched);
}

CRIOUIGeneralReadback::CRIOUIGeneralReadback(CInstMonClient* client, CWnd* parent,
                                             RIOPropertyTag* readback)
    : CInstMonReadbackUpdate(client, parent, readback, nullptr) {}

int CRIOUIGeneralReadback::Create(RIOUIGeneralCallback callback, void* user) {
    if (!m_hWatched)
        return 0;
    // Both fields must be set before DoUpdate, which calls the host straight away.
    m_pCallback = callback;
    m_pUser = user;
    DoUpdate();
    return 1;
}

void CRIOUIGeneralReadback::DoUpdate() {
    if (m_pCallback && m_hWatched)
        m_pCallback(m_pUser, m_hWatched);
}
