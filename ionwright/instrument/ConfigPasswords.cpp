#include <ionwright/instrument/detail/ConfigPasswords.h>

#include <ionwright/instrument/ApplicationData.h>

#include <cstring>

#ifndef IONWRIGHT_DEFAULT_INSTRUMENT_PASSWORD
#error "IONWRIGHT_DEFAULT_INSTRUMENT_PASSWORD is set by the build"
#endif
#ifndef IONWRIGHT_DEFAULT_DEVELOPMENT_PASSWORD
#error "IONWRIGHT_DEFAULT_DEVELOPMENT_PASSWORD is set by the build"
#endif

namespace ionwright {

namespace {
CString fromSetting(const char* name, const char* fallback) {
    char buffer[256] = {};
    if (readMachineSetting(name, buffer) == 0) {
        buffer[sizeof buffer - 1] = '\0';
        if (buffer[0]) {
            CString value(buffer);
            // The buffer held a secret; leave nothing of it on the stack.
            volatile char* p = buffer;
            for (size_t i = 0; i < sizeof buffer; ++i)
                p[i] = 0;
            return value;
        }
    }
    return CString(fallback);
}
} // namespace

CString defaultInstrumentPassword() {
    return fromSetting("INSTRUMENT_PASSWORD", IONWRIGHT_DEFAULT_INSTRUMENT_PASSWORD);
}

CString defaultDevelopmentPassword() {
    return fromSetting("DEVELOPMENT_PASSWORD", IONWRIGHT_DEFAULT_DEVELOPMENT_PASSWORD);
}

} // namespace ionwright

namespace ionwright {
CString builtInstrumentPassword() {
    return CString(IONWRIGHT_DEFAULT_INSTRUMENT_PASSWORD);
}
CString builtDevelopmentPassword() {
    return CString(IONWRIGHT_DEFAULT_DEVELOPMENT_PASSWORD);
}
} // namespace ionwright
