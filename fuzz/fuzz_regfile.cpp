// A .reg text of fuzzed bytes imported into a registry of the process's own; what an import
// stored is exported again in both formats, then the hives are emptied for the next input.
#include "FuzzSupport.h"

#include <ionwright/platform/registry/RegFile.h>
#include <ionwright/platform/registry/Registry.h>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    iwfuzz::setUp();
    return 0;
}

namespace {

void emptyHive(HKEY hive) {
    std::vector<std::string> keys;
    for (DWORD i = 0;; ++i) {
        char name[1024];
        DWORD n = sizeof name;
        if (RegEnumKeyExA(hive, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        keys.emplace_back(name, n);
    }
    for (const auto& k : keys)
        RegDeleteTreeA(hive, k.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ionwright::RegFileError error;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!ionwright::importRegText(text, error)) {
        (void)error.text();
        return 0;
    }
    for (const char* hive : {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"}) {
        for (auto format :
             {ionwright::RegFileFormat::Version5, ionwright::RegFileFormat::Regedit4}) {
            std::string out;
            if (ionwright::exportRegText(hive, format, out, error)) {
                ionwright::RegFileError again;
                emptyHive(HKEY_LOCAL_MACHINE);
                emptyHive(HKEY_CURRENT_USER);
                ionwright::importRegText(out, again);
            }
        }
    }
    emptyHive(HKEY_LOCAL_MACHINE);
    emptyHive(HKEY_CURRENT_USER);
    return 0;
}
