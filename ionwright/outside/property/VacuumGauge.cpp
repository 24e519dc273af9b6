/*
 * Gives C-style access to the vacuum gauges of the loaded instrument. Handles are checked before
 * use, values come from the shared directory, and statuses and trip levels come from the
 * properties linked to the gauge.
 */
#include <ionwright/outside/property/detail/PropertyStore.h>

#include <cmath>

using namespace ionwright;

namespace {
// The handle is validated before the cast, so callers need only test for null.
rio::GaugeRecord* record(VacuumGaugeTag* gauge) {
    return rio::gaugeValid(gauge) ? static_cast<rio::GaugeRecord*>(gauge) : nullptr;
}
} // namespace

VacuumGaugeTag* vacuumGaugeGetFirst() {
    auto all = rio::gauges();
    return all.empty() ? nullptr : all.front();
}

// Returns null after the last gauge and for an unknown handle. Comparing i + 1 avoids unsigned
// wraparound on an empty list.
VacuumGaugeTag* vacuumGaugeGetNext(VacuumGaugeTag* gauge) {
    auto all = rio::gauges();
    for (size_t i = 0; i + 1 < all.size(); ++i)
        if (all[i] == gauge)
            return all[i + 1];
    return nullptr;
}

VacuumGaugeTag* vacuumGaugeGetHandle(int instance) {
    for (auto* g : rio::gauges())
        if (g->nInstance == instance)
            return g;
    return nullptr;
}

int vacuumGaugeGetValue(VacuumGaugeTag* gauge, double* value) {
    auto* g = record(gauge);
    if (!g)
        return 0;
    // A null value pointer is allowed; the return still tells whether the gauge exists.
    if (value)
        *value = PropertyDirectory::instance().gaugeValue(g->index);
    return 1;
}

int vacuumGaugeGetValue(VacuumGaugeTag* gauge, double& value) {
    return vacuumGaugeGetValue(gauge, &value);
}

int vacuumGaugeGetStatusCategory(VacuumGaugeTag* gauge, int* category) {
    auto* g = record(gauge);
    if (!g) {
        if (category)
            *category = 5;
        return 0;
    }
    double v = rioPropertyGetLastTransferVal(g->hStatus);
    // The range test keeps the conversion to int defined: 3.0 gives 3, while -1 or NaN gives 5.
    if (category)
        *category = (v >= 0.0 && v < 1000.0) ? int(v) : 5;
    return 1;
}

int vacuumGaugeGetStatusCategory(VacuumGaugeTag* gauge, int& category) {
    return vacuumGaugeGetStatusCategory(gauge, &category);
}

double vacuumGaugeGetGaugeTripLevel(VacuumGaugeTag* gauge) {
    auto* g = record(gauge);
    if (!g)
        return 0.0;
    // A linked property's live value takes precedence over the definition's fixed level.
    return g->hGaugeTripLevel ? rioPropertyGetLastTransferVal(g->hGaugeTripLevel)
                              : g->def.gaugeTrip;
}

double vacuumGaugeGetProcessTripLevel(VacuumGaugeTag* gauge) {
    auto* g = record(gauge);
    if (!g)
        return 0.0;
    return g->hProcessTripLevel ? rioPropertyGetLastTransferVal(g->hProcessTripLevel)
                                : g->def.processTrip;
}
