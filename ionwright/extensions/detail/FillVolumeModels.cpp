/*
 * Tells whether either of two instrument checks returns 2, and counts the live scopes per thread;
 * the question itself ignores that count, so callers test active() first.
 */
#include <ionwright/extensions/detail/FillVolumeModels.h>

#include <ionwright/definitions/MSDefinitions.h>

namespace ionwright::detail {

namespace {
// A count, not a flag, so leaving a nested scope keeps the outer one active.
thread_local int unknownScopes = 0;
} // namespace

bool instrumentKeepsFillVolume() {
    return IsCorvelTSInstrument() == 2 || IsCorvelTRInstrument() == 2;
}

FillVolumeUnknownScope::FillVolumeUnknownScope() {
    ++unknownScopes;
}

FillVolumeUnknownScope::~FillVolumeUnknownScope() {
    --unknownScopes;
}

bool FillVolumeUnknownScope::active() {
    return unknownScopes > 0;
}

} // namespace ionwright::detail
