#pragma once
// Vacuum gauges on dials: a gauge owns a readback part (the reading as a pressure on the dial)
// and a status part (on, off, messages), and sets the dial up from the gauge record: its
// logarithmic range, trip-level regions and label.
#include <ionwright/tune/VacuumGaugeReadback.h>
#include <ionwright/tune/VacuumGaugeStatus.h>

class CDialCtl;
class CInstCtlClient;
class CInstMonClient;
class CWnd;
struct VacuumGaugeTag;

class CVacuumGauge {
public:
    CVacuumGauge();
    virtual ~CVacuumGauge();
    CVacuumGauge(const CVacuumGauge&) = delete;
    CVacuumGauge& operator=(const CVacuumGauge&) = delete;

    // The dial set-up; gauge types make their parts first. 0 without a dial or record.
    virtual short Create(CDialCtl* dial, VacuumGaugeTag* gauge, CInstMonClient* client,
                         CWnd* parent);
    // The readback part's conversion (the value itself without one).
    double CalculatePressure(double value);
    // Re-reads the adjustable trip level and moves the dial's region-1 boundary.
    void UpdateProcessTripLevel();

    CVacuumGaugeReadback* GetReadback() const { return m_pReadback; }
    CInstMonReadbackUpdate* GetReadbackUpdate() const { return m_pReadback; }
    CUpdate* GetStatus() const { return m_pStatus; }
    VacuumGaugeTag* GetGauge() const { return m_pGauge; }

protected:
    // Makes the fixed parts on the record's properties, creates them, sets the dial up and
    // brings both parts up to date.
    short CreateParts(CDialCtl* dial, VacuumGaugeTag* gauge, CInstMonClient* client, CWnd* parent,
                      CVacuumGaugeReadback* readback, CVacuumGaugeStatus* status);
    // log10 of a record value (min, max, a fixed trip level) on the dial's log10 axis.
    double RecordLog(double value) const;

    CVacuumGaugeReadback* m_pReadback = nullptr;
    CUpdate* m_pStatus = nullptr;
    VacuumGaugeTag* m_pGauge = nullptr;
};

#define IW_FIXED_GAUGE(name)                                                                       \
    class name : public CVacuumGauge {                                                             \
    public:                                                                                        \
        short Create(CDialCtl* dial, VacuumGaugeTag* gauge, CInstMonClient* client,                \
                     CWnd* parent) override;                                                       \
    };

IW_FIXED_GAUGE(CPenningGauge)
IW_FIXED_GAUGE(CPiraniMGauge)
IW_FIXED_GAUGE(CMagnorPiraniGauge)
IW_FIXED_GAUGE(CRelayPiraniGauge)
IW_FIXED_GAUGE(CRelayExpChamberPiraniGauge)
#undef IW_FIXED_GAUGE

class CPiraniGauge : public CVacuumGauge {
public:
    using CVacuumGauge::Create;
    // The parts given (taken over) or, when null, a Pirani readback and a Pirani status.
    short Create(CDialCtl* dial, VacuumGaugeTag* gauge, CInstMonClient* client, CWnd* parent,
                 CVacuumGaugeReadback* readback, CVacuumGaugeStatus* status);
};

class CIonGauge : public CVacuumGauge {
public:
    using CVacuumGauge::Create;
    short Create(CDialCtl* dial, VacuumGaugeTag* gauge, CInstMonClient* client, CWnd* parent,
                 double offset);
};

class CRelayIonGauge : public CVacuumGauge {
public:
    using CVacuumGauge::Create;
    short Create(CDialCtl* dial, VacuumGaugeTag* gauge, CInstMonClient* client, CWnd* parent,
                 double offset);
};

class CSwitchablePenningGauge : public CVacuumGauge {
public:
    using CVacuumGauge::Create;
    short Create(CDialCtl* dial, VacuumGaugeTag* gauge, RIOPropertyTag* enableReadback,
                 double lower, double upper, RIOPropertyTag* enableCommand,
                 RIOPropertyTag* disableCommand, int delaySeconds, CInstCtlClient* ctlClient,
                 CInstMonClient* monClient, CWnd* parent);
    CVacuumGaugeStatusReadback* GetEnableController() const;
};
