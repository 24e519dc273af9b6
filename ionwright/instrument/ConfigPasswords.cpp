/*
 * Supplies the two default passwords, each from the machine setting of its name or, if that is
 * unreadable or empty, from machineDefault.
 */
#include <ionwright/instrument/detail/ConfigPasswords.h>

#include <ionwright/definitions/ApplicationData.h>
#include <ionwright/instrument/detail/MachineDefaults.h>

namespace ionwright {

namespace {
CString fromSetting(const char* name) {
    char buffer[256] = {};
    CString value;
    if (readMachineSetting(name, buffer) == 0) {
        // Guarantees an end to the text even if the setting fills all 256 bytes.
        buffer[sizeof buffer - 1] = '\0';
        value = buffer;
    }
    // The buffer held a secret; leave nothing of it on the stack.
    volatile char* p = buffer;
    // The volatile pointer keeps the compiler from dropping these writes as dead stores.
    for (size_t i = 0; i < sizeof buffer; ++i)
        p[i] = 0;
    if (value.IsEmpty())
        machineDefault(name, value);
    return value;
}
} // namespace

CString defaultInstrumentPassword() {
    return fromSetting("INSTRUMENT_PASSWORD");
}

CString defaultDevelopmentPassword() {
    return fromSetting("DEVELOPMENT_PASSWORD");
}

} // namespace ionwright
