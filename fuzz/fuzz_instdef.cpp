// A simulated instrument definition of fuzzed text: parsed, validated and digested.
#include "FuzzSupport.h"

#include <ionwright/outside/InstrumentDefinition.h>

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    iwfuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ionwright::InstrumentDefinition def;
    std::string error;
    if (!ionwright::parseInstrumentDefinition(std::string(reinterpret_cast<const char*>(data), size),
                                              def, error))
        return 0;
    if (ionwright::validateInstrumentDefinition(def, error)) {
        (void)def.digest();
        for (const auto& g : def.gauges) {
            double raw = ionwright::gaugeRawFromPressure(g.kind, g.pressure, g.ionOffset);
            (void)ionwright::gaugePressureFromRaw(g.kind, raw, g.ionOffset);
        }
    }
    return 0;
}
