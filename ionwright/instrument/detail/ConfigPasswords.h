#pragma once
// Where the passwords a new configuration file starts with come from. The library holds none:
// without a setting and without the shipped defaults they are empty.
#include <ionwright/platform/CString.h>

namespace ionwright {

// The machine application-data value INSTRUMENT_PASSWORD, else its shipped default
// (machineDefault).
CString defaultInstrumentPassword();
// The machine application-data value DEVELOPMENT_PASSWORD, else its shipped default.
CString defaultDevelopmentPassword();

} // namespace ionwright
