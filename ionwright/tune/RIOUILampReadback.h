#pragma once
// A lamp lit by the band its readback falls in.
#include <ionwright/outside/property/Update.h>
#include <ionwright/tune/LampState.h>

class CLampCtl;

class CRIOUILampReadback : public CInstMonReadbackUpdate {
    DECLARE_DYNAMIC(CRIOUILampReadback)
public:
    CRIOUILampReadback(CInstMonClient* client, CWnd* parent, RIOPropertyTag* readback);
    int Create(CLampCtl* lamp, const CLampStateControl& states);
    void DoUpdate() override;
    // The state a value lights: band index + 1, or 0 outside every band.
    int StateOf(double value) const;

protected:
    CLampCtl* m_pLamp = nullptr;
    CLampStateControl m_States;
};
