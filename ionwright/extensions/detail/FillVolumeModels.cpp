#include <ionwright/extensions/detail/FillVolumeModels.h>

#if __has_include(<ionwright/instrument/MSDefinitions.h>)
#include <ionwright/instrument/MSDefinitions.h>
#define IW_HAVE_MSDEFINITIONS 1
#endif

namespace ionwright::detail {

bool instrumentKeepsFillVolume() {
#ifdef IW_HAVE_MSDEFINITIONS
    return CMSDefinitions::IsCorvelTSInstrument() == 2 ||
           CMSDefinitions::IsCorvelTRInstrument() == 2;
#else
    return false;
#endif
}

} // namespace ionwright::detail
