#pragma once
// The settings of the host's automatic tuning of a function.
#include <ionwright/extensions/FunctionExtension.h>
#include <ionwright/extensions/ParameterList.h>

class CAutotuneExtension : public CFunctionExtension {
public:
    CAutotuneExtension() = default;
    // Leaves the resolution tolerance at 0 and centring on.
    CAutotuneExtension(unsigned int count, double first, double second, double third,
                       const CParameterList& parameters);
    ~CAutotuneExtension() override = default;

    std::string GetTypeID() const override;
    void DoImport(CCommaString& data) override;
    void DoExport(CCommaString& data) const override;

    void CenterMasses(bool on) { m_bCenterMasses = on; }
    void SetResolutionTolerance(double tolerance) { m_dResolutionTolerance = tolerance; }
    // A copy of the list.
    CParameterList GetParameters() const { return m_Parameters; }

    // Our own read access; the host gives the values their meaning.
    bool GetCenterMasses() const { return m_bCenterMasses; }
    unsigned int GetCount() const { return m_nCount; }
    double GetFirstValue() const { return m_dFirst; }
    double GetSecondValue() const { return m_dSecond; }
    double GetThirdValue() const { return m_dThird; }
    double GetResolutionTolerance() const { return m_dResolutionTolerance; }

private:
    bool m_bCenterMasses = true;
    uint32_t m_nCount = 0;
    double m_dFirst = 0.0;
    double m_dResolutionTolerance = 0.0;
    double m_dSecond = 0.0;
    double m_dThird = 0.0;
    CParameterList m_Parameters;
};
