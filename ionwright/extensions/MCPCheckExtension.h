#pragma once
// The settings of the host's microchannel-plate check. No default factory makes this type;
// only a host factory can rebuild it from a method file.
#include <ionwright/extensions/FunctionExtension.h>

class CMCPCheckExtension : public CFunctionExtension {
public:
    static constexpr int kTexts = 3;
    static constexpr int kValues = 8;

    CMCPCheckExtension() = default;
    CMCPCheckExtension(double first, double second, const std::string& text1,
                       const std::string& text2, const std::string& text3, double v1, double v2,
                       double v3, double v4, double v5, double v6, double v7, double v8);
    ~CMCPCheckExtension() override = default;

    std::string GetTypeID() const override;
    // The third text is neither written nor read.
    void DoImport(CCommaString& data) override;
    void DoExport(CCommaString& data) const override;

    // Our own read access; the host gives the values their meaning.
    double GetFirst() const { return m_dFirst; }
    double GetSecond() const { return m_dSecond; }
    // Index 0 to kTexts - 1; any other gives the empty text.
    const std::string& GetText(int i) const;
    // Index 0 to kValues - 1; any other gives 0.
    double GetValue(int i) const;

private:
    double m_dFirst = 0.15;
    double m_dSecond = 0.3;
    std::string m_strTexts[kTexts];
    double m_dValues[kValues] = {0.0, 0.0, 100.0, 5400.0, 0.0, 0.0, 0.0, 0.0};
};
