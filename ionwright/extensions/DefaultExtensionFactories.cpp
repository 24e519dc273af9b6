// What the default factories make of a type identifier.
#include <ionwright/extensions/AutotuneExtension.h>
#include <ionwright/extensions/CenterPeakExtension.h>
#include <ionwright/extensions/DetectorGainExtension.h>
#include <ionwright/extensions/ExperimentExtension.h>
#include <ionwright/extensions/FunctionExtension.h>
#include <ionwright/extensions/MRMDaughterSearchExtension.h>
#include <ionwright/extensions/ResolutionCheckExtension.h>
#include <ionwright/extensions/ResolutionOptCheckExtension.h>
#include <ionwright/extensions/RioOptimiseExtension.h>
#include <ionwright/extensions/TimedEventsExtension.h>

// Compares the identifier exactly, case included, and returns a new object on which no import has
// run yet; Create then reads the saved data into it. The raw pointer converts to a CountedPointer,
// which raises the count from 0 to 1, so the caller holds the extension from the start.
CountedPointer<CFunctionExtension>
CFunctionExtensionFactory::GenerateExtension(const std::string& typeId) {
    // The MCP check is not among them: only a host factory rebuilds it.
    if (typeId == "RESOULTION_CHECK_EXTENSION")
        return new CResolutionCheckExtension;
    if (typeId == "RIO_OPTIMIZE_EXTENSION")
        return new CRioOptimiseExtension;
    if (typeId == "MRM_DAUGHTER_SEARCH_EXTENSION")
        return new CMRMDaughterSearchExtension;
    if (typeId == "AUTOTUNE_EXTENSION")
        return new CAutotuneExtension;
    if (typeId == "CENTER_PEAK_EXTENSION")
        return new CCenterPeakExtension;
    if (typeId == "DETECTOR_GAIN_EXTENSION")
        return new CDetectorGainExtension;
    if (typeId == "RESOLUTION_OPT_CHECK_EXTENSION")
        return new CResolutionOptCheckExtension;
    // Null makes Create skip the import and pass null on, so an unknown type raises no error here.
    return nullptr;
}

CountedPointer<CExperimentExtension>
CExperimentExtensionFactory::GenerateExtension(const std::string& typeId) {
    if (typeId == "TIMED_EVENTS_EXTENSION")
        return new CTimedEventsExtension;
    // Create returns this null to its caller without importing anything.
    return nullptr;
}
