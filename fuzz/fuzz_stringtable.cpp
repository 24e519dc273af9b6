// A string table of fuzzed text parsed as the override file is.
#include "FuzzSupport.h"

#include <ionwright/outside/ResourceModule.h>

#include <map>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    iwfuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::map<UINT, std::string> texts;
    ionwright::parseStringTable(
        std::string(reinterpret_cast<const char*>(data), size),
        [](void* ctx, UINT id, std::string text) {
            (*static_cast<std::map<UINT, std::string>*>(ctx))[id] = std::move(text);
        },
        &texts);
    return 0;
}
