/*
 * Carries two numbers, three texts and eight values for the host and converts them to text fields.
 * The fields have no names in the text, so DoExport and DoImport must keep the same order: twelve
 * fields after the three common ones.
 */
#include <ionwright/extensions/MCPCheckExtension.h>

CMCPCheckExtension::CMCPCheckExtension(double first, double second, const std::string& text1,
                                       const std::string& text2, const std::string& text3,
                                       double v1, double v2, double v3, double v4, double v5,
                                       double v6, double v7, double v8)
    : m_dFirst(first),
      m_dSecond(second), m_strTexts{text1, text2, text3}, m_dValues{v1, v2, v3, v4,
                                                                    v5, v6, v7, v8} {}

std::string CMCPCheckExtension::GetTypeID() const {
    return "MCP_CHECK_EXTENSION";
}

const std::string& CMCPCheckExtension::GetText(int i) const {
    // The result is a reference, so the fallback string must outlive the call.
    static const std::string empty;
    return i >= 0 && i < kTexts ? m_strTexts[i] : empty;
}

double CMCPCheckExtension::GetValue(int i) const {
    return i >= 0 && i < kValues ? m_dValues[i] : 0.0;
}

void CMCPCheckExtension::DoExport(CCommaString& data) const {
    data << m_dFirst << m_dSecond << m_strTexts[0] << m_strTexts[1];
    for (double v : m_dValues)
        data << v;
}

void CMCPCheckExtension::DoImport(CCommaString& data) {
    data >> m_dFirst >> m_dSecond >> m_strTexts[0] >> m_strTexts[1];
    // All eight values are required; a shorter line makes the extraction throw.
    for (double& v : m_dValues)
        data >> v;
}
