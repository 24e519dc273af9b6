/*
 * Passes sample mass lookups to a replaceable function held in an atomic pointer.
 */
#include <ionwright/outside/SampleMass.h>

#include <ionwright/outside/Trace.h>

#include <atomic>

namespace {

double noSampleList(int index) {
    if (GetGlobalTraceLogLevel() >= 2)
        TraceLine("MSGGetCurrentSampleMass: no sample list in this process (index %d)", index);
    return 0.0;
}

std::atomic<ionwright::SampleMassFunction> current{&noSampleList};

} // namespace

double MSGGetCurrentSampleMass(int index) {
    return current.load()(index);
}

namespace ionwright {

SampleMassFunction setSampleMassFunction(SampleMassFunction function) {
    // Null is stored as the default function, so the lookup can call the pointer without a check;
    // the default is reported back as null.
    SampleMassFunction previous = current.exchange(function ? function : &noSampleList);
    return previous == &noSampleList ? nullptr : previous;
}

} // namespace ionwright
