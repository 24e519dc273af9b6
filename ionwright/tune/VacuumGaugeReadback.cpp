/*
 * Turns raw gauge readings into pressures and shows them on a dial. DoUpdate takes the last
 * transferred value of the watched property, passes it through the virtual CalculatePressure and
 * sets the dial to the log10 of the result. A gauge type therefore normally supplies just its
 * conversion curve, which the owning gauge also uses for trip levels. The switchable Penning
 * readback replaces DoUpdate as well, to show out-of-range readings as messages.
 */
#include <ionwright/outside/controls/DialCtl.h>
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/tune/Pressure.h>
#include <ionwright/tune/VacuumGaugeReadback.h>

#include <cmath>

IMPLEMENT_DYNAMIC(CVacuumGaugeReadback, CInstMonReadbackUpdate)
IMPLEMENT_DYNAMIC(CPenningGaugeReadback, CVacuumGaugeReadback)
IMPLEMENT_DYNAMIC(CPiraniGaugeReadback, CVacuumGaugeReadback)
IMPLEMENT_DYNAMIC(CPiraniMGaugeReadback, CVacuumGaugeReadback)
IMPLEMENT_DYNAMIC(CRelayPiraniGaugeReadback, CVacuumGaugeReadback)
IMPLEMENT_DYNAMIC(CMagnorPiraniGaugeReadback, CVacuumGaugeReadback)
IMPLEMENT_DYNAMIC(CCalderPiraniGaugeReadback, CVacuumGaugeReadback)
IMPLEMENT_DYNAMIC(CBrantorPiraniGaugeReadback, CVacuumGaugeReadback)
IMPLEMENT_DYNAMIC(CRelayExpChamberPiraniGaugeReadback, CVacuumGaugeReadback)
IMPLEMENT_DYNAMIC(CIonGaugeReadback, CVacuumGaugeReadback)
IMPLEMENT_DYNAMIC(CRelayIonGaugeReadback, CIonGaugeReadback)
IMPLEMENT_DYNAMIC(CSwitchablePenningGaugeReadback, CPenningGaugeReadback)

CVacuumGaugeReadback::CVacuumGaugeReadback(CInstMonClient* client, CWnd* parent,
                                           RIOPropertyTag* readback)
    : CInstMonReadbackUpdate(client, parent, readback, nullptr) {}

// Returns 1 even for a null dial; updates then do nothing.
int CVacuumGaugeReadback::Create(CDialCtl* dial) {
    m_pDial = dial;
    DoUpdate();
    return 1;
}

// Tests the window as well as the pointer, since a dial object can exist without a window.
bool CVacuumGaugeReadback::CanShow() const {
    return m_pDial && IsWindow(m_pDial->GetSafeHwnd()) && m_hWatched;
}

void CVacuumGaugeReadback::DoUpdate() {
    if (!CanShow())
        return;
    double pressure = CalculatePressure(rioPropertyGetLastTransferVal(m_hWatched));
    m_pDial->HideMessage();
    m_pDial->SetValue(std::log10(pressure));
}

double CPenningGaugeReadback::CalculatePressure(double value) {
    return CPressure::CalculatePenningPressure(value);
}

double CPiraniGaugeReadback::CalculatePressure(double value) {
    return CPressure::CalculatePiraniPressure(value);
}

double CPiraniMGaugeReadback::CalculatePressure(double value) {
    return CPressure::CalculatePiraniMPressure(value);
}

double CRelayPiraniGaugeReadback::CalculatePressure(double value) {
    // Falls by one decade per 50 units: 50 gives 1 and 100 gives 0.1.
    return std::pow(10.0, 1.0 - 0.02 * value);
}

double CMagnorPiraniGaugeReadback::CalculatePressure(double value) {
    return std::pow(10.0, 1.0 - 0.02 * value);
}

double CCalderPiraniGaugeReadback::CalculatePressure(double value) {
    // One decade per unit: 6 gives 1 and 3 gives 0.001.
    return std::pow(10.0, value - 6.0);
}

double CBrantorPiraniGaugeReadback::CalculatePressure(double value) {
    return std::pow(10.0, value - 6.0);
}

// Linear, unlike the power-of-ten curves above: 512 is half the span, 6.1815.
double CRelayExpChamberPiraniGaugeReadback::CalculatePressure(double value) {
    // A count of a 10-bit converter over the gauge's 12.363 mbar span.
    return value * 0.0009765625 * 12.363;
}

CIonGaugeReadback::CIonGaugeReadback(CInstMonClient* client, CWnd* parent, RIOPropertyTag* readback,
                                     double offset)
    : CVacuumGaugeReadback(client, parent, readback), m_dOffset(offset) {}

double CIonGaugeReadback::CalculatePressure(double value) {
    // The offset counts decades: with an offset of 4, a value of 100 gives 10 to the power -2, or
    // 0.01.
    return std::pow(10.0, 0.02 * value - m_dOffset);
}

double CRelayIonGaugeReadback::CalculatePressure(double value) {
    // Steeper than the plain ion gauge: 100 with an offset of 4 gives 10 to the power -1.6, about
    // 0.025.
    return std::pow(10.0, 0.024 * value - m_dOffset);
}

void CSwitchablePenningGaugeReadback::DoUpdate() {
    // While the dial is switched off nothing is touched, so whatever it shows stays.
    if (!CanShow() || !m_pDial->IsOn())
        return;
    double value = rioPropertyGetLastTransferVal(m_hWatched);
    // Readings below 1.5 or above 10.7 are not converted; the limits themselves are. The pointer
    // goes to the dial's maximum, which is already a log10 value and needs no further logarithm.
    if (value < 1.5) {
        m_pDial->ShowMessage("Off");
        m_pDial->SetValue(m_pDial->GetMaximum());
    } else if (value > 10.7) {
        m_pDial->ShowMessage("Error");
        m_pDial->SetValue(m_pDial->GetMaximum());
    } else {
        // Clears an "Off" or "Error" left by an earlier reading.
        m_pDial->HideMessage();
        m_pDial->SetValue(std::log10(CPressure::CalculatePenningPressure(value)));
    }
}
