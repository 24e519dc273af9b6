/*
 * Sets up a dial for a vacuum gauge and ties it to a readback part and a status part. The gauge
 * types choose the parts, and CreateParts attaches them to the dial, runs the common dial set-up
 * and then updates both. The readback must exist before that set-up, because raw trip levels are
 * turned into pressures by its conversion. The dial works in log10 of pressure, so range and
 * region limits are all put on it as logarithms. A gauge owns its two parts, while the dial and
 * the gauge record are only referenced.
 */
#include <ionwright/outside/Trace.h>
#include <ionwright/outside/controls/DialCtl.h>
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/outside/property/VacuumGauge.h>
#include <ionwright/tune/VacuumGauge.h>

#include <cmath>

CVacuumGauge::CVacuumGauge() = default;

CVacuumGauge::~CVacuumGauge() {
    delete m_pReadback;
    delete m_pStatus;
}

// The conversion is virtual in the readback, so a trip level follows the same curve as the gauge's
// reading.
double CVacuumGauge::CalculatePressure(double value) {
    return m_pReadback ? m_pReadback->CalculatePressure(value) : value;
}

// A linear record value of 0.01 becomes -2; in a log-scale record the same level is stored as -2
// and passes through unchanged.
double CVacuumGauge::RecordLog(double value) const {
    // A log-scale record holds log10 of mbar already; taking it again would give nonsense
    // (NaN for every level under 1 mbar).
    if (m_pGauge && m_pGauge->nLogScale == 1)
        return value;
    return std::log10(value);
}

short CVacuumGauge::Create(CDialCtl* dial, VacuumGaugeTag* gauge, CInstMonClient*, CWnd*) {
    // Stored before anything else because RecordLog looks at the record's scale through m_pGauge.
    m_pGauge = gauge;
    if (!dial || !gauge)
        return 0;
    dial->SetMaximum(RecordLog(gauge->dMaximum));
    dial->SetMinimum(RecordLog(gauge->dMinimum));
    // Trip levels are the boundaries between regions, so two levels make three regions.
    dial->SetNumberOfRegions(gauge->nTripLevels + 1);
    if (gauge->nTripLevels == 2) {
        // With two levels, boundary 1 is the process level, a raw reading that needs the
        // readback's conversion, and boundary 2 is the gauge level, taken as a record value.
        dial->SetRegionLimit(1,
                             std::log10(CalculatePressure(vacuumGaugeGetProcessTripLevel(gauge))));
        dial->SetRegionLimit(2, RecordLog(vacuumGaugeGetGaugeTripLevel(gauge)));
    } else {
        double level = vacuumGaugeGetGaugeTripLevel(gauge);
        // An adjustable level is a raw reading of the gauge controller.
        dial->SetRegionLimit(1, gauge->hGaugeTripLevel ? std::log10(CalculatePressure(level))
                                                       : RecordLog(level));
    }
    dial->SetLabel(gauge->pszName);
    return 1;
}

// Makes the same choice of level as Create, so the two must be changed together. A single level
// without hGaugeTripLevel is fixed and leaves the boundary where it is.
void CVacuumGauge::UpdateProcessTripLevel() {
    if (!m_pGauge || !m_pReadback || !m_pReadback->GetDial())
        return;
    double level;
    if (m_pGauge->nTripLevels == 2)
        level = vacuumGaugeGetProcessTripLevel(m_pGauge);
    else if (m_pGauge->hGaugeTripLevel)
        level = vacuumGaugeGetGaugeTripLevel(m_pGauge);
    else
        return;
    // For example, with a relay Pirani readback a raw level of 100 converts to 0.1 and puts the
    // boundary at -1.
    m_pReadback->GetDial()->SetRegionLimit(1, std::log10(CalculatePressure(level)));
}

short CVacuumGauge::CreateParts(CDialCtl* dial, VacuumGaugeTag* gauge, CInstMonClient* client,
                                CWnd* parent, CVacuumGaugeReadback* readback,
                                CVacuumGaugeStatus* status) {
    // The parts passed in belong to this method from the call on, so they are deleted even when
    // there is no record.
    if (!gauge) {
        delete readback;
        delete status;
        return 0;
    }
    // Creating again replaces the earlier parts, so pointers obtained from GetReadback or
    // GetStatus before this are no longer valid.
    delete m_pReadback;
    delete m_pStatus;
    m_pReadback = readback;
    m_pStatus = status;
    m_pReadback->Create(dial);
    status->Create(dial, gauge);
    // The qualified call runs just the common dial set-up; a virtual call would enter the gauge
    // type's override and come back here without end.
    short result = CVacuumGauge::Create(dial, gauge, client, parent);
    // The readback already updated itself in its Create, but before the dial had this gauge's
    // range and regions, so it is updated again.
    m_pReadback->DoUpdate();
    m_pStatus->DoUpdate();
    return result;
}

// The record is tested before the parts are made, since their constructor arguments read its
// property handles.
#define IW_FIXED_GAUGE_CREATE(gauge, readback, status)                                             \
    short gauge::Create(CDialCtl* dial, VacuumGaugeTag* g, CInstMonClient* client, CWnd* parent) { \
        if (!g)                                                                                    \
            return 0;                                                                              \
        return CreateParts(dial, g, client, parent, new readback(client, parent, g->hReadback),    \
                           new status(client, parent, g->hStatus));                                \
    }

IW_FIXED_GAUGE_CREATE(CPenningGauge, CPenningGaugeReadback, CVacuumGaugeStatus)
IW_FIXED_GAUGE_CREATE(CPiraniMGauge, CPiraniMGaugeReadback, CPiraniStatus)
IW_FIXED_GAUGE_CREATE(CMagnorPiraniGauge, CMagnorPiraniGaugeReadback, CPiraniStatus)
IW_FIXED_GAUGE_CREATE(CRelayPiraniGauge, CRelayPiraniGaugeReadback, CPiraniStatus)
IW_FIXED_GAUGE_CREATE(CRelayExpChamberPiraniGauge, CRelayExpChamberPiraniGaugeReadback,
                      CPiraniStatus)
#undef IW_FIXED_GAUGE_CREATE

short CPiraniGauge::Create(CDialCtl* dial, VacuumGaugeTag* g, CInstMonClient* client, CWnd* parent,
                           CVacuumGaugeReadback* readback, CVacuumGaugeStatus* status) {
    if (!g) {
        delete readback;
        delete status;
        return 0;
    }
    // Either part can be supplied alone; the missing one gets the Pirani default.
    if (!readback)
        readback = new CPiraniGaugeReadback(client, parent, g->hReadback);
    if (!status)
        status = new CPiraniStatus(client, parent, g->hStatus);
    return CreateParts(dial, g, client, parent, readback, status);
}

short CIonGauge::Create(CDialCtl* dial, VacuumGaugeTag* g, CInstMonClient* client, CWnd* parent,
                        double offset) {
    if (!g)
        return 0;
    // The offset goes to the readback alone, where it is subtracted from the exponent of the
    // pressure.
    return CreateParts(dial, g, client, parent,
                       new CIonGaugeReadback(client, parent, g->hReadback, offset),
                       new CVacuumGaugeStatus(client, parent, g->hStatus));
}

short CRelayIonGauge::Create(CDialCtl* dial, VacuumGaugeTag* g, CInstMonClient* client,
                             CWnd* parent, double offset) {
    if (!g)
        return 0;
    return CreateParts(dial, g, client, parent,
                       new CRelayIonGaugeReadback(client, parent, g->hReadback, offset),
                       new CVacuumGaugeStatus(client, parent, g->hStatus));
}

short CSwitchablePenningGauge::Create(CDialCtl* dial, VacuumGaugeTag* g,
                                      RIOPropertyTag* enableReadback, double lower, double upper,
                                      RIOPropertyTag* enableCommand, RIOPropertyTag* disableCommand,
                                      int delaySeconds, CInstCtlClient* ctlClient,
                                      CInstMonClient* monClient, CWnd* parent) {
    if (!g) {
        if (GetGlobalTraceLogLevel() >= 2)
            TraceLine("CSwitchablePenningGauge::Create NULL handle for Switchable Penning Gauge");
        return 0;
    }
    // Missing properties are refused before the old parts are deleted, so a failed call leaves an
    // existing gauge as it was.
    if (!enableReadback || !enableCommand || !disableCommand)
        return 0;
    delete m_pReadback;
    delete m_pStatus;
    // CreateParts is not used because this status part takes limits, commands and a delay in its
    // Create. The local pointer keeps its full type, while m_pStatus is a plain CUpdate pointer.
    auto* controller = new CVacuumGaugeStatusReadback(ctlClient, monClient, parent, enableReadback);
    m_pStatus = controller;
    controller->Create(dial, lower, upper, enableCommand, disableCommand, delaySeconds);
    m_pReadback = new CSwitchablePenningGaugeReadback(monClient, parent, g->hReadback);
    m_pReadback->Create(dial);
    short result = CVacuumGauge::Create(dial, g, monClient, parent);
    m_pReadback->DoUpdate();
    controller->DoUpdate();
    return result;
}

// The cast relies on the long Create being the one place that gives this gauge a status part;
// before it succeeds the result is null.
CVacuumGaugeStatusReadback* CSwitchablePenningGauge::GetEnableController() const {
    return static_cast<CVacuumGaugeStatusReadback*>(m_pStatus);
}
