#pragma once
// The setting of the host's resolution check.
#include <ionwright/extensions/FunctionExtension.h>

class CResolutionCheckExtension : public CFunctionExtension {
public:
    explicit CResolutionCheckExtension(double value = 0.0) : m_dValue(value) {}
    ~CResolutionCheckExtension() override = default;

    std::string GetTypeID() const override;
    void DoImport(CCommaString& data) override;
    void DoExport(CCommaString& data) const override;

    // Our own read access; the host gives the value its meaning.
    double GetValue() const { return m_dValue; }

private:
    double m_dValue;
};
