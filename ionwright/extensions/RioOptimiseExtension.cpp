/*
 * Holds the ramp settings for one property and streams them as seven fields without names, so
 * import has to read them in exactly the order export writes them.
 */
#include <ionwright/extensions/RioOptimiseExtension.h>

// The beam check is not an argument; it stays off until EnableBeamCheck or an import turns it on.
CRioOptimiseExtension::CRioOptimiseExtension(const std::string& property, double start, double end,
                                             double step, unsigned int repeats, bool finalFlag)
    : m_strProperty(property), m_dRampStart(start), m_dRampEnd(end), m_dRampStep(step),
      m_nRepeatCount(repeats), m_bFinal(finalFlag) {}

std::string CRioOptimiseExtension::GetTypeID() const {
    return "RIO_OPTIMIZE_EXTENSION";
}

// Stores the four values as given, so a start above the end is kept.
void CRioOptimiseExtension::SetRamp(double start, double end, double step, unsigned int repeats) {
    m_dRampStart = start;
    m_dRampEnd = end;
    m_dRampStep = step;
    m_nRepeatCount = repeats;
}

void CRioOptimiseExtension::DoExport(CCommaString& data) const {
    data << m_strProperty << m_dRampStart << m_dRampEnd << m_dRampStep << m_nRepeatCount
         << m_bBeamCheck << m_bFinal;
}

void CRioOptimiseExtension::DoImport(CCommaString& data) {
    data >> m_strProperty >> m_dRampStart >> m_dRampEnd >> m_dRampStep >> m_nRepeatCount >>
        m_bBeamCheck >> m_bFinal;
}
