#include <ionwright/extensions/ParameterList.h>

#include <ionwright/extensions/CommaString.h>

void CParameterList::Parameter::EnsureRange() {
    // Comparisons with NaN are false, so an unset bound never moves the value.
    if (m_Min > m_Value)
        m_Value = m_Min;
    else if (m_Max < m_Value)
        m_Value = m_Max;
}

std::string CParameterList::Export() const {
    CCommaString out;
    out << Count();
    for (const Parameter& p : m_Parameters) {
        out << p.m_Name << p.m_Property << p.m_Min << p.m_Max << p.m_StepSize << p.m_FineStepSize
            << p.m_RampType << p.m_RampData << p.m_InterscanDelay << p.m_ScanTime
            << p.m_PolarityRelation << p.m_Value << p.m_VerifyProperty << p.m_VerifyMin
            << p.m_VerifyMax << p.m_AltVerifyProperty << p.m_AltVerifyMin << p.m_AltVerifyMax;
    }
    return out.Exported();
}

void CParameterList::Import(const std::string& text) {
    CCommaString in(text);
    unsigned int count = 0;
    in >> count;
    std::vector<Parameter> read;
    // Each parameter is read before it is kept, so a huge count in bad data costs nothing
    // beyond the fields actually present.
    for (unsigned int i = 0; i < count; ++i) {
        Parameter p;
        in >> p.m_Name >> p.m_Property >> p.m_Min >> p.m_Max >> p.m_StepSize >> p.m_FineStepSize >>
            p.m_RampType >> p.m_RampData >> p.m_InterscanDelay >> p.m_ScanTime >>
            p.m_PolarityRelation >> p.m_Value >> p.m_VerifyProperty >> p.m_VerifyMin >>
            p.m_VerifyMax >> p.m_AltVerifyProperty >> p.m_AltVerifyMin >> p.m_AltVerifyMax;
        read.push_back(std::move(p));
    }
    m_Parameters.swap(read);
}
