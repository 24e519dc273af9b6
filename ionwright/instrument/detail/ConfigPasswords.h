#pragma once
// Where the delivered default passwords of the configuration file come from.
#include <ionwright/platform/CString.h>

namespace ionwright {

// The machine application-data value INSTRUMENT_PASSWORD, else the build's default.
CString defaultInstrumentPassword();
// The machine application-data value DEVELOPMENT_PASSWORD, else the build's default.
CString defaultDevelopmentPassword();

// The build's defaults alone.
CString builtInstrumentPassword();
CString builtDevelopmentPassword();

} // namespace ionwright
