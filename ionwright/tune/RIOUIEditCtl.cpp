/*
 * Ties a numeric edit box to a setting and, when a readback is watched, shows that beside it. Both
 * Create forms check the setting, find or make the box and pass it to InitialiseEditCtl, which
 * attaches the record and loads limits and value. After that DoUpdate refreshes the readback and
 * UpdateSettingValue the setting.
 */
#include <ionwright/outside/controls/EditCtl.h>
#include <ionwright/outside/layout/LineManager.h>
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/tune/RIOUIEditCtl.h>
#include <ionwright/tune/detail/BindingSupport.h>

using namespace ionwright;

IMPLEMENT_DYNAMIC(CRIOUIEditCtl, CInstMonReadbackUpdate)

CRIOUIEditCtl::CRIOUIEditCtl(CInstMonClient* client, CWnd* parent, RIOPropertyTag* readback,
                             RIOPropertyTag* setting)
    : CInstMonReadbackUpdate(client, parent, readback, setting) {}

CRIOUIEditCtl::~CRIOUIEditCtl() {
    detail::deleteSettingData(m_pEdit, m_pData);
}

int CRIOUIEditCtl::Create(RIOPropertyTag* setting, CEditCtl* edit, PolarityRelation polarity,
                          DWORD flags) {
    // A refused setting returns 0 before the binding or the box is changed.
    if (!detail::checkSetting(this, setting))
        return 0;
    m_pEdit = edit;
    InitialiseEditCtl(setting, polarity, flags);
    return 1;
}

int CRIOUIEditCtl::Create(CLine* line, RIOPropertyTag* setting, PolarityRelation polarity,
                          DWORD flags) {
    if (!detail::checkSetting(this, setting))
        return 0;
    if (line) {
        if (flags & RIOUI_CREATE_LABEL)
            line->AddLabel(rioPropertyGetInstanceName(setting));
        CEditEntry* entry =
            line->AddEdit(RIOUI_EDIT_ID_BASE + UINT(rioPropertyGetInstanceId(setting)));
        // Without an entry there is no box, and InitialiseEditCtl then does nothing; Create still
        // returns 1, so check GetEdit to learn whether a box exists.
        m_pEdit = entry ? entry->GetEdit() : nullptr;
    }
    InitialiseEditCtl(setting, polarity, flags);
    return 1;
}

int CRIOUIEditCtl::InitialiseEditCtl(RIOPropertyTag* setting, PolarityRelation polarity,
                                     DWORD flags) {
    if (!m_pEdit)
        return 0;
    double last = rioPropertyGetLastTransferVal(setting);
    double minimum = 0.0, maximum = 0.0;
    rioPropertyGetLimits(setting, &minimum, &maximum);
    // The record of an earlier call goes before m_pData takes the new one, or its pointer would be
    // lost.
    detail::deleteSettingData(m_pEdit, m_pData);
    m_pData = detail::newSettingData(polarity, setting);
    attachUserData(m_pEdit, m_pData);
    if (flags & RIOUI_USE_MAGNITUDES)
        magnitudeRange(minimum, maximum);
    m_pEdit->SetLimits(minimum, maximum);
    m_pEdit->SetValue(last);
    m_pEdit->SetDecimalPlaces(0);
    m_pEdit->SetReadbackState(READBACK_STATE_NONE);
    // The readback part stays hidden for a binding that has only a setting.
    if (m_hWatched) {
        m_pEdit->SetReadbackState(READBACK_STATE_SHOWN);
        DoUpdate();
    }
    return 1;
}

void CRIOUIEditCtl::DoUpdate() {
    if (!m_pEdit || !m_hWatched)
        return;
    m_pEdit->SetReadbackValue(rioPropertyGetLastTransferVal(m_hWatched));
}

int CRIOUIEditCtl::UpdateSettingValue() {
    // Takes the value from the setting, not from the watched readback that DoUpdate uses.
    if (m_hSetting && m_pEdit)
        m_pEdit->SetValue(rioPropertyGetLastTransferVal(m_hSetting));
    return 1;
}
