#pragma once
// A dial bound to a readback; the host's subclass supplies the conversion to mbar.
#include <ionwright/outside/property/Update.h>

class CDialCtl;

class CRIOUIDial : public CInstMonReadbackUpdate {
    DECLARE_DYNAMIC(CRIOUIDial)
public:
    CRIOUIDial(CInstMonClient* client, CWnd* parent, RIOPropertyTag* readback);
    int Create(CDialCtl* dial);
    void DoUpdate() override;
    virtual double CalculatePressure(double value) = 0;
    // a * v^b + c * exp(v^d) + e, as CPressure::VoltsToPressure.
    double VoltsToPressure(double value, double a, double b, double c, double d, double e);

    CDialCtl* GetDial() const { return m_pDial; }

protected:
    CDialCtl* m_pDial = nullptr;
};
