// A whole method file of fuzzed bytes read through the experiment, its report pages built, and
// what was read saved and read back.
#include "FuzzSupport.h"

#include <ionwright/method/BasicAcquisitionExperiment.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    iwfuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = iwfuzz::scratchPath("fuzz.exp");
    static const std::string saved = iwfuzz::scratchPath("saved.exp");
    iwfuzz::writeFile(path, data, size);

    CBasicAcquisitionExperiment experiment;
    CString p(path.c_str());
    if (!experiment.Read(p))
        return 0;
    long page = 0;
    CString title;
    for (int pages = 0; pages < 2048; ++pages) {
        if (!experiment.GetPrintContents(&page, &title) || page == 0)
            break;
    }
    CString s(saved.c_str());
    if (experiment.Save(s)) {
        CBasicAcquisitionExperiment again;
        again.Read(s);
    }
    return 0;
}
