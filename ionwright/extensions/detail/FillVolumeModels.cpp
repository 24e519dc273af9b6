#include <ionwright/extensions/detail/FillVolumeModels.h>

#include <ionwright/instrument/MSDefinitions.h>

namespace ionwright::detail {

bool instrumentKeepsFillVolume() {
    return IsCorvelTSInstrument() == 2 || IsCorvelTRInstrument() == 2;
}

} // namespace ionwright::detail
