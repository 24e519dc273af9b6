/*
 * Keeps settings as text under one registry root. The number methods only format or parse and
 * leave the registry work to the two string methods, which open the sub key for a single call and
 * close it before returning. The root handle is opened on first use and kept until CloseTheKey or
 * destruction.
 */
#include <ionwright/platform/NumberFormat.h>
#include <ionwright/services/MethodEditorClient.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {
HKEY createOrOpen(HKEY parent, const char* path) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                        nullptr, &key, &disposition) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// The method editor reads these values too: the host's number locale must not reach them.
CString fixed3(double v) {
    return CString(ionwright::formatFixed(v, 3).c_str());
}

// Parses with a C locale made once and kept, so "1.500" reads as 1.5 even where the host's decimal
// sign is a comma.
double toDouble(const char* text) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c ? strtod_l(text, nullptr, c) : std::strtod(text, nullptr);
}
} // namespace

CMethodEditorClient::CMethodEditorClient(int, DWORD) {}

CMethodEditorClient::~CMethodEditorClient() {
    CloseTheKey();
}

void CMethodEditorClient::CloseTheKey() {
    if (m_hRootKey)
        RegCloseKey(m_hRootKey);
    m_hRootKey = nullptr;
}

// The caller closes the returned key; the root stays with the object. A root that failed to open
// is tried again on the next call.
HKEY CMethodEditorClient::openSubKey(const char* subKey) {
    if (!m_hRootKey)
        m_hRootKey = createOrOpen(HKEY_LOCAL_MACHINE, "Software\\Dravix\\MethodEditor");
    if (!m_hRootKey)
        return nullptr;
    return createOrOpen(m_hRootKey, subKey);
}

CString CMethodEditorClient::GetProfileString(const char* subKey, const char* valueName,
                                              const char* defaultValue) {
    CString fallback(defaultValue);
    HKEY key = openSubKey(subKey);
    if (!key)
        return fallback;
    char buf[261];
    // One byte of buf is held back: on success size returns as the bytes stored, at most 260, so
    // the zero written at buf[size] fits even when the stored text lacks its own.
    DWORD size = 260;
    LONG rc =
        RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return fallback;
    buf[size] = '\0';
    return CString(buf);
}

int CMethodEditorClient::GetProfileInt(const char* subKey, const char* valueName,
                                       int defaultValue) {
    char def[16];
    std::snprintf(def, sizeof def, "%d", defaultValue);
    return int(std::strtol(GetProfileString(subKey, valueName, def), nullptr, 10));
}

double CMethodEditorClient::GetProfileFloat(const char* subKey, const char* valueName,
                                            double defaultValue) {
    return toDouble(GetProfileString(subKey, valueName, fixed3(defaultValue)));
}

int CMethodEditorClient::SetProfileString(const char* subKey, const char* valueName,
                                          const char* text) {
    HKEY key = openSubKey(subKey);
    if (!key)
        return 0;
    const char* t = text ? text : "";
    // The length counts the closing zero: "abc" is stored as 4 bytes, null text as 1.
    LONG rc = RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(t),
                             DWORD(std::strlen(t) + 1));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? 1 : 0;
}

int CMethodEditorClient::SetProfileInt(const char* subKey, const char* valueName, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return SetProfileString(subKey, valueName, text);
}

int CMethodEditorClient::SetProfileFloat(const char* subKey, const char* valueName, double value) {
    return SetProfileString(subKey, valueName, fixed3(value));
}
