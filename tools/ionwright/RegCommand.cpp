// ionwright reg: reads and changes the registry store, and moves it in and out as .reg text.
#include "Command.h"

#include <ionwright/outside/FileStream.h>
#include <ionwright/platform/Paths.h>
#include <ionwright/platform/registry/RegFile.h>
#include <ionwright/platform/registry/Registry.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace ionwright::cli {
namespace {

// Puts the registry's result codes into words for the messages of this command. A store failure
// also names the directory and the store's own account of the problem, and a code without words is
// shown as its number.
std::string errorText(LONG rc) {
    switch (rc) {
    case ERROR_FILE_NOT_FOUND:
        return "not found";
    case ERROR_ACCESS_DENIED:
        return "access denied";
    case ERROR_INVALID_PARAMETER:
        return "invalid name";
    case ERROR_KEY_DELETED:
        return "the key was deleted";
    case ERROR_REGISTRY_IO_FAILED:
        return "the registry store cannot be used (" + registryDir() +
               "): " + registryStoreProblem();
    default:
        return "error " + std::to_string(rc);
    }
}

bool hiveKey(const std::string& text, HKEY& root, std::string& path) {
    return splitRegistryKey(text, root, path);
}

// Returns the exit status 2, which this command also uses for other wrong arguments, so a caller
// can return the result directly.
int badKey(const std::string& text) {
    return fail("not a key of HKLM or HKCU: " + text +
                    " (write HKLM\\path, HKCU\\path, HKEY_LOCAL_MACHINE\\path or "
                    "HKEY_CURRENT_USER\\path)",
                2);
}

// Owns one registry handle and closes it on every return path. Use each object for a single open
// or create, since a second would overwrite the handle without closing it, and do not copy it,
// since both copies would close the same handle.
class Key {
public:
    ~Key() {
        if (k_)
            RegCloseKey(k_);
    }
    LONG open(HKEY root, const std::string& path, REGSAM access) {
        return RegOpenKeyExA(root, path.c_str(), 0, access, &k_);
    }
    LONG create(HKEY root, const std::string& path) {
        // Opens the key if it exists and creates it otherwise, so `set` needs no check of its own.
        return RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                               KEY_READ | KEY_WRITE, nullptr, &k_, nullptr);
    }
    HKEY get() const { return k_; }

private:
    HKEY k_ = nullptr;
};

// Asks twice: first with no buffer to learn the type and size, then for the bytes. The data is
// raw, so a stored string normally includes its closing zero: "abc" comes back as 4 bytes.
LONG readValue(HKEY key, const std::string& name, DWORD& type, std::string& data) {
    DWORD size = 0;
    LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size);
    if (rc)
        return rc;
    data.assign(size, '\0');
    rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                          &size);
    // Trims to the size the second call reports, in case the value became shorter in between.
    data.resize(size);
    return rc;
}

// Calls `out` with each value of the key as a .reg value line ("name"=data, @=data for the
// default value); the exit status.
template <class Out> int eachValue(HKEY key, const std::string& keyText, Out out) {
    // Values are fetched by index until the registry says there are no more, so `out` must not add
    // or delete values of this key.
    for (DWORD i = 0;; ++i) {
        std::vector<char> name(16384);
        // Set afresh on every turn, because the call replaces the buffer's size with the length of
        // the name it found.
        DWORD nameSize = DWORD(name.size()), type = 0, size = 0;
        LONG rc = RegEnumValueA(key, i, name.data(), &nameSize, nullptr, &type, nullptr, &size);
        if (rc == ERROR_NO_MORE_ITEMS)
            return 0;
        if (rc)
            return fail(keyText + ": " + errorText(rc));
        std::string n(name.data(), nameSize), data;
        // The enumeration asked only for the size, so the data is read by name here.
        if ((rc = readValue(key, n, type, data)))
            return fail(keyText + ": " + errorText(rc));
        // Backslashes and quotes get a backslash in front, as .reg text needs: the name a"b is
        // written as "a\"b".
        std::string escaped;
        for (char c : n) {
            if (c == '\\' || c == '"')
                escaped += '\\';
            escaped += c;
        }
        out((n.empty() ? "@" : "\"" + escaped + "\"") + "=" +
            regValueData(type, data, RegFileFormat::Version5));
    }
}

// With a value name it prints that value's data alone; without one it lists the whole key through
// eachValue.
int get(const Parsed& p) {
    const Args& a = p.args;
    HKEY root;
    std::string path;
    if (!hiveKey(a[0], root, path))
        return badKey(a[0]);
    Key key;
    if (LONG rc = key.open(root, path, KEY_READ))
        return fail(a[0] + ": " + errorText(rc));
    if (a.size() == 2) {
        DWORD type = 0;
        std::string data;
        if (LONG rc = readValue(key.get(), a[1], type, data))
            return fail(a[0] + " " + a[1] + ": " + errorText(rc));
        // Printed as plain text only if the single zero is the last byte. "abc" and its zero
        // prints abc, while data with a zero in the middle falls through to the .reg form, which
        // can show all of it.
        if ((type == REG_SZ || type == REG_EXPAND_SZ) && !data.empty() && data.back() == '\0' &&
            std::memchr(data.data(), '\0', data.size() - 1) == nullptr) {
            std::cout << data.substr(0, data.size() - 1) << "\n";
        } else if (type == REG_DWORD && data.size() == 4) {
            uint32_t v;
            // Copied out because the string's bytes need not be aligned for a 32-bit read. The
            // number is shown unsigned.
            std::memcpy(&v, data.data(), 4);
            std::cout << v << "\n";
        } else {
            std::cout << regValueData(type, data, RegFileFormat::Version5) << "\n";
        }
        return 0;
    }
    // Every value of the key, one .reg value line each.
    return eachValue(key.get(), a[0], [](const std::string& line) { std::cout << line << "\n"; });
}

// The data is prepared and checked before the key is created, so a bad number leaves no empty key
// behind.
int set(const Parsed& p) {
    const Args& a = p.args;
    const bool dword = p.has("--dword");
    HKEY root;
    std::string path;
    if (!hiveKey(a[0], root, path))
        return badKey(a[0]);
    std::string data;
    DWORD type = REG_SZ;
    if (dword) {
        errno = 0;
        char* end = nullptr;
        // Base 0 lets the prefix decide, so 16 and 0x10 give the same number.
        long long v = std::strtoll(a[2].c_str(), &end, 0);
        // Takes the signed and the unsigned 32-bit range together: -1 is stored as 0xFFFFFFFF, and
        // `get` then prints 4294967295.
        if (a[2].empty() || *end || errno || v < -2147483648LL || v > 0xFFFFFFFFLL)
            return fail("not a 32-bit number: " + a[2], 2);
        uint32_t u = uint32_t(v);
        data.assign(reinterpret_cast<const char*>(&u), 4);
        type = REG_DWORD;
    } else {
        // The closing zero is part of what is stored, and `get` looks for it before it prints a
        // string plainly.
        data = a[2] + '\0';
    }
    Key key;
    if (LONG rc = key.create(root, path))
        return fail(a[0] + ": " + errorText(rc));
    if (LONG rc = RegSetValueExA(key.get(), a[1].c_str(), 0, type,
                                 reinterpret_cast<const BYTE*>(data.data()), DWORD(data.size())))
        return fail(a[0] + " " + a[1] + ": " + errorText(rc));
    return 0;
}

// Writes the sub keys first and then the values, each line starting with its kind and a tab so
// that a script can tell them apart.
int list(const Parsed& p) {
    const Args& a = p.args;
    HKEY root;
    std::string path;
    if (!hiveKey(a[0], root, path))
        return badKey(a[0]);
    Key key;
    if (LONG rc = key.open(root, path, KEY_READ))
        return fail(a[0] + ": " + errorText(rc));
    for (DWORD i = 0;; ++i) {
        char name[300];
        // Reset for each key, because the call changes it to the length of the name.
        DWORD size = sizeof name;
        LONG rc = RegEnumKeyExA(key.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc)
            return fail(a[0] + ": " + errorText(rc));
        std::cout << "key\t" << std::string(name, size) << "\n";
    }
    return eachValue(key.get(), a[0],
                     [](const std::string& line) { std::cout << "value\t" << line << "\n"; });
}

// Two arguments delete one value and one argument deletes the key with everything below it, so
// leaving out VALUE makes a large difference.
int del(const Parsed& p) {
    const Args& a = p.args;
    HKEY root;
    std::string path;
    if (!hiveKey(a[0], root, path))
        return badKey(a[0]);
    if (a.size() == 2) {
        Key key;
        // Opened rather than created, so trying to delete from a key that does not exist reports
        // an error and does not make the key.
        if (LONG rc = key.open(root, path, KEY_READ | KEY_WRITE))
            return fail(a[0] + ": " + errorText(rc));
        if (LONG rc = RegDeleteValueA(key.get(), a[1].c_str()))
            return fail(a[0] + " " + a[1] + ": " + errorText(rc));
        return 0;
    }
    // A path that is empty or only backslashes names the hive itself, and deleting that tree would
    // take everything in it.
    if (path.find_first_not_of('\\') == std::string::npos)
        return fail("a whole hive cannot be deleted", 2);
    if (LONG rc = RegDeleteTreeA(root, path.c_str()))
        return fail(a[0] + ": " + errorText(rc));
    return 0;
}

// importRegFile does all the work; on failure its error object supplies the text that follows the
// file's name.
int importFile(const Parsed& p) {
    const Args& a = p.args;
    RegFileError e;
    if (!importRegFile(a[0], e))
        return fail(a[0] + ": " + e.text());
    return 0;
}

int exportKey(const Parsed& p) {
    const Args& a = p.args;
    const RegFileFormat format =
        p.has("--regedit4") ? RegFileFormat::Regedit4 : RegFileFormat::Version5;
    std::string text;
    RegFileError e;
    // The whole export is built in memory first, so a failure here prints nothing and does not
    // touch the output file.
    if (!exportRegText(a[0], format, text, e))
        return fail(e.text());
    if (a.size() == 1) {
        std::cout << text;
        return 0;
    }
    // Replaced only when the whole export reached the disk.
    fstreamS out(a[1].c_str(), fstreamS::out | fstreamS::trunc | fstreamS::binary);
    out << text;
    // close() is checked as well as the opening, because a write error may show up only when the
    // last data is written out.
    if (!out.is_open() || !out.close())
        return fail("cannot write " + a[1]);
    return 0;
}

// Shared by the subcommands that take a KEY; `import` takes only a file and goes without it.
const char* const kKeyNote =
    "KEY is HKLM\\path or HKCU\\path, or with the long hive names (HKEY_CURRENT_USER\\path); "
    "VALUE \"\" is the key's default value.";

// One registration holds all the `reg` subcommands: they share the name, and `sub` leads to the
// function. `get` and `delete` have an optional VALUE, and their functions tell the two forms
// apart by the number of arguments.
const Register reg{
    {.name = "reg",
     .sub = "get",
     .args = {{"KEY"}, {"VALUE", Arity::Optional}},
     .help = "a value's data, or every value of the key as .reg lines",
     .notes = kKeyNote,
     .run = get},
    {.name = "reg",
     .sub = "set",
     .args = {{"KEY"}, {"VALUE"}, {"DATA"}},
     .options = {{"--dword", "", "DATA is a 32-bit number, decimal or 0x hexadecimal"}},
     .help = "stores a string (or a 32-bit number), creating the key",
     .notes = kKeyNote,
     .run = set},
    {.name = "reg",
     .sub = "list",
     .args = {{"KEY"}},
     .help = "the key's sub keys (\"key\" TAB name) and values (\"value\" TAB .reg value line)",
     .notes = kKeyNote,
     .run = list},
    {.name = "reg",
     .sub = "delete",
     .args = {{"KEY"}, {"VALUE", Arity::Optional}},
     .help = "deletes a value, or the key with all below it",
     .notes = kKeyNote,
     .run = del},
    {.name = "reg",
     .sub = "import",
     .args = {{"FILE.reg"}},
     .help = "applies a .reg file, all of it or nothing",
     .run = importFile},
    {.name = "reg",
     .sub = "export",
     .args = {{"KEY"}, {"FILE.reg", Arity::Optional}},
     .options = {{"--regedit4", "", "the older REGEDIT4 form (8-bit text) instead of version 5"}},
     .help = "writes the key and all below it as .reg text",
     .notes = kKeyNote,
     .run = exportKey},
};

} // namespace
} // namespace ionwright::cli
