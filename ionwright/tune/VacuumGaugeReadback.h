#pragma once
// The readback parts of vacuum gauges: each converts the gauge's raw reading into mbar and
// shows log10 of it on the gauge's dial.
#include <ionwright/outside/property/Update.h>

class CDialCtl;

class CVacuumGaugeReadback : public CInstMonReadbackUpdate {
    DECLARE_DYNAMIC(CVacuumGaugeReadback)
public:
    CVacuumGaugeReadback(CInstMonClient* client, CWnd* parent, RIOPropertyTag* readback);

    void DoUpdate() override;
    virtual int Create(CDialCtl* dial);
    virtual double CalculatePressure(double value) = 0;
    CDialCtl* GetDial() const { return m_pDial; }

protected:
    // The dial exists and is a live window, and a readback is bound.
    bool CanShow() const;
    CDialCtl* m_pDial = nullptr;
};

#define IW_GAUGE_READBACK(name)                                                                    \
    class name : public CVacuumGaugeReadback {                                                     \
        DECLARE_DYNAMIC(name)                                                                      \
    public:                                                                                        \
        using CVacuumGaugeReadback::CVacuumGaugeReadback;                                          \
        double CalculatePressure(double value) override;                                           \
    };

IW_GAUGE_READBACK(CPenningGaugeReadback)
IW_GAUGE_READBACK(CPiraniGaugeReadback)
IW_GAUGE_READBACK(CPiraniMGaugeReadback)
IW_GAUGE_READBACK(CRelayPiraniGaugeReadback)
IW_GAUGE_READBACK(CMagnorPiraniGaugeReadback)
IW_GAUGE_READBACK(CCalderPiraniGaugeReadback)
IW_GAUGE_READBACK(CBrantorPiraniGaugeReadback)
IW_GAUGE_READBACK(CRelayExpChamberPiraniGaugeReadback)
#undef IW_GAUGE_READBACK

// Ion gauges: 10^(slope v - offset).
class CIonGaugeReadback : public CVacuumGaugeReadback {
    DECLARE_DYNAMIC(CIonGaugeReadback)
public:
    CIonGaugeReadback(CInstMonClient* client, CWnd* parent, RIOPropertyTag* readback,
                      double offset);
    double CalculatePressure(double value) override;
    double GetOffset() const { return m_dOffset; }

protected:
    double m_dOffset;
};

class CRelayIonGaugeReadback : public CIonGaugeReadback {
    DECLARE_DYNAMIC(CRelayIonGaugeReadback)
public:
    using CIonGaugeReadback::CIonGaugeReadback;
    double CalculatePressure(double value) override;
};

// A Penning gauge that is switched on and off: below 1.5 it reads "Off", above 10.7 "Error".
class CSwitchablePenningGaugeReadback : public CPenningGaugeReadback {
    DECLARE_DYNAMIC(CSwitchablePenningGaugeReadback)
public:
    using CPenningGaugeReadback::CPenningGaugeReadback;
    void DoUpdate() override;
};
