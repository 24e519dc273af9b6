#pragma once
// The settings of the host's search for MRM daughter ions, with up to 50 masses to ignore.
#include <ionwright/extensions/FunctionExtension.h>

class CMRMDaughterSearchExtension : public CFunctionExtension {
public:
    static constexpr unsigned int kMaxIgnoreMasses = 50;
    static constexpr int kValues = 6;

    CMRMDaughterSearchExtension() = default;
    CMRMDaughterSearchExtension(double v1, double v2, double v3, double v4, double v5, double v6,
                                unsigned int first, unsigned int second);
    ~CMRMDaughterSearchExtension() override = default;

    std::string GetTypeID() const override;
    void DoImport(CCommaString& data) override;
    void DoExport(CCommaString& data) const override;

    // Ignored when 50 masses are held already.
    void AddIgnoreMass(unsigned int mass);
    void ClearIgnoreMasses() { m_nNumIgnoreMasses = 0; }

    // Our own read access; the host gives the values their meaning.
    unsigned int GetNumIgnoreMasses() const { return m_nNumIgnoreMasses; }
    // Index below GetNumIgnoreMasses(); any other gives 0.
    unsigned int GetIgnoreMass(unsigned int i) const;
    // Index 0 to kValues - 1; any other gives 0.
    double GetValue(int i) const;
    unsigned int GetFirstCount() const { return m_nFirst; }
    unsigned int GetSecondCount() const { return m_nSecond; }

private:
    uint32_t m_nNumIgnoreMasses = 0;
    uint32_t m_nIgnoreMasses[kMaxIgnoreMasses] = {};
    double m_dValues[kValues] = {};
    uint32_t m_nFirst = 0;
    uint32_t m_nSecond = 0;
};
