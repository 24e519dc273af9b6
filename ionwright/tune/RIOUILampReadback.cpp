/*
 * Colours a lamp by comparing a readback with a list of value bands. Create keeps its own copy of
 * the bands and gives the lamp one colour per band, and StateOf picks the state on each update.
 */
#include <ionwright/outside/controls/LampCtl.h>
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/tune/RIOUILampReadback.h>

IMPLEMENT_DYNAMIC(CRIOUILampReadback, CInstMonReadbackUpdate)

CRIOUILampReadback::CRIOUILampReadback(CInstMonClient* client, CWnd* parent,
                                       RIOPropertyTag* readback)
    : CInstMonReadbackUpdate(client, parent, readback, nullptr) {
    // The binding's own state-0 colour is never drawn; the lamp's state 0 is the error colour.
    m_States.m_State0Colour = RGB(255, 0, 0);
}

int CRIOUILampReadback::Create(CLampCtl* lamp, const CLampStateControl& states) {
    m_pLamp = lamp;
    m_States.m_ErrorColour = states.m_ErrorColour;
    m_States.m_States.Copy(states.m_States);
    if (m_pLamp) {
        // One more than the bands, as state 0 is the error colour: three bands make four states.
        m_pLamp->SetNumberOfStates(m_States.m_States.GetSize() + 1);
        m_pLamp->SetStateColour(0, m_States.m_ErrorColour);
        for (int i = 0; i < m_States.m_States.GetSize(); ++i)
            m_pLamp->SetStateColour(i + 1, m_States.m_States.GetAt(i).m_Colour);
    }
    // The lamp already has its colours at this point; 0 only tells that there is no readback to
    // follow.
    if (!m_hWatched)
        return 0;
    DoUpdate();
    return 1;
}

int CRIOUILampReadback::StateOf(double value) const {
    for (int i = 0; i < m_States.m_States.GetSize(); ++i) {
        const CLampState& band = m_States.m_States.GetAt(i);
        // Both ends are inclusive and the first match wins: with bands 0 to 5 and 5 to 10, a value
        // of 5 lights state 1. NaN matches no band and gives 0.
        if (band.m_dLower <= value && value <= band.m_dUpper)
            return i + 1;
    }
    return 0;
}

void CRIOUILampReadback::DoUpdate() {
    if (m_pLamp && m_hWatched)
        m_pLamp->SetState(StateOf(rioPropertyGetLastTransferVal(m_hWatched)));
}
