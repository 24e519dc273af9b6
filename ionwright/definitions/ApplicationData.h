#pragma once
// The application-data settings: one key per product and version,
// "Software\Dravix\<product>\<version>", kept in both the current-user and the local-machine
// hive. initialiseRegistry chooses the product and version for the whole process.
#include <ionwright/platform/registry/Registry.h>

// Chooses the product (null: "Maldi-TOF") and its installed version, and writes to standard
// output which of the two fell back to a default.
void initialiseRegistry(const char* product);

// 0 on success, -1 when the key cannot be opened or the value read. On success the buffer holds
// the value's text with its NUL; a value that does not fit with its NUL is not read.
int readRegistryString(HKEY root, const char* keyPath, const char* valueName, char* buffer,
                       DWORD bufferSize);
// Stores the text as a string value with its NUL, creating the key when missing. 0 or -1.
int writeRegistryString(HKEY root, const char* keyPath, const char* valueName, const char* text);

// The buffers must hold at least 256 bytes; they are emptied first.
int readUserSetting(const char* valueName, char* buffer);
int readMachineSetting(const char* valueName, char* buffer);
int writeUserSetting(const char* valueName, const char* text);
int writeMachineSetting(const char* valueName, const char* text);

// Appends a backslash to a non-empty path that does not end in one (the buffer needs the room).
void appendPathSeparator(char* path);

HKEY userSettingsRoot();
HKEY machineSettingsRoot();
const char* userSettingsKey();
const char* machineSettingsKey();

// The instrument parameter folder, the "MS_PARA" setting: read from the user key, or copied
// there from the machine key when the user key has none; a non-empty result ends in a backslash.
// The text lives in a process-wide buffer that the next call overwrites.
char* getMSParaPath();
