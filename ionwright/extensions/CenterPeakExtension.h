#pragma once
// The settings of the host's peak centring.
#include <ionwright/extensions/FunctionExtension.h>

class CCenterPeakExtension : public CFunctionExtension {
public:
    CCenterPeakExtension() = default;
    CCenterPeakExtension(unsigned int first, unsigned int second, unsigned int third);
    ~CCenterPeakExtension() override = default;

    std::string GetTypeID() const override;
    void DoImport(CCommaString& data) override;
    void DoExport(CCommaString& data) const override;

    void EnableBeamCheck(bool on) { m_bBeamCheck = on; }
    bool IsBeamCheckEnabled() const { return m_bBeamCheck; }

    // Our own read access to the three values, which the host gives their meaning.
    unsigned int GetFirstValue() const { return m_nFirst; }
    unsigned int GetSecondValue() const { return m_nSecond; }
    unsigned int GetThirdValue() const { return m_nThird; }

private:
    uint32_t m_nFirst = 0;
    uint32_t m_nSecond = 0;
    uint32_t m_nThird = 0;
    bool m_bBeamCheck = false;
};
