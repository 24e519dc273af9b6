#pragma once
// Marks a function for the host's detector gain procedure; it has no settings of its own.
#include <ionwright/extensions/FunctionExtension.h>

class CDetectorGainExtension : public CFunctionExtension {
public:
    CDetectorGainExtension() = default;
    ~CDetectorGainExtension() override = default;

    std::string GetTypeID() const override;
    // The function identifier once more; reading it makes it the identifier again.
    void DoImport(CCommaString& data) override;
    void DoExport(CCommaString& data) const override;
};
