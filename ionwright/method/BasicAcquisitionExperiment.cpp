/*
 * Supplies plain acquisition functions of the requested type, each created on the experiment's own
 * parameter file.
 */
#include <ionwright/method/BasicAcquisitionExperiment.h>

IMPLEMENT_DYNCREATE(CBasicAcquisitionExperiment, CAcquisitionExperiment)

CAcquisitionFunction* CBasicAcquisitionExperiment::CreateFunction(FunctionType type) {
    auto* function = new CAcquisitionFunction(GetParamFile(), false);
    function->SetFunctionType(type);
    return function;
}
