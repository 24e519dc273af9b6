/*
 * Adds the identifier as the type's one own field, so identifier 7 with zero scan counts exports
 * as 7,0,0,7.
 */
#include <ionwright/extensions/DetectorGainExtension.h>

std::string CDetectorGainExtension::GetTypeID() const {
    return "DETECTOR_GAIN_EXTENSION";
}

void CDetectorGainExtension::DoExport(CCommaString& data) const {
    data << GetFunctionID();
}

void CDetectorGainExtension::DoImport(CCommaString& data) {
    unsigned long id = 0;
    data >> id;
    SetFunctionID(id);
}
