#pragma once
// The settings of the host's resolution optimisation check, with its reference masses.
#include <ionwright/extensions/FunctionExtension.h>

#include <vector>

class CResolutionOptCheckExtension : public CFunctionExtension {
public:
    CResolutionOptCheckExtension() = default;
    explicit CResolutionOptCheckExtension(double target);
    // Marks the extension configured; count, values and mode live in memory only.
    CResolutionOptCheckExtension(unsigned int count, double v1, double v2, double v3, double v4,
                                 int mode);
    ~CResolutionOptCheckExtension() override = default;

    std::string GetTypeID() const override;
    void DoImport(CCommaString& data) override;
    void DoExport(CCommaString& data) const override;

    // Replaces the reference masses and the four reference settings; the last argument has no
    // effect.
    void SetupRefMasses(std::vector<double>& masses, double s1, double s2, double s3, double s4,
                        int unused);

    // Our own read access; the host gives the values their meaning.
    bool IsConfigured() const { return m_bConfigured; }
    unsigned int GetCount() const { return m_nCount; }
    // Index 0 to 3; any other gives 0.
    double GetValue(int i) const { return i >= 0 && i < 4 ? m_dValues[i] : 0.0; }
    int GetMode() const { return m_nMode; }
    const std::vector<double>& GetRefMasses() const { return m_RefMasses; }
    // Index 0 to 3; any other gives 0.
    double GetRefSetting(int i) const { return i >= 0 && i < 4 ? m_dRefSettings[i] : 0.0; }
    double GetTarget() const { return m_dTarget; }

private:
    bool m_bConfigured = false;
    uint32_t m_nCount = 0;
    double m_dValues[4] = {};
    int32_t m_nMode = 0;
    std::vector<double> m_RefMasses;
    [[maybe_unused]] int32_t m_nReserved = 0;
    double m_dRefSettings[4] = {};
    double m_dTarget = 0.0;
};
