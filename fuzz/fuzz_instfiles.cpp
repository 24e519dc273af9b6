// The instrument files of fuzzed bytes: the first byte chooses the configuration file, the HPLC
// file, a laser pattern, the sample list interface file or the instrument parameter file (in
// scan or cache mode); the rest is the file.
#include "FuzzSupport.h"

#include <ionwright/instrument/InstConfigFile.h>
#include <ionwright/instrument/InstParamFile.h>
#include <ionwright/definitions/MSDefinitions.h>
#include <ionwright/instrument/MSInstHPLCFile.h>
#include <ionwright/instrument/PatternFile.h>
#include <ionwright/instrument/SampleListInterface.h>

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    iwfuzz::setUp();
    return 0;
}

namespace {

// Reads a few entries of every parameter mode's section, as a host's derived class does.
class SectionReader : public CInstParamFile {
public:
    using CInstParamFile::CInstParamFile;
    void readModes() {
        // The bound takes in the values below PARAM_MODE_SECOND_SET and as many again from it
        // upwards. Modes that yield no start delimiter are skipped, having no section to search.
        for (int m = 0; m < 2 * PARAM_MODE_SECOND_SET; ++m) {
            CString start, end;
            GetParamModeDelimiters(ParameterModes(m), start, end);
            if (start.IsEmpty())
                continue;
            double d = 0;
            int i = 0;
            CString text;
            CUIntArray values;
            // The four calls take the double, integer, optional text and array paths in turn.
            // Their results are ignored, since a missing entry is an ordinary outcome here.
            FindAndReadEntry(CString("Capillary"), d, start, end);
            FindAndReadEntry(CString("Mode"), i, start, end);
            FindAndReadOptionalEntry(CString("Source"), text, start, end);
            FindAndReadArray(CString("Channels"), values, start, end);
        }
    }
};

void configFile(std::string_view bytes) {
    // Worked out once, on the first input, when setUp() has already set the home folder. The file
    // must lie at the default path because Read() is given none.
    static const std::string path = [] {
        std::string p = ionwright::mapPath(CMSDefinitions::GetDefaultConfigFilepath().str());
        ionwright::makeDirs(std::filesystem::path(p).parent_path().string());
        return p;
    }();
    iwfuzz::writeFile(path, bytes);
    CInstConfigFile config;
    config.setMessageBoxesEnabled(0);
    config.Read();
    CStringList* lines = config.GetPrintingStrings('\t');
    (void)lines;
}

void hplcFile(const std::string& path) {
    CMSInstHPLCFile hplc;
    hplc.setMessageBoxesEnabled(0);
    hplc.Read(CString(path.c_str()));
    // The second read meets an object already filled by the first, so the handling of earlier
    // contents runs too.
    hplc.Read(CString(path.c_str()));
}

void patternFile(const std::string& path) {
    CPatternFile pattern;
    pattern.Read(CString(path.c_str()));
    // Goes one past each end on purpose: with 3 entries the indexes are -1 to 3.
    for (int i = -1; i <= pattern.GetNumberOfEntries(); ++i) {
        (void)pattern.GetXCoordinate(i);
        (void)pattern.GetLaserWidth(i);
    }
}

void sampleList(const std::string& path) {
    CSampleListInterface list{CString(path.c_str())};
    int n = list.NumOfSamples();
    // The count comes from the fuzzed file, so 64 caps the work when it is huge. With 2 samples
    // the indexes are 0 to 3.
    for (int i = 0; i <= n + 1 && i < 64; ++i)
        list.Read(i);
    list.Read();
    for (int i = -1; i <= list.GetNumMasses() && i < 40; ++i)
        (void)list.GetMassEntry(i);
}

void paramFile(const std::string& path, bool cacheMode) {
    SectionReader file(cacheMode);
    file.setMessageBoxesEnabled(0);
    ParameterModes mode = PARAM_MODE_ES_POSITIVE;
    if (file.ReadParameters(CString(path.c_str()), &mode)) {
        CString p(path.c_str());
        // Only a file that ReadParameters() accepted is opened again for its sections.
        if (file.Open(p))
            file.readModes();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    iwfuzz::Picker pick(data, size);
    // A first byte of 13 gives 1, the HPLC file. Empty input gives 0, an empty configuration file.
    const unsigned kind = pick.byte() % 6;
    static const std::string path = iwfuzz::scratchPath("fuzz.inst");
    if (kind == 0) {
        // configFile() writes to its own path, so this case returns before fuzz.inst is written.
        configFile(pick.rest());
        return 0;
    }
    iwfuzz::writeFile(path, pick.rest());
    switch (kind) {
    case 1:
        hplcFile(path);
        break;
    case 2:
        patternFile(path);
        break;
    case 3:
        sampleList(path);
        break;
    default:
        // Kinds 4 and 5 both arrive here, and only 5 turns cache mode on.
        paramFile(path, kind == 5);
        break;
    }
    return 0;
}
