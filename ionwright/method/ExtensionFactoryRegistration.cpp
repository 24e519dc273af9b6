// The registered extension factories: the library's own until a host registers its factory.
#include <ionwright/method/AcquisitionExperiment.h>
#include <ionwright/method/AcquisitionFunction.h>

SharedPointer<CFunctionExtensionFactory>
    CAcquisitionFunction::m_functionExtensionFactory(new CFunctionExtensionFactory);

SharedPointer<CExperimentExtensionFactory>
    CAcquisitionExperiment::m_ExperimentExtensionFactory(new CExperimentExtensionFactory);
