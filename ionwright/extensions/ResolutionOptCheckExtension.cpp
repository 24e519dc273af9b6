/*
 * Keeps the check's settings and streams them in a fixed order: target, number of masses, the
 * masses, mode, four reference settings. The configured flag, the count and the four values are
 * not part of the stream, so an import leaves them as they were.
 */
#include <ionwright/extensions/ResolutionOptCheckExtension.h>

CResolutionOptCheckExtension::CResolutionOptCheckExtension(double target) : m_dTarget(target) {}

// Leaves the target at 0 and the reference masses empty; SetupRefMasses or an import fills the
// masses.
CResolutionOptCheckExtension::CResolutionOptCheckExtension(unsigned int count, double v1, double v2,
                                                           double v3, double v4, int mode)
    : m_bConfigured(true), m_nCount(count), m_dValues{v1, v2, v3, v4}, m_nMode(mode) {}

std::string CResolutionOptCheckExtension::GetTypeID() const {
    return "RESOLUTION_OPT_CHECK_EXTENSION";
}

void CResolutionOptCheckExtension::SetupRefMasses(std::vector<double>& masses, double s1, double s2,
                                                  double s3, double s4, int) {
    // Copies the masses, so the caller's vector stays unchanged and independent.
    m_RefMasses = masses;
    m_dRefSettings[0] = s1;
    m_dRefSettings[1] = s2;
    m_dRefSettings[2] = s3;
    m_dRefSettings[3] = s4;
}

void CResolutionOptCheckExtension::DoExport(CCommaString& data) const {
    // The size goes before the masses so that import knows where they end: masses 100 and 200 are
    // written as 2, 100, 200.
    data << m_dTarget << static_cast<unsigned int>(m_RefMasses.size());
    for (double m : m_RefMasses)
        data << m;
    data << int(m_nMode);
    for (double s : m_dRefSettings)
        data << s;
}

void CResolutionOptCheckExtension::DoImport(CCommaString& data) {
    unsigned int count = 0;
    data >> m_dTarget >> count;
    // Masses are collected as they are read, so a count larger than the data holds ends in the
    // import error instead of a vector of that size.
    std::vector<double> masses;
    for (unsigned int i = 0; i < count; ++i) {
        double m = 0.0;
        data >> m;
        masses.push_back(m);
    }
    // Swapped in after the last mass was read, so an error in the loop keeps the old masses,
    // although the target is already replaced.
    m_RefMasses.swap(masses);
    int mode = 0;
    data >> mode;
    m_nMode = mode;
    for (double& s : m_dRefSettings)
        data >> s;
}
