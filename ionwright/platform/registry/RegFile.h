#pragma once
// The registry's text exchange format (.reg files), under either of its headers:
// "Windows Registry Editor Version 5.00" or "REGEDIT4". Key lines "[HIVE\path]" and
// "[-HIVE\path]" (deletes the key and all below it); value lines "name"="text", "name"=dword:hex,
// "name"=hex:bytes, "name"=hex(type):bytes and "name"=- (deletes the value); @ names the default
// value; "\\" and "\"" are the escapes of quoted text; a hex list continues on the next line
// after a trailing backslash. Under the version 5 header the hex data of the string types
// (1, 2 and 7) is UTF-16; our store keeps narrow text (Windows-1252) and converts it.
#include <ionwright/platform/registry/Registry.h>

#include <string>

namespace ionwright {

enum class RegFileFormat { Version5, Regedit4 };

struct RegFileError {
    int line = 0; // 0 when the error is not about one line
    std::string message;
    std::string text() const;
};

// Reads a whole .reg text (8-bit, or UTF-16LE or UTF-8 with a byte-order mark) and applies it.
// A malformed line fails the whole file: nothing of it is applied.
bool importRegText(const std::string& bytes, RegFileError& error);
bool importRegFile(const std::string& path, RegFileError& error);

// The key ("HKEY_LOCAL_MACHINE\Software\x", "HKLM\..." or a hive alone) and everything below it,
// as .reg text. Export then import into an empty store gives the same keys, values and types.
bool exportRegText(const std::string& key, RegFileFormat format, std::string& out,
                   RegFileError& error);

// One value in the notation of a value line's data: "text", dword:0000002a, hex(2):...
std::string regValueData(DWORD type, const std::string& data, RegFileFormat format);

} // namespace ionwright
