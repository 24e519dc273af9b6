#pragma once
// A gas flow shown on a scroll-bar style window (CGasFlow): its position is the flow times
// 10 to the decimal places, its text the flow, "OFF" below the range or "MAX" above it.
#include <ionwright/outside/property/Update.h>

class CRIOUIGasFlow : public CInstMonReadbackUpdate {
    DECLARE_DYNAMIC(CRIOUIGasFlow)
public:
    CRIOUIGasFlow(CInstMonClient* client, CWnd* parent, RIOPropertyTag* readback,
                  unsigned decimalPlaces = 0);
    int Create(CWnd* gasFlow);
    void DoUpdate() override;
    void SetDecimalPlaces(unsigned places) { m_nDecimalPlaces = places; }

    int GetScaledMinimum() const { return m_nMin; }
    int GetScaledMaximum() const { return m_nMax; }

protected:
    CWnd* m_pWnd = nullptr;
    unsigned m_nDecimalPlaces;
    int m_nMin = 0;
    int m_nMax = 0;
};
