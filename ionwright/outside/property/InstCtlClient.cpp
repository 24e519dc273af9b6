/*
 * Turns setting, polarity, ion-mode and command writes into records for the shared
 * PropertyDirectory. The setting calls meet in writeSetting, which passes on both the requested
 * value and the one left after polarity and limits. Ion-mode writes also keep the applied value in
 * this client's map, which is read before falling back to the property's last transfer.
 */
#include <ionwright/outside/property/InstCtlClient.h>
#include <ionwright/outside/property/PropertyDirectory.h>

#include <cmath>

using namespace ionwright;

namespace {

// Limits count only when lo is below hi. With 0 to 100, a value of 120 becomes 100; with 0 and 0
// it stays 120.
double withinLimits(RIOPropertyTag* setting, double value) {
    double lo = 0, hi = 0;
    rioPropertyGetLimits(setting, &lo, &hi);
    if (lo < hi) {
        if (value < lo)
            return lo;
        if (value > hi)
            return hi;
    }
    return value;
}

// Non-finite values are refused first, since a NaN would pass both comparisons in withinLimits. A
// relation of -1 means none. Limits come after the relation because it can change the sign: 50
// under relation 1 at negative polarity becomes -50, which limits of 0 to 100 turn into 0.
int writeSetting(RIOPropertyTag* setting, double value, WriteRecord::Kind kind, int ionMode,
                 int relation, bool live) {
    if (!rioPropertyIsSetting(setting) || !std::isfinite(value))
        return 0;
    auto& dir = PropertyDirectory::instance();
    double applied = value;
    if (relation >= 0)
        applied = applyPolarityRelation(value, relation, dir.polarity());
    applied = withinLimits(setting, applied);
    return dir.write(setting, kind, value, applied, ionMode, relation, live) ? 1 : 0;
}

} // namespace

// Relations 1 to 3 drop the sign of the request: -5 under relation 1 gives 5 at positive polarity
// (nonzero) and -5 at negative (0). Unknown relations return the value unchanged.
double ionwright::applyPolarityRelation(double value, int polarityRelation, int polarity) {
    double m = std::fabs(value);
    switch (polarityRelation) {
    case 1:
        return polarity ? m : -m;
    case 2:
        return polarity ? -m : m;
    case 3:
        return m;
    default:
        return value;
    }
}

CInstCtlClient::CInstCtlClient() = default;
CInstCtlClient::~CInstCtlClient() = default;

int CInstCtlClient::RioSettingPropertyWriteRemote(RIOPropertyTag* setting, double value) {
    return writeSetting(setting, value, WriteRecord::Setting, -1, -1, true);
}

int CInstCtlClient::RioSettingPolarityWriteRemote(RIOPropertyTag* setting, double value,
                                                  PolarityRelation polarityRelation) {
    return writeSetting(setting, value, WriteRecord::Polarity, -1, polarityRelation, true);
}

int CInstCtlClient::RioIonModeSpecificSettingWriteRemote(InstrumentIonMode ionMode,
                                                         RIOPropertyTag* setting, double value,
                                                         PolarityRelation polarityRelation) {
    auto& dir = PropertyDirectory::instance();
    bool live = int(ionMode) == dir.ionMode();
    if (!writeSetting(setting, value, WriteRecord::IonModeSetting, ionMode, polarityRelation, live))
        return 0;
    // writeSetting reports only success, so the applied value is worked out again here. Both
    // calculations must stay the same, or the kept value would differ from the written one.
    double applied =
        withinLimits(setting, applyPolarityRelation(value, polarityRelation, dir.polarity()));
    SetIonModeLastTransferVal(setting, ionMode, applied);
    return 1;
}

int CInstCtlClient::RioCommandPropertyWriteRemote(RIOPropertyTag* command) {
    if (!rioPropertyIsCommand(command))
        return 0;
    auto& dir = PropertyDirectory::instance();
    // A command's value counts the times it was sent.
    double count = rioPropertyGetLastTransferVal(command) + 1.0;
    return dir.write(command, WriteRecord::Command, 1.0, count, -1, -1, true) ? 1 : 0;
}

double CInstCtlClient::GetIonModeLastTransferVal(RIOPropertyTag* handle,
                                                 InstrumentIonMode ionMode) {
    // Uses find, because operator[] would add a 0 for a pair never set and hide the fallback.
    auto it = m_IonModeValues.find({handle, int(ionMode)});
    if (it != m_IonModeValues.end())
        return it->second;
    return rioPropertyGetLastTransferVal(handle);
}

void CInstCtlClient::SetIonModeLastTransferVal(RIOPropertyTag* handle, InstrumentIonMode ionMode,
                                               double value) {
    if (handle)
        m_IonModeValues[{handle, ionMode}] = value;
}
