#include <ionwright/extensions/ResolutionCheckExtension.h>

// The identifier's spelling is what method files hold.
std::string CResolutionCheckExtension::GetTypeID() const {
    return "RESOULTION_CHECK_EXTENSION";
}

void CResolutionCheckExtension::DoExport(CCommaString& data) const {
    data << m_dValue;
}

void CResolutionCheckExtension::DoImport(CCommaString& data) {
    data >> m_dValue;
}
