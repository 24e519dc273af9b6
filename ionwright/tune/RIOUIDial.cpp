/*
 * Shows a readback on a dial with a logarithmic scale: limits and readings both go through the
 * subclass's CalculatePressure and then log10. Create sets up the scale and draws the first value,
 * and DoUpdate moves the needle afterwards.
 */
#include <ionwright/outside/controls/DialCtl.h>
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/tune/Pressure.h>
#include <ionwright/tune/RIOUIDial.h>

#include <cmath>

IMPLEMENT_DYNAMIC(CRIOUIDial, CInstMonReadbackUpdate)

CRIOUIDial::CRIOUIDial(CInstMonClient* client, CWnd* parent, RIOPropertyTag* readback)
    : CInstMonReadbackUpdate(client, parent, readback, nullptr) {}

int CRIOUIDial::Create(CDialCtl* dial) {
    m_pDial = dial;
    if (!m_pDial)
        return 0;
    double minimum = 0.0, maximum = 0.0;
    rioPropertyGetLimits(m_hWatched, &minimum, &maximum);
    // A limit that converts to 0.001 mbar is set as -3. The converted pressure has to be above
    // zero for the logarithm to be finite.
    m_pDial->SetMaximum(std::log10(CalculatePressure(maximum)));
    m_pDial->SetMinimum(std::log10(CalculatePressure(minimum)));
    m_pDial->SetNumberOfRegions(2);
    // Reads the maximum back from the dial, so it must follow SetMaximum.
    m_pDial->SetRegionLimit(1, m_pDial->GetMaximum());
    m_pDial->SetLabel(rioPropertyGetInstanceName(m_hWatched));
    if (m_hWatched)
        DoUpdate();
    return 1;
}

void CRIOUIDial::DoUpdate() {
    if (!m_pDial || !m_hWatched)
        return;
    double pressure = CalculatePressure(rioPropertyGetLastTransferVal(m_hWatched));
    m_pDial->HideMessage();
    m_pDial->SetValue(std::log10(pressure));
}

double CRIOUIDial::VoltsToPressure(double value, double a, double b, double c, double d, double e) {
    return CPressure::VoltsToPressure(value, a, b, c, d, e);
}
