#pragma once
// The user's function defaults, as the method editor's store holds them.
#include <ionwright/definitions/FunctionVocabulary.h>
#include <ionwright/platform/CString.h>

#include <cstdint>

namespace ionwright::detail {

struct FunctionDefaults {
    double startMass, endMass, startTime, endTime, scanTime, interScanTime;
    CString ionMode;
    CString dataFormat;
    int scansToSum, repeats;
    bool storeReachable = true;

    // Reads the ten values from the store, each falling back to its hard default. When the
    // store cannot be used at all, every value is the hard default, storeReachable is false
    // and one trace line says why.
    static FunctionDefaults load();
    static FunctionDefaults hard();
};

// While one lives, every function initialised on this thread takes its defaults from one
// reading of the store instead of reading it again: a method of a thousand functions would
// otherwise read the store three thousand times. Scopes nest; the outermost one reads.
class FunctionDefaultsScope {
public:
    FunctionDefaultsScope();
    ~FunctionDefaultsScope();
    FunctionDefaultsScope(const FunctionDefaultsScope&) = delete;
    FunctionDefaultsScope& operator=(const FunctionDefaultsScope&) = delete;

    // The defaults of the innermost scope, or null outside every scope.
    static const FunctionDefaults* current();

private:
    FunctionDefaults defaults_;
    const FunctionDefaults* previous_;
};

} // namespace ionwright::detail
