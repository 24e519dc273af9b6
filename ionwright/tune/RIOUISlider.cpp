/*
 * Keeps a slider in step with an instrument property: its value follows the setting and its
 * readback follows the watched property. Create checks the setting, obtains the slider and calls
 * the virtual InitialiseSlider for range, value and user data; afterwards UpdateSettingValue and
 * DoUpdate refresh the two figures. The ion-mode variant overrides these three so that one setting
 * can show a separate value per ion mode, read from the control client.
 */
#include <ionwright/outside/controls/SliderCtl.h>
#include <ionwright/outside/layout/LineManager.h>
#include <ionwright/outside/property/InstCtlClient.h>
#include <ionwright/outside/property/InstMonClient.h>
#include <ionwright/outside/property/MSApp.h>
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/tune/RIOUISlider.h>
#include <ionwright/tune/detail/BindingSupport.h>

using namespace ionwright;

IMPLEMENT_DYNAMIC(CRIOUISlider, CInstMonReadbackUpdate)
IMPLEMENT_DYNAMIC(CRIOUIIonModeSlider, CRIOUISlider)

CRIOUISlider::CRIOUISlider(CInstMonClient* client, CWnd* parent, RIOPropertyTag* readback,
                           RIOPropertyTag* setting)
    : CInstMonReadbackUpdate(client, parent, readback, setting) {}

CRIOUISlider::~CRIOUISlider() {
    // The binding owns m_pData even though it is attached to the slider, so both go to the call
    // that releases it.
    detail::deleteSettingData(m_pSlider, m_pData);
}

int CRIOUISlider::Create(RIOPropertyTag* setting, CSliderCtl* slider, PolarityRelation polarity,
                         DWORD flags) {
    if (!detail::checkSetting(this, setting))
        return 0;
    m_pSlider = slider;
    // This reaches the ion-mode override too, because Create runs after construction is complete.
    InitialiseSlider(setting, polarity, flags);
    return 1;
}

int CRIOUISlider::Create(CLine* line, RIOPropertyTag* setting, PolarityRelation polarity,
                         DWORD flags) {
    if (!detail::checkSetting(this, setting))
        return 0;
    if (line) {
        if (flags & RIOUI_CREATE_LABEL)
            line->AddLabel(rioPropertyGetInstanceName(setting));
        CSliderEntry* entry =
            line->AddSlider(RIOUI_SLIDER_ID_BASE + UINT(rioPropertyGetInstanceId(setting)));
        m_pSlider = entry ? entry->GetSlider() : nullptr;
    }
    InitialiseSlider(setting, polarity, flags);
    return 1;
}

int CRIOUISlider::InitialiseSlider(RIOPropertyTag* setting, PolarityRelation polarity,
                                   DWORD flags) {
    if (!m_pSlider)
        return 0;
    double last = rioPropertyGetLastTransferVal(setting);
    double minimum = 0.0, maximum = 0.0;
    rioPropertyGetLimits(setting, &minimum, &maximum);
    detail::deleteSettingData(m_pSlider, m_pData);
    m_pData = detail::newSettingData(polarity, setting);
    attachUserData(m_pSlider, m_pData);
    if (flags & RIOUI_SLIDER_OPTIONAL)
        m_pSlider->SetOptionalMode(true);
    if (flags & RIOUI_USE_MAGNITUDES)
        magnitudeRange(minimum, maximum);
    // The middle of the new limits goes in before the range, and the last transferred value only
    // once the new range is in force; limits of -100 and 300 give 100 as the middle.
    m_pSlider->SetValue((minimum + maximum) * 0.5);
    m_pSlider->SetRange(minimum, maximum);
    if (!(flags & RIOUI_KEEP_SLIDER_VALUE))
        m_pSlider->SetValue(last);
    // These whole-number defaults are set on each initialisation, so call the SetSlider methods
    // after Create or their choices are overwritten.
    m_pSlider->SetDecimalPlaces(0);
    m_pSlider->SetFineIncrement(1.0);
    m_pSlider->SetQuantisation(1.0);
    m_pSlider->SetReadbackState(READBACK_STATE_NONE);
    if (m_hWatched) {
        m_pSlider->SetReadbackState(READBACK_STATE_SHOWN);
        DoUpdate();
    }
    return 1;
}

void CRIOUISlider::DoUpdate() {
    if (!m_pSlider || !m_hWatched)
        return;
    m_pSlider->SetReadbackValue(rioPropertyGetLastTransferVal(m_hWatched));
}

int CRIOUISlider::UpdateSettingValue() {
    if (m_hSetting && m_pSlider)
        m_pSlider->SetValue(rioPropertyGetLastTransferVal(m_hSetting));
    return 1;
}

void CRIOUISlider::SetSliderDecimalPlaces(int places) {
    if (m_pSlider)
        m_pSlider->SetDecimalPlaces(places);
}

void CRIOUISlider::SetSliderFineIncrement(double increment) {
    if (m_pSlider)
        m_pSlider->SetFineIncrement(increment);
}

void CRIOUISlider::SetSliderQuantisations(double quantisation) {
    if (m_pSlider)
        m_pSlider->SetQuantisation(quantisation);
}

CRIOUIIonModeSlider::CRIOUIIonModeSlider(CInstMonClient* client, CWnd* parent,
                                         RIOPropertyTag* readback, RIOPropertyTag* setting,
                                         InstrumentIonMode ionMode)
    : CRIOUISlider(client, parent, readback, setting), m_IonMode(ionMode) {}

namespace {
CInstCtlClient* hostControlClient() {
    CMSApp* app = currentMSApp();
    return app ? app->GetInstCtlClient() : nullptr;
}
} // namespace

int CRIOUIIonModeSlider::InitialiseSlider(RIOPropertyTag* setting, PolarityRelation polarity,
                                          DWORD flags) {
    int result = CRIOUISlider::InitialiseSlider(setting, polarity, flags);
    CInstCtlClient* ctl = hostControlClient();
    // The base has just set the property's own last value; this replaces it with the one kept for
    // this slider's ion mode. Without a control client the base value stays.
    if (m_pSlider && ctl && !(flags & RIOUI_KEEP_SLIDER_VALUE))
        m_pSlider->SetValue(ctl->GetIonModeLastTransferVal(setting, m_IonMode));
    return result;
}

int CRIOUIIonModeSlider::UpdateSettingValue() {
    CInstCtlClient* ctl = hostControlClient();
    if (m_pSlider && ctl)
        m_pSlider->SetValue(ctl->GetIonModeLastTransferVal(m_hSetting, m_IonMode));
    return 1;
}

void CRIOUIIonModeSlider::DoUpdate() {
    if (!m_pSlider || !m_hWatched)
        return;
    int mode = m_pMonClient ? int(m_pMonClient->GetLastReadbackIonMode())
                            : int(::GetLastReadbackIonMode());
    // An ASAP readback counts for both the ES and the API slider, so one readback can refresh two
    // sliders.
    bool mine = mode == m_IonMode ||
                (mode == ION_MODE_ASAP && (m_IonMode == ION_MODE_ES || m_IonMode == ION_MODE_API));
    CInstCtlClient* ctl = hostControlClient();
    if (mine) {
        double value = rioPropertyGetLastTransferVal(m_hWatched);
        if (ctl)
            ctl->SetIonModeLastTransferVal(m_hWatched, m_IonMode, value);
        m_pSlider->SetReadbackValue(value);
        m_nMisses = 0;
        return;
    }
    // A readback with kNoIonMode neither adds a miss nor clears the count.
    if (mode != kNoIonMode)
        ++m_nMisses;
    // The limit itself is still tolerated: with the default of 6, six foreign readbacks leave the
    // old value showing and the seventh sets it to 0. The count starts again at the next matching
    // readback.
    if (m_nMisses > m_nMaxMisses) {
        if (ctl)
            ctl->SetIonModeLastTransferVal(m_hWatched, m_IonMode, 0.0);
        m_pSlider->SetReadbackValue(0.0);
    }
}
