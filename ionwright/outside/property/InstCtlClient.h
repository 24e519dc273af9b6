#pragma once
// The instrument control client: writes settings and commands to the instrument, and keeps the
// last value of ion-mode-specific settings per ion mode.
//
// Ion modes and polarity relations are the InstrumentIonMode and PolarityRelation numbers.
// A polarity relation is applied to the value as it is written, against the instrument's
// current polarity: 0 as given; 1 the sign follows the polarity (+|v| positive, -|v|
// negative); 2 the sign opposes it; 3 the magnitude |v|. A written value is then kept within
// the setting's limits.
#include <ionwright/platform/Win32Types.h>

#include <cstdint>
#include <map>
#include <utility>

struct RIOPropertyTag;
// Declared in full with the function vocabulary; the service needs only their numbers.
enum InstrumentIonMode : int32_t;
enum PolarityRelation : int32_t;

class CInstCtlClient {
public:
    CInstCtlClient();
    virtual ~CInstCtlClient();
    CInstCtlClient(const CInstCtlClient&) = delete;
    CInstCtlClient& operator=(const CInstCtlClient&) = delete;

    // Each returns 1 when the instrument took the write, 0 for a missing property or one of
    // the wrong kind.
    virtual int RioSettingPropertyWriteRemote(RIOPropertyTag* setting, double value);
    virtual int RioSettingPolarityWriteRemote(RIOPropertyTag* setting, double value,
                                              PolarityRelation polarityRelation);
    // The value is kept for the ion mode; the live setting changes only when the mode is the
    // instrument's current ion mode.
    virtual int RioIonModeSpecificSettingWriteRemote(InstrumentIonMode ionMode,
                                                     RIOPropertyTag* setting, double value,
                                                     PolarityRelation polarityRelation);
    virtual int RioCommandPropertyWriteRemote(RIOPropertyTag* command);

    // The value kept for the property and ion mode; a pair never set gives the property's
    // last transferred value.
    virtual double GetIonModeLastTransferVal(RIOPropertyTag* handle, InstrumentIonMode ionMode);
    virtual void SetIonModeLastTransferVal(RIOPropertyTag* handle, InstrumentIonMode ionMode,
                                           double value);

protected:
    std::map<std::pair<const RIOPropertyTag*, int>, double> m_IonModeValues;
};

namespace ionwright {
// The value a setting receives for a requested value under a polarity relation.
double applyPolarityRelation(double value, int polarityRelation, int polarity);
} // namespace ionwright
