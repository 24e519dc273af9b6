#pragma once
// What every fuzz target shares: a home in a scratch folder of its own (removed at exit), a
// registry store in memory and a shared-memory prefix of its own, silent message boxes, and a
// way to lay fuzzed bytes out as the files the readers open. Nothing of a run waits for a disk:
// the scratch folder is made once per process on a memory file system where there is one, so
// the syncs of every save cost nothing, and the store never leaves the process.
#include <ionwright/platform/MessageBox.h>
#include <ionwright/platform/Paths.h>
#include <ionwright/platform/registry/Registry.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace iwfuzz {

inline std::string& scratchDir() {
    static std::string dir;
    return dir;
}

inline void removeScratch() {
    std::error_code ec;
    if (!scratchDir().empty())
        std::filesystem::remove_all(scratchDir(), ec);
}

// Called from LLVMFuzzerInitialize, before the library reads any setting.
inline void setUp() {
    std::error_code ec;
    const bool shm = std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0;
    std::string tmpl = shm ? "/dev/shm/iwfuzz.XXXXXX" : "/tmp/iwfuzz.XXXXXX";
    const char* made = mkdtemp(tmpl.data());
    if (!made)
        std::abort();
    scratchDir() = made;
    const std::string pid = std::to_string(getpid());
    setenv("IONWRIGHT_HOME", (scratchDir() + "/home").c_str(), 1);
    setenv("IONWRIGHT_REGISTRY_DIR", ionwright::kRegistryInMemory, 1);
    setenv("IONWRIGHT_SHM_PREFIX", ("iwfuzz_" + pid).c_str(), 1);
    setenv("IONWRIGHT_TRACE_LEVEL", "0", 1);
    unsetenv("IONWRIGHT_TRACE_ZONES");
    unsetenv("IONWRIGHT_STRINGS");
    unsetenv("IONWRIGHT_INSTRUMENT");
    ionwright::makeDirs(scratchDir() + "/home");
    ionwright::setMessagePresenter([](const ionwright::MessageBoxRequest&) { return IDOK; });
    std::atexit(removeScratch);
}

// A path in the scratch folder.
inline std::string scratchPath(const std::string& name) {
    return scratchDir() + "/" + name;
}

inline void writeFile(const std::string& path, const void* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
}

inline void writeFile(const std::string& path, std::string_view text) {
    writeFile(path, text.data(), text.size());
}

// Splits input at a separator line, so that one input can carry several files. A separator
// that does not occur gives the whole input as the first part.
inline std::vector<std::string_view> splitParts(const uint8_t* data, size_t size,
                                                std::string_view separator, size_t maxParts) {
    std::vector<std::string_view> parts;
    std::string_view all(reinterpret_cast<const char*>(data), size);
    while (parts.size() + 1 < maxParts) {
        size_t at = all.find(separator);
        if (at == std::string_view::npos)
            break;
        parts.push_back(all.substr(0, at));
        all.remove_prefix(at + separator.size());
    }
    parts.push_back(all);
    return parts;
}

// Reads small choices from the front of the input.
class Picker {
public:
    Picker(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() {
        if (!size_)
            return 0;
        --size_;
        return *data_++;
    }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    std::string_view rest() const { return {reinterpret_cast<const char*>(data_), size_}; }

private:
    const uint8_t* data_;
    size_t size_;
};

} // namespace iwfuzz
