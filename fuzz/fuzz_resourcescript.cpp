// A resource script of fuzzed text, read as loadResourceScript reads one; a header of the same
// bytes sits beside it so that #include "resource.h" reaches the preprocessor's header path.
#include "FuzzSupport.h"

#include <ionwright/platform/windows/resources/ResourceScript.h>

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    iwfuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    iwfuzz::writeFile(iwfuzz::scratchPath("resource.h"), data, size);
    ionwright::ResourceScript script;
    std::string error;
    if (ionwright::parseResourceScriptText(text, iwfuzz::scratchPath("fuzz.rc"), script, &error)) {
        for (const auto& d : script.dialogs) {
            RECT r{d.x, d.y, d.x + d.cx, d.y + d.cy};
            ionwright::dialogUnitsToPixels(d, r);
        }
    } else if (error.empty()) {
        std::abort(); // a refusal always says why
    }
    return 0;
}
