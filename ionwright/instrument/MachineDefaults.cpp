/*
 * Looks up a named machine default, first in the registry and then in a registry text file. That
 * file comes from an environment variable, the data folder installed with the library, or the
 * source resources when the library runs from its build folder.
 */
#include <ionwright/instrument/detail/MachineDefaults.h>

#include <ionwright/definitions/ApplicationData.h>
#include <ionwright/platform/registry/detail/RegText.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#ifndef IONWRIGHT_DATA_FROM_LIBDIR
#error "IONWRIGHT_DATA_FROM_LIBDIR is set by the build"
#endif

namespace ionwright {

namespace {

constexpr const char* kFileName = "machine-defaults.reg";
constexpr const char* kDefaultsKey = "Software\\Dravix\\Machine Defaults";

bool isFile(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder of the library file this code was loaded from.
std::string libraryFolder() {
    // The address of a function in this same library makes dladdr report this library and not the
    // host program. realpath resolves links, so the relative data path starts from the real
    // folder.
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&machineDefaultsFile), &info) || !info.dli_fname)
        return {};
    char* real = ::realpath(info.dli_fname, nullptr);
    if (!real)
        return {};
    std::string path = real;
    std::free(real);
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

std::string machineDefaultsFile() {
    // A path set here is returned without checking that it exists, so a wrong one ends the search
    // instead of falling back to the installed file.
    if (const char* set = std::getenv("IONWRIGHT_MACHINE_DEFAULTS"); set && *set)
        return set;
    const std::string lib = libraryFolder();
    if (!lib.empty()) {
        const std::string installed = lib + "/" IONWRIGHT_DATA_FROM_LIBDIR "/" + kFileName;
        if (isFile(installed))
            return installed;
#if defined(IONWRIGHT_BUILD_OUTPUT) && defined(IONWRIGHT_SOURCE_RESOURCES)
        // The library where the build made it, not a copy installed elsewhere.
        char* built = ::realpath(IONWRIGHT_BUILD_OUTPUT, nullptr);
        // realpath gives null when the build folder does not exist, so that is tested first; the
        // comparison must also come before the free.
        const bool inBuild = built && lib == built;
        std::free(built);
        if (inBuild)
            return std::string(IONWRIGHT_SOURCE_RESOURCES "/") + kFileName;
#endif
    }
    return {};
}

bool machineDefault(const char* name, CString& value) {
    // Emptied first, so every failing return leaves an empty text and not the caller's old value.
    value.Empty();
    if (!name || !*name)
        return false;
    char buffer[256] = {};
    const bool stored =
        readRegistryString(HKEY_LOCAL_MACHINE, kDefaultsKey, name, buffer, sizeof buffer) == 0;
    if (stored)
        value = buffer;
    // The buffer may have held a secret; leave nothing of it on the stack.
    volatile char* p = buffer;
    // Writes through a volatile pointer have to be carried out, while a plain memset of a buffer
    // that is not read again may be optimised away.
    for (size_t i = 0; i < sizeof buffer; ++i)
        p[i] = 0;
    if (stored)
        return true;

    const std::string file = machineDefaultsFile();
    if (file.empty())
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::vector<detail::RegChange> changes;
    RegFileError error;
    // A parse error rejects the whole file, even when the wanted entry stands before the error.
    if (!readRegText(bytes.str(), changes, error))
        return false;
    // The first matching string entry wins. Key and value names are compared without regard to
    // case, and deletions and other value types are passed over.
    for (const auto& c : changes) {
        if (c.kind != detail::RegChange::SetValue || c.hive != detail::Hive::Machine ||
            CString(c.path.c_str()).CompareNoCase(kDefaultsKey) != 0 ||
            CString(c.name.c_str()).CompareNoCase(name) != 0 || c.type != REG_SZ)
            continue;
        // String data keeps its terminating NUL.
        std::string text = c.data;
        if (!text.empty() && text.back() == '\0')
            text.pop_back();
        value = text.c_str();
        return true;
    }
    return false;
}

} // namespace ionwright
