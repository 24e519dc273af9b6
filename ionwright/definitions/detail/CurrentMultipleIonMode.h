#pragma once
// The source's current alternating mode, as the acquisition system publishes it.
#include <ionwright/definitions/FunctionVocabulary.h>

namespace ionwright::detail {

// Reads data area 63 of the acquisition interface share; a read that stores nothing gives
// the single mode.
MultipleIonMode currentMultipleIonMode();

} // namespace ionwright::detail
