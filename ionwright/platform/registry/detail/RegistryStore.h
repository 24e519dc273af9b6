#pragma once
// Whole-tree access to the registry store for import and export: a consistent snapshot of a
// subtree, and a batch of changes applied all together or not at all.
#include <ionwright/platform/registry/Registry.h>

#include <string>
#include <vector>

namespace ionwright::detail {

enum class Hive { Machine = 0, User = 1 };

struct RegValueDump {
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
};

struct RegKeyDump {
    std::string path; // below the hive, backslash-separated, as created; empty for the hive
    std::vector<RegValueDump> values;
};

// The key and every key below it, parents before children, sub keys and values in name order.
// ERROR_FILE_NOT_FOUND when the key does not exist.
LONG regDumpTree(Hive hive, const std::string& path, std::vector<RegKeyDump>& out);

struct RegChange {
    enum Kind { CreateKey, DeleteTree, SetValue, DeleteValue } kind = CreateKey;
    Hive hive = Hive::Machine;
    std::string path;
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
};

// Applies the changes in order inside one transaction per hive. On failure nothing is applied,
// *failed (when given) is the index of the change that failed, and the result is its error.
// Deleting a key or value that is not there is not a failure.
LONG regApply(const std::vector<RegChange>& changes, size_t* failed = nullptr);

// Parses "HKLM", "HKEY_CURRENT_USER\Software\x" and the like; false for other hives.
bool splitHivePath(const std::string& text, Hive& hive, std::string& path);
const char* hiveName(Hive hive);

} // namespace ionwright::detail
