#pragma once
// The registry: two hives of keys that hold typed values. Each hive is a SQLite database in
// IONWRIGHT_REGISTRY_DIR (default $IONWRIGHT_HOME/registry): machine.db answers
// HKEY_LOCAL_MACHINE and user.db HKEY_CURRENT_USER. Paths separate keys with backslashes; key and
// value names compare without regard to case and keep the case they were created with. Several
// processes may use a hive at once, and every write is on disk when its call returns.
#include <ionwright/platform/Win32Errors.h>
#include <ionwright/platform/Win32Types.h>
#include <ionwright/platform/registry/Security.h>

#include <cstdint>
#include <string>

struct HKEY__;
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;
typedef DWORD* LPDWORD;
typedef BYTE* LPBYTE;
typedef FILETIME* PFILETIME;

// The predefined hive handles; they are always open and closing them does nothing.
#define HKEY_CURRENT_USER ((HKEY)(uintptr_t)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(uintptr_t)0x80000002u)

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
// The standard rights that the registry looks at: deleting a key and changing its access list.
constexpr REGSAM KEY_DELETE_RIGHT = 0x00010000;
constexpr REGSAM KEY_WRITE_DAC_RIGHT = 0x00040000;
constexpr REGSAM MAXIMUM_ALLOWED = 0x02000000;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0x0;
// Accepted, but every key of our store outlives the process that made it.
constexpr DWORD REG_OPTION_VOLATILE = 0x1;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens the key at subKey below hKey, creating every missing key on the way. The class text and
// the security descriptor go to the key that is created last; *disposition tells whether it
// existed. Creating needs KEY_CREATE_SUB_KEY on hKey.
LONG RegCreateKeyExA(HKEY hKey, LPCSTR subKey, DWORD reserved, LPCSTR keyClass, DWORD options,
                     REGSAM desired, const SECURITY_ATTRIBUTES* security, PHKEY result,
                     LPDWORD disposition);
// Opens an existing key; an empty or null subKey opens hKey's key again.
LONG RegOpenKeyExA(HKEY hKey, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);
// The type, size and data of a value (null or empty name: the key's default value). A buffer
// that is too small gives ERROR_MORE_DATA with the size needed in *dataSize.
LONG RegQueryValueExA(HKEY hKey, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize);
// Stores the bytes as given: a REG_SZ caller includes the terminating NUL in the size.
LONG RegSetValueExA(HKEY hKey, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD dataSize);
// Sub keys in order of their names, ignoring case; ERROR_NO_MORE_ITEMS past the last.
// *nameSize is the buffer's size in characters on entry and the name's length on return.
LONG RegEnumKeyExA(HKEY hKey, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved,
                   LPSTR keyClass, LPDWORD classSize, PFILETIME lastWriteTime);
LONG RegEnumValueA(HKEY hKey, DWORD index, LPSTR valueName, LPDWORD valueNameSize, LPDWORD reserved,
                   LPDWORD type, LPBYTE data, LPDWORD dataSize);
// Deletes a key that has no sub keys (ERROR_ACCESS_DENIED when it has some).
LONG RegDeleteKeyA(HKEY hKey, LPCSTR subKey);
// Deletes a key with everything below it; a null subKey empties hKey's key of values and sub keys.
LONG RegDeleteTreeA(HKEY hKey, LPCSTR subKey);
LONG RegDeleteValueA(HKEY hKey, LPCSTR valueName);
LONG RegCloseKey(HKEY hKey);
// Writes are durable when they return, so there is nothing left to flush.
LONG RegFlushKey(HKEY hKey);
// Keeps the descriptor's access list for the key; needs the handle to carry the right to change
// it (KEY_ALL_ACCESS does).
LONG RegSetKeySecurity(HKEY hKey, SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR descriptor);

inline LONG RegCreateKeyEx(HKEY hKey, LPCSTR subKey, DWORD reserved, LPCSTR keyClass, DWORD options,
                           REGSAM desired, const SECURITY_ATTRIBUTES* security, PHKEY result,
                           LPDWORD disposition) {
    return RegCreateKeyExA(hKey, subKey, reserved, keyClass, options, desired, security, result,
                           disposition);
}
inline LONG RegOpenKeyEx(HKEY hKey, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result) {
    return RegOpenKeyExA(hKey, subKey, options, desired, result);
}
inline LONG RegQueryValueEx(HKEY hKey, LPCSTR valueName, LPDWORD reserved, LPDWORD type,
                            LPBYTE data, LPDWORD dataSize) {
    return RegQueryValueExA(hKey, valueName, reserved, type, data, dataSize);
}
inline LONG RegSetValueEx(HKEY hKey, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                          DWORD dataSize) {
    return RegSetValueExA(hKey, valueName, reserved, type, data, dataSize);
}
inline LONG RegEnumKeyEx(HKEY hKey, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved,
                         LPSTR keyClass, LPDWORD classSize, PFILETIME lastWriteTime) {
    return RegEnumKeyExA(hKey, index, name, nameSize, reserved, keyClass, classSize, lastWriteTime);
}
inline LONG RegEnumValue(HKEY hKey, DWORD index, LPSTR valueName, LPDWORD valueNameSize,
                         LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    return RegEnumValueA(hKey, index, valueName, valueNameSize, reserved, type, data, dataSize);
}
inline LONG RegDeleteKey(HKEY hKey, LPCSTR subKey) {
    return RegDeleteKeyA(hKey, subKey);
}
inline LONG RegDeleteTree(HKEY hKey, LPCSTR subKey) {
    return RegDeleteTreeA(hKey, subKey);
}
inline LONG RegDeleteValue(HKEY hKey, LPCSTR valueName) {
    return RegDeleteValueA(hKey, valueName);
}

namespace ionwright {

// The folder of the hive databases: $IONWRIGHT_REGISTRY_DIR, default $IONWRIGHT_HOME/registry.
// The value ":memory:" keeps both hives in the process's memory instead: empty at the start,
// shared by no other process (nor a forked child), gone at exit or resetRegistryStore.
std::string registryDir();
inline constexpr const char* kRegistryInMemory = ":memory:";
// Closes the databases and forgets every open key handle, so that the next call opens the
// hives again from registryDir() (after IONWRIGHT_REGISTRY_DIR changes, or a store is replaced).
void resetRegistryStore();
// Why the store could not be used the last time an operation failed with
// ERROR_REGISTRY_IO_FAILED: "the disk is full", "the store is read-only (...)", "the database
// is damaged", ..., with the file concerned where one is known.
std::string registryStoreProblem();
// ERROR_SUCCESS when the hive's database opens (a hive handle: HKEY_LOCAL_MACHINE or
// HKEY_CURRENT_USER); ERROR_REGISTRY_IO_FAILED, and registryStoreProblem() says why, when not.
LONG registryStoreCheck(HKEY hive);
// The access list kept for the key, in the text form of aclToText (empty when it has none).
LONG regGetKeySecurityText(HKEY hKey, std::string& text);
// A key written as .reg files and the tool write it ("HKLM\Software\x",
// "HKEY_CURRENT_USER\Software\x", or a hive alone): its hive (HKEY_LOCAL_MACHINE or
// HKEY_CURRENT_USER) and the path below it. False for any other hive.
bool splitRegistryKey(const std::string& text, HKEY& hive, std::string& path);

} // namespace ionwright
