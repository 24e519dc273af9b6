// The function's report text. Describe is complete; the report page is a minimal base version
// until the method report lands.
#include <ionwright/method/AcquisitionFunction.h>

CString CAcquisitionFunction::Describe() {
    CString text = ConvertTypeToString(m_FunctionType);
    text.AppendFormat(", Time %.2f to %.2f, Mass %.2f to %.2f ", GetStartTime(), GetEndTime(),
                      m_flStartMass, m_flEndMass);
    text += ConvertTypeToString(m_IonMode, m_Polarity, true);
    m_strDescription = text;
    return text;
}

CArray<CString, CString>* CAcquisitionFunction::GetFunctionParamStrings(char) {
    m_pParamStrings = std::make_unique<CArray<CString, CString>>();
    return m_pParamStrings.get();
}
