/*
 * Reads and writes registry entries as text under a base key in HKEY_LOCAL_MACHINE. Entry calls by
 * resource id look up the name and go on to the call by name, which ends in GetProfileString or
 * SetProfileString, with numbers converted on the way. These open the sub key for one access and
 * close it again, while the base key in m_hKey stays open between calls. SetPermissions works
 * apart from this path and replaces the access lists of the base key and the keys below it.
 */
#include <ionwright/instrument/RegControl.h>
#include <ionwright/outside/ResourceModule.h>
#include <ionwright/platform/NumberFormat.h>
#include <ionwright/platform/SystemInfo.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <vector>

namespace {

CString entryName(unsigned int id) {
    ionwright::ResourceContextGuard guard;
    return CString(ionwright::loadStringResource(id));
}

// RegCreateKeyExA opens an existing key and creates a missing one, so even a read through this
// helper can leave a new key behind. Failure comes back as null, and the parent stays open.
HKEY createOrOpen(HKEY parent, const char* path, REGSAM access) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                        &disposition) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// Other programs share these entries, so the host's number locale must not change their text.
CString fixed5(double v) {
    return CString(ionwright::formatFixed(v, 5).c_str());
}

double toDouble(const char* text) {
    // Built on the first call and kept for the life of the process. Under a locale with a decimal
    // comma, plain strtod would stop at the point and read "1.50000" as 1.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c ? strtod_l(text, nullptr, c) : std::strtod(text, nullptr);
}

CString formatted(int v) {
    CString s;
    s.Format("%d", v);
    return s;
}

} // namespace

CRegControl::CRegControl() : m_strBaseKey("Software\\Instruments") {}

// m_hKey starts null here: with a shared handle, both destructors would close the same key.
CRegControl::CRegControl(const CRegControl& other)
    : m_strBaseKey(other.m_strBaseKey), m_strSubKey(other.m_strSubKey) {}

CRegControl& CRegControl::operator=(const CRegControl& other) {
    if (this != &other) {
        // The open handle belongs to the old base path, and OpenTheKey would go on using it after
        // the paths change.
        CloseTheKey();
        m_strBaseKey = other.m_strBaseKey;
        m_strSubKey = other.m_strSubKey;
    }
    return *this;
}

CRegControl::~CRegControl() {
    CloseTheKey();
}

int CRegControl::OpenTheKey() {
    if (m_hKey)
        return 1;
    m_hKey = createOrOpen(HKEY_LOCAL_MACHINE, m_strBaseKey, KEY_READ | KEY_WRITE);
    return m_hKey ? 1 : 0;
}

void CRegControl::CloseTheKey() {
    if (m_hKey)
        RegCloseKey(m_hKey);
    m_hKey = nullptr;
}

HKEY CRegControl::OpenSubKey(const char* path) {
    if (!OpenTheKey())
        return nullptr;
    return createOrOpen(m_hKey, path, KEY_READ | KEY_WRITE);
}

int CRegControl::SetBaseKey(const char* path) {
    m_strBaseKey = path;
    return 1;
}

CString CRegControl::GetBaseKey() {
    return m_strBaseKey;
}
void CRegControl::SetSubKey(CString path) {
    m_strSubKey = path;
}
CString CRegControl::GetSubKey() {
    return m_strSubKey;
}

CString CRegControl::GetProfileString(const char* subKey, const char* entry,
                                      const char* defaultValue) {
    CString fallback(defaultValue);
    HKEY key = OpenSubKey(subKey);
    if (!key)
        return fallback;
    char buf[261];
    // One byte of buf is held back for the terminator: a full 260-byte value puts it at buf[260],
    // the last element. A longer value makes the query fail, which gives the default.
    DWORD size = 260;
    LONG rc = RegQueryValueExA(key, entry, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return fallback;
    buf[size] = '\0';
    return CString(buf);
}

int CRegControl::SetProfileString(const char* subKey, const char* entry, const char* value) {
    HKEY key = OpenSubKey(subKey);
    if (!key)
        return 0;
    // A null value is stored as empty text. The size counts the terminator, so "12" is written as
    // 3 bytes.
    const char* text = value ? value : "";
    LONG rc = RegSetValueExA(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                             DWORD(std::strlen(text) + 1));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? 1 : 0;
}

// The default travels as text through the same parse as a stored value: -7 becomes "-7" and then
// -7 again. An entry that exists but is empty gives 0, not the default.
int CRegControl::GetProfileInt(const char* entry, int defaultValue) {
    return int(
        std::strtol(GetProfileString(m_strSubKey, entry, formatted(defaultValue)), nullptr, 10));
}

// The default is rounded like a stored value, so 0.1234567 comes back as 0.12346 when the entry is
// missing.
double CRegControl::GetProfileFloat(const char* entry, double defaultValue) {
    return toDouble(GetProfileString(m_strSubKey, entry, fixed5(defaultValue)));
}

int CRegControl::SetProfileInt(const char* entry, int value) {
    return SetProfileString(m_strSubKey, entry, formatted(value));
}

int CRegControl::SetProfileFloat(const char* entry, double value) {
    return SetProfileString(m_strSubKey, entry, fixed5(value));
}

double CRegControl::GetEntry(CString name, double defaultValue) {
    return GetProfileFloat(name, defaultValue);
}
int CRegControl::GetEntry(CString name, int defaultValue) {
    return GetProfileInt(name, defaultValue);
}
CString CRegControl::GetEntry(CString name, const char* defaultValue) {
    return GetProfileString(m_strSubKey, name, defaultValue);
}
// The calls by id go through the virtual call by name, so a derived class that overrides the
// latter also changes these.
int CRegControl::GetEntry(unsigned int nameId, int defaultValue) {
    return GetEntry(entryName(nameId), defaultValue);
}
double CRegControl::GetEntry(unsigned int nameId, double defaultValue) {
    return GetEntry(entryName(nameId), defaultValue);
}
CString CRegControl::GetEntry(unsigned int nameId, const char* defaultValue) {
    return GetEntry(entryName(nameId), defaultValue);
}
int CRegControl::SetEntry(CString name, const char* value) {
    return SetProfileString(m_strSubKey, name, value);
}
int CRegControl::SetEntry(CString name, int value) {
    return SetProfileInt(name, value);
}
int CRegControl::SetEntry(CString name, double value) {
    return SetProfileFloat(name, value);
}
int CRegControl::SetEntry(unsigned int nameId, int value) {
    return SetEntry(entryName(nameId), value);
}
int CRegControl::SetEntry(unsigned int nameId, double value) {
    return SetEntry(entryName(nameId), value);
}
int CRegControl::SetEntry(unsigned int nameId, const char* value) {
    return SetEntry(entryName(nameId), value);
}

CString CRegControl::GetInstrument() {
    CString instrument = "Generic";
    if (HKEY key = GetRegistryKeyEx("Software\\Dravix\\", HKEY_LOCAL_MACHINE)) {
        RegReadString(key, "Instrument", instrument);
        RegCloseKey(key);
    }
    return instrument;
}

HKEY CRegControl::GetRegistryKeyEx(CString path, HKEY parent) {
    HKEY key = createOrOpen(parent, path, KEY_READ | KEY_WRITE);
    if (!key)
        return nullptr;
    RegCloseKey(parent);
    return key;
}

int CRegControl::RegReadString(HKEY key, CString valueName, CString& value) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return 0;
    // The spare zero byte ends a value that was stored without a terminator. If the value grows
    // after the size query, the second query fails and the caller's text is unchanged.
    std::vector<char> buf(size_t(size) + 1, '\0');
    DWORD got = size;
    if (RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()),
                         &got) != ERROR_SUCCESS)
        return 0;
    value = buf.data();
    return 1;
}

int CRegControl::SetPermissions() {
    OSVERSIONINFO version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionEx(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT ||
        version.dwMajorVersion < 5)
        return 1;
    char everyone[] = "EVERYONE";
    EXPLICIT_ACCESS access;
    // With no old list passed to SetEntriesInAcl, the result holds just this entry, so applying it
    // replaces earlier permissions instead of adding to them.
    BuildExplicitAccessWithName(&access, everyone, KEY_ALL_ACCESS, SET_ACCESS,
                                SUB_CONTAINERS_AND_OBJECTS_INHERIT);
    PACL acl = nullptr;
    if (SetEntriesInAcl(1, &access, nullptr, &acl) != DWORD(ERROR_SUCCESS))
        return 1;
    // The base key is reopened with full access below; an open read-write handle would be lost.
    CloseTheKey();
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, m_strBaseKey, 0, KEY_ALL_ACCESS, &m_hKey) ==
        ERROR_SUCCESS) {
        RecursiveSetOrbantaRegistryWritable(m_hKey, acl);
        CloseTheKey();
    } else {
        // When the base key cannot be opened, it is created with the list as its initial
        // permissions; RegCreateKeyExA ignores these for a key that already exists. A key created
        // here stays open in m_hKey, unlike in the branch above.
        SECURITY_DESCRIPTOR sd;
        InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
        SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
        SECURITY_ATTRIBUTES sa{sizeof sa, &sd, FALSE};
        DWORD disposition = 0;
        m_hKey = nullptr;
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, m_strBaseKey, 0, "", REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, &sa, &m_hKey, &disposition);
    }
    // The descriptor only points at the list, so the list must live until the create call is done.
    LocalFree(acl);
    return 1;
}

DWORD CRegControl::RecursiveSetOrbantaRegistryWritable(HKEY key, ACL* acl) {
    for (DWORD i = 0;; ++i) {
        char name[261];
        // RegEnumKeyExA overwrites size with the length of the name found, so it is set again for
        // each sub key.
        DWORD size = 260;
        if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY sub = nullptr;
        // A sub key that cannot be opened is skipped together with everything below it, and the
        // results of sub keys are dropped.
        if (RegOpenKeyExA(key, name, 0, KEY_ALL_ACCESS, &sub) == ERROR_SUCCESS) {
            RecursiveSetOrbantaRegistryWritable(sub, acl);
            RegCloseKey(sub);
        }
    }
    return SetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, acl,
                           nullptr);
}
