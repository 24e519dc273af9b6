/*
 * Builds the registry key path for a product and version, and reads and writes text settings below
 * it. initialiseRegistry fills two process-wide path buffers, which the user and machine accessors
 * pair with their hive before handing the work to readRegistryString and writeRegistryString.
 * Until it runs, the buffers hold the Maldi-TOF V1.0 path, so a process for another product must
 * call it before touching a setting. getMSParaPath sits on top, trying the user setting first and
 * then the machine one.
 */
#include <ionwright/definitions/ApplicationData.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {
constexpr size_t kKeySize = 256; // key paths of at most 255 characters
char g_userKey[kKeySize] = "Software\\Dravix\\Maldi-TOF\\V1.0";
char g_machineKey[kKeySize] = "Software\\Dravix\\Maldi-TOF\\V1.0";
char g_msPara[256] = "";
} // namespace

void initialiseRegistry(const char* product) {
    // The product name is at most 50 characters; a longer one is cut there rather than spilling
    // into the key path.
    char productPart[64];
    // At most 50 characters, the backslash and the NUL make 52 bytes, which fit the 64. The
    // backslash belongs to productPart, so the version can follow it directly.
    std::snprintf(productPart, sizeof productPart, "%.50s\\", product ? product : "Maldi-TOF");
    std::string key = std::string("Software\\Dravix\\") + productPart;
    char version[50] = "";
    bool versionGiven = readRegistryString(HKEY_LOCAL_MACHINE, key.c_str(),
                                           "LAST_VERSION_INSTALLED", version, sizeof version) == 0;
    if (!versionGiven)
        std::strcpy(version, "V1.0");
    if (!product)
        std::printf("initialiseRegistry:Product unspecified\n");
    if (!versionGiven)
        std::printf("initialiseRegistry:Version unspecified\n");
    if (!product || !versionGiven)
        std::printf("default is \"%s%s\"\n", productPart, version);
    std::fflush(stdout);
    // The prefix takes 16 characters, the product part up to 51 and the version up to 49, so the
    // path stays within 116 of the 255 allowed.
    std::snprintf(g_userKey, kKeySize, "%s%s%s", "Software\\Dravix\\", productPart, version);
    std::snprintf(g_machineKey, kKeySize, "%s%s%s", "Software\\Dravix\\", productPart, version);
}

int readRegistryString(HKEY root, const char* keyPath, const char* valueName, char* buffer,
                       DWORD bufferSize) {
    if (!buffer)
        return -1;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return -1;
    DWORD size = bufferSize;
    LONG rc =
        RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return -1;
    // A value stored without its NUL that fills the buffer would leave the text unterminated.
    if (size < bufferSize) {
        buffer[size] = '\0';
    } else if (size == 0 || buffer[size - 1] != '\0') {
        // size can be 0 here only when bufferSize is 0 as well. Testing it first keeps size - 1
        // from wrapping round, and a buffer without room is not written to.
        if (bufferSize)
            buffer[0] = '\0';
        return -1;
    }
    return 0;
}

int writeRegistryString(HKEY root, const char* keyPath, const char* valueName, const char* text) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(root, keyPath, 0, "Dravix Application data", REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, nullptr, &key, &disposition) != ERROR_SUCCESS)
        return -1;
    // A null text is stored as an empty string; it does not remove the value.
    const char* t = text ? text : "";
    LONG rc = RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(t),
                             DWORD(std::strlen(t) + 1));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? 0 : -1;
}

int readUserSetting(const char* valueName, char* buffer) {
    if (!buffer)
        return -1;
    buffer[0] = '\0';
    // Passing 255 leaves one byte of the 256 spare: a text of 254 characters can still take a
    // backslash from appendPathSeparator, whose NUL then lands at index 255.
    return readRegistryString(userSettingsRoot(), g_userKey, valueName, buffer, 255);
}

int readMachineSetting(const char* valueName, char* buffer) {
    if (!buffer)
        return -1;
    buffer[0] = '\0';
    return readRegistryString(machineSettingsRoot(), g_machineKey, valueName, buffer, 255);
}

int writeUserSetting(const char* valueName, const char* text) {
    return writeRegistryString(userSettingsRoot(), g_userKey, valueName, text) == 0 ? 0 : -1;
}

int writeMachineSetting(const char* valueName, const char* text) {
    return writeRegistryString(machineSettingsRoot(), g_machineKey, valueName, text) == 0 ? 0 : -1;
}

void appendPathSeparator(char* path) {
    if (!path || !*path)
        return;
    size_t n = std::strlen(path);
    if (path[n - 1] != '\\') {
        path[n] = '\\';
        path[n + 1] = '\0';
    }
}

HKEY userSettingsRoot() {
    return HKEY_CURRENT_USER;
}
HKEY machineSettingsRoot() {
    return HKEY_LOCAL_MACHINE;
}
const char* userSettingsKey() {
    return g_userKey;
}
const char* machineSettingsKey() {
    return g_machineKey;
}

char* getMSParaPath() {
    readUserSetting("MS_PARA", g_msPara);
    if (!g_msPara[0]) {
        readMachineSetting("MS_PARA", g_msPara);
        // Stored before the separator is added, so the user key gets the machine text as it was
        // read. When both are empty, the next call looks in the machine key again.
        writeUserSetting("MS_PARA", g_msPara);
    }
    appendPathSeparator(g_msPara);
    return g_msPara;
}
