/*
 * Opens or creates one registry key, with retries, and turns its values into text. Open stores the
 * handle that GetValue reads through and the destructor closes; a null handle means no key is
 * held, and GetValue then returns false. A read first asks for type and size, then fetches the
 * data.
 */
#include <ionwright/definitions/RegistryEdit.h>
#include <ionwright/outside/Trace.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

CRegistryEdit::CRegistryEdit(HKEY root, const std::string& path, REGSAM access) {
    if (!Open(root, path, access))
        throw std::runtime_error("Failed to open registry key");
}

CRegistryEdit::~CRegistryEdit() {
    if (m_hKey)
        RegCloseKey(m_hKey);
}

bool CRegistryEdit::Open(HKEY root, const std::string& path, REGSAM access) {
    if (m_hKey) {
        RegCloseKey(m_hKey);
        m_hKey = nullptr;
    }
    m_strKeyPath = path;
    // A lasting failure takes at least 50 ms, since the pause follows the fifth attempt too.
    for (int attempt = 0; attempt < 5; ++attempt) {
        DWORD disposition = 0;
        LONG rc = RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                  nullptr, &m_hKey, &disposition);
        if (rc == ERROR_SUCCESS)
            return true;
        m_hKey = nullptr;
        Trace("Failed to open registry key %s, error = %u", path.c_str(), unsigned(rc));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_strKeyPath.clear();
    return false;
}

bool CRegistryEdit::GetValue(const std::string& name, std::string& out) {
    if (!m_hKey)
        return false;
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(m_hKey, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    // An empty value of whatever type counts as found and gives empty text.
    if (size == 0) {
        out.clear();
        return true;
    }
    if (type == REG_SZ) {
        std::vector<char> buf(size_t(size) + 1, '\0');
        // The value may change between the two queries, so a different type or size fails the read
        // and leaves out untouched.
        DWORD type2 = 0, size2 = size;
        if (RegQueryValueExA(m_hKey, name.c_str(), nullptr, &type2,
                             reinterpret_cast<BYTE*>(buf.data()), &size2) != ERROR_SUCCESS ||
            type2 != REG_SZ || size2 != size)
            return false;
        out.assign(buf.data()); // up to the first NUL; the extra byte ends an unterminated value
        return true;
    }
    if (type == REG_DWORD) {
        DWORD value = 0, type2 = 0, size2 = sizeof value;
        if (RegQueryValueExA(m_hKey, name.c_str(), nullptr, &type2, reinterpret_cast<BYTE*>(&value),
                             &size2) != ERROR_SUCCESS ||
            type2 != REG_DWORD || size2 != sizeof value)
            return false;
        // The largest value, 4294967295, needs 10 digits and a NUL, so 16 bytes hold it.
        char text[16];
        std::snprintf(text, sizeof text, "%u", unsigned(value));
        out = text;
        return true;
    }
    return false;
}

void CRegistryEdit::Trace(const char* format, ...) {
    char buf[260];
    va_list args;
    va_start(args, format);
    int n = format ? std::vsnprintf(buf, sizeof buf, format, args) : 0;
    va_end(args);
    // n is the length before truncation, so a 300-character message still passes and goes out as
    // its first 259.
    if (n > 0)
        ionwright::OutputDebugString(buf);
}
