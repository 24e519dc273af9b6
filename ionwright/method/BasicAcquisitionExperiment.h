#pragma once
// An experiment whose functions are plain acquisition functions: for tools, tests and hosts
// that need no instrument-specific function class.
#include <ionwright/method/AcquisitionExperiment.h>

class CBasicAcquisitionExperiment : public CAcquisitionExperiment {
    DECLARE_DYNCREATE(CBasicAcquisitionExperiment)

public:
    CBasicAcquisitionExperiment() = default;
    // A new function of the type, reading and writing through this experiment's file.
    CAcquisitionFunction* CreateFunction(FunctionType type) override;
};
