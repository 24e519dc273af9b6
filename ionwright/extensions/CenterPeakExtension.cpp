/*
 * Writes the peak centring settings as four unnamed fields and reads them back in the same order.
 * The values 1, 2 and 3 with the default flag give "1,2,3,0,".
 */
#include <ionwright/extensions/CenterPeakExtension.h>

CCenterPeakExtension::CCenterPeakExtension(unsigned int first, unsigned int second,
                                           unsigned int third)
    : m_nFirst(first), m_nSecond(second), m_nThird(third) {}

std::string CCenterPeakExtension::GetTypeID() const {
    return "CENTER_PEAK_EXTENSION";
}

void CCenterPeakExtension::DoExport(CCommaString& data) const {
    data << m_nFirst << m_nSecond << m_nThird << m_bBeamCheck;
}

void CCenterPeakExtension::DoImport(CCommaString& data) {
    data >> m_nFirst >> m_nSecond >> m_nThird >> m_bBeamCheck;
}
