/*
 * Shows a flow readback on a window that takes scroll-bar messages, which carry integers. Limits
 * and readings are both scaled by ten to the decimal places and truncated, so they compare in the
 * same units. Creation sets the range first and then runs the first update, which relies on it.
 */
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/platform/NumberFormat.h>
#include <ionwright/platform/windows/framework/Window.h>
#include <ionwright/tune/RIOUIGasFlow.h>

#include <algorithm>
#include <cmath>
#include <string>

IMPLEMENT_DYNAMIC(CRIOUIGasFlow, CInstMonReadbackUpdate)

namespace {
// A value truncated to an int as the C conversion does, kept within int's range.
int truncated(double v) {
    // Converting a NaN or an out-of-range double to int is undefined behaviour, so these cases are
    // settled before the cast.
    if (!std::isfinite(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return int(v);
}
} // namespace

CRIOUIGasFlow::CRIOUIGasFlow(CInstMonClient* client, CWnd* parent, RIOPropertyTag* readback,
                             unsigned decimalPlaces)
    : CInstMonReadbackUpdate(client, parent, readback, nullptr), m_nDecimalPlaces(decimalPlaces) {}

int CRIOUIGasFlow::Create(CWnd* gasFlow) {
    m_pWnd = gasFlow;
    if (!m_pWnd || !m_hWatched)
        return 0;
    // With 2 places, limits of 0 to 2.5 become 0 to 250. The range is scaled only here, so the
    // decimal places must be set beforehand.
    double multiplier = std::pow(10.0, double(m_nDecimalPlaces));
    double minimum = 0.0, maximum = 0.0;
    rioPropertyGetLimits(m_hWatched, &minimum, &maximum);
    m_nMin = truncated(minimum * multiplier);
    m_nMax = truncated(maximum * multiplier);
    m_pWnd->SendMessage(SBM_SETRANGE, WPARAM(m_nMin), LPARAM(m_nMax));
    DoUpdate();
    return 1;
}

void CRIOUIGasFlow::DoUpdate() {
    if (!m_pWnd || !m_hWatched)
        return;
    double value = rioPropertyGetLastTransferVal(m_hWatched);
    double multiplier = std::pow(10.0, double(m_nDecimalPlaces));
    int scaled = truncated(value * multiplier);
    std::string text;
    int position = scaled;
    // The comparison uses truncated values: with 1 place and a maximum of 2.5, a reading of 2.57
    // scales to 25 and still counts as in range, while 2.6 shows MAX.
    if (scaled < m_nMin) {
        text = "OFF";
        position = m_nMin;
    } else if (scaled > m_nMax) {
        text = "MAX";
        position = m_nMax;
    } else {
        // "%d" of the truncated value, or "%.<places>f", in the C locale.
        if (m_nDecimalPlaces == 0)
            text = std::to_string(truncated(value));
        else
            text = ionwright::formatFixed(value, int(std::min(m_nDecimalPlaces, 20u)));
    }
    m_pWnd->SetWindowText(text.c_str());
    m_pWnd->SendMessage(SBM_SETPOS, WPARAM(position), TRUE);
}
