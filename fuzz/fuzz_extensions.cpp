// Extension payloads of fuzzed text: the comma string's extractions, the parameter list, and
// the import of every extension type, each exported again after a successful import.
#include "FuzzSupport.h"

#include <ionwright/extensions/CommaString.h>
#include <ionwright/extensions/ExperimentExtension.h>
#include <ionwright/extensions/FunctionExtension.h>
#include <ionwright/extensions/MCPCheckExtension.h>
#include <ionwright/extensions/ParameterList.h>

#include <stdexcept>
#include <string>

namespace {

// The index is the kind byte minus 4, so kinds 4 to 10 cover the seven entries in this order.
// Reordering them changes what the saved seeds 4 to 10 mean. Adding one means raising both the
// loop bound in writeSeeds and the modulus in LLVMFuzzerTestOneInput, which are 11.
const char* const kFunctionTypes[] = {
    "RESOULTION_CHECK_EXTENSION", "RIO_OPTIMIZE_EXTENSION", "MRM_DAUGHTER_SEARCH_EXTENSION",
    "AUTOTUNE_EXTENSION",         "CENTER_PEAK_EXTENSION",  "DETECTOR_GAIN_EXTENSION",
    "RESOLUTION_OPT_CHECK_EXTENSION",
};

// With IWFUZZ_WRITE_SEEDS set to a folder, writes one seed per kind there: the export of a
// default object of each type, behind its kind byte.
void writeSeeds(const std::string& dir) {
    // The kind is both the file name's number and the first byte, which LLVMFuzzerTestOneInput
    // reduces modulo 11. Kinds 0 to 10 therefore come back as themselves.
    auto seed = [&](unsigned kind, const std::string& payload) {
        std::string bytes(1, char(kind));
        iwfuzz::writeFile(dir + "/seed" + std::to_string(kind), bytes + payload);
    };
    // The eight zero bytes are the ops of commaString, so each round extracts an unsigned int. The
    // text already ends in a comma and the constructor adds another, which makes seven fields, the
    // last one empty; the eighth extraction throws and ends the run.
    seed(0, std::string(8, '\0') + "1,2,-3,0.5,1,text\\,with comma,");
    CParameterList list;
    CParameterList::Parameter p;
    p.Name("Cone");
    p.Property("CONE_VOLTAGE");
    p.Min(1.0);
    p.Max(100.0);
    list.Add(p);
    list.Add(p);
    seed(1, list.Export());
    seed(2, CMCPCheckExtension().Export());
    // The using-declaration makes GenerateExtension a public member of the local struct, so a
    // default object can be made without any payload to import.
    struct ExperimentMaker : CExperimentExtensionFactory {
        using CExperimentExtensionFactory::GenerateExtension;
    };
    struct FunctionMaker : CFunctionExtensionFactory {
        using CFunctionExtensionFactory::GenerateExtension;
    };
    seed(3, ExperimentMaker().GenerateExtension("TIMED_EVENTS_EXTENSION")->Export());
    for (unsigned k = 4; k < 11; ++k)
        seed(k, FunctionMaker().GenerateExtension(kFunctionTypes[k - 4])->Export());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    iwfuzz::setUp();
    if (const char* dir = std::getenv("IWFUZZ_WRITE_SEEDS"))
        writeSeeds(dir);
    return 0;
}

namespace {

// The eight ops are reused in turn for up to 64 rounds. Each op is taken modulo 7: 0 to 5 choose
// the type to extract and 6 the bare Extract, so a byte of 255 gives 3, a double.
void commaString(iwfuzz::Picker& pick) {
    // The next eight bytes choose the extractions; the rest is the exported text.
    uint8_t ops[8];
    // Picker gives 0 once the input has run out, so an input shorter than eight bytes still fills
    // the array.
    for (auto& op : ops)
        op = pick.byte();
    CCommaString in{std::string(pick.rest())};
    in.HasUnescapedComma();
    (void)in.Exported();
    // Extract throws runtime_error when no comma is left, which is the normal end of a short text.
    // An exception of another type is not caught and stops the fuzzer.
    try {
        for (int round = 0; round < 64; ++round) {
            switch (ops[round % 8] % 7) {
            case 0: {
                unsigned int v;
                in >> v;
                break;
            }
            case 1: {
                unsigned long v;
                in >> v;
                break;
            }
            case 2: {
                int v;
                in >> v;
                break;
            }
            case 3: {
                double v;
                in >> v;
                break;
            }
            case 4: {
                bool v;
                in >> v;
                break;
            }
            case 5: {
                std::string v;
                in >> v;
                break;
            }
            default:
                in.HasUnescapedComma();
                (void)in.Extract();
                break;
            }
        }
    } catch (const std::runtime_error&) {
    }
}

// Refused text is a normal result and ends the run quietly. The second import stands outside the
// try, so a list whose own export cannot be read back stops the fuzzer as a finding.
void parameterList(std::string_view text) {
    CParameterList list;
    try {
        list.Import(std::string(text));
    } catch (const std::runtime_error&) {
        return;
    }
    for (auto& p : list)
        p.EnsureRange();
    CParameterList again;
    again.Import(list.Export());
}

// Both the import and the export may throw runtime_error without it counting as a finding. The
// pointer is tested because only an object the factory really gave can be exported.
void functionExtension(const char* type, std::string_view text) {
    CFunctionExtensionFactory factory;
    try {
        CountedPointer<CFunctionExtension> ext = factory.Create(type, std::string(text));
        if (ext)
            (void)ext->Export();
    } catch (const std::runtime_error&) {
    }
}

void mcpCheck(std::string_view text) {
    CMCPCheckExtension ext;
    try {
        ext.Import(std::string(text));
        (void)ext.Export();
    } catch (const std::runtime_error&) {
    }
}

void experimentExtension(std::string_view text) {
    CExperimentExtensionFactory factory;
    try {
        CountedPointer<CExperimentExtension> ext =
            factory.Create("TIMED_EVENTS_EXTENSION", std::string(text));
        if (ext)
            (void)ext->Export();
    } catch (const std::runtime_error&) {
    }
}

} // namespace

// The first byte modulo 11 picks the target and the rest is its text: 14 gives 3, the experiment
// extension, and 26 gives 4, the first entry of kFunctionTypes. An empty input reads as kind 0
// with no text, where the first extraction throws.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    iwfuzz::Picker pick(data, size);
    const unsigned kind = pick.byte() % 11;
    switch (kind) {
    case 0:
        commaString(pick);
        break;
    case 1:
        parameterList(pick.rest());
        break;
    case 2:
        mcpCheck(pick.rest());
        break;
    case 3:
        experimentExtension(pick.rest());
        break;
    default:
        functionExtension(kFunctionTypes[kind - 4], pick.rest());
        break;
    }
    return 0;
}
