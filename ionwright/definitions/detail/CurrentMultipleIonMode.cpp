/*
 * Copies the published mode number from the acquisition share into a zeroed integer, so 0 is the
 * fallback.
 */
#include <ionwright/definitions/detail/CurrentMultipleIonMode.h>

#include <ionwright/outside/shm/AcquisitionInterfaceShare.h>

#include <cstdint>

namespace ionwright::detail {

MultipleIonMode currentMultipleIonMode() {
    int32_t mode = 0;
    CAcquisitionInterfaceShare::GetDataArea(eAcqMultipleIonMode, &mode, sizeof mode);
    return MultipleIonMode(mode);
}

} // namespace ionwright::detail
