/*
 * Fetches the multiple ion mode from the acquisition interface share, if the build has its header.
 */
#include <ionwright/method/detail/CurrentMultipleIonMode.h>

#if __has_include(<ionwright/outside/AcquisitionInterfaceShare.h>)
#include <ionwright/outside/AcquisitionInterfaceShare.h>
#define IW_HAVE_SHARE 1
#endif

#include <cstdint>

namespace ionwright::detail {

MultipleIonMode currentMultipleIonMode() {
    // Without that header nothing overwrites this zero, and the caller gets MultipleIonMode(0).
    int32_t mode = 0;
#ifdef IW_HAVE_SHARE
    CAcquisitionInterfaceShare::GetDataArea(EAcqInterfaceData(63), &mode, sizeof mode);
#endif
    return MultipleIonMode(mode);
}

} // namespace ionwright::detail
