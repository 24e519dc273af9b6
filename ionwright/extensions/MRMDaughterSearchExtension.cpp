/*
 * Carries six values, two whole numbers and a bounded list of masses, and converts them to text
 * fields. The masses must stay last, because DoImport takes whatever follows the eight fixed
 * fields as masses.
 */
#include <ionwright/extensions/MRMDaughterSearchExtension.h>

CMRMDaughterSearchExtension::CMRMDaughterSearchExtension(double v1, double v2, double v3, double v4,
                                                         double v5, double v6, unsigned int first,
                                                         unsigned int second)
    : m_dValues{v1, v2, v3, v4, v5, v6}, m_nFirst(first), m_nSecond(second) {}

std::string CMRMDaughterSearchExtension::GetTypeID() const {
    return "MRM_DAUGHTER_SEARCH_EXTENSION";
}

void CMRMDaughterSearchExtension::AddIgnoreMass(unsigned int mass) {
    if (m_nNumIgnoreMasses < kMaxIgnoreMasses)
        m_nIgnoreMasses[m_nNumIgnoreMasses++] = mass;
}

unsigned int CMRMDaughterSearchExtension::GetIgnoreMass(unsigned int i) const {
    // The bound is the count, not the array size, because clearing resets only the count and
    // leaves old masses in place.
    return i < m_nNumIgnoreMasses ? m_nIgnoreMasses[i] : 0;
}

double CMRMDaughterSearchExtension::GetValue(int i) const {
    return i >= 0 && i < kValues ? m_dValues[i] : 0.0;
}

void CMRMDaughterSearchExtension::DoExport(CCommaString& data) const {
    for (double v : m_dValues)
        data << v;
    data << m_nFirst << m_nSecond;
    // The masses follow without a count; reading takes every field that is left.
    for (uint32_t i = 0; i < m_nNumIgnoreMasses; ++i)
        data << int(m_nIgnoreMasses[i]);
}

void CMRMDaughterSearchExtension::DoImport(CCommaString& data) {
    for (double& v : m_dValues)
        data >> v;
    data >> m_nFirst >> m_nSecond;
    // Without this, importing into a used object would add to its masses.
    ClearIgnoreMasses();
    // A rest of 300,301, gives two passes. Masses beyond the fiftieth are read but not kept.
    while (data.HasUnescapedComma()) {
        unsigned int mass = 0;
        data >> mass;
        AddIgnoreMass(mass);
    }
}
