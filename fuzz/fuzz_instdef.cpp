// A simulated instrument definition of fuzzed text: parsed, validated and digested; one that
// validates is loaded into a simulator, which runs a few simulated seconds.
#include "FuzzSupport.h"

#include <ionwright/outside/property/InstrumentDefinition.h>
#include <ionwright/outside/property/SimulatedInstrument.h>

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    iwfuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ionwright::InstrumentDefinition def;
    std::string error;
    if (!ionwright::parseInstrumentDefinition(
            std::string(reinterpret_cast<const char*>(data), size), def, error))
        return 0;
    if (ionwright::validateInstrumentDefinition(def, error)) {
        (void)def.digest();
        for (const auto& g : def.gauges) {
            double raw = ionwright::gaugeRawFromPressure(g.kind, g.pressure, g.ionOffset);
            (void)ionwright::gaugePressureFromRaw(g.kind, raw, g.ionOffset);
        }
        {
            ionwright::SimulatedInstrument simulator;
            if (simulator.start(def, error))
                simulator.step(2.0);
        }
        // Each definition's name makes a shared block of its own; none may outlive the input.
        ionwright::PropertyDirectory::instance().removeShared();
        ionwright::PropertyDirectory::instance().clear();
    }
    return 0;
}
