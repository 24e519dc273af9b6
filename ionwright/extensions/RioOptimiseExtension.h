#pragma once
// The settings of the host's optimisation of one instrument property over a ramp.
#include <ionwright/extensions/FunctionExtension.h>

class CRioOptimiseExtension : public CFunctionExtension {
public:
    CRioOptimiseExtension() = default;
    CRioOptimiseExtension(const std::string& property, double start, double end, double step,
                          unsigned int repeats, bool finalFlag);
    ~CRioOptimiseExtension() override = default;

    std::string GetTypeID() const override;
    void DoImport(CCommaString& data) override;
    void DoExport(CCommaString& data) const override;

    // The symbol of the instrument property to optimise.
    void SetRioProperty(const std::string& property) { m_strProperty = property; }
    std::string GetRioProperty() const { return m_strProperty; }
    void SetRamp(double start, double end, double step, unsigned int repeats);
    double GetRampStart() const { return m_dRampStart; }
    double GetRampEnd() const { return m_dRampEnd; }
    double GetRampStepSize() const { return m_dRampStep; }
    unsigned int GetRepeatCount() const { return m_nRepeatCount; }
    void EnableBeamCheck(bool on) { m_bBeamCheck = on; }
    bool IsBeamCheckEnabled() const { return m_bBeamCheck; }
    // Our own read access to the flag the constructor sets.
    bool GetFinalFlag() const { return m_bFinal; }

private:
    std::string m_strProperty;
    double m_dRampStart = 0.0;
    double m_dRampEnd = 0.0;
    double m_dRampStep = 0.0;
    uint32_t m_nRepeatCount = 1;
    [[maybe_unused]] int32_t m_nReserved = 0;
    bool m_bBeamCheck = false;
    bool m_bFinal = false;
};
