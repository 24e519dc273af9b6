/*
 * Writes the autotune settings as seven comma-ended fields and reads them back. The fields carry
 * no names, so DoExport and DoImport must keep the same order.
 */
#include <ionwright/extensions/AutotuneExtension.h>

CAutotuneExtension::CAutotuneExtension(unsigned int count, double first, double second,
                                       double third, const CParameterList& parameters)
    : m_nCount(count), m_dFirst(first), m_dSecond(second), m_dThird(third),
      m_Parameters(parameters) {}

std::string CAutotuneExtension::GetTypeID() const {
    return "AUTOTUNE_EXTENSION";
}

void CAutotuneExtension::DoExport(CCommaString& data) const {
    // The list's own comma-separated text travels as one escaped field.
    data << m_nCount << m_dFirst << m_dSecond << m_dThird << m_bCenterMasses
         << m_dResolutionTolerance << m_Parameters.Export();
}

void CAutotuneExtension::DoImport(CCommaString& data) {
    std::string list;
    // Extraction removes the escapes, so list is again the text that Export gave. Too few fields
    // throw before m_Parameters changes.
    data >> m_nCount >> m_dFirst >> m_dSecond >> m_dThird >> m_bCenterMasses >>
        m_dResolutionTolerance >> list;
    m_Parameters.Import(list);
}
