#pragma once
// Holds one open registry key for the length of an operation. Opening retries a few times,
// since another process may hold the store for a moment.
#include <ionwright/platform/registry/Registry.h>

#include <string>

class CRegistryEdit {
public:
    CRegistryEdit() = default;
    // Creates or opens the key; throws std::runtime_error("Failed to open registry key") when
    // five attempts fail.
    CRegistryEdit(HKEY root, const std::string& path, REGSAM access);
    virtual ~CRegistryEdit();
    CRegistryEdit(const CRegistryEdit&) = delete;
    CRegistryEdit& operator=(const CRegistryEdit&) = delete;

    // The same opening without the exception; a key this object already holds is closed first.
    bool Open(HKEY root, const std::string& path, REGSAM access);
    // Reads a string value (its text up to the first NUL) or a 32-bit number (as "%u").
    bool GetValue(const std::string& name, std::string& out);
    // One line to the debugger output, at most 259 characters.
    static void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Our own access for callers that write through the key.
    HKEY GetKey() const { return m_hKey; }
    const std::string& GetKeyPath() const { return m_strKeyPath; }

protected:
    HKEY m_hKey = nullptr;
    std::string m_strKeyPath;
};
