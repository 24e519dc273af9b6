#pragma once
// The host's sample list: the mass of the current sample for an index. The acquisition host
// installs its own lookup; a process without a sample list answers 0.0 for every index.
double MSGGetCurrentSampleMass(int index);

namespace ionwright {

using SampleMassFunction = double (*)(int index);
// Installs the host's lookup (null restores the default); returns the previous one.
SampleMassFunction setSampleMassFunction(SampleMassFunction function);

} // namespace ionwright
