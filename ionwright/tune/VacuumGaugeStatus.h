#pragma once
// The status parts of vacuum gauges, and the enable controller of a switchable Penning gauge.
#include <ionwright/outside/property/Update.h>

#include <cstdint>

class CDialCtl;
class CInstCtlClient;
struct VacuumGaugeTag;

class CVacuumGaugeStatus : public CInstMonStatusUpdate {
    DECLARE_DYNAMIC(CVacuumGaugeStatus)
public:
    CVacuumGaugeStatus(CInstMonClient* client, CWnd* parent, RIOPropertyTag* status);

    void DoUpdate() override;
    virtual int Create(CDialCtl* dial, VacuumGaugeTag* gauge);
    CDialCtl* GetDial() const { return m_pDial; }

protected:
    CDialCtl* m_pDial = nullptr;
    VacuumGaugeTag* m_pGauge = nullptr;
};

class CPiraniStatus : public CVacuumGaugeStatus {
    DECLARE_DYNAMIC(CPiraniStatus)
public:
    using CVacuumGaugeStatus::CVacuumGaugeStatus;
};

// Switches a gauge on while another reading (the watched readback) is within its bounds,
// showing "Waiting" for the switch-on delay, then "Enabled"; off again, with "Off", when the
// reading leaves them.
class CVacuumGaugeStatusReadback : public CInstMonReadbackUpdate {
    DECLARE_DYNAMIC(CVacuumGaugeStatusReadback)
public:
    CVacuumGaugeStatusReadback(CInstCtlClient* ctlClient, CInstMonClient* client, CWnd* parent,
                               RIOPropertyTag* enableReadback);

    void DoUpdate() override;
    virtual int Create(CDialCtl* dial, double lower, double upper, RIOPropertyTag* enable,
                       RIOPropertyTag* disable, int delaySeconds);
    void GaugeDisable();

    bool IsEnabled() const { return m_bEnabled != 0; }
    uint32_t GetEnableTime() const { return m_nEnableTime; }
    CDialCtl* GetDial() const { return m_pDial; }

protected:
    void SwitchOff();

    CDialCtl* m_pDial = nullptr;
    double m_dLower = 0.0;
    double m_dUpper = 0.0;
    RIOPropertyTag* m_hEnable = nullptr;
    RIOPropertyTag* m_hDisable = nullptr;
    int m_nDelay = 0;
    uint8_t m_bEnabled = 0;
    uint32_t m_nEnableTime = 0;
    CInstCtlClient* m_pCtlClient;
};
